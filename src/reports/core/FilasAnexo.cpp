#include "FilasAnexo.h"

#include "DeclaracionImpresa.h"

namespace {

constexpr const char* kColumnas =
    "tip_persona, tip_retencion, tip_doc_r, num_doc_r, des_razon, des_apellido_p, des_apellido_m, des_nombres, "
    "mto_pagado, mto_retencion, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, "
    "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR";

std::string condicion(bool enviada)
{
    return enviada ? " WHERE doc_id_d=?1 AND periodo=?2 AND formulario=?3 AND tip_retencion IN (?4, ?5) AND correl=?6"
                   : " WHERE doc_id_d=?1 AND periodo=?2 AND formulario=?3 AND tip_retencion IN (?4, ?5)";
}

const char* tabla(bool enviada) { return enviada ? "HF747ZORBATE2" : "F747ZORBATE2"; }

void enlaza(Statement& s, const DeclaracionImpresa& d, int codigo1, int codigo2)
{
    s.bindAll(d.gRuc, d.gPeriodo, d.gFormulario, codigo1, codigo2);
    if (d.gEnviadas) s.bind(6, d.gCorrel);
}

} // namespace

FilasAnexoBase::FilasAnexoBase(Database& db, const DeclaracionImpresa& d, int codigo1, int codigo2,
                               const SeleccionRegistro& seleccion)
    : consulta_(db.prepare(std::string("SELECT ") + kColumnas + " FROM " + tabla(d.gEnviadas) + condicion(d.gEnviadas) +
                           " AND rowid BETWEEN ?7 AND ?8 ORDER BY rowid"))
{
    enlaza(consulta_, d, codigo1, codigo2);
    consulta_.bind(7, seleccion.primera);
    consulta_.bind(8, seleccion.ultima);
}

bool FilasAnexoBase::siguiente()
{
    if (!consulta_.step()) return false;
    auto texto = [&](int columna) { return consulta_.getTextView(columna).value_or(std::string_view()); };
    fila_.tipPersona = texto(0);
    fila_.tipRetencion = consulta_.getInt(1).value_or(0);
    fila_.tipDocR = consulta_.getInt(2).value_or(0);
    fila_.numDocR = texto(3);
    fila_.desRazon = texto(4);
    fila_.desApellidoP = texto(5);
    fila_.desApellidoM = texto(6);
    fila_.desNombres = texto(7);
    for (int m = 0; m < 11; ++m) fila_.montos[static_cast<size_t>(m)] = consulta_.getTextView(8 + m);
    return true;
}

SeleccionRegistro FilasAnexoBase::selecciona(Database& db, const DeclaracionImpresa& d, int codigo1, int codigo2)
{
    Statement s = db.prepare(std::string("SELECT COUNT(*), MIN(rowid), MAX(rowid) FROM ") + tabla(d.gEnviadas) +
                             condicion(d.gEnviadas));
    enlaza(s, d, codigo1, codigo2);
    s.step();
    SeleccionRegistro seleccion;
    seleccion.filas = static_cast<long>(s.getInt(0).value_or(0));
    if (seleccion.filas > 0) {
        seleccion.primera = s.getInt(1).value_or(1);
        seleccion.ultima = s.getInt(2).value_or(0);
    }
    return seleccion;
}

FilasSinContenido::FilasSinContenido(long n) : quedan_(n)
{
    for (auto& m : fila_.montos) m = "0";
}
