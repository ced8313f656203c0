#pragma once

// Generated data of the declaration benchmarks: a sample integrator database with the
// module's tables and a work table of N register rows of the four registers.

#include "Database.h"
#include "MessageService.h"
#include "ParametrosModulo.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"
#include "TablaTrabajo.h"
#include "TablasDetalle.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DeclaracionBench {

// Answers every box with its default button, silently.
class MensajesMudos final : public MessageService {
public:
    using MessageService::show;
    int show(const MessageBoxRequest& r) override { return r.defaultAnswer(); }
};

// Median times (seconds) of ours and of the baseline, the two run in turn after one
// warm-up round each, so that both meet the same load of a shared machine. `prepara` runs
// untimed before every run.
inline std::pair<double, double> medianasAlternadas(const std::function<void()>& prepara,
                                                    const std::function<void()>& nuestro,
                                                    const std::function<void()>& base, int veces = 7)
{
    auto mide = [&](const std::function<void()>& f) {
        prepara();
        const auto inicio = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    };
    mide(nuestro);
    mide(base);
    std::vector<double> a, b;
    for (int i = 0; i < veces; ++i) {
        a.push_back(mide(nuestro));
        b.push_back(mide(base));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// The row count from the command line (default 100,000).
inline int filas(int argc, char** argv) { return argc > 1 ? std::atoi(argv[1]) : 100000; }

inline void preparaBase(Database& db)
{
    Transaction tx(db);
    ParametrosModulo(db).CargaParam();
    TablasDetalle tablas(db);
    tablas.CreaTablaDetalle(TablaDetalle::F747ZORBATE2());
    tablas.CreaTablaDetalle(TablaDetalle::HF747ZORBATE2());
    tx.commit();
}

// N rows spread over the four registers, half of them businesses and half persons, with
// amounts of two decimals.
inline void llenaTrabajo(Database& db, int n)
{
    CreaTablas(db);
    Transaction tx(db);
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
        "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_DOC_R, NUM_DOC_R, TIP_RENTA, "
        "DES_RENTA, NOMBRE_RS, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
        "MTO_RETENCION_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret3ra_PN, mto_rfe_IR) "
        "SELECT CASE i % 4 WHEN 0 THEN 1 WHEN 1 THEN 6 WHEN 2 THEN 4 ELSE 8 END, "
        "CASE WHEN i % 4 = 3 THEN 0 ELSE 1 + i % 2 END, 'PERSONA', 6, 'RUC', printf('%011d', i), "
        "CASE WHEN i % 4 = 0 THEN 1 ELSE 0 END, '', "
        "CASE WHEN i % 2 = 0 THEN 'EMPRESA NUMERO ' || i || ' SOCIEDAD ANONIMA' ELSE 'PEREZ GARCIA JUAN' END, "
        "CASE WHEN i % 2 = 0 THEN ' ' ELSE 'PEREZ' END, CASE WHEN i % 2 = 0 THEN ' ' ELSE 'GARCIA' END, "
        "CASE WHEN i % 2 = 0 THEN ' ' ELSE 'JUAN' END, "
        "CASE WHEN i % 4 < 3 THEN printf('%d.%02d', 1000 + i, i % 100) END, "
        "CASE WHEN i % 4 < 3 THEN printf('%d.%02d', 100 + i % 1000, i % 97) END, "
        "CASE WHEN i % 4 = 1 THEN '50.00' END, CASE WHEN i % 4 = 1 THEN '5.00' END, "
        "CASE WHEN i % 4 = 3 THEN printf('%d.50', i) END, CASE WHEN i % 4 = 3 THEN '10.00' END, "
        "CASE WHEN i % 4 = 3 THEN '1.25' END, CASE WHEN i % 4 = 3 THEN '3.00' END FROM n",
        n);
    tx.commit();
}

// The columns the save writes, as one INSERT ... SELECT from the work table (no stamp):
// the baseline of the save benchmark.
inline const char* kCopiaDirecta =
    "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
    "num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, "
    "mto_pagado_RR, mto_retencion_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, "
    "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR) "
    "SELECT 6, ?1, ?2, '0747', TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, "
    "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, MTO_RETENCION_RR, "
    "mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, "
    "mto_rfe_RN, mto_rfe_IR FROM x0747_tmp1";

} // namespace DeclaracionBench
