/*
 * Loads a stored register row for the modify dialog and turns it into the values its controls
 * show. LeeFilaGuardada reads the row as text, MapeaFila maps those texts to control choices
 * according to the register's description, and BuscaItem finds the list item a mapped code
 * selects.
 */
#include "CargaModificacion.h"

#include "Database.h"
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "TextoMonto.h"

using LegacyText::Trim;

std::optional<FilaGuardada> LeeFilaGuardada(Database& db, const DescripcionRegistro& descripcion,
                                            std::int64_t fila)
{
    // The nine fixed columns come first, so the amount columns start at index 9, in the order of
    // descripcion.montos.
    std::string sql = "SELECT TIP_DOC_R, NUM_DOC_R, NOMBRE_RS, TIP_RETENCION, DES_APELLIDO_P, DES_APELLIDO_M, "
                      "DES_NOMBRES, TIP_PERSONA, TIP_RENTA";
    for (const auto& casilla : descripcion.montos) sql += ", " + casilla.columna;
    // The retention-type filter makes a rowid that belongs to another register read as no row.
    sql += " FROM x0747_tmp1 WHERE rowid = ? AND TIP_RETENCION IN (?, ?)";
    Statement consulta = db.prepare(sql);
    consulta.bindAll(fila, descripcion.codigoDomiciliado, descripcion.codigoNoDomiciliado);
    if (!consulta.step()) return std::nullopt;
    FilaGuardada leida;
    leida.tipDoc = consulta.text(0);
    leida.numDoc = consulta.text(1);
    leida.nombre = consulta.text(2);
    leida.tipRetencion = consulta.text(3);
    leida.apePat = consulta.text(4);
    leida.apeMat = consulta.text(5);
    leida.nombres = consulta.text(6);
    leida.tipPersona = consulta.text(7);
    leida.tipRenta = consulta.text(8);
    for (std::size_t i = 0; i < descripcion.montos.size(); ++i)
        leida.montos.push_back(consulta.text(static_cast<int>(9 + i)));
    return leida;
}

ValoresModificacion MapeaFila(const DescripcionRegistro& descripcion, const FilaGuardada& fila)
{
    ValoresModificacion v;
    v.ruc = TextoMonto::ValorDigitosIniciales(fila.tipDoc) == 6;
    // A type of "0" selects no item; any other is trimmed and left-padded to two digits, so "1"
    // becomes "01".
    if (!v.ruc && fila.tipDoc != "0")
        v.codigoTipo = FuncionesComunes::RellenaIzquierdaCon(Trim(fila.tipDoc), 2, "0");
    v.numero = fila.numDoc;
    v.porNombres = !Trim(fila.apePat).empty() || !Trim(fila.apeMat).empty();
    if (v.porNombres) {
        v.apePat = fila.apePat;
        v.apeMat = fila.apeMat;
        v.nombres = fila.nombres;
    } else {
        v.razon = fila.nombre;
    }
    v.montos = fila.montos;
    // Compared as text with the register's domiciled code, e.g. "1" for the second category.
    v.domiciliado = fila.tipRetencion == std::to_string(descripcion.codigoDomiciliado);
    v.natural = !descripcion.tienePersona || fila.tipPersona == "1";
    if (descripcion.tieneTipoRenta) v.codigoRenta = Trim(fila.tipRenta);
    return v;
}

std::optional<int> BuscaItem(const std::vector<std::string>& items, const std::string& codigo, int ancho)
{
    // An empty code matches nothing, not even an item whose first characters are blank.
    if (codigo.empty()) return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Trim(LegacyText::Left(items[i], ancho)) == codigo) return static_cast<int>(i);
    return std::nullopt;
}
