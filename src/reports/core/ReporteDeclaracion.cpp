/*
 * Writes a printed declaration and its ticked annex listings as report mark-up, and counts the
 * sheets before writing them. arma is the one layout routine, and escribe runs it twice within one
 * database transaction. The first run goes to a ContadorHojas with row sources that carry no
 * content, to learn the sheet count. The second goes to the real output with FilasAnexoBase
 * readers, so the count written into the tags matches. Both runs use the row selections that
 * selecciona gathers once. rechazo refuses the report when a ticked annex's count box is not above
 * zero.
 */
#include "ReporteDeclaracion.h"

#include "AnexosDeclaracion.h"
#include "DeclaracionImpresa.h"
#include "FilasAnexo.h"
#include "ImprimeFormulario.h"
#include "ImpLinea.h"
#include "LegacyNumber.h"
#include "MarcadoReporte.h"
#include "ParamLookups.h"
#include "SalidaReporte.h"

#include <memory>
#include <stdexcept>

namespace {

using Registro = AnexosDeclaracion::Registro;
// The four registers in a fixed order; selecciona pairs its results with the ticked ones in this
// order.
constexpr Registro kRegistros[] = {AnexosDeclaracion::Segunda, AnexosDeclaracion::Tercera,
                                   AnexosDeclaracion::Dividendos, AnexosDeclaracion::OtrasRentas};

// The register's count box, read as a number.
double cuentaCasilla(const DeclaracionImpresa& d, Registro r)
{
    return LegacyNumber::Val(d.casilla(AnexosDeclaracion::descripcion(r).casillaCuenta));
}

} // namespace

ReporteDeclaracion::ReporteDeclaracion(Database& db, const DeclaracionImpresa& declaracion, OpcionesImpresion opciones)
    : db_(db), declaracion_(declaracion), opciones_(opciones)
{
}

std::optional<std::string> ReporteDeclaracion::rechazo() const
{
    // A ticked annex whose count is zero or less refuses the report, with that annex's message.
    for (Registro r : kRegistros)
        if (opciones_.anexo(r) && !(cuentaCasilla(declaracion_, r) > 0))
            return std::string(AnexosDeclaracion::descripcion(r).mensajeSinFilas);
    return std::nullopt;
}

template <typename Fuente>
void ReporteDeclaracion::arma(SalidaReporte& salida, int hojas, Fuente&& filas)
{
    // During counting, hojas is 0; those tags go only to the counter.
    const std::string totHojas = std::to_string(hojas);
    salida.ImprimeEtiqueta(MarcadoReporte::tagFuente());
    salida.ImprimeEtiqueta(MarcadoReporte::tagHojas(hojas));
    salida.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('V'));
    salida.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorCeleste));

    if (opciones_.conDeclaracion()) ImprimeFormulario(declaracion_, totHojas, nombreBanco_, salida);
    if (!opciones_.conAnexos()) return;

    const bool vertical = opciones_.anexo(Registro::Segunda) || opciones_.anexo(Registro::Tercera) ||
                          opciones_.anexo(Registro::Dividendos);
    const bool horizontal = opciones_.anexo(Registro::OtrasRentas);
    // "Declaración y anexos" without any annex ticked ends with the declaration page.
    if (opciones_.opcion == OpcionesImpresion::kDeclaracionYAnexos && !vertical && !horizontal) return;

    AnexosDeclaracion anexos(declaracion_, totHojas, salida);
    anexos.gFilaHoja = 1;
    if (opciones_.opcion == OpcionesImpresion::kDeclaracionYAnexos) {
        // Annexes after the declaration start at sheet 2, and NuevaHoja opens it before the
        // vertical listings.
        anexos.gHoja = 1;
        if (vertical) salida.NuevaHoja(anexos.gHoja + 1);
    }
    // When other income is the only register, its landscape listing opens its own page.
    if (vertical || !horizontal) {
        anexos.CabeceraAnexo();
        anexos.gPosYAnexo = 1600;
    }
    if (opciones_.anexo(Registro::Segunda)) anexos.AnexoSegunda(*filas(Registro::Segunda));
    if (opciones_.anexo(Registro::Tercera)) anexos.AnexoTercera(*filas(Registro::Tercera));
    if (opciones_.anexo(Registro::Dividendos)) anexos.AnexoDividendos(*filas(Registro::Dividendos));
    if (horizontal) {
        // Other income placed after vertical annexes moves to the next sheet number.
        if (vertical) ++anexos.gHoja;
        anexos.AnexoOtrasRentas(*filas(Registro::OtrasRentas));
    }
}

ReporteDeclaracion::Selecciones ReporteDeclaracion::selecciona()
{
    std::vector<Registro> marcados;
    std::vector<int> codigos;
    for (Registro r : kRegistros) {
        if (!opciones_.anexo(r)) continue;
        marcados.push_back(r);
        codigos.push_back(AnexosDeclaracion::descripcion(r).codigoDomiciliado);
    }
    const std::vector<SeleccionRegistro> leidas = FilasAnexoBase::selecciona(db_, declaracion_, codigos);
    Selecciones selecciones;
    // Each ticked register is paired with the selection returned at the same position as its code.
    for (std::size_t k = 0; k < marcados.size(); ++k) selecciones[marcados[k]] = leidas[k];
    return selecciones;
}

int ReporteDeclaracion::cuentaHojas() { return cuentaHojas(selecciona()); }

int ReporteDeclaracion::cuentaHojas(const Selecciones& selecciones)
{
    ContadorHojas contador;
    // Row sources with the selected rows but no content let the layout run without reading annex
    // rows.
    arma(contador, 0, [&](Registro r) { return std::make_unique<FilasSinContenido>(selecciones[r].filas); });
    return contador.hojas();
}

int ReporteDeclaracion::escribe(SalidaReporte& salida)
{
    if (const auto motivo = rechazo()) throw std::logic_error("refused report: " + *motivo);
    // Counting and writing read the same rows.
    Transaction lectura(db_);
    // The bank's description is looked up only when gEfectivo is empty.
    nombreBanco_ = declaracion_.gEfectivo.empty() ? DescBanco(db_, declaracion_.gBanco) : std::string();
    const Selecciones selecciones = selecciona();
    const int hojas = cuentaHojas(selecciones);
    arma(salida, hojas, [&](Registro r) {
        const int codigo = AnexosDeclaracion::descripcion(r).codigoDomiciliado;
        // Each register reads the codes codigo and codigo + 1; other income uses its own column
        // layout.
        return std::make_unique<FilasAnexoBase>(
            db_, declaracion_, codigo, codigo + 1, selecciones[r],
            r == Registro::OtrasRentas ? ColumnasAnexo::OtrasRentas : ColumnasAnexo::Vertical);
    });
    // Commit is reached only when both passes complete.
    lectura.commit();
    return hojas;
}

int ReporteDeclaracion::escribe(const std::filesystem::path& archivo)
{
    ImpLinea out(archivo);
    return escribe(out);
}

int ReporteDeclaracion::escribe(ImpLinea& out)
{
    // The line and page counters restart for each report written through out.
    out.gLinea = 0;
    out.gPagina = 1;
    SalidaImpLinea salida(out);
    const int hojas = escribe(salida);
    out.close();
    return hojas;
}
