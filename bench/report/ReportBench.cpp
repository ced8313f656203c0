// The declaration report ("Declaración y anexos") of a declaration with 100,000 register
// rows across the four registers, against writing the same lines with one buffered stream.
#include "BenchReport.h"
#include "DeclaracionImpresa.h"
#include "LegacyText.h"
#include "ReporteDeclaracion.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"
#include "TempDir.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr const char* kRuc = "20501234011";
constexpr const char* kPeriodo = "2010";
// Four registers of 25,000 rows give the 100,000 report rows.
constexpr int kFilasPorRegistro = 25000;

void preparaDeclaracion(Database& db)
{
    db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
    Transaction tx(db);
    db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, bcolibrad, nrocheque, cheque, efectivo, "
               "rectifica, Estado) VALUES (6, ?, ?, '0747', '05', '12345678', '32900', '', '0', 0)",
               kRuc, kPeriodo);
    Statement casilla = db.prepare("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor) "
                                   "VALUES (6, ?, ?, '0747', ?, ?)");
    // Boxes 592 to 595 hold each register's row count as text, "25000".
    for (const char* c : {"592", "593", "594", "595"}) {
        casilla.bindAll(kRuc, kPeriodo, c, std::to_string(kFilasPorRegistro));
        casilla.run();
    }
    for (const auto& [c, v] : {std::pair{"356", "162500"}, {"359", "48750"}, {"521", "32750"}, {"524", "32900"}}) {
        casilla.bindAll(kRuc, kPeriodo, c, v);
        casilla.run();
    }
    Statement fila = db.prepare(
        "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
        "num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, "
        "mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, "
        "mto_rfe_RN, mto_rfe_IR) VALUES (6, ?, ?, '0747', ?, ?, 1, ?, 0, ?, ?, ?, ?, ?, ?, "
        "'1000.00', '0.00', '12.50', '0', '2500.00', '0.00', '0.00', '10.00', '1.50')");
    // Registers 1, 6, 4 and 8. Every fifth row uses the next code: in register 6, i = 0 gets 7 and
    // i = 1 gets 6.
    for (int registro : {1, 6, 4, 8}) {
        for (int i = 0; i < kFilasPorRegistro; ++i) {
            char numero[16];
            std::snprintf(numero, sizeof numero, "%08d", i + 1);
            // Rows with i divisible by 3 are businesses with a name and blank (" ") surnames. The
            // rest are persons with a blank name.
            const bool persona = i % 3 != 0;
            const int codigo = registro + (i % 5 == 0 ? 1 : 0);
            // For example, i = 12345 gives 1000 + 3345 and 10 + 15, so "4345.25". The cents are
            // always two digits, from 10 to 99.
            const std::string pagado = std::to_string(1000 + i % 9000) + "." + std::to_string(10 + i % 90);
            fila.bindAll(kRuc, kPeriodo, codigo, persona ? "1" : "2", numero,
                         persona ? " " : "EMPRESA DE SERVICIOS GENERALES S.A.C.", persona ? "QUISPE" : " ",
                         persona ? "MAMANI" : " ", persona ? "ROSA ELENA" : " ", pagado, "150.25");
            fila.run();
        }
    }
    tx.commit();
}

} // namespace

int main()
{
    SampleDatabase sample;
    Database db = sample.openAsTheProgramsDo();
    preparaDeclaracion(db);

    DeclaracionImpresa d;
    d.gRuc = kRuc;
    d.gPeriodo = kPeriodo;
    d.gFormulario = "0747";
    d.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
    d.CargarCasillas(db);
    // The declaration-and-annexes report with all four register flags set.
    const OpcionesImpresion opciones{OpcionesImpresion::kDeclaracionYAnexos, {true, true, true, true}};

    TempDir carpeta;
    const auto reporte = carpeta / "00000001.PRN";
    int hojas = 0;
    // Three timed passes, each writing the same file again. The page count kept is the last
    // pass's.
    const double nuestro = BenchReport::medianSeconds(
        [] {}, [&] { hojas = ReporteDeclaracion(db, d, opciones).escribe(reporte); }, 3);

    // The same lines, already in memory, written with one buffered stream.
    std::vector<std::string> lineas;
    {
        // The lines are read back from the report just written. getline drops each "\n" and it is
        // added again, so a last line without one gains it.
        std::ifstream in(reporte, std::ios::binary);
        std::string l;
        while (std::getline(in, l)) lineas.push_back(l + "\n");
    }
    const auto copia = carpeta / "copia.PRN";
    const double base = BenchReport::medianSeconds(
        [] {},
        [&] {
            // Each pass opens the copy anew, truncating it, and writes the in-memory lines through
            // the stream's buffer.
            std::ofstream out(copia, std::ios::binary);
            for (const auto& l : lineas) out << l;
        },
        3);

    // The page count comes from the program's writer; the line count comes from reading the file
    // back.
    std::cout << "report: " << hojas << " pages, " << lineas.size() << " lines, "
              << std::filesystem::file_size(reporte) << " bytes" << std::endl;
    BenchReport::printRatio("report", nuestro, base);
    return 0;
}
