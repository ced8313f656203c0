/*
 * Provides the shared test support for the declaration report. Grabadora captures a report written
 * through ImpLinea and SalidaImpLinea in memory, then reads it back as decoded lines. hojaDe pulls
 * the page index from a command line. ReportDatabaseTest opens the sample database, creates both
 * detail tables, and stores working declarations and withholding rows for one fixed taxpayer and
 * period. Its declaracion() builds the matching DeclaracionImpresa, loaded unless a test must
 * first choose a sent copy.
 */
#pragma once

#include "Database.h"
#include "ImpLinea.h"
#include "LegacyText.h"
#include "DeclaracionImpresa.h"
#include "SalidaReporte.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

// A report written through the mark-up writer into memory, read back as lines.
class Grabadora {
public:
    // Every report written through Grabadora starts its page counter at 1.
    Grabadora() { out.gPagina = 1; }
    // Closes the writer first, so the bytes read back are the whole report, then decodes them as
    // Windows-1252 and splits them into lines.
    std::vector<std::string> lineas()
    {
        out.close();
        return LegacyText::splitLines(LegacyText::decodeWindows1252(bytes.str()));
    }

    // Declaration order matters: members are built in this order, and out takes a reference to
    // bytes while salida takes one to out.
    std::ostringstream bytes;
    ImpLinea out{bytes};
    SalidaImpLinea salida{out};
};

// Page index (last field) of a command line; -1 for other lines.
inline int hojaDe(const std::string& linea)
{
    // Only pPos and pCuadro commands carry a page index; tags and pNuevaHoja give -1.
    if (linea.rfind("pPos|", 0) != 0 && linea.rfind("pCuadro|", 0) != 0) return -1;
    // For "pPos|230|2020|NA|False|8|1|", fin indexes the last '|'. Searching back from fin - 1
    // finds the '|' before "1", so the result is 1. The line must end with '|'.
    const auto fin = linea.size() - 1;
    const auto inicio = linea.rfind('|', fin - 1) + 1;
    return std::stoi(linea.substr(inicio, fin - inicio));
}

// A sample database with the module's detail tables, and helpers to store declarations.
class ReportDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working and sent detail tables are created for each test.
        db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
        db.exec(TablaDetalle::HF747ZORBATE2().sqlCreaTabla());
    }

    static constexpr const char* kRuc = "20501234011";
    static constexpr const char* kPeriodo = "2010";

    // A working declaration of kRuc/kPeriodo with the given boxes and payment columns.
    void guardaDeclaracion(const std::map<std::string, std::string>& casillas, const char* banco = "05",
                           const char* nroCheque = "12345678", const char* cheque = "32900", const char* efectivo = "")
    {
        // Parameters are bound, so blank or empty payment arguments are stored exactly as given;
        // rectifica '0' and Estado 0 make a working declaration that is not rectifying.
        db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, bcolibrad, nrocheque, cheque, efectivo, "
                   "rectifica, Estado) VALUES (6, ?, ?, '0747', ?, ?, ?, ?, '0', 0)",
                   kRuc, kPeriodo, banco, nroCheque, cheque, efectivo);
        // One DET row per box; the map keeps keys unique, so no box is stored twice.
        for (const auto& [casilla, valor] : casillas)
            db.execute("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor) VALUES "
                       "(6, ?, ?, '0747', ?, ?)",
                       kRuc, kPeriodo, casilla, valor);
    }

    // `n` withholding rows of code `codigo` for kRuc/kPeriodo, numbered from `desde`.
    void guardaFilas(int codigo, int n, int desde = 1)
    {
        // A single transaction keeps a run of up to 1000 inserts to one commit.
        Transaction tx(db);
        Statement s = db.prepare(
            "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
            "num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, "
            "mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, "
            "mto_rfe_RN, mto_rfe_IR) VALUES (6, ?, ?, '0747', ?, '1', 1, ?, 0, ' ', 'QUISPE', 'MAMANI', 'ROSA', "
            "'1000.50', '150.08', '1.00', '2.00', '3.00', '4.00', '5.00', '6.00', '7.00', '8.00', '9.00')");
        for (int i = desde; i < desde + n; ++i) {
            char numero[16];
            // "%08d" turns 100 into "00000100", so a run starting at 100, 200 or 300 never repeats
            // a document number from a run starting at 1.
            std::snprintf(numero, sizeof numero, "%08d", i);
            // codigo goes into tip_retencion, which chooses the listing a row belongs to.
            s.bindAll(kRuc, kPeriodo, codigo, numero);
            s.run();
        }
        tx.commit();
    }

    // With cargar false, a test can set gEnviadas and gCorrel before calling CargarCasillas
    // itself.
    DeclaracionImpresa declaracion(bool cargar = true)
    {
        DeclaracionImpresa d;
        d.gRuc = kRuc;
        d.gPeriodo = kPeriodo;
        d.gFormulario = "0747";
        // A 35-character name, long enough to show the cut to 32 on the declaration page.
        d.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        if (cargar) d.CargarCasillas(db);
        return d;
    }

    // sample is declared before db, so it exists when db is opened from it.
    SampleDatabase sample;
    Database db = sample.open();
};
