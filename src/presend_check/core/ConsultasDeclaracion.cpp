#include "ConsultasDeclaracion.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <cmath>
#include <stdexcept>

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
constexpr std::string_view kSelectCasilla =
    "SELECT i_valor FROM DET WHERE tip_doc_d = ?1 AND Doc_id_d >= ?2 AND Doc_id_d <= ?2 || '               ' "
    "AND trim(Doc_id_d) = ?2 AND Periodo = ?3 AND Formulario = ?4 AND CASILLA = ?5 LIMIT 1";

constexpr std::string_view kDeclaracion =
    " FROM F747ZORBATE2 WHERE Tip_doc_d = ?1 AND Doc_id_d = ?2 AND Periodo = ?3 AND Formulario = ?4";

// Third-category rows of a tip_renta.
constexpr std::string_view kTercera = " AND tip_retencion IN (6, 7) AND tip_renta = ?5";

} // namespace

ConsultasDeclaracion::ConsultasDeclaracion(Database& db, std::string_view tipDoc, std::string_view docId,
                                           std::string_view periodo, std::string_view formulario)
    : db_(db), tipo_(tipoDocumento(tipDoc)), docId_(LegacyText::Trim(docId)), periodo_(periodo),
      formulario_(formulario)
{
}

Statement& ConsultasDeclaracion::prepara(std::optional<Statement>& statement, std::string_view sql)
{
    if (!statement) statement.emplace(db_.prepare(sql));
    return *statement;
}

void ConsultasDeclaracion::bindClave(Statement& s)
{
    s.bind(1, tipo_);
    s.bind(2, docId_);
    s.bind(3, periodo_);
    s.bind(4, formulario_);
}

std::string ConsultasDeclaracion::cuenta(Statement& s)
{
    if (!s.step()) return "0";
    return s.getText(0).value_or("0");
}

std::string ConsultasDeclaracion::ValorCasilla(std::string_view casilla)
{
    Statement& s = prepara(valorCasilla_, kSelectCasilla);
    bindClave(s);
    s.bind(5, casilla);
    if (!s.step()) return "0";
    auto valor = s.getText(0);
    if (!valor) throw LegacyError(94, "Invalid use of Null (box " + std::string(casilla) + ")", "ValorCasilla");
    return *valor;
}

bool ConsultasDeclaracion::TieneFilas()
{
    Statement s = db_.prepare(
        "SELECT EXISTS (SELECT 1 FROM DET WHERE tip_doc_d = ?1 AND Doc_id_d >= ?2 AND Doc_id_d <= ?2 || "
        "'               ' AND trim(Doc_id_d) = ?2 AND Periodo = ?3 AND Formulario = ?4) OR EXISTS (SELECT 1"
        + std::string(kDeclaracion) + ")");
    bindClave(s);
    return s.step() && s.getInt(0).value_or(0) != 0;
}

bool ConsultasDeclaracion::ExisteCasilla(std::string_view casilla)
{
    Statement& s = prepara(valorCasilla_, kSelectCasilla);
    bindClave(s);
    s.bind(5, casilla);
    return s.step();
}

ConsultasDeclaracion::BaseRetencion ConsultasDeclaracion::SumaBaseRetencion(int tipRenta)
{
    Statement& s = prepara(sumaBaseRetencion_, std::string("SELECT cents(mto_pagado), cents(mto_retencion)")
                                                   + std::string(kDeclaracion) + std::string(kTercera));
    bindClave(s);
    s.bind(5, tipRenta);
    MoneyTotal base("la base imponible de tercera categoría");
    MoneyTotal retencion("la retención de tercera categoría");
    while (s.step()) {
        base += Money::fromCents(s.getInt(0).value_or(0));
        retencion += Money::fromCents(s.getInt(1).value_or(0));
    }
    return {base.value(), retencion.value()};
}

Money ConsultasDeclaracion::SumaRescatada(int tipRenta)
{
    Statement& s = prepara(sumaRescatada_, std::string("SELECT cents(mto_retencion_RR)") + std::string(kDeclaracion)
                                               + std::string(kTercera));
    bindClave(s);
    s.bind(5, tipRenta);
    MoneyTotal rescatada("las retenciones rescatadas de tercera categoría");
    while (s.step()) rescatada += Money::fromCents(s.getInt(0).value_or(0));
    return rescatada.value();
}

std::string ConsultasDeclaracion::CuentaComprobantes(int grupo)
{
    static constexpr int kPrimerCodigo[] = {6, 1, 4, 8};
    if (grupo == 5) {
        Statement& s = prepara(cuentaTodos_, std::string("SELECT count(*)") + std::string(kDeclaracion));
        bindClave(s);
        return cuenta(s);
    }
    if (grupo < 1 || grupo > 5) throw std::invalid_argument("register group " + std::to_string(grupo));
    Statement& s = prepara(cuentaGrupo_, std::string("SELECT count(*)") + std::string(kDeclaracion)
                                             + " AND tip_retencion IN (?5, ?5 + 1)");
    bindClave(s);
    s.bind(5, kPrimerCodigo[grupo - 1]);
    return cuenta(s);
}

std::string ConsultasDeclaracion::CuentaCarneFuerzas()
{
    Statement& s = prepara(cuentaCarne_, std::string("SELECT count(*)") + std::string(kDeclaracion)
                                             + " AND tip_doc_r IN (2, 3)");
    bindClave(s);
    return cuenta(s);
}
