#include "ConsultasDeclaracion.h"

#include "LegacyNumber.h"
#include "LegacyText.h"

#include <cmath>

namespace {

// The leading number of the document type as the key column holds it.
DbValue tipoDocumento(std::string_view tipDoc)
{
    const double valor = LegacyNumber::Val(tipDoc);
    if (valor == std::floor(valor) && std::fabs(valor) < 1e15) return static_cast<std::int64_t>(valor);
    return valor;
}

// The document number as stored in DET may carry trailing blanks: the range lets the
// key's index find every such row, the trim decides.
constexpr std::string_view kCasillas =
    " FROM DET WHERE tip_doc_d = ?1 AND Doc_id_d >= ?2 AND Doc_id_d <= ?2 || '               ' "
    "AND trim(Doc_id_d) = ?2 AND Periodo = ?3 AND Formulario = ?4";

constexpr std::string_view kDeclaracion =
    " FROM F747ZORBATE2 WHERE Tip_doc_d = ?1 AND Doc_id_d = ?2 AND Periodo = ?3 AND Formulario = ?4";

} // namespace

ConsultasDeclaracion::ConsultasDeclaracion(Database& db, std::string_view tipDoc, std::string_view docId,
                                           std::string_view periodo, std::string_view formulario)
    : db_(db), tipo_(tipoDocumento(tipDoc)), docId_(LegacyText::Trim(docId)), periodo_(periodo),
      formulario_(formulario)
{
}

void ConsultasDeclaracion::bindClave(Statement& s)
{
    s.bind(1, tipo_);
    s.bind(2, docId_);
    s.bind(3, periodo_);
    s.bind(4, formulario_);
}

bool ConsultasDeclaracion::TieneFilas()
{
    Statement s = db_.prepare("SELECT EXISTS (SELECT 1" + std::string(kCasillas) + ") OR EXISTS (SELECT 1"
                              + std::string(kDeclaracion) + ")");
    bindClave(s);
    return s.step() && s.getInt(0).value_or(0) != 0;
}

decltype(DeclaracionAlmacenada::casillas) ConsultasDeclaracion::Casillas()
{
    Statement s = db_.prepare("SELECT CASILLA, i_valor" + std::string(kCasillas));
    bindClave(s);
    decltype(DeclaracionAlmacenada::casillas) casillas;
    while (s.step()) casillas.emplace(s.getText(0).value_or(""), s.getText(1));
    return casillas;
}

ResumenRegistros ConsultasDeclaracion::Registros()
{
    // Rows counted by groups; the sums read only the rows they take.
    ResumenRegistros resumen;
    Statement cuentas = db_.prepare("SELECT tip_retencion, tip_doc_r, count(*)" + std::string(kDeclaracion)
                                    + " GROUP BY tip_retencion, tip_doc_r");
    bindClave(cuentas);
    while (cuentas.step()) resumen.cuenta(cuentas.value(0), cuentas.value(1), cuentas.getInt(2).value_or(0));
    Statement montos = db_.prepare("SELECT mto_pagado, mto_retencion, mto_retencion_RR" + std::string(kDeclaracion)
                                   + " AND tip_retencion IN (6, 7) AND tip_renta = 0");
    bindClave(montos);
    while (montos.step()) resumen.suma(montos.value(0), montos.value(1), montos.value(2));
    return resumen;
}
