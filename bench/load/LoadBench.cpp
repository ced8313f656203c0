// Loading the four registers of a declaration with N saved rows (default 100,000;
// `bash scripts/bench.sh load 10000` for another N) into the work table, against a bare
// INSERT INTO x0747_tmp1 SELECT ... FROM F747ZORBATE2 of the same rows.
#include "BenchReport.h"
#include "CargaRegistros.h"
#include "DeclaracionBench.h"
#include "GrabaRegistros.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace DeclaracionBench;
    const int n = filas(argc, argv);
    SampleDatabase sample;
    Database db = sample.openAsTheProgramsDo();
    preparaBase(db);
    llenaTrabajo(db, n);
    const ClaveDeclaracion clave{"20501234011", "2010", "0747"};
    {
        Transaction tx(db);
        // The saved rows are written and committed once, before timing. Both timed loaders then
        // read the rows stored under clave.
        GrabaRegistros(db, clave).Graba_Temporal({});
        tx.commit();
    }

    int cargadas = 0;
    // CreaTablas is the step before each timed pass. The two results are the medians of the
    // program's load and of the bare INSERT ... SELECT.
    const auto [nuestro, base] = medianasAlternadas([&] { CreaTablas(db); }, [&] {
        const auto r = CargaRegistros(db, {clave, std::nullopt});
        // The count is reset on each pass, so after timing it holds the last load's rows summed
        // over all registers.
        cargadas = 0;
        for (const auto& t : r.registros) cargadas += t.filas;
    }, [&] {
        Transaction tx(db);
        // The baseline copies the same columns, filtered by the same RUC, period and form as
        // clave.
        db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_DOC_R, NUM_DOC_R, TIP_PERSONA, NOMBRE_RS, "
                   "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
                   "MTO_RETENCION_RR, TIP_RENTA, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, "
                   "mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR) "
                   "SELECT tip_retencion, tip_doc_r, num_doc_r, tip_persona, des_razon, des_apellido_p, "
                   "des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, mto_retencion_RR, "
                   "tip_renta, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, "
                   "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR FROM F747ZORBATE2 "
                   "WHERE doc_id_d = ?1 AND periodo = ?2 AND formulario = ?3",
                   clave.ruc, clave.periodo, clave.formulario);
        tx.commit();
    });
    // The count is checked only after timing. A load that found a different number of rows exits
    // with 1 and prints no ratio.
    if (cargadas != n) {
        std::fprintf(stderr, "the load found %d of %d rows\n", cargadas, n);
        return 1;
    }
    std::printf("%d register rows\n", n);
    BenchReport::printRatio("load", nuestro, base);
}
