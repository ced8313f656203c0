// `zelvanto send`: a sample declaration sent as the integrator sends it, then listed by
// the sent-declaration chooser.

#include "ChildProcess.h"
#include "Database.h"
#include "IniFile.h"
#include "SelectorEnviadas.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(ZEL_BINARY_DIR) / "bin";

class ZelvantoSend : public ::testing::Test {
protected:
    void SetUp() override
    {
            const auto init = corre("zelvanto", {"init", folder.string(), "--legacy-detail"});
            ASSERT_EQ(init.exitCode, 0) << init.output;
            // The installer moves the sample's withholding rows into the module's tables.
            const auto act = corre("act747", {});
            ASSERT_EQ(act.exitCode, 0) << act.output;
        }

        ChildProcess::Result corre(const std::string& programa, const std::vector<std::string>& argumentos)
    {
            return ChildProcess::run(kBin / programa, argumentos,
                                     {{"WINDIR", (temp / "windows").string()},
                                      {"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"XDG_RUNTIME_DIR", temp.path().string()}});
        }

        Database abre() { return Database::open(folder / "zel.db"); }

        TempDir temp;
        fs::path folder = temp / "integrador";
    };

    TEST_F(ZelvantoSend, SendsASavedDeclarationIntoTheHistoryTables)
    {
        const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
        ASSERT_EQ(r.exitCode, 0) << r.output;

        std::string control;
    {
        Database db = abre();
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
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HDET WHERE Doc_id_d = '20501234011' AND correl = '001'"),
                  db.queryInt("SELECT count(*) FROM DET WHERE Doc_id_d = '20501234011' AND Periodo = '2010'"));
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HF747ZORBATE2 WHERE doc_id_d = '20501234011' AND correl = '001' "
                              "AND length(cnumero) = 6"),
                  6);
        // The summary was handed over under the control number.
        EXPECT_TRUE(fs::exists(folder / "TMP" / ("07472010001" + control + ".TXT")));

        bool listada = false;
        for (const auto& fila : SelectorEnviadas::Lista(db, "JPEREZ", "0747"))
            listada = listada
                      || (fila[SelectorEnviadas::kRuc] == DbValue(std::string("20501234011"))
                          && fila[SelectorEnviadas::kControl] == DbValue(control));
        EXPECT_TRUE(listada);
    } // the test's reading connection goes before the next sending writes

    // A second sending of the same declaration takes the next correl.
    const auto otra = corre("zelvanto", {"send", "20501234011", "2010"});
    ASSERT_EQ(otra.exitCode, 0) << otra.output;
    EXPECT_EQ(abre().queryText("SELECT max(correl) FROM HCAB WHERE Doc_id_d = '20501234011'"), "002");
}

TEST_F(ZelvantoSend, AnInconsistentDeclarationIsNotSent)
{
    abre().execute("UPDATE DET SET i_valor = '1' WHERE Doc_id_d = '20501234011' AND CASILLA = '356'");
    const auto r = corre("zelvanto", {"send", "20501234011", "2010"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("inconsistencias"), std::string::npos) << r.output;
    EXPECT_EQ(abre().queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = '20501234011'"), 0);
}

} // namespace
