/*
 * Works out what a save leaves out of the form and words the questions and warnings about it.
 * LoQueNoSeGraba compares the registers RegistrosQueSeGraban stores with the rows each register
 * holds, and, when the third-category register is not stored, the totals it holds with the 521 and
 * 523 that ComoSeGraba recomputes; PreguntaSinGrabar turns that result into the save's question.
 * RegistrosQueCierra, CarnesQueCierra and ConceptosQueDesmarca compare the exercise before and
 * after a change, and their results feed AvisoRegistrosCerrados. The exercise is trimmed before
 * any rule is applied.
 */
#include "SinGrabar.h"

#include "CarneFuerzas.h"
#include "GrabaRegistros.h"
#include "LegacyText.h"
#include "OfertaEjercicio.h"
#include "ValoresCasilla.h"

namespace {

constexpr std::array<int, 3> kTotalesTercera = {356, 359, 360};

std::size_t indice(Registro registro) { return static_cast<std::size_t>(static_cast<int>(registro) - 1); }

using LegacyText::Trim;

// Trimmed so that spaces around the exercise do not change the text comparison behind the register
// rules.
std::string periodoDe(const DatosFormulario& datos) { return LegacyText::Trim(datos.mkeperiodo); }

bool guardaTercera(const DatosFormulario& datos)
{
    return RegistrosQueSeGraban(periodoDe(datos), datos.rectificacion())[indice(Registro::Tercera)];
}

// "a, b y c".
std::string enumera(const std::vector<std::string>& partes)
{
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        // {"a", "b", "c"} gives "a, b y c", one part gives it alone, and no parts give "".
        if (i > 0) texto += i + 1 == partes.size() ? " y " : ", ";
        texto += partes[i];
    }
    return texto;
}

// How the question names what the save stores in a computed box: "la casilla 521 vacía
// en lugar de 3,000", "la casilla 523 con 0, como ahora".
std::string comoSeGraba(const SinGrabar::Casilla& c)
{
    // {521, "3,000", ""} gives "la casilla 521 vacía en lugar de 3,000"; {523, "0", "0"} gives "la
    // casilla 523 con 0, como ahora".
    std::string texto = "la casilla " + std::to_string(c.numero) + (c.graba.empty() ? " vacía" : " con " + c.graba);
    if (c.graba == c.muestra) return texto + ", como ahora";
    return texto + " en lugar de " + (c.muestra.empty() ? std::string("estar vacía") : c.muestra);
}

void lineas(std::string& texto, const std::vector<SinGrabar::Filas>& registros)
{
    for (const auto& r : registros)
        texto += std::string("\n   ") + TituloRegistro(r.registro) + ": " + EtiquetaConteo(r.filas);
}

} // namespace

SinGrabar LoQueNoSeGraba(const DatosFormulario& datos, const std::array<int, 4>& cuentas)
{
    SinGrabar sinGrabar;
    sinGrabar.periodo = periodoDe(datos);
    const auto graban = RegistrosQueSeGraban(sinGrabar.periodo, datos.rectificacion());
    // Only registers that are not stored and hold at least one row, in kRegistros order.
    for (Registro r : kRegistros)
        if (!graban[indice(r)] && cuentas[indice(r)] > 0) sinGrabar.registros.push_back({r, cuentas[indice(r)]});
    // Computed once: it supplies both the recomputed 521 and 523 and the boxes the excess check
    // reads.
    const DatosFormulario grabados = ComoSeGraba(datos);
    if (!graban[indice(Registro::Tercera)]) {
        // Only totals holding a value are listed, each with its trimmed text and an empty stored
        // value.
        for (int casilla : kTotalesTercera)
            if (!Vacio(datos.casilla(casilla)))
                sinGrabar.casillas.push_back({casilla, Trim(datos.casilla(casilla)), ""});
        // 521 and 523 are listed only when at least one total was, even if their stored value
        // equals the shown one.
        if (!sinGrabar.casillas.empty())
            for (int casilla : {521, 523})
                sinGrabar.casillas.push_back({casilla, Trim(datos.casilla(casilla)), Trim(grabados.casilla(casilla))});
    }
    // The excess is reported only when something else is left out; the amount shown is the form's
    // 524, the debt is the recomputed 523.
    if (!sinGrabar.vacio() && PagoEnExceso(grabados.casilla(523), grabados.casilla(524)))
        sinGrabar.exceso = SinGrabar::Exceso{Trim(datos.casilla(524)), Trim(grabados.casilla(523))};
    return sinGrabar;
}

DatosFormulario ComoSeGraba(const DatosFormulario& datos)
{
    // When the third-category register is stored, nothing is cleared or recomputed.
    if (guardaTercera(datos)) return datos;
    DatosFormulario grabados = datos;
    bool cambia = false;
    for (int casilla : kTotalesTercera) {
        if (Vacio(datos.casilla(casilla))) continue;
        grabados.txtvalor[casilla].clear();
        cambia = true;
    }
    // If none of the three totals held a value, the form is returned unchanged and 521 and 523
    // keep the texts they have.
    if (!cambia) return datos;
    // 521 is recomputed first because 523 is computed from the new 521 and 522.
    grabados.txtvalor[521] = CalcularB("", "", grabados.casilla(520));
    grabados.txtvalor[523] = CalcularD(grabados.casilla(521), grabados.casilla(522));
    return grabados;
}

std::vector<SinGrabar::Filas> RegistrosQueCierra(std::string_view antes, std::string_view despues,
                                                 const Rectificacion& rectificacion,
                                                 const std::array<int, 4>& cuentas)
{
    // Before the change the rectification as it was; after it, the rectification with the concepts
    // the new exercise closes unticked.
    const auto abiertos = RegistrosQueSeGraban(antes, rectificacion);
    const auto siguen = RegistrosQueSeGraban(despues, OfertaEjercicio::AlCambiarEjercicio(despues, rectificacion));
    std::vector<SinGrabar::Filas> cerrados;
    for (Registro r : kRegistros) {
        const std::size_t i = indice(r);
        // A register counts only if stored before, not stored after, and holding rows.
        if (abiertos[i] && !siguen[i] && cuentas[i] > 0) cerrados.push_back({r, cuentas[i]});
    }
    return cerrados;
}

std::vector<SinGrabar::Filas> CarnesQueCierra(std::string_view antes, std::string_view despues,
                                              const Rectificacion& rectificacion, const std::array<int, 4>& carnes)
{
    std::vector<SinGrabar::Filas> cerrados;
    // Nothing to report unless `antes` admits the cards and `despues` does not.
    if (!CarneFuerzas::admitido(antes) || CarneFuerzas::admitido(despues)) return cerrados;
    const auto siguen = RegistrosQueSeGraban(despues, OfertaEjercicio::AlCambiarEjercicio(despues, rectificacion));
    for (Registro r : kRegistros) {
        const std::size_t i = indice(r);
        // Only registers still stored under `despues`; those it closes are reported by
        // RegistrosQueCierra instead.
        if (siguen[i] && carnes[i] > 0) cerrados.push_back({r, carnes[i]});
    }
    return cerrados;
}

std::string PreguntaSinGrabar(const SinGrabar& sinGrabar)
{
    // Each register under its reason: the exercise closes it, or the declaration rectifies
    // and does not tick its concept (the third-category totals go with that register).
    std::vector<SinGrabar::Filas> porEjercicio;
    std::vector<SinGrabar::Filas> porConcepto;
    // A register the exercise opens is left out because its concept is not ticked; any other
    // because of the exercise.
    for (const auto& r : sinGrabar.registros)
        (OfertaEjercicio::Abre(sinGrabar.periodo, r.registro) ? porConcepto : porEjercicio).push_back(r);
    std::string texto;
    if (!porEjercicio.empty()) {
        texto = "Para el ejercicio " + sinGrabar.periodo
                + " la declaración no grabará lo siguiente, que el formulario contiene:";
        lineas(texto, porEjercicio);
    }
    // The concept paragraph is also written when only third-category totals are listed, and its
    // opening depends on whether the exercise paragraph came first.
    if (!porConcepto.empty() || !sinGrabar.casillas.empty()) {
        texto += texto.empty() ? "Esta declaración rectificatoria no grabará lo siguiente, que el formulario contiene, "
                                 "porque no rectifica su concepto:"
                               : "\nTampoco grabará lo siguiente, que el formulario contiene, porque esta declaración "
                                 "rectificatoria no rectifica su concepto:";
        lineas(texto, porConcepto);
    }
    // The amount to pay, named where it would be stored above the debt stored.
    const std::string exceso =
        sinGrabar.exceso ? "\nLa casilla 524 \"IMPORTE A PAGAR\" y el \"Importe\" de la forma de pago se grabarán con "
                               + sinGrabar.exceso->importe + ", más que la deuda de la casilla 523 ("
                               + sinGrabar.exceso->deuda
                               + "): se generará un pago en exceso. Elija \"No\" si desea corregirlos antes."
                         : std::string();
    // Without listed boxes the question ends here; otherwise the totals and the recomputed boxes
    // are named first.
    if (sinGrabar.casillas.empty())
        return texto + exceso + "\nEsa información queda en el formulario hasta que lo cierre."
                                "\n¿Desea grabar la declaración sin ella?";
    // The totals with the amounts the form shows, and the debt as it will be stored.
    std::vector<std::string> totales;
    std::vector<std::string> calculadas;
    for (const auto& c : sinGrabar.casillas) {
        // 521 and 523 are phrased by comoSeGraba; each total becomes, for example, "356 (1,200)".
        if (c.numero == 521 || c.numero == 523) calculadas.push_back(comoSeGraba(c));
        else totales.push_back(std::to_string(c.numero) + " (" + c.muestra + ")");
    }
    // One total gives "la casilla 356"; two or more "las casillas 356 y 359".
    texto += std::string("\n   ") + (totales.size() == 1 ? "la casilla " : "las casillas ") + enumera(totales)
             + ", totales del registro \"" + TituloRegistro(Registro::Tercera) + "\", que se grabarán vacías"
             + "\nCalculadas sin esos totales, se grabarán " + enumera(calculadas) + "." + exceso;
    // The note about registers is added only when registers, and not just boxes, are left out.
    if (!sinGrabar.registros.empty()) texto += "\nLos registros quedan en el formulario hasta que lo cierre.";
    return texto + "\nEl formulario mostrará las casillas como se graben.\n¿Desea grabar la declaración así?";
}

std::vector<Registro> ConceptosQueDesmarca(std::string_view despues, const Rectificacion& rectificacion)
{
    std::vector<Registro> desmarcados;
    // A declaration that does not rectify unticks nothing.
    if (!rectificacion.rectifica) return desmarcados;
    const auto siguen = OfertaEjercicio::AlCambiarEjercicio(despues, rectificacion).conceptos;
    for (Registro r : kRegistros)
        if (rectificacion.conceptos[indice(r)] && !siguen[indice(r)]) desmarcados.push_back(r);
    return desmarcados;
}

std::string AvisoRegistrosCerrados(std::string_view periodo, const std::vector<SinGrabar::Filas>& cerrados,
                                   const std::vector<SinGrabar::Filas>& carnes,
                                   const std::vector<Registro>& desmarcados, std::string_view tipoRepresentante)
{
    std::string texto;
    // The paragraphs follow a fixed order (closed registers, card rows, unticked concepts,
    // representative's document type), each after the first starting on a new line.
    if (!cerrados.empty()) {
        texto = "Para el ejercicio " + std::string(periodo)
                + " no se declaran estos registros, que el formulario contiene:";
        lineas(texto, cerrados);
        texto += "\nLa declaración no los grabará con este ejercicio.";
    }
    if (!carnes.empty()) {
        if (!texto.empty()) texto += "\n";
        texto += "Para el ejercicio " + std::string(periodo)
                 + " no se admiten los registros declarados con Carné de Fuerzas Armadas o Carné de Fuerzas "
                   "Policiales, que el formulario contiene:";
        lineas(texto, carnes);
        texto += "\nMientras los contenga, la declaración se grabará con inconsistencias y no podrá enviarse.";
    }
    if (!desmarcados.empty()) {
        if (!texto.empty()) texto += "\n";
        texto += "Para el ejercicio " + std::string(periodo)
                 + " no se rectifican estos conceptos, que estaban marcados y quedan sin marcar:";
        for (Registro r : desmarcados) texto += std::string("\n   ") + TituloRegistro(r);
    }
    // Trimmed, so a type made only of spaces counts as none.
    if (!Trim(tipoRepresentante).empty()) {
        if (!texto.empty()) texto += "\n";
        texto += "Para el ejercicio " + std::string(periodo)
                 + " no se admite el tipo de documento del representante legal, que el formulario contiene:\n   "
                 + Trim(tipoRepresentante)
                 + "\nMientras lo contenga, la declaración se grabará con inconsistencias y no podrá enviarse.";
    }
    return texto;
}
