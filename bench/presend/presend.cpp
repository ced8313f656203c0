// Pre-send check of a declaration with 1,000,000 withholding rows, in an F747ZORBATE2 that
// also holds 200,000 rows of other declarations, against the bare aggregate queries the
// rules need (Jet-style sums of text*1, counts, box reads) run on the same database.

#include "BenchReport.h"
#include "Clock.h"
#include "Database.h"
#include "SalidaLineas.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"
#include "TempDir.h"
#include "VerificaInformacion.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The declaration's rows live beside other declarations' rows, so every query must filter by its
// key.
constexpr int kFilasDeclaracion = 1'000'000;
constexpr int kFilasOtras = 200'000;
// 200,000 rows spread over 200 declarations gives 1,000 rows each.
constexpr int kOtrasDeclaraciones = 200;

// The amount is built as text. For example, i = 1234 with base 1000 gives 1000 + 234 and cents 34,
// so "1234.34".
std::string monto(int i, int base)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%d.%02d", base + i % 1000, i % 100);
    return texto;
}

void generaDeclaracion(Database& db, const std::string& ruc, int filas)
{
    Statement fila = db.prepare(
        "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
        "num_doc_r, tip_renta, des_razon, mto_pagado, mto_retencion, mto_pagado_RR, mto_retencion_RR, cnumero) "
        "VALUES (6, ?1, '2011', '0747', ?2, '1', ?3, ?4, ?5, 'NOMBRE DE PRUEBA', ?6, ?7, '0', ?8, '123456')");
    // tip_retencion cycles through these eight codes by i % 8.
    static constexpr int kTipos[] = {1, 2, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < filas; ++i) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%08d", i);
        // tip_doc_r is 1 on every 97th row (i = 0, 97, 194, …) and 6 otherwise. tip_renta is 1 on
        // every fifth row.
        fila.bindAll(ruc, kTipos[i % 8], (i % 97 == 0) ? 1 : 6, std::string(numero), i % 5 == 0 ? 1 : 0,
                     monto(i, 1000), monto(i, 300), monto(i, 10));
        fila.run();
    }
    Statement det = db.prepare("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, "
                               "idcasilla, cNumero) VALUES (6, ?1, '2011', '0747', ?2, ?3, '01', '000000')");
    // One box every seven, from 002 to 898 (c = 2 + 7k, k = 0..128): 129 boxes per declaration.
    for (int c = 2; c < 900; c += 7) {
        char casilla[8];
        std::snprintf(casilla, sizeof casilla, "%03d", c);
        det.bindAll(ruc, std::string(casilla), "1");
        det.run();
    }
    // These are the boxes the rules read, each set to '0'. Box 359 is also written by the loop
    // above (2 + 7×51), so that insert meets an existing box; OR REPLACE covers that case on a
    // uniqueness conflict.
    for (const char* c : {"005", "356", "359", "360", "592", "593", "594", "595", "662", "871"}) {
        Statement regla = db.prepare("INSERT OR REPLACE INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, "
                                     "i_valor, idcasilla, cNumero) VALUES (6, ?1, '2011', '0747', ?2, '0', '01', '000000')");
        regla.bindAll(ruc, c);
        regla.run();
    }
}

// The aggregates the rules read, as bare queries of the original kind.
void consultasBase(Database& db, const std::string& ruc)
{
    // The key suffix shared by the aggregate queries: document type 6, this RUC, period 2011 and
    // form 0747.
    const std::string clave = " FROM F747ZORBATE2 WHERE Tip_doc_d = 6 AND Doc_id_d = ?1 AND Periodo = '2011' "
                              "AND Formulario = '0747'";
    double total = 0;
    for (const char* casilla : {"005", "871", "356", "359", "593", "592", "594", "595", "662", "360"}) {
        Statement s = db.prepare("SELECT i_valor FROM DET WHERE tip_doc_d = 6 AND Doc_id_d = ?1 AND Periodo = '2011' "
                                 "AND Formulario = '0747' AND CASILLA = ?2");
        s.bindAll(ruc, casilla);
        // Each result is added into total so that it is used. Lengths, counts and sums of these
        // nonnegative amounts keep total from going below zero, so the abort at the end does not
        // fire.
        if (s.step()) total += s.text(0).size();
    }
    {
        Statement s = db.prepare("SELECT sum(mto_pagado*1), sum(mto_retencion*1)" + clave
                                 + " AND tip_retencion IN (6, 7) AND tip_renta = 0");
        s.bindAll(ruc);
        if (s.step()) total += s.getDouble(0).value_or(0);
    }
    {
        Statement s = db.prepare("SELECT sum(mto_retencion_RR*1)" + clave + " AND tip_retencion IN (6, 7) AND tip_renta = 0");
        s.bindAll(ruc);
        if (s.step()) total += s.getDouble(0).value_or(0);
    }
    for (int k : {6, 1, 4, 8}) {
        // ?2 is used twice, so each k counts a pair of codes: 6 counts 6 and 7, 1 counts 1 and 2,
        // 4 counts 4 and 5, 8 counts 8 and 9.
        Statement s = db.prepare("SELECT count(*)" + clave + " AND tip_retencion IN (?2, ?2 + 1)");
        s.bindAll(ruc, k);
        if (s.step()) total += static_cast<double>(s.getInt(0).value_or(0));
    }
    {
        Statement s = db.prepare("SELECT count(*)" + clave);
        s.bindAll(ruc);
        if (s.step()) total += static_cast<double>(s.getInt(0).value_or(0));
    }
    {
        Statement s = db.prepare("SELECT count(*)" + clave + " AND tip_doc_r IN (2, 3)");
        s.bindAll(ruc);
        if (s.step()) total += static_cast<double>(s.getInt(0).value_or(0));
    }
    if (total < 0) std::abort();
}

} // namespace

int main()
{
    TempDir carpeta;
    SampleDatabase muestra(carpeta.path());
    {
        // The data is generated in one transaction on its own connection. That connection is
        // closed before the timed runs open a new one.
        Database db = muestra.openAsTheProgramsDo();
        db.exec(TablaDetalle::F747ZORBATE2().sqlCreaTabla());
        Transaction tx(db);
        for (int d = 0; d < kOtrasDeclaraciones; ++d) {
            char ruc[16];
            std::snprintf(ruc, sizeof ruc, "2060%07d", d);
            generaDeclaracion(db, ruc, kFilasOtras / kOtrasDeclaraciones);
        }
        generaDeclaracion(db, "20501234011", kFilasDeclaracion);
        tx.commit();
    }
    Database db = muestra.openAsTheProgramsDo();
    SystemClock reloj;
    const auto reporte = carpeta.path() / "check.ERR";

    bool consistente = true;
    // Nothing needs preparing between passes, since the check only reads the data and writes its
    // report file.
    const double ours = BenchReport::medianSeconds([] {}, [&] {
        SalidaLineas salida;
        consistente = VerificaInformacion(db, reloj, salida, "06", "20501234011    ", "0747", "201100", reporte)
                          .consistente;
    });
    const double baseline = BenchReport::medianSeconds([] {}, [&] { consultasBase(db, "20501234011"); });
    // Whether the check found the declaration consistent is printed only; it does not change the
    // exit code.
    std::printf("checked %d rows of the declaration (%d rows in the table): %s\n", kFilasDeclaracion,
                kFilasDeclaracion + kFilasOtras, consistente ? "consistent" : "inconsistent");
    BenchReport::printRatio("presend", ours, baseline);
    return 0;
}
