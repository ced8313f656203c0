/*
 * Writes a test declaration into DET and F747ZORBATE2 and builds the command line that names it.
 * graba creates the detail table when missing, then inserts every box and row and commits them
 * together.
 */
#include "DeclaracionDePrueba.h"

#include "LegacyText.h"
#include "TablaDetalle.h"

DeclaracionDePrueba DeclaracionDePrueba::consistente()
{
    DeclaracionDePrueba d;
    d.casillas = {{"005", "0"}, {"356", "1000"}, {"359", "300"}, {"360", "50"}, {"592", "0"},
                  {"593", "1"}, {"594", "0"},    {"595", "0"},   {"662", "1"},  {"871", "0"}};
    d.filas = {Fila{6, 0, 6, "1000.00", "300.00", "50.00"}};
    return d;
}

void creaTablaDetalle(Database& db)
{
    if (!db.tableExists("F747ZORBATE2")) db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
}

void DeclaracionDePrueba::graba(Database& db) const
{
    creaTablaDetalle(db);
    Transaction tx(db);
    Statement det = db.prepare("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, "
                               "idcasilla, cNumero) VALUES (6, ?1, ?2, '0747', ?3, ?4, '01', '000000')");
    for (const auto& [casilla, valor] : casillas) {
        det.bindAll(docId, periodo, casilla, valor);
        det.run();
    }
    Statement fila = db.prepare(
        "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
        "num_doc_r, tip_renta, mto_pagado, mto_retencion, mto_retencion_RR, cnumero) "
        "VALUES (6, ?1, ?2, '0747', ?3, '1', ?4, ?5, ?6, ?7, ?8, ?9, '000000')");
    int numero = 0;
    for (const Fila& f : filas) {
        // Pre-incrementing gives each row its own num_doc_r: 10000001, 10000002, and so on. The
        // document number is trimmed here but bound as is into DET.
        fila.bindAll(LegacyText::Trim(docId), periodo, f.tipRetencion, f.tipDocR, std::to_string(10000000 + ++numero),
                     f.tipRenta, f.pagado, f.retencion, f.rescatada);
        fila.run();
    }
    tx.commit();
}

std::string DeclaracionDePrueba::lineaComando() const
{
    std::string numero = LegacyText::Trim(docId);
    // "20501234011" (11 characters) gains four spaces to make 15. A longer number would be cut.
    numero.resize(15, ' ');
    std::string periodo6 = periodo;
    // "2011" becomes "201100". Any other length is left as it is, so the line is 2+15+4+6+1+8 = 36
    // characters only for a 4- or 6-character period.
    if (periodo6.size() == 4) periodo6 += "00";
    return "06" + numero + "0747" + periodo6 + "1" + "00000001";
}
