/*
 * Reads the withholding rows of a declaration's annex registers from F747ZORBATE2 or, for a sent
 * declaration, from HF747ZORBATE2 with the correl. selecciona first counts each register's rows
 * and finds their rowid range in a single query. The FilasAnexoBase constructor then queries one
 * register, restricted to that range and its two codes. siguiente copies each row's columns into
 * fila_ in select order. FilasSinContenido gives the page count n rows with zero amounts and never
 * touches the database.
 */
#include "FilasAnexo.h"

#include "DeclaracionImpresa.h"

#include <algorithm>

namespace {

// The order here is the reading order in siguiente: eight identity columns, then the two amounts.
constexpr const char* kColumnasVertical = "tip_persona, tip_retencion, tip_doc_r, num_doc_r, des_razon, "
                                          "des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion";
// Three identity columns, then the nine amounts read into montos 2 to 10.
constexpr const char* kColumnasOtrasRentas =
    "tip_retencion, tip_doc_r, num_doc_r, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, "
    "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR";

// The declaration's rows: ?1 RUC, ?2 exercise, ?3 form, ?4 correl of a sent declaration.
std::string desde(bool enviada)
{
    // ?1 to ?4 keep the same place in every query, so callers can append conditions numbered from
    // ?5.
    return enviada ? " FROM HF747ZORBATE2 WHERE doc_id_d=?1 AND periodo=?2 AND formulario=?3 AND correl=?4"
                   : " FROM F747ZORBATE2 WHERE doc_id_d=?1 AND periodo=?2 AND formulario=?3";
}

void enlaza(Statement& s, const DeclaracionImpresa& d)
{
    s.bindAll(d.gRuc, d.gPeriodo, d.gFormulario);
    // Only the sent query contains ?4; the working one has no correl to bind.
    if (d.gEnviadas) s.bind(4, d.gCorrel);
}

} // namespace

// rowid BETWEEN limits the read to the register's stretch, and tip_retencion IN still drops other
// registers' rows inside it. A selection with no rows keeps primera 1 and ultima 0, so the range
// is empty and no row is read.
FilasAnexoBase::FilasAnexoBase(Database& db, const DeclaracionImpresa& d, int codigo1, int codigo2,
                               const SeleccionRegistro& seleccion, ColumnasAnexo columnas)
    : consulta_(db.prepare(std::string("SELECT ") +
                           (columnas == ColumnasAnexo::Vertical ? kColumnasVertical : kColumnasOtrasRentas) +
                           desde(d.gEnviadas) +
                           " AND tip_retencion IN (?5, ?6) AND rowid BETWEEN ?7 AND ?8 ORDER BY rowid")),
      columnas_(columnas)
{
    enlaza(consulta_, d);
    consulta_.bind(5, codigo1);
    consulta_.bind(6, codigo2);
    consulta_.bind(7, seleccion.primera);
    consulta_.bind(8, seleccion.ultima);
}

bool FilasAnexoBase::siguiente()
{
    if (!consulta_.step()) return false;
    int columna = 0;
    // columna advances with each read, so the order of the assignments below must be the order of
    // the SELECT list. A Null text becomes an empty view and a Null integer becomes 0; an amount
    // keeps nullopt.
    auto texto = [&] { return consulta_.getTextView(columna++).value_or(std::string_view()); };
    auto entero = [&] { return consulta_.getInt(columna++).value_or(0); };
    if (columnas_ == ColumnasAnexo::Vertical) {
        fila_.tipPersona = texto();
        fila_.tipRetencion = entero();
        fila_.tipDocR = entero();
        fila_.numDocR = texto();
        fila_.desRazon = texto();
        fila_.desApellidoP = texto();
        fila_.desApellidoM = texto();
        fila_.desNombres = texto();
        // Only montos 0 and 1 are filled here; the other-income amounts stay nullopt.
        for (int m = FilaAnexo::kPagado; m < FilaAnexo::kPrimeroOtrasRentas; ++m)
            fila_.montos[static_cast<size_t>(m)] = consulta_.getTextView(columna++);
    } else {
        fila_.tipRetencion = entero();
        fila_.tipDocR = entero();
        fila_.numDocR = texto();
        // montos 2 to 10; paid and withheld amounts stay nullopt and the person's names stay
        // empty.
        for (int m = FilaAnexo::kPrimeroOtrasRentas; m < static_cast<int>(fila_.montos.size()); ++m)
            fila_.montos[static_cast<size_t>(m)] = consulta_.getTextView(columna++);
    }
    return true;
}

std::vector<SeleccionRegistro> FilasAnexoBase::selecciona(Database& db, const DeclaracionImpresa& d,
                                                          const std::vector<int>& codigos)
{
    // One selection per code, in the same order; with no codes, none are returned and no query is
    // made.
    std::vector<SeleccionRegistro> selecciones(codigos.size());
    if (codigos.empty()) return selecciones;
    // One pass over the table's key, which holds every column the condition reads; the
    // codes are ?5 onwards.
    std::string sql = "SELECT tip_retencion, rowid" + desde(d.gEnviadas) + " AND tip_retencion IN (";
    // Two placeholders per code: codes {A, B} give "?5, ?6, ?7, ?8", bound below with A, A+1, B
    // and B+1.
    for (std::size_t k = 0; k < 2 * codigos.size(); ++k) sql += (k ? ", ?" : "?") + std::to_string(5 + k);
    sql += ")";
    Statement s = db.prepare(sql);
    enlaza(s, d);
    for (std::size_t k = 0; k < codigos.size(); ++k) {
        s.bind(static_cast<int>(5 + 2 * k), codigos[k]);
        s.bind(static_cast<int>(6 + 2 * k), codigos[k] + 1);
    }
    while (s.step()) {
        const std::int64_t codigo = s.getInt(0).value_or(0);
        const std::int64_t rowid = s.getInt(1).value_or(0);
        for (std::size_t k = 0; k < codigos.size(); ++k) {
            if (codigo != codigos[k] && codigo != codigos[k] + 1) continue;
            SeleccionRegistro& r = selecciones[k];
            // The first matching row sets both bounds, so the defaults 1 and 0 never enter min or
            // max. For rowids 7, 3, 9 the result is primera 3, ultima 9, filas 3.
            if (r.filas++ == 0) r.primera = r.ultima = rowid;
            r.primera = std::min(r.primera, rowid);
            r.ultima = std::max(r.ultima, rowid);
        }
    }
    return selecciones;
}

FilasSinContenido::FilasSinContenido(long n) : quedan_(n)
{
    // Every amount is the text "0" rather than nullopt, and the texts stay empty; siguiente gives
    // this same row n times.
    for (auto& m : fila_.montos) m = "0";
}
