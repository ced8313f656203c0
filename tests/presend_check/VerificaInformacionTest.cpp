// The consistency rules over sample declarations, read through the real lookups.

#include "DeclaracionDePrueba.h"
#include "FileText.h"
#include "Money.h"
#include "SampleDatabase.h"
#include "TempDir.h"
#include "VerificaInformacion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Fila = DeclaracionDePrueba::Fila;

// Each expected message is the text after a three-digit number: the report numbers its lines
// "001", "002" and so on, and the cases prepend that number to these tails.
const std::string kR1 = ") El valor de la casilla 356 no coincide con la base imponible de tercera categoría.";
const std::string kR2 = ") El valor de la casilla 359 no coincide con la retención de tercera categoría.";
const std::string kR3Tercera = ") El número de comprobantes de tercera categoría no coincide con el valor de la casilla 593";
const std::string kR3Segunda = ") El número de comprobantes de segunda categoría no coincide con el valor de la casilla 592";
const std::string kR3Todos = ") El número de comprobantes de Zoduza y Zorbatemilos no coincide con el valor de la casilla 662";
const std::string kR4 = ") El valor de la casilla 360 no coincide con las retenciones rescatadas tercera categoría.";
const std::string kR5 = ") Para este periodo no debe existir la casilla 592";
const std::string kR6 = ") Para este periodo no debe existir la casilla 594";
const std::string kR7 = ") Para este periodo no debe tener información de segunda categoría ";
const std::string kR8 = ") Para este periodo no debe tener información de retención de dividendos ";
const std::string kR9 = ") Para este periodo no debe tener información de registros declarados con Carné de Fuerzas Armadas y  "
                        "Carné de fuerzas Policiales ";

// Each test works on a fresh sample database and a temporary directory for the report, with the
// clock fixed so the report header can be compared byte for byte.
class VerificaInformacionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection is dropped before the sample is replaced, so no connection to the old
        // sample outlives it when SetUp runs again per case.
        db_.reset();
        sample_.emplace();
        db_.emplace(sample_->open());
        // Another declarant's declaration of the same exercises in the same tables: it
        // must never count for the one checked.
        for (const char* periodo : {"2011", "2012", "201103"}) {
            DeclaracionDePrueba otra;
            // This declarant's boxes and rows would trip R1, R3, R5, R6 and the 662 count if they
            // were counted, so any case that passes shows the lookups keep to the document number
            // checked.
            otra.docId = "20603451288";
            otra.periodo = periodo;
            otra.casillas = {{"005", "0"}, {"356", "5"}, {"592", "7"}, {"594", "1"}};
            otra.filas = {Fila{6, 0, 3, "999.00", "1.00", "3.00"}, Fila{1, 0, 2}, Fila{4, 0, 1}};
            otra.graba(*db_);
        }
    }

    // Saves the declaration and runs the check the way the program calls it; the default document
    // number carries trailing blanks, and the report path in the temporary directory is reused by
    // every call.
    ResultadoVerificacion verifica(const DeclaracionDePrueba& d, const std::string& docId = "20501234011    ")
    {
        d.graba(*db_);
        // A four-character exercise is widened to a period with month "00", e.g. "2011" becomes
        // "201100"; a six-character period such as "201103" is passed as it stands.
        std::string periodo = d.periodo.size() == 4 ? d.periodo + "00" : d.periodo;
        SalidaLineas salida;
        return VerificaInformacion(*db_, reloj_, salida, "06", docId, "0747", periodo, temp_ / "r.ERR");
    }

    std::optional<SampleDatabase> sample_;
    std::optional<Database> db_;
    TempDir temp_;
    // The fixed time 2026-12-14 07:05:09 is what the report header is expected to print as
    // "14/12/2026" and "07:05:09".
    FixedClock reloj_{LocalDateTime{2026, 12, 14, 7, 5, 9}};
};

struct Caso {
    const char* nombre;
    std::function<void(DeclaracionDePrueba&)> cambia;
    // An empty list means the declaration is expected to be consistent.
    std::vector<std::string> mensajes; // numbered lines expected, in order
};

TEST_F(VerificaInformacionTest, EachRuleWithItsExerciseYears)
{
    const std::vector<Caso> casos = {
        {"consistent 2011", [](DeclaracionDePrueba&) {}, {}},
        {"bases 1234.5 round to box 1235",
         [](DeclaracionDePrueba& d) {
             // The bases add up to 1000.25 + 234.25 = 1234.50, which rounds to 1235 and so matches
             // box 356; the next case's 1234.40 rounds to 1234 and fails R1.
             d.filas = {Fila{6, 0, 6, "1000.25", "300", "50"}, Fila{7, 0, 6, "234.25", "0", "0"}};
             d.casillas["356"] = "1235";
             d.casillas["593"] = "2";
             d.casillas["662"] = "2";
         },
         {}},
        {"bases 1234.4 against box 1235",
         [](DeclaracionDePrueba& d) {
             d.filas = {Fila{6, 0, 6, "1000.20", "300", "50"}, Fila{7, 0, 6, "234.20", "0", "0"}};
             d.casillas["356"] = "1235";
             d.casillas["593"] = "2";
             d.casillas["662"] = "2";
         },
         {"001" + kR1}},
        {"retention and rescued sums", [](DeclaracionDePrueba& d) { d.casillas["359"] = "301"; d.casillas["360"] = "49"; },
         {"001" + kR2, "002" + kR4}},
        {"third-category rows of another tip_renta do not count",
         [](DeclaracionDePrueba& d) { d.filas.push_back(Fila{6, 1, 6, "500", "500", "500"}); d.casillas["593"] = "2"; d.casillas["662"] = "2"; },
         {}},
        {"box 005 \"2\" skips R1 and R2", [](DeclaracionDePrueba& d) { d.casillas["005"] = "2"; d.casillas["356"] = "1"; d.casillas["359"] = "1"; }, {}},
        {"box 005 absent applies R1", [](DeclaracionDePrueba& d) { d.casillas.erase("005"); d.casillas["356"] = "1"; },
         {"001" + kR1}},
        {"box 005 \"01\" reads as 1: third-category flag set",
         [](DeclaracionDePrueba& d) { d.casillas["005"] = "01"; d.casillas["871"] = "0100"; d.casillas["356"] = "1"; },
         {"001" + kR1}},
        {"rectifying without the third-category flag skips R1 and R2",
         [](DeclaracionDePrueba& d) { d.casillas["005"] = "1"; d.casillas["871"] = "1011"; d.casillas["356"] = "1"; },
         {}},
        {"rectifying with box 871 missing applies R1",
         [](DeclaracionDePrueba& d) { d.casillas["005"] = "1"; d.casillas.erase("871"); d.casillas["356"] = "1"; },
         {"001" + kR1}},
        {"box 356 that is not a number", [](DeclaracionDePrueba& d) { d.casillas["356"] = ""; }, {"001" + kR1}},
        {"box 593 missing and no third-category rows",
         [](DeclaracionDePrueba& d) {
             // With no rows and box 593 gone, the count of third-category rows is zero, and a
             // missing 593 counts as no fault.
             d.filas.clear();
             d.casillas = {{"005", "0"}, {"356", "0"}, {"359", "0"}, {"360", "0"}, {"662", "0"}};
         },
         {}},
        {"box 593 missing with one third-category row", [](DeclaracionDePrueba& d) { d.casillas.erase("593"); },
         {"001" + kR3Tercera}},
        {"box 662 counts every row",
         [](DeclaracionDePrueba& d) { d.filas.push_back(Fila{2, 1, 1}); d.casillas["592"] = "1"; },
         {"001" + kR3Todos}},
        {"2011: no rule of later exercises",
         [](DeclaracionDePrueba& d) {
             d.filas.push_back(Fila{1, 1, 1});
             d.filas.push_back(Fila{5, 1, 1});
             d.casillas["592"] = "1";
             d.casillas["594"] = "1";
             d.casillas["662"] = "3";
         },
         {}},
        {"2012: boxes 592 and 594 and their rows",
         [](DeclaracionDePrueba& d) {
             // The same changes that pass for 2011 break four rules in 2012, so these rules are
             // kept only for exercises after 2011.
             d.periodo = "2012";
             d.filas.push_back(Fila{1, 1, 1});
             d.filas.push_back(Fila{5, 1, 1});
             d.casillas["592"] = "1";
             d.casillas["594"] = "1";
             d.casillas["662"] = "3";
         },
         {"001" + kR5, "002" + kR6, "003" + kR7, "004" + kR8}},
        {"2005: cards of the armed forces are no fault",
         [](DeclaracionDePrueba& d) { d.periodo = "2005"; d.filas[0].tipDocR = 3; }, {}},
        {"2006: a row with the police card", [](DeclaracionDePrueba& d) { d.periodo = "2006"; d.filas[0].tipDocR = 3; },
         {"001" + kR9}},
        {"six-character period: the exercise comes after 2011",
         [](DeclaracionDePrueba& d) { d.periodo = "201103"; }, {"001" + kR5, "002" + kR6}},
        {"numbering runs across rules",
         [](DeclaracionDePrueba& d) {
             d.periodo = "2012";
             // Several rules fail at once; the numbers continue from one rule to the next in rule
             // order (R1, R3, R5, R6, R9) instead of restarting per rule.
             d.casillas["356"] = "9";
             d.casillas["592"] = "1";
             d.filas[0].tipDocR = 2;
         },
         {"001" + kR1, "002" + kR3Segunda, "003" + kR5, "004" + kR6, "005" + kR9}},
        {"box rows stored with trailing blanks", [](DeclaracionDePrueba& d) { d.docId = "20501234011  "; }, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // SetUp is called again by hand because one TEST_F body runs every case; the report file
        // in the temporary directory is simply overwritten.
        SetUp(); // a fresh database per case
        DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
        caso.cambia(d);
        const auto r = verifica(d);
        EXPECT_EQ(r.mensajes, caso.mensajes);
        // The verdict must agree with the messages: consistent exactly when no line was produced.
        EXPECT_EQ(r.consistente, caso.mensajes.empty());
        EXPECT_TRUE(r.reporteEscrito) << r.errorReporte;
    }
}

TEST_F(VerificaInformacionTest, ReportHoldsTheHeaderAndTheNumberedLinesInWindows1252)
{
    DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
    d.casillas["356"] = "1";
    d.casillas["593"] = "5";
    const auto r = verifica(d);
    ASSERT_FALSE(r.consistente);
    // The header is the date, 70 blanks and the time, two lines holding one blank each, then the
    // title indented by 20 blanks; every line ends in CRLF, and the accented letters are single
    // Windows-1252 bytes (F3, ED, FA) rather than UTF-8.
    const std::string esperado = "14/12/2026" + std::string(70, ' ') + "07:05:09\r\n"
                                 " \r\n"
                                 " \r\n"
                                 + std::string(20, ' ')
                                 + "Resumen de Inconsistencias en Informaci\xF3n a Enviar - Formulario 0747\r\n"
                                   "001) El valor de la casilla 356 no coincide con la base imponible de tercera "
                                   "categor\xED" "a.\r\n"
                                   "002) El n\xFAmero de comprobantes de tercera categor\xED" "a no coincide con el valor "
                                   "de la casilla 593\r\n";
    EXPECT_EQ(fileText(temp_ / "r.ERR"), esperado);
}

// A consistent declaration has no report: an earlier run's goes and none is put in place.
TEST_F(VerificaInformacionTest, AConsistentDeclarationLeavesNoReport)
{
    // A leftover report from an earlier run must be deleted, not left beside a consistent verdict.
    std::ofstream(temp_ / "r.ERR", std::ios::binary) << "earlier run";
    const auto r = verifica(DeclaracionDePrueba::consistente());
    EXPECT_TRUE(r.consistente);
    EXPECT_TRUE(r.reporteEscrito) << r.errorReporte;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "r.ERR"));
    // No leftover file whose name starts with ".r.ERR" may remain in the directory either.
    for (const auto& e : std::filesystem::directory_iterator(temp_.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".r.ERR")) << e.path();
}

TEST_F(VerificaInformacionTest, ACheckThatCannotReadFailsNamingWhatAndWritesNoReport)
{
    DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
    d.graba(*db_);
    // The message of a check that failed, or "" when it ran.
    auto falla = [&](const char* tipDoc, const char* docId, const char* periodo) -> std::string {
        SalidaLineas salida;
        try {
            VerificaInformacion(*db_, reloj_, salida, tipDoc, docId, "0747", periodo, temp_ / "r.ERR");
        } catch (const VerificacionFallida& e) {
            return e.what();
        }
        return "";
    };

    // Values that cannot be read as what they are: the read is named.
    struct Ilegible {
        const char* nombre;
        std::function<void(DeclaracionDePrueba&)> cambia;
        const char* lectura;
    };
    // Each unreadable value must make the check throw and name the read that failed, table
    // included, instead of treating the value as zero or empty.
    const Ilegible ilegibles[] = {
        {"an amount that is not a number",
         [](DeclaracionDePrueba& x) { x.filas.push_back(Fila{7, 0, 6, "abc", "0", "0"}); },
         "No se pudo leer las sumas de bases y retenciones de tercera categor\u00eda (F747ZORBATE2)"},
        {"a box without value", [](DeclaracionDePrueba& x) { x.casillas["593"] = std::nullopt; },
         "No se pudo leer la casilla 593 (DET)"},
        {"box 005 without value", [](DeclaracionDePrueba& x) { x.casillas["005"] = std::nullopt; },
         "No se pudo leer la casilla 005 (DET)"},
    };
    for (const Ilegible& caso : ilegibles) {
        SCOPED_TRACE(caso.nombre);
        // Rebuilding the database drops the declaration saved before the loop, so each broken copy
        // is stored on its own.
        SetUp();
        DeclaracionDePrueba x = DeclaracionDePrueba::consistente();
        caso.cambia(x);
        x.graba(*db_);
        const std::string mensaje = falla("06", "20501234011    ", "201100");
        EXPECT_NE(mensaje.find(caso.lectura), std::string::npos) << mensaje;
        EXPECT_FALSE(std::filesystem::exists(temp_ / "r.ERR"));
    }
    // The consistent declaration is saved again on a clean database for the sections that follow.
    SetUp();
    d.graba(*db_);

    // A declaration the database has no row of is no pass.
    for (const char* periodo : {"201000", "201100"}) {
        SCOPED_TRACE(periodo);
        // Period 201000 has no declaration for the usual document number, and 201100 is tried with
        // a document number that was never saved, so both lookups come back empty.
        const std::string docId = std::string(periodo) == "201100" ? "20601234569" : "20501234011";
        const std::string mensaje = falla("06", docId.c_str(), periodo);
        EXPECT_NE(mensaje.find("No existe la declaraci\u00f3n de tipo de documento \"06\", n\u00famero \"" + docId
                               + "\", formulario \"0747\" y periodo \"" + periodo + "\""),
                  std::string::npos)
            << mensaje;
    }

    // A lock held by another program beyond the busy timeout: no finding, the read named.
    {
        // The very short busy timeout makes the read give up quickly against the exclusive lock
        // held by the second connection, instead of waiting for it.
        db_->setBusyTimeout(1);
        Database bloqueo = sample_->open();
        bloqueo.exec("BEGIN EXCLUSIVE");
        const std::string mensaje = falla("06", "20501234011    ", "201100");
        EXPECT_NE(mensaje.find("No se pudo leer las casillas y los registros (DET y F747ZORBATE2) de la declaraci"),
                  std::string::npos)
            << mensaje;
        // The lock is released so the table can be dropped in the next section.
        bloqueo.exec("ROLLBACK");
    }

    // A table dropped: the read that needs it is named, whatever the boxes say.
    db_->exec("DROP TABLE F747ZORBATE2");
    const std::string mensaje = falla("06", "20501234011    ", "201100");
    EXPECT_NE(mensaje.find("No se pudo leer "), std::string::npos) << mensaje;
    EXPECT_NE(mensaje.find("F747ZORBATE2"), std::string::npos) << mensaje;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "r.ERR"));
}

TEST_F(VerificaInformacionTest, ASumThatDoesNotFitStopsTheCheckNamingIt)
{
    // 100 bases or retentions of 999,999,999,999,999 add up to more than 64-bit cents hold.
    struct Caso {
        // A pointer to the string member of Fila that receives the large amount in each case.
        std::optional<std::string> Fila::*columna;
        const char* total;
    };
    const Caso casos[] = {
        {&Fila::pagado, "la base imponible de tercera categoría"},
        {&Fila::retencion, "la retención de tercera categoría"},
        {&Fila::rescatada, "las retenciones rescatadas de tercera categoría"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        SetUp();
        DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
        Fila grande{6, 0, 6, "1", "1", "1"};
        grande.*c.columna = "999999999999999";
        // A hundred rows of 999,999,999,999,999 add up to 99,999,999,999,999,900, which is more
        // than the largest 64-bit count of cents, 92,233,720,368,547,758.07.
        d.filas.insert(d.filas.end(), 100, grande);
        try {
            const auto r = verifica(d);
            // Reached only if the check returned instead of throwing MoneyOverflow.
            ADD_FAILURE() << "checked with " << r.mensajes.size() << " messages";
        } catch (const MoneyOverflow& e) {
            EXPECT_EQ(e.description(), "El total de " + std::string(c.total)
                                           + " excede el mayor importe que se puede sumar "
                                             "(92,233,720,368,547,758.07). Revise los importes.");
        }
    }
}

TEST_F(VerificaInformacionTest, AReportThatCannotBeWrittenStillGivesTheVerdict)
{
    DeclaracionDePrueba d = DeclaracionDePrueba::consistente();
    d.casillas["356"] = "1";
    d.graba(*db_);
    SalidaLineas salida;
    // The directory "missing" is never created, so the report cannot be written; the document
    // number here has no trailing blanks and still finds the declaration.
    const auto r = VerificaInformacion(*db_, reloj_, salida, "06", "20501234011", "0747", "201100",
                                       temp_ / "missing" / "r.ERR");
    EXPECT_FALSE(r.consistente);
    EXPECT_FALSE(r.reporteEscrito);
    // The verdict and messages are still returned, with reporteEscrito false, rather than an
    // exception being thrown.
    EXPECT_EQ(r.mensajes, std::vector<std::string>{"001" + kR1});
}

} // namespace
