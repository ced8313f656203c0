// The send summary over sample declarations: golden bytes for one, the payment,
// rectification and period lines for the others, and the runs without a declaration.

#include "FileText.h"
#include "ImprimeArchivo.h"
#include "LegacyText.h"
#include "PaginasReporte.h"
#include "ResumenEnvio.h"
#include "SampleDatabase.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One CAB row's payment fields: std::nullopt is bound as Null, so the "both Null" case below gets
// no payment line. The defaults (no cash or cheque value, rectifica "0", a year-only period) let
// each case name only what it varies.
struct Cab {
    std::optional<std::string> efectivo;
    std::optional<std::string> cheque;
    // "0" gives "RECTIFICATORIA : NO" in the cases below, while both "1" and "" give "SI".
    std::optional<std::string> rectifica = "0";
    // A year alone prints as "2011", and "201103" prints as "03/2011"; corre's periodo6 must agree
    // with it for the run to find the row.
    std::string periodo = "2011";
};

// Each test gets its own sample database, temporary folder and fixed clock, so spool numbering
// starts again at 00000001 every time.
class ResumenEnvioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Database is only opened from the sample here, so it is held in an optional and built in
        // place.
        db_.emplace(sample_.open());
        // RPT must exist before a run; the tests that expect nothing written check this folder is
        // still empty.
        fs::create_directories(rpt());
    }

    fs::path rpt() const { return temp_ / "RPT"; }
    fs::path traza() const { return temp_ / "Trace.txt"; }

    // Writes one header row and its boxes 523 and 524 for document type 6, declarant 20501234011
    // and form 0747. The amounts are text, so a test can store values beyond the currency range.
    void graba(const Cab& c, const char* monto523 = "1234567", const char* monto524 = "-1.5")
    {
        // Parameters ?1 to ?4 are the period, cheque, cash and rectifica. The padded cheque number
        // prints trimmed as "00012345", and bank '05' prints as "05 - INTERANDINO".
        db_->execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, fec_pro, bcolibrad, nrocheque, cheque, "
                     "efectivo, rectifica, Estado, cNumero) VALUES (6, '20501234011', ?1, '0747', '01/03/2012', '05', "
                     "' 00012345 ', ?2, ?3, ?4, 0, '000000')",
                     c.periodo, c.cheque, c.efectivo, c.rectifica);
        // Both box rows reuse ?1, so they always share the header's period.
        db_->execute("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, cNumero) "
                     "VALUES (6, '20501234011', ?1, '0747', '523', ?2, '01', '0'), "
                     "(6, '20501234011', ?1, '0747', '524', ?3, '05', '0')",
                     c.periodo, monto523, monto524);
    }

    // The short line is "06", the declarant padded to 15 characters, the form, periodo6, "1" and
    // valorNC. The base is form, periodo6, "1" and valorNC, so the defaults give "0747" "201100"
    // "1" "00000042" = "0747201100100000042".
    ResultadoResumen corre(const std::string& periodo6 = "201100", const std::string& valorNC = "00000042")
    {
        EntornoResumen e{*db_, reloj_, "JPEREZ", rpt(), traza()};
        return ResumenEnvio(e, ParametrosEnvio::Corta("0620501234011    0747" + periodo6 + "1" + valorNC));
    }

    std::vector<std::string> lineasTexto(const std::string& base)
    {
        return LegacyText::readTextLines(rpt() / (base + ".PRN"));
    }

    SampleDatabase sample_;
    std::optional<Database> db_;
    TempDir temp_;
    // A fixed date and time keep each run's output the same from run to run, which the golden
    // comparisons need.
    FixedClock reloj_{LocalDateTime{2012, 3, 5, 16, 4, 9}};
};

TEST_F(ResumenEnvioTest, ChequeDeclarationMatchesTheGoldenFiles)
{
    // Cash is a blank and cheque is "32900", so only the cheque lines print.
    graba(Cab{" ", "32900"});
    const auto r = corre();
    EXPECT_EQ(r.base, "0747201100100000042");
    // With SPOOL empty, the first report gets sequence 000001 and file 00000001.PRN.
    EXPECT_EQ(r.archivoSpool, "00000001.PRN");
    EXPECT_TRUE(r.declaracion);
    const fs::path golden = fs::path(ZEL_SOURCE_DIR) / "tests" / "send_summary" / "golden";
    EXPECT_EQ(fileText(rpt() / "00000001.PRN"), fileText(golden / "cheque-spool.PRN"));
    EXPECT_EQ(fileText(rpt() / "0747201100100000042.PRN"), fileText(golden / "cheque-texto.PRN"));

    // The preview's reader sees one portrait page of plain texts, none bold.
    PaginasReporte paginas(rpt() / "00000001.PRN");
    EXPECT_EQ(paginas.totalPaginas(), 1);
    EXPECT_EQ(paginas.hojasAnunciadas(), 1);
    EXPECT_TRUE(paginas.ilegibles().empty());
    const PaginaReporte hoja = paginas.pagina(0);
    EXPECT_FALSE(hoja.apaisada);
    ASSERT_EQ(hoja.comandos.size(), 16u);
    for (const auto& c : hoja.comandos) EXPECT_FALSE(c.negrita) << c.texto;
    EXPECT_EQ(hoja.comandos[3].texto, "Resumen de envío - Formulario 0747");

    // The spool row holds the command line's fields unchanged.
    Statement s = db_->prepare("SELECT CodRep, Secuencia, Usuario, tip_doc_d, Doc_id_d FROM SPOOL");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "ZRB002");
    EXPECT_EQ(s.text(1), "000001");
    EXPECT_EQ(s.text(2), "JPEREZ");
    EXPECT_EQ(s.text(3), "6");
    // The declarant keeps the padding of its 15-character field from the command line.
    EXPECT_EQ(s.text(4), "20501234011    ");

    const std::string consulta = "SELECT efectivo, cheque, bcolibrad, nrocheque, rectifica FROM CAB WHERE tip_doc_d = 6 "
                                 "AND Doc_id_d = '20501234011' AND Periodo = '2011' AND Formulario = '0747'\r\n";
    // The CAB query is traced once per output made from it. It appears twice here, but only once
    // when the plain text is refused.
    EXPECT_EQ(fileText(traza()), consulta + consulta);
}

TEST_F(ResumenEnvioTest, PaymentRectificationAndPeriodLines)
{
    struct Caso {
        const char* nombre;
        Cab cab;
        std::string periodo6;
        // These are compared from index 3 of the text's lines, so the first three lines are never
        // checked.
        std::vector<std::string> lineas; // T4 to T10 of the plain text
    };
    const std::vector<Caso> casos = {
        {"cash", Cab{"100", " "}, "201100",
         {"PERIODO        : 2011", "FORMA DE PAGO  : EFECTIVO", "RECTIFICATORIA : NO"}},
        {"cash and cheque", Cab{"100", "200", "1"}, "201100",
         {"PERIODO        : 2011", "FORMA DE PAGO  : EFECTIVO", "FORMA DE PAGO  : CHEQUE",
          "BANCO          : 05 - INTERANDINO", "NUMERO CHEQUE  : 00012345", "RECTIFICATORIA : SI"}},
        {"neither filled", Cab{" ", "", std::nullopt}, "201100",
         {"PERIODO        : 2011", "FORMA DE PAGO  : EFECTIVO", "RECTIFICATORIA : NO"}},
        {"both Null, empty rectifica", Cab{std::nullopt, std::nullopt, ""}, "201100",
         {"PERIODO        : 2011", "RECTIFICATORIA : SI"}},
        {"a period with a month", Cab{"100", " ", "0", "201103"}, "201103",
         {"PERIODO        : 03/2011", "FORMA DE PAGO  : EFECTIVO", "RECTIFICATORIA : NO"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Clearing both tables leaves one header row per case; graba would otherwise add a second
        // one.
        db_->exec("DELETE FROM CAB; DELETE FROM DET;");
        graba(caso.cab);
        const auto r = corre(caso.periodo6);
        ASSERT_TRUE(r.declaracion);
        const auto lineas = lineasTexto(r.base);
        // Checked first so that the slice below never runs past the end of the lines.
        ASSERT_GE(lineas.size(), 3 + caso.lineas.size());
        EXPECT_EQ(std::vector<std::string>(lineas.begin() + 3, lineas.begin() + 3 + caso.lineas.size()), caso.lineas);
    }
}

TEST_F(ResumenEnvioTest, WithoutDeclarationTheSpoolRowAndEmptyFilesRemain)
{
    // Nothing was recorded, so the run finds no declaration. It still registers the spool row and
    // leaves both files empty.
    const auto r = corre();
    EXPECT_FALSE(r.declaracion);
    EXPECT_EQ(r.base, "0747201100100000042");
    EXPECT_EQ(db_->queryInt("SELECT count(*) FROM SPOOL"), 1);
    EXPECT_EQ(fileText(rpt() / "00000001.PRN"), "");
    EXPECT_EQ(fileText(rpt() / "0747201100100000042.PRN"), "");
    EXPECT_EQ(LegacyText::readTextLines(traza()).size(), 2u);
}

TEST_F(ResumenEnvioTest, SeveralHeaderRowsGiveOneBlockEachAndTheTextTakesTheFirst)
{
    // An integrator database whose CAB has no key can hold the same declaration twice.
    db_->exec("CREATE TABLE CAB2 AS SELECT * FROM CAB; DROP TABLE CAB; ALTER TABLE CAB2 RENAME TO CAB;");
    graba(Cab{"100", " "});
    // Clearing DET before the second insert leaves one set of boxes under the two header rows.
    db_->exec("DELETE FROM DET");
    graba(Cab{" ", "200"});
    const auto r = corre();
    const std::string spool = fileText(rpt() / "00000001.PRN");
    std::size_t bloques = 0;
    // Each block of the spool report opens with this tag, so counting it counts the blocks.
    for (std::size_t at = spool.find("<!font!>"); at != std::string::npos; at = spool.find("<!font!>", at + 1)) ++bloques;
    EXPECT_EQ(bloques, 2u);
    // The text takes the first header row (cash), not the second (cheque).
    EXPECT_EQ(lineasTexto(r.base)[4], "FORMA DE PAGO  : EFECTIVO");
}

TEST_F(ResumenEnvioTest, ARefusedBaseNameWritesNoPlainText)
{
    graba(Cab{"100", " "});
    // This value makes a base name with path separators and a colon, so no plain text file is
    // made. The spool report is still written and traced, giving one trace line.
    const auto r = corre("201100", "../x:y/z");
    EXPECT_EQ(r.base, "");
    EXPECT_TRUE(r.declaracion);
    EXPECT_TRUE(fs::exists(rpt() / "00000001.PRN"));
    // Only the spool file, the trace and RPT may appear anywhere under the temporary folder, so no
    // file escaped through the refused name.
    for (const auto& entrada : fs::recursive_directory_iterator(temp_.path()))
        EXPECT_TRUE(entrada.path().filename() == "00000001.PRN" || entrada.path().filename() == "Trace.txt"
                    || entrada.path().filename() == "RPT")
            << entrada.path();
    EXPECT_EQ(LegacyText::readTextLines(traza()).size(), 1u);
}

TEST_F(ResumenEnvioTest, NamesFromTheDatabaseShowAsTypedInBothForms)
{
    graba(Cab{"100", " "});
    struct Caso {
        const char* nombre;
        const char* visto; // as the readers give it back
    };
    // CR and LF in a name come back as spaces. "\x10" "7C" is split so that the hex escape does
    // not take in the 7C.
    const Caso casos[] = {
        {"ACME <!SA", "ACME <!SA"},
        {"<!np!>", "<!np!>"},
        {"<!Orientacion!>H<!/Orientacion!>", "<!Orientacion!>H<!/Orientacion!>"},
        {"A !> B", "A !> B"},
        {"A|B", "A|B"},
        {"A\rB\nC", "A B C"},
        {"pNuevaHoja", "pNuevaHoja"},
        {"A \x10" "7C", "A \x10" "7C"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // One name per run over the same declaration, so the base and the spool file name stay the
        // same each time.
        db_->execute("UPDATE CONT SET Nombre = ?1 WHERE Tip_doc_d = 6 AND Doc_id_d = '20501234011'", caso.nombre);
        const auto r = corre();
        ASSERT_EQ(r.base, "0747201100100000042");

        // The spool report as the preview reads it.
        PaginasReporte paginas(rpt() / r.archivoSpool);
        EXPECT_EQ(paginas.totalPaginas(), 1);
        EXPECT_TRUE(paginas.ilegibles().empty());
        const PaginaReporte hoja = paginas.pagina(0);
        ASSERT_EQ(hoja.comandos.size(), 14u);
        // The spool label is padded one space wider than the plain text's label below.
        EXPECT_EQ(hoja.comandos[5].texto, std::string("RAZON SOCIAL    : ") + caso.visto);
        EXPECT_FALSE(hoja.apaisada);

        // The plain text as the report file interpreter renders it for the integrator.
        SalidaLineas salida;
        ScriptedMessageService mensajes;
        // The returned plain text matches the file byte for byte, so it can be handed straight to
        // the interpreter.
        EXPECT_EQ(r.textoPlano, fileText(rpt() / (r.base + ".PRN")));
        const auto impreso = ImprimeArchivo(salida, mensajes, rpt(), r.base + ".PRN", r.textoPlano, "ARCHIVO");
        ASSERT_TRUE(impreso.ok);
        const auto lineas = LegacyText::readTextLines(impreso.salida);
        ASSERT_EQ(lineas.size(), 12u);
        EXPECT_EQ(lineas[1], std::string("RAZON SOCIAL   : ") + caso.visto);
    }
}

TEST_F(ResumenEnvioTest, AnAmountBeyondTheCurrencyRangeWritesNothing)
{
    // Box 523 holds twenty nines, which is beyond the range, so the run stops before writing.
    graba(Cab{"100", " "}, "99999999999999999999", "15000");
    const auto r = corre();
    EXPECT_EQ(r.fallo, "El importe de la casilla 523 (\"99999999999999999999\") no cabe en el rango de los importes "
                       "(Overflow)");
    // Nothing is left behind: no spool row, RPT stays empty and the trace file is never created.
    EXPECT_EQ(db_->queryInt("SELECT count(*) FROM SPOOL"), 0);
    EXPECT_TRUE(fs::is_empty(rpt()));
    EXPECT_FALSE(fs::exists(traza()));

    // Box rows that cannot be read are no amount of 0 either.
    db_->exec("ALTER TABLE DET RENAME TO DET_X");
    const auto sinCasillas = corre();
    EXPECT_TRUE(sinCasillas.fallo.starts_with("No se pudieron leer los importes de las casillas 523 y 524 (DET): "))
        << sinCasillas.fallo;
    EXPECT_TRUE(fs::is_empty(rpt()));
    db_->exec("ALTER TABLE DET_X RENAME TO DET");

    // At the edge of the range every digit is shown.
    db_->exec("DELETE FROM CAB; DELETE FROM DET;");
    // At the edge of the range -922337203685477.5 prints ending in 478, rounded away from zero,
    // and every digit is kept.
    graba(Cab{"100", " "}, "922337203685477", "-922337203685477.5");
    const auto enRango = corre();
    EXPECT_EQ(enRango.fallo, "");
    EXPECT_EQ(lineasTexto(enRango.base)[8], "R_3ra 922,337,203,685,477-922,337,203,685,478");
}

TEST_F(ResumenEnvioTest, ASkippedSpoolReportIsToldAndTheTextStillMade)
{
    graba(Cab{"100", " "});
    // Another program holds the database for writing beyond the busy timeout.
    db_->setBusyTimeout(1);
    // A second connection takes the write lock, and with a 1 ms busy timeout the spool
    // registration gives up.
    Database otra = sample_.open();
    otra.exec("BEGIN IMMEDIATE");
    const auto r = corre();
    // The lock is released only after the run, so the whole pass runs under it.
    otra.exec("ROLLBACK");
    EXPECT_EQ(r.archivoSpool, "");
    EXPECT_TRUE(r.spoolOmitido.starts_with("Se omitió el reporte ZRB002 del SPOOL: ")) << r.spoolOmitido;
    // The pass's query is traced as it runs, the skip once the report could not be registered.
    const auto lineasTraza = LegacyText::readTextLines(traza());
    ASSERT_GE(lineasTraza.size(), 2u);
    EXPECT_TRUE(lineasTraza[0].starts_with("SELECT efectivo")) << lineasTraza[0];
    // The skip message is traced after the query, word for word as returned in spoolOmitido.
    EXPECT_EQ(lineasTraza[1], r.spoolOmitido);
    EXPECT_EQ(lineasTexto(r.base).size(), 12u);
}

TEST_F(ResumenEnvioTest, NeverWritesOverAReportRegisteredInTheSpool)
{
    graba(Cab{"100", " "});
    // Registers 00000001.PRN to another report so that this run must not take that name.
    db_->exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
              "VALUES ('ZRB001', '000001', '00000001.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    LegacyText::writeTextLines(rpt() / "00000001.PRN", {"otro reporte"});
    EntornoResumen e{*db_, reloj_, "JPEREZ", rpt(), traza()};
    // A short line whose fields make the name of that report.
    const auto r = ResumenEnvio(e, ParametrosEnvio::Corta("0620501234011    00000001"));
    EXPECT_EQ(r.base, "");
    EXPECT_EQ(r.archivoSpool, "00000002.PRN");
    // The other report's file keeps its single line.
    EXPECT_EQ(LegacyText::readTextLines(rpt() / "00000001.PRN"), std::vector<std::string>{"otro reporte"});
}

} // namespace
