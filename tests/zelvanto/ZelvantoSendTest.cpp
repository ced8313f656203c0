// `zelvanto send`: a sample declaration sent as the integrator sends it, then listed by
// the sent-declaration chooser.

#include "ChildProcess.h"
#include "Database.h"
#include "FileText.h"
#include "IniFile.h"
#include "SelectorEnviadas.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder holding zelvanto, act747 and the 0747 programs that a sending runs.
const fs::path kBin = fs::path(ZEL_BINARY_DIR) / "bin";

class ZelvantoSend : public ::testing::Test {
protected:
    void SetUp() override { prepara(); }

    // A fresh sample folder with the installer run on it.
    void prepara()
    {
        const auto init = corre("zelvanto", {"init", folder.string(), "--legacy-detail", "--force"});
        ASSERT_EQ(init.exitCode, 0) << init.output;
        // The installer moves the sample's withholding rows into the module's tables.
        const auto act = corre("act747", {});
        // act747 is given no arguments; it gets only the environment from entorno.
        ASSERT_EQ(act.exitCode, 0) << act.output;
    }

    // WINDIR points at this test's windows directory, where init wrote QV000.INI. DISPLAY and
    // WAYLAND_DISPLAY are passed with no value, and XDG_RUNTIME_DIR points into the temporary
    // directory.
    ChildProcess::Environment entorno() const
    {
        return {{"WINDIR", (temp / "windows").string()},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"XDG_RUNTIME_DIR", temp.path().string()}};
    }

    // carpeta defaults to kBin. One test passes a folder of wrapper scripts instead, so zelvanto
    // runs from there.
    ChildProcess::Result corre(const std::string& programa, const std::vector<std::string>& argumentos,
                               const fs::path& carpeta = kBin)
    {
        return ChildProcess::run(carpeta / programa, argumentos, entorno());
    }

    // Opens a new connection on every call. A temporary from abre() lives only until the end of
    // its statement.
    Database abre() { return Database::open(folder / "zel.db"); }

    // What is in TMP/.
    std::vector<std::string> entregados() const
    {
        std::vector<std::string> nombres;
        for (const auto& e : fs::directory_iterator(folder / "TMP")) nombres.push_back(e.path().filename());
        return nombres;
    }

    TempDir temp;
    fs::path folder = temp / "integrador";
};

TEST_F(ZelvantoSend, SendsASavedDeclarationIntoTheHistoryTables)
{
    // The arguments are the RUC and the period of the sample's saved declaration.
    const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    std::string control;
    {
        Database db = abre();
        // For a first sending, correl is "001", estado is 1, control has 8 characters, norden is
        // NULL, cNumero has 6 characters and fec_env is set.
        Statement hcab = db.prepare("SELECT correl, estado, control, norden, length(cNumero), fec_env FROM HCAB "
                                    "WHERE Doc_id_d = '20501234011' AND Periodo = '2010'");
        ASSERT_TRUE(hcab.step());
        EXPECT_EQ(hcab.text(0), "001");
        EXPECT_EQ(hcab.getInt(1), 1);
        control = hcab.text(2);
        EXPECT_EQ(control.size(), 8u);
        EXPECT_FALSE(hcab.getText(3));
        EXPECT_EQ(hcab.getInt(4), 6);
        EXPECT_FALSE(hcab.text(5).empty());
        // Every DET row of the declaration must have been copied to HDET under correl 001.
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HDET WHERE Doc_id_d = '20501234011' AND correl = '001'"),
                  db.queryInt("SELECT count(*) FROM DET WHERE Doc_id_d = '20501234011' AND Periodo = '2010'"));
        // The six withholding rows that act747 moved into F747ZORBATE2 must all reach the history
        // table, each with a 6-character cnumero.
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HF747ZORBATE2 WHERE doc_id_d = '20501234011' AND correl = '001' "
                              "AND length(cnumero) = 6"),
                  6);
        // The summary was handed over under the control number.
        EXPECT_TRUE(fs::exists(folder / "TMP" / ("07472010001" + control + ".TXT")));

        bool listada = false;
        // Checks that the chooser, queried for user JPEREZ and form 0747, lists this RUC with the
        // new control number.
        for (const auto& fila : SelectorEnviadas::Lista(db, "JPEREZ", "0747"))
            listada = listada
                      || (fila[SelectorEnviadas::kRuc] == DbValue(std::string("20501234011"))
                          && fila[SelectorEnviadas::kControl] == DbValue(control));
        EXPECT_TRUE(listada);
    } // the test's reading connection goes before the next sending writes

    // A second sending of the same declaration takes the next correl.
    const auto otra = corre("zelvanto", {"send", "20501234011", "2010"});
    ASSERT_EQ(otra.exitCode, 0) << otra.output;
    // correl is compared as text, so it must stay zero-padded to three digits.
    EXPECT_EQ(abre().queryText("SELECT max(correl) FROM HCAB WHERE Doc_id_d = '20501234011'"), "002");
}

TEST_F(ZelvantoSend, AnInconsistentDeclarationIsNotSent)
{
    // Changing box 356 to '1' makes the declaration inconsistent. The sending must stop with exit
    // code 1 before writing HCAB.
    abre().execute("UPDATE DET SET i_valor = '1' WHERE Doc_id_d = '20501234011' AND CASILLA = '356'");
    const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("inconsistencias"), std::string::npos) << r.output;
    EXPECT_EQ(abre().queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = '20501234011'"), 0);
}

TEST_F(ZelvantoSend, ADeclarationSavedWithInconsistenciesIsRefusedBeforeAnythingRuns)
{
    // SPOOL and TMP are snapshotted before the loop, so each case can prove that nothing was
    // added.
    const auto spool = abre().queryInt("SELECT count(*) FROM SPOOL");
    const auto antes = entregados();
    // 9 is what the form's save stores for an inconsistent declaration; any other value
    // than 0, or none, is not a declaration the form called sendable.
    for (const std::optional<int> estado : {std::optional<int>(9), std::optional<int>(1), std::optional<int>()}) {
        SCOPED_TRACE(estado ? std::to_string(*estado) : "NULL");
        // ?1 takes each case in turn: 9, 1 and NULL.
        abre().execute("UPDATE CAB SET Estado = ?1 WHERE Doc_id_d = '20501234011' AND Periodo = '2010'", estado);
        const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("se grabó con inconsistencias"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("ábrala en QV747, corríjala y grábela de nuevo"), std::string::npos) << r.output;
        // Neither the check nor the summary ran; nothing was copied.
        EXPECT_EQ(r.output.find("Línea de comandos"), std::string::npos) << r.output;
        EXPECT_EQ(entregados(), antes);
        Database db = abre();
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), spool);
        for (const char* historia : {"HCAB", "HDET", "HF747ZORBATE2"})
            EXPECT_EQ(db.queryInt(std::string("SELECT count(*) FROM ") + historia + " WHERE Doc_id_d = '20501234011'"), 0)
                << historia;
    }

    // Saved again as consistent, the same declaration is sent.
    abre().execute("UPDATE CAB SET Estado = 0 WHERE Doc_id_d = '20501234011' AND Periodo = '2010'");
    // Once Estado is 0, the same declaration goes through and leaves exactly one HCAB row.
    const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(abre().queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = '20501234011'"), 1);
}

TEST_F(ZelvantoSend, TwoSendingsAtOnceTakeTheirOwnControlNumbersAndSummaries)
{
    // A second saved declaration of the same exercise: the sample one under another RUC.
    const std::string otra = "20603451288";
    {
        Database db = abre();
        // The copies of all three tables are committed together.
        Transaction tx(db);
        for (const char* tabla : {"CAB", "DET", "F747ZORBATE2"}) {
            // The same temporary table name is reused for each table, so it is dropped at the end
            // of every pass. Doc_id_d is rewritten before the rows go back in.
            db.execute(std::string("CREATE TEMP TABLE copia AS SELECT * FROM ") + tabla
                       + " WHERE Doc_id_d = '20501234011'");
            db.execute("UPDATE copia SET Doc_id_d = ?1", otra);
            db.execute(std::string("INSERT INTO ") + tabla + " SELECT * FROM copia");
            db.execute("DROP TABLE copia");
        }
        // ?1 is bound once and used twice, so box 002 of the copy holds the new RUC. A summary
        // mixed up between the two sendings would then show the wrong RUC.
        db.execute("UPDATE DET SET i_valor = ?1 WHERE Doc_id_d = ?1 AND CASILLA = '002'", otra);
        tx.commit();
    }

    const std::vector<std::string> rucs{"20501234011", otra};
    // Three rounds of two sendings at once, giving 2 * 3 = 6 rows in HCAB.
    constexpr int kVeces = 3;
    for (int vez = 0; vez < kVeces; ++vez) {
        std::vector<std::unique_ptr<ChildProcess>> envios;
        for (const std::string& ruc : rucs)
            envios.push_back(std::make_unique<ChildProcess>(kBin / "zelvanto", std::vector<std::string>{"send", ruc, "2010"},
                                                            entorno(), temp / (ruc + ".salida")));
        // Each sending has up to two minutes to end with exit code 0.
        for (auto& envio : envios) EXPECT_EQ(envio->wait(std::chrono::minutes(2)), 0) << envio->output();
    }

    Database db = abre();
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM HCAB WHERE Periodo = '2010'"), 2 * kVeces);
    // The count of distinct control numbers must equal the number of rows, so no two sendings
    // shared one.
    EXPECT_EQ(db.queryInt("SELECT count(DISTINCT control) FROM HCAB"), db.queryInt("SELECT count(*) FROM HCAB"));
    Statement enviadas = db.prepare("SELECT Doc_id_d, control FROM HCAB WHERE Periodo = '2010'");
    while (enviadas.step()) {
        const std::string ruc = enviadas.text(0);
        const std::string resumen = fileText(folder / "TMP" / ("07472010001" + enviadas.text(1) + ".TXT"));
        EXPECT_NE(resumen.find(ruc), std::string::npos) << resumen;
        // rucs[0] is the sample RUC. Each summary must hold its own RUC and never the other
        // sending's.
        EXPECT_EQ(resumen.find(ruc == otra ? rucs[0] : otra), std::string::npos) << "another sending's summary";
    }
}

TEST_F(ZelvantoSend, ADeclarationSavedAgainWhileBeingSentIsNotCopied)
{
    // The stand-in runs the check and the summary from its own folder: there, the one
    // named by the case is followed by a save of the declaration, made before the
    // stand-in goes on.
    const fs::path programas = temp / "programas";
    // zelvanto is copied next to the wrappers so that, run from there, it uses them as its check
    // and summary programs.
    fs::create_directories(programas);
    fs::copy_file(kBin / "zelvanto", programas / "zelvanto");
    // The save is made with the sqlite3 shell, which waits up to 10000 ms for a busy database. It
    // sets box 524 to '300'.
    const std::string graba = "sqlite3 -cmd '.timeout 10000' '" + (folder / "zel.db").string()
                              + "' \"UPDATE DET SET i_valor = '300' WHERE Doc_id_d = '20501234011' AND CASILLA = '524'\"";
    for (const char* seguidoDeGrabar : {"0747CNSINF", "0747REP"}) {
        SCOPED_TRACE(seguidoDeGrabar);
        // The database is rebuilt for each case, so the second case does not start from the first
        // case's save.
        prepara();
        for (const char* programa : {"0747CNSINF", "0747REP"}) {
            const fs::path envoltura = programas / programa;
            fs::remove(envoltura);
            // The wrapper runs the real program with the same arguments and passes on its failure
            // code. Then it either runs the save in its place or exits 0.
            std::ofstream(envoltura) << "#!/bin/sh\n'" << (kBin / programa).string() << "' \"$@\" || exit $?\n"
                                     << (std::string(programa) == seguidoDeGrabar ? "exec " + graba : "exit 0")
                                     << "\n";
            // owner_all includes the execute bit, without which zelvanto could not run the
            // wrapper.
            fs::permissions(envoltura, fs::perms::owner_all);
        }

        const auto r = corre("zelvanto", {"send", "20501234011", "2010"}, programas);
        // Exit code 2. The save must have stuck, and the history tables must hold nothing for this
        // RUC.
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("la declaración cambió mientras se enviaba"), std::string::npos) << r.output;
        Database db = abre();
        EXPECT_EQ(db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = '20501234011' AND CASILLA = '524'"), "300")
            << "the save was made";
        for (const char* historia : {"HCAB", "HDET", "HF747ZORBATE2"})
            EXPECT_EQ(db.queryInt(std::string("SELECT count(*) FROM ") + historia + " WHERE Doc_id_d = '20501234011'"), 0)
                << historia;
    }
}

TEST_F(ZelvantoSend, ControlNumbersPast99999999FailBeforeAnythingIsHandedOver)
{
    // With every control at 99999999, the next one would be 100000000, nine digits, one more than
    // a control's eight.
    abre().execute("UPDATE HCAB SET control = '99999999'");
    const auto spool = abre().queryInt("SELECT count(*) FROM SPOOL");
    const auto antes = entregados();

    const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
    // Exit code 2. TMP, SPOOL and HCAB must be as they were before the run.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("no quedan números de control"), std::string::npos) << r.output;
    EXPECT_EQ(entregados(), antes);
    Database db = abre();
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), spool);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = '20501234011'"), 0);
}

} // namespace
