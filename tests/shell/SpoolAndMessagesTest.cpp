/*
 * Tests the SPOOL registration that hands out report file names and per-code sequences, then the
 * error text lookup and the page-count reader. The fixture opens a sample database and a fixed
 * clock, so each row's Fecha is known in advance. Its helpers register with a fixed user and
 * document, write a report aside and then register it into a folder, list a folder's names sorted,
 * and seed raw SPOOL rows. The tests run from an empty table through numbering across codes, odd
 * names, two connections and two threads, to placing files, running out of numbers, and reading
 * tags.
 */
#include "SpoolAndMessages.h"

#include "LegacyError.h"
#include "FileText.h"
#include "LegacyText.h"
#include "SampleDatabase.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

class SpoolTest : public ::testing::Test {
protected:
    SampleDatabase sample;
    Database db = sample.open();
    // Every registration stamps its row with this instant, read back as "2012-03-28 09:05:07".
    FixedClock reloj{LocalDateTime{2012, 3, 28, 9, 5, 7}};

    std::string registra(Database& conexion, const char* codRep)
    {
        // The connection is a parameter so that tests can register through a second connection or
        // one per thread; user, document type 6 and document number are fixed.
        return RegistraSpool(conexion, reloj, "JPEREZ", codRep, 6, "20501234011");
    }
    // A report written aside in `escrito` ("reporte" and its code), registered for the
    // report folder `carpeta`.
    std::string registraEscrito(const std::filesystem::path& escrito, const std::filesystem::path& carpeta,
                                const char* codRep)
    {
        // The report is closed before registration, so the registering overload receives a
        // finished file that it then places in `carpeta` under the number it hands out.
        OutputFile reporte = OutputFile::aside(escrito / (std::string(codRep) + ".PRN"));
        reporte.write(std::string("reporte ") + codRep);
        reporte.close();
        return RegistraSpool(db, reloj, "JPEREZ", carpeta, reporte, codRep, 6, "20501234011");
    }
    static std::vector<std::string> nombresEn(const std::filesystem::path& carpeta)
    {
        std::vector<std::string> nombres;
        for (const auto& e : std::filesystem::directory_iterator(carpeta)) nombres.push_back(e.path().filename().string());
        // Sorting removes any dependence on the order in which directory_iterator yields entries.
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    }
    void inserta(const char* codRep, const char* secuencia, const char* archivo)
    {
        // Seeds chosen CodRep, Secuencia and Archivo values; the numbering tests below depend on
        // those three columns.
        db.execute("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                   "VALUES (?, ?, ?, '2011-01-01 00:00:00', 'X', 6, '20501234011')",
                   codRep, secuencia, archivo);
    }
};

TEST_F(SpoolTest, EmptyTableStartsAtOne)
{
    // With no rows, both numbers start at 1: the name is eight zero-filled digits plus ".PRN", and
    // the sequence has six digits.
    EXPECT_EQ(registra(db, "ZRB001"), "00000001.PRN");
    Statement s = db.prepare("SELECT CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d FROM SPOOL");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "ZRB001");
    EXPECT_EQ(s.text(1), "000001");
    EXPECT_EQ(s.text(2), "00000001.PRN");
    EXPECT_EQ(s.text(3), "2012-03-28 09:05:07");
    EXPECT_EQ(s.text(4), "JPEREZ");
    EXPECT_EQ(s.getInt(5), 6);
    EXPECT_EQ(s.text(6), "20501234011");
    EXPECT_FALSE(s.step());
}

TEST_F(SpoolTest, FileNumberRunsOverEveryCodeAndSequenceOverOne)
{
    inserta("ZRB001", "000001", "00000100.PRN");
    inserta("ZRB001", "000002", "00000101.PRN");
    inserta("ZRB005", "000007", "00000123.PRN");
    // The file number follows the highest Archivo over every code (123 gives 124), while the
    // sequence follows only ZRB001's own rows (2 gives 3).
    EXPECT_EQ(registra(db, "ZRB001"), "00000124.PRN");
    EXPECT_EQ(db.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00000124.PRN'"), "000003");
    EXPECT_EQ(registra(db, "ZRB005"), "00000125.PRN");
    EXPECT_EQ(db.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00000125.PRN'"), "000008");
    // A code without rows starts its sequence at 000001, though the file number keeps running.
    EXPECT_EQ(registra(db, "ZRB008"), "00000126.PRN");
    EXPECT_EQ(db.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00000126.PRN'"), "000001");
}

TEST_F(SpoolTest, ForeignNamesDoNotSendTheNumberingBack)
{
    // A name that is not a number, or not zero-filled, compares by its value.
    inserta("KW0001", "000001", "REPKW001.PRN");
    // Sequence "10" outranks "9" by value, giving 000011, and "1000.PRN" counts as 1000, giving
    // 00001001; "REPKW001.PRN" does not lower that.
    inserta("ZRB002", "9", "00000900.PRN");
    inserta("ZRB002", "10", "1000.PRN");
    EXPECT_EQ(registra(db, "ZRB002"), "00001001.PRN");
    EXPECT_EQ(db.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00001001.PRN'"), "000011");
}

TEST_F(SpoolTest, TwoConnectionsNeverShareANumber)
{
    // The numbers alternate 1 to 4 between the connections, so each registration sees the rows the
    // other connection stored.
    Database otra = sample.open();
    EXPECT_EQ(registra(db, "ZRB001"), "00000001.PRN");
    EXPECT_EQ(registra(otra, "ZRB001"), "00000002.PRN");
    EXPECT_EQ(registra(db, "ZRB003"), "00000003.PRN");
    EXPECT_EQ(registra(otra, "ZRB001"), "00000004.PRN");
    EXPECT_EQ(otra.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00000004.PRN'"), "000003");
}

TEST_F(SpoolTest, ConcurrentRegistrationsGetDistinctNames)
{
    constexpr int kPorPrograma = 40;
    std::vector<std::string> nombres[2];
    std::vector<std::string> errores[2];
    // Each thread opens its own connection and collects any DbError instead of letting it escape
    // the thread.
    auto programa = [&](int i) {
        Database conexion = sample.open();
        for (int n = 0; n < kPorPrograma; ++n) {
            try {
                nombres[i].push_back(registra(conexion, i == 0 ? "ZRB001" : "ZRB002"));
            } catch (const DbError& e) {
                errores[i].push_back(e.what());
            }
        }
    };
    std::thread a(programa, 0);
    std::thread b(programa, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errores[0].empty() && errores[1].empty());
    std::set<std::string> todos(nombres[0].begin(), nombres[0].end());
    todos.insert(nombres[1].begin(), nombres[1].end());
    // 80 distinct names whose highest is 00000080 means no number was handed out twice or skipped.
    EXPECT_EQ(todos.size(), 2u * kPorPrograma);
    EXPECT_EQ(*todos.rbegin(), "00000080.PRN");
    EXPECT_EQ(db.queryInt("SELECT count(DISTINCT Secuencia) FROM SPOOL WHERE CodRep = 'ZRB001'"), kPorPrograma);
}

TEST_F(SpoolTest, AReportWrittenAsideIsPutInPlaceUnderItsNumberAndNeverOverAnother)
{
    TempDir rpt;
    auto registraEn = [&](const std::filesystem::path& carpeta, const char* codRep) {
        return registraEscrito(rpt.path(), carpeta, codRep);
    };
    EXPECT_EQ(registraEn(rpt.path(), "ZRB001"), "00000001.PRN");
    EXPECT_EQ(fileText(rpt / "00000001.PRN"), "reporte ZRB001");
    EXPECT_EQ(nombresEn(rpt.path()), std::vector<std::string>{"00000001.PRN"});

    // Reports left in the folder without a row (any case of the name) keep their
    // contents: their numbers are passed over.
    LegacyText::writeTextLines(rpt / "00000002.PRN", {"otro reporte"});
    // A lowercase ".prn" name still occupies its number, so 2 and 3 are skipped, while the
    // sequence follows only the SPOOL rows (1 gives 2).
    LegacyText::writeTextLines(rpt / "00000003.prn", {"otro reporte"});
    EXPECT_EQ(registraEn(rpt.path(), "ZRB001"), "00000004.PRN");
    EXPECT_EQ(LegacyText::readTextLines(rpt / "00000002.PRN"), std::vector<std::string>{"otro reporte"});
    EXPECT_EQ(db.queryText("SELECT Secuencia FROM SPOOL WHERE Archivo = '00000004.PRN'"), "000002");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), 2);

    // A missing folder: the failure reaches the caller and no row is added.
    try {
        registraEn(rpt / "NOEXISTE", "ZRB001");
        FAIL() << "expected a failure";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 76);
    }
    // A row that cannot be stored leaves no file behind.
    EXPECT_THROW(registraEn(rpt.path(), "ZRB0011"), DbError);
    EXPECT_EQ(nombresEn(rpt.path()), (std::vector<std::string>{"00000001.PRN", "00000002.PRN", "00000003.prn",
                                                               "00000004.PRN"}));
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), 2);
}

TEST_F(SpoolTest, NumbersUsedUpGiveOneClearMessageAndNoRow)
{
    TempDir rpt;
    auto agotada = [&](const char* codRep, const std::filesystem::path* carpeta) {
        try {
            // Registers through the folder overload when a folder is given, otherwise through the
            // plain one, and returns the error text or "registered".
            carpeta ? registraEscrito(*carpeta, *carpeta, codRep) : registra(db, codRep);
        } catch (const LegacyError& e) {
            return std::string(e.what());
        }
        return std::string("registered");
    };
    // The last file number is taken: every later registration says so, without a row.
    inserta("ZRB001", "000001", "99999998.PRN");
    // The row takes 99999998 and the file takes 99999999, so no number is left.
    LegacyText::writeTextLines(rpt / "99999999.PRN", {"otro reporte"});
    const std::string carpetaLlena = agotada("ZRB002", &rpt.path());
    EXPECT_NE(carpetaLlena.find("No se registró el reporte ZRB002 en el SPOOL"), std::string::npos) << carpetaLlena;
    EXPECT_NE(carpetaLlena.find("99999999.PRN"), std::string::npos) << carpetaLlena;
    inserta("ZRB001", "000002", "99999999.PRN");
    // Once a row holds 99999999, every attempt returns the same message as before, and the row
    // count and the other file stay unchanged.
    for (int intento = 0; intento < 2; ++intento)
        EXPECT_EQ(agotada("ZRB002", nullptr), carpetaLlena);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM SPOOL"), 2);
    EXPECT_EQ(LegacyText::readTextLines(rpt / "99999999.PRN"), std::vector<std::string>{"otro reporte"});

    // A code whose six-digit sequence is used up.
    db.exec("DELETE FROM SPOOL");
    // 999999 is the highest six-digit sequence, so ZRB005 cannot go on, yet ZRB001 still gets file
    // number 8 after 7.
    inserta("ZRB005", "999999", "00000007.PRN");
    const std::string secuencia = agotada("ZRB005", nullptr);
    EXPECT_NE(secuencia.find("No se registró el reporte ZRB005 en el SPOOL: su secuencia llegó a 999999"),
              std::string::npos)
        << secuencia;
    EXPECT_EQ(registra(db, "ZRB001"), "00000008.PRN");
}

TEST(DescError, ReadsTheCodeWithFourDigits)
{
    SampleDatabase sample;
    Database db = sample.open();
    EXPECT_EQ(DescError(db, 9), "Debe ingresar un tipo de documento válido");
    EXPECT_EQ(DescError(db, 322), "La fecha del comprobante no puede ser posterior a la fecha actual");
    // A code with no row yields an empty text rather than a failure.
    EXPECT_EQ(DescError(db, 9999), "");
}

TEST(NumeroHojas, ReadsThePageCountTag)
{
    TempDir rpt;
    auto escribe = [&](const char* nombre, std::vector<std::string> lineas) {
        LegacyText::writeTextLines(rpt / nombre, lineas);
    };
    // Two tag lines: only the first one's 12 is read.
    escribe("00000001.PRN", {"<!Titulo!>Reporte<!/Titulo!>", "<!nHojas!>12<!/nHojas!>", "<!nHojas!>99<!/nHojas!>"});
    escribe("00000002.PRN", {"<!Titulo!>Reporte<!/Titulo!>", "sin etiqueta"});
    // Blanks around the number are ignored, giving 7.
    escribe("00000003.PRN", {"<!nHojas!>  7  <!/nHojas!>"});
    escribe("00000004.PRN", {"<!nHojas!>5"});
    escribe("00000005.PRN", {});

    EXPECT_EQ(NumeroHojas(rpt.path(), "00000001.PRN"), 12); // the first tag line
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000002.PRN"), 0);
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000003.PRN"), 7);
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000004.PRN"), 5); // no closing tag
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000005.PRN"), 0);
    // The name is matched in the case the file system holds, so ".prn" finds the ".PRN" file.
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000001.prn"), 12); // name case as the file system had it

    // A missing file, or a name that leaves the folder, is reported to the caller.
    EXPECT_EQ(NumeroHojas(rpt.path(), "00000009.PRN"), std::nullopt);
    EXPECT_EQ(NumeroHojas(rpt.path(), "../00000001.PRN"), std::nullopt);
    EXPECT_EQ(NumeroHojas(rpt / "NOEXISTE", "00000001.PRN"), std::nullopt);
}

} // namespace
