#pragma once

#include "Database.h"
#include "DeclaracionImpresa.h"
#include "SalidaReporte.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Records what a layout writes, as the report file's lines ("pPos|x|y|text|bold|size|page|",
// "pCuadro|...|", "pNuevaHoja", tag lines only while on the first page).
class Grabadora final : public SalidaReporte {
public:
    void ImprimeEtiqueta(std::string_view e) override
    {
        if (pagina_ == 1) lineas.emplace_back(e);
    }
    void EscribeLinea(std::string_view l) override { lineas.emplace_back(l); }
    void ImprimePos(int x, int y, std::string_view t, bool b, int s, int h) override
    {
        lineas.push_back("pPos|" + std::to_string(x) + "|" + std::to_string(y) + "|" + std::string(t) + "|" +
                         (b ? "True" : "False") + "|" + std::to_string(s) + "|" + std::to_string(h) + "|");
    }
    void ImprimeCuadro(int x1, int y1, int x2, int y2, int h) override
    {
        lineas.push_back("pCuadro|" + std::to_string(x1) + "|" + std::to_string(y1) + "|" + std::to_string(x2) + "|" +
                         std::to_string(y2) + "|" + std::to_string(h) + "|");
    }
    void NuevaHoja(int p) override
    {
        lineas.emplace_back("pNuevaHoja");
        pagina_ = p;
    }

    std::vector<std::string> lineas;

private:
    int pagina_ = 1;
};

// Page index (last field) of a command line; -1 for other lines.
inline int hojaDe(const std::string& linea)
{
    if (linea.rfind("pPos|", 0) != 0 && linea.rfind("pCuadro|", 0) != 0) return -1;
    const auto fin = linea.size() - 1;
    const auto inicio = linea.rfind('|', fin - 1) + 1;
    return std::stoi(linea.substr(inicio, fin - inicio));
}

// A sample database with the module's detail tables, and helpers to store declarations.
class ReportDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
        db.exec(TablaDetalle::HF747ZORBATE2().sqlCreaTabla());
    }

    static constexpr const char* kRuc = "20501234011";
    static constexpr const char* kPeriodo = "2010";

    // A working declaration of kRuc/kPeriodo with the given boxes and payment columns.
    void guardaDeclaracion(const std::map<std::string, std::string>& casillas, const char* banco = "05",
                           const char* nroCheque = "12345678", const char* cheque = "32900", const char* efectivo = "")
    {
        db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, bcolibrad, nrocheque, cheque, efectivo, "
                   "rectifica, Estado) VALUES (6, ?, ?, '0747', ?, ?, ?, ?, '0', 0)",
                   kRuc, kPeriodo, banco, nroCheque, cheque, efectivo);
        for (const auto& [casilla, valor] : casillas)
            db.execute("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor) VALUES "
                       "(6, ?, ?, '0747', ?, ?)",
                       kRuc, kPeriodo, casilla, valor);
    }

    // `n` withholding rows of code `codigo` for kRuc/kPeriodo, numbered from `desde`.
    void guardaFilas(int codigo, int n, int desde = 1)
    {
        Transaction tx(db);
        Statement s = db.prepare(
            "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
            "num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, "
            "mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, "
            "mto_rfe_RN, mto_rfe_IR) VALUES (6, ?, ?, '0747', ?, '1', 1, ?, 0, ' ', 'QUISPE', 'MAMANI', 'ROSA', "
            "'1000.50', '150.08', '1.00', '2.00', '3.00', '4.00', '5.00', '6.00', '7.00', '8.00', '9.00')");
        for (int i = desde; i < desde + n; ++i) {
            char numero[16];
            std::snprintf(numero, sizeof numero, "%08d", i);
            s.bindAll(kRuc, kPeriodo, codigo, numero);
            s.run();
        }
        tx.commit();
    }

    DeclaracionImpresa declaracion(bool cargar = true)
    {
        DeclaracionImpresa d;
        d.gRuc = kRuc;
        d.gPeriodo = kPeriodo;
        d.gFormulario = "0747";
        d.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        if (cargar) d.CargarCasillas(db);
        return d;
    }

    SampleDatabase sample;
    Database db = sample.open();
};
