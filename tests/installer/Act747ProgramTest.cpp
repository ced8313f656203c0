// The built act747 program run on a sample integrator folder, without a display.

#include "ChildProcess.h"
#include "SampleIntegratorFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const std::filesystem::path kAct747 = std::filesystem::path(ZEL_BINARY_DIR) / "bin" / "act747";

ChildProcess::Environment entorno(const std::filesystem::path& windowsDir)
{
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"WINDIR", windowsDir.string()}};
}

// Runs act747 with WINDIR pointing at `windowsDir` and no display variables.
ChildProcess::Result runAct747(const std::filesystem::path& windowsDir)
{
    return ChildProcess::run(kAct747, {}, entorno(windowsDir), std::chrono::minutes(5));
}

TEST(Act747Program, InstallsTheSampleFolderTwiceWithSuccess)
{
    SampleIntegratorFolder carpeta;
    for (int corrida = 1; corrida <= 2; ++corrida) {
        const auto r = runAct747(carpeta.windowsDir());
        EXPECT_EQ(r.exitCode, 0) << "run " << corrida << ": " << r.output;
        EXPECT_EQ(r.output, "") << "run " << corrida;
    }
    Database db = carpeta.open();
    EXPECT_TRUE(db.tableExists("F747ZORBATE2"));
    EXPECT_TRUE(db.tableExists("HF747ZORBATE2"));
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM REPORTES"), 8);
}

TEST(Act747Program, WithoutSettingsItSaysSoAndFails)
{
    SampleIntegratorFolder carpeta;
    std::filesystem::remove(carpeta.windowsDir() / "QV000.INI");
    const auto r = runAct747(carpeta.windowsDir());
    ASSERT_TRUE(r.exitCode.has_value()) << "did not end";
    EXPECT_NE(*r.exitCode, 0);
    EXPECT_NE(r.output.find("Debe instalar primero el ZEL"), std::string::npos) << r.output;
    EXPECT_FALSE(carpeta.open().tableExists("F747ZORBATE2"));
}

// `filas` rows in each previous-generation table, numbered 1 to `filas`.
void llenaTablasViejas(Database& db, int filas)
{
    const std::string serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
    const std::string columnas = "tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, "
                                 "des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, cnumero";
    const std::string valores = "1, '1', 1, printf('%08d', i), 1, ' ', 'QUISPE', 'MAMANI', 'ROSA', "
                                "printf('%d.00', i), printf('%d.50', i), '000000' FROM n";
    Transaction t(db);
    db.execute(serie + "INSERT INTO F747ZORBATEM (tip_doc_d, doc_id_d, periodo, formulario, " + columnas
                   + ") SELECT 6, '20501234011', '2009', '0747', " + valores,
               filas);
    db.execute(serie + "INSERT INTO HF747ZORBATEM (tip_doc_d, doc_id_d, periodo, formulario, correl, " + columnas
                   + ") SELECT 6, '20501234011', '2009', '0747', '001', " + valores,
               filas);
    t.commit();
}

// How many rows of the old table stand in the new one with the same key and amounts.
std::int64_t filasCopiadas(Database& db, const std::string& vieja, const std::string& nueva)
{
    const std::string clave = "tip_doc_d, doc_id_d, periodo, formulario, "
                              + std::string(vieja.starts_with("H") ? "correl, " : "")
                              + "tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, mto_pagado, mto_retencion";
    return db.queryInt("SELECT count(*) FROM " + vieja + " JOIN " + nueva + " USING (" + clave + ")").value_or(-1);
}

TEST(Act747Program, KilledAtAnyMomentItsRerunCopiesEveryOldRowOnce)
{
    // Enough old rows for each copy to take a while, so that a kill finds it under way.
    constexpr int kFilas = 20000;
    struct Momento {
        const char* que;
        std::function<bool(Database&)> llegado;
    };
    // Seen from another connection: the kill then finds the first table's step under way
    // (its copy running, nothing of it committed), then the second's, then the run's end.
    const std::vector<Momento> momentos{
        {"the module's rows are in",
         [](Database& db) { return db.queryInt("SELECT count(*) FROM ENVIO_T WHERE formulario = '0747'") > 0; }},
        {"F747ZORBATE2 stands", [](Database& db) { return db.tableExists("F747ZORBATE2"); }},
        {"HF747ZORBATE2 stands", [](Database& db) { return db.tableExists("HF747ZORBATE2"); }},
    };
    for (const auto& momento : momentos) {
        SCOPED_TRACE(std::string("killed once ") + momento.que);
        SampleIntegratorFolder carpeta;
        {
            Database db = carpeta.open();
            llenaTablasViejas(db, kFilas);
        }
        {
            Database observa = carpeta.open();
            observa.setBusyTimeout(20);
            ChildProcess act747(kAct747, {}, entorno(carpeta.windowsDir()), carpeta.root() / "act747.txt");
            const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            for (;;) {
                try {
                    if (momento.llegado(observa)) break;
                } catch (const DbError& e) {
                    // act747 holds the database while it commits: look again.
                    ASSERT_EQ(e.legacyNumber(), DbError::kLockedOrCannotOpen) << e.what();
                }
                if (act747.wait(std::chrono::milliseconds(5))) break;
                ASSERT_LT(std::chrono::steady_clock::now(), limite) << "act747 never got there";
            }
            act747.kill();
        }
        const auto r = runAct747(carpeta.windowsDir());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "");
        Database db = carpeta.open();
        for (const auto& [vieja, nueva] : {std::pair<std::string, std::string>{"F747ZORBATEM", "F747ZORBATE2"},
                                           {"HF747ZORBATEM", "HF747ZORBATE2"}}) {
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM " + nueva), kFilas) << nueva;
            EXPECT_EQ(filasCopiadas(db, vieja, nueva), kFilas) << nueva;
        }
    }
}

} // namespace
