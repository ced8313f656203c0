// The stand-in's schema and sample rows as every database test receives them.

#include "Database.h"
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "SampleDatabase.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

// Keeps the order db.columns gives, which the positional test compares as whole vectors.
std::vector<std::string> columnNames(Database& db, const char* table)
{
    std::vector<std::string> names;
    for (const ColumnInfo& column : db.columns(table)) names.push_back(column.name);
    return names;
}

std::vector<std::string> tableNames(Database& db)
{
    std::vector<std::string> names;
    // type = 'table' leaves out indexes and views; ORDER BY keeps the failures in a stable order.
    Statement s = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (s.step()) names.push_back(s.text(0));
    return names;
}

// sample is declared before db, so the database exists before the connection is opened on it.
class SampleDatabaseTest : public ::testing::Test {
protected:
    SampleDatabase sample;
    Database db = sample.open();
};

// Rows are written and stamped by position in these tables: their order is a contract.
TEST_F(SampleDatabaseTest, PositionalTablesKeepTheirColumnOrder)
{
    using Names = std::vector<std::string>;
    // Whole vectors are compared, so any extra, missing or reordered column fails, and so does a
    // change of case ("estado" in HCAB against "Estado" in CAB).
    EXPECT_EQ(columnNames(db, "CAB"), (Names{"tip_doc_d", "Doc_id_d", "Periodo", "Formulario", "fec_pro", "bcolibrad",
                                             "nrocheque", "cheque", "efectivo", "rectifica", "Estado", "cNumero"}));
    EXPECT_EQ(columnNames(db, "HCAB"),
              (Names{"tip_doc_d", "Doc_id_d", "Periodo", "Formulario", "correl", "fec_pro", "bcolibrad", "nrocheque",
                     "cheque", "efectivo", "rectifica", "estado", "fec_env", "norden", "control", "cNumero"}));
    EXPECT_EQ(columnNames(db, "DET"),
              (Names{"tip_doc_d", "Doc_id_d", "Periodo", "Formulario", "CASILLA", "i_valor", "idcasilla", "cNumero"}));
    EXPECT_EQ(columnNames(db, "PARAM"), (Names{"Numero", "Argumento", "Funcion", "Correl_param"}));
    EXPECT_EQ(columnNames(db, "ERROR"), (Names{"CodError", "DescError"}));
    EXPECT_EQ(columnNames(db, "REPORTES").size(), 3u);
    EXPECT_EQ(columnNames(db, "ENVIO_T"),
              (Names{"formulario", "tabla_o", "tabla_d", "tabla_ext", "indice", "obliga", "c_tip_doc_d", "c_doc_id_d",
                     "c_Formulario", "c_periodo", "c_estado", "c_envio", "c_semana"}));
    // at() throws if CONT has fewer than four columns, and gtest reports that as a failure.
    EXPECT_EQ(columnNames(db, "CONT").at(3), "Nombre");
    // The previous generation's tables: the module's columns without mto_ret3ra_NE.
    EXPECT_EQ(columnNames(db, "F747ZORBATEM").size(), 26u);
    EXPECT_EQ(columnNames(db, "HF747ZORBATEM").at(4), "correl");
}

// Every declared type is one of the engine's names that the database layer maps to a kind.
TEST_F(SampleDatabaseTest, EveryColumnHasAKnownDeclaredType)
{
    // regex_match must match the whole type, so "TEXT" without a length or "TEXT(10) NOT NULL"
    // fails.
    const std::regex known("BYTE|SHORT|INTEGER|LONG|SINGLE|DOUBLE|CURRENCY|DATE|DATETIME|BIT|TEXT\\([0-9]+\\)");
    for (const std::string& table : tableNames(db))
        for (const ColumnInfo& column : db.columns(table))
            EXPECT_TRUE(std::regex_match(column.declaredType, known)) << table << "." << column.name << " "
                                                                      << column.declaredType;
}

TEST_F(SampleDatabaseTest, HoldsNoRowOfTheModulesInstaller)
{
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM PARAM WHERE Numero IN ('940', '981', '856', '880', '992', '996')"), 0);
    // SQLite's substr is 1-based: characters 3 to 6, so "212005" yields "2005".
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM PARAM WHERE Numero = '941' AND substr(Argumento, 3, 4) = '2004'"), 0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM ERROR WHERE CodError IN ('0302', '0323', '0853', '0854', '0855', '0856')"),
              0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM REPORTES"), 0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM ENVIO_T"), 0);
}

TEST_F(SampleDatabaseTest, TaxpayerNumbersAreValidExceptTheOldOne)
{
    Statement s = db.prepare("SELECT Doc_id_d FROM CONT WHERE Tip_doc_d = 6");
    int oldNumbers = 0;
    while (s.step()) {
        const std::string ruc = s.text(0);
        // Every number of length 11 must pass ValidaRuc; numbers of other lengths are only
        // counted.
        if (LegacyText::Len(ruc) == 11)
            EXPECT_TRUE(FuncionesComunes::ValidaRuc(ruc)) << ruc;
        else
            ++oldNumbers;
    }
    // Exactly one number may have another length: zero or two fail.
    EXPECT_EQ(oldNumbers, 1);
}

// User and taxpayer names compare as the original engine did: without regard to case,
// Latin-1 letters included.
TEST_F(SampleDatabaseTest, NamesCompareWithoutRegardToCase)
{
    // The lower-case value must find the row, and the stored spelling is what is returned.
    EXPECT_EQ(db.queryText("SELECT Usuario FROM CLAVES WHERE Usuario = ?", "jperez"), "JPEREZ");
    // The bound comparison must count exactly the rows an explicit upper() counts.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CONT WHERE Usuario = ?", "ACASTRO"),
              db.queryInt("SELECT count(*) FROM CONT WHERE upper(Usuario) = 'ACASTRO'"));
    // The lower-case name with non-ASCII letters must still lead to this one taxpayer number.
    EXPECT_EQ(db.queryText("SELECT Doc_id_d FROM CONT WHERE Nombre = ?", "ñandú inversiones saf s.a.c."), "20102998767");
    // Codes stay exact.
    EXPECT_FALSE(db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '06'"));
}

// The rates as the rate lookup reads them: code and first exercise in Argumento,
// the rate in Funcion 2-10.
TEST_F(SampleDatabaseTest, RatesReadAsTheRateLookupReadsThem)
{
    Statement s = db.prepare("SELECT Argumento, Funcion FROM PARAM WHERE Numero = '941'");
    int rows = 0;
    while (s.step()) {
        ++rows;
        const std::string argumento = s.text(0);
        // Argumento must be one of six two-digit codes, then "20", then a year from 05 to 12:
        // "212005" passes, "212013" and "252005" fail.
        EXPECT_TRUE(std::regex_match(argumento, std::regex("(21|22|23|24|31|41)20(0[5-9]|1[0-2])"))) << argumento;
        // Trimming keeps padding from failing the match; the rate must read like "0.30", and
        // "1.00" or ".30" fail.
        const std::string rate = LegacyText::Trim(LegacyText::Mid(s.text(1), 2, 9));
        EXPECT_TRUE(std::regex_match(rate, std::regex("0\\.[0-9]+"))) << argumento << " [" << rate << "]";
    }
    // This ensures an empty set of 941 rows cannot pass the loop without any check.
    EXPECT_GT(rows, 0);
}

// The boxes of the sample declarations agree with their withholding rows.
TEST_F(SampleDatabaseTest, LegacyDetailDeclarationsAgreeWithTheirRows)
{
    SampleDatabase::loadLegacyDetail(db);
    struct Declaration {
        const char* boxes;
        const char* rows;
        const char* key;
    };
    const Declaration declarations[] = {
        {"DET", "F747ZORBATEM", "Doc_id_d = '20501234011' AND Periodo = '2010'"},
        {"HDET", "HF747ZORBATEM", "Doc_id_d = '20102998767' AND Periodo = '2009' AND correl = '001'"},
    };
    for (const Declaration& d : declarations) {
        SCOPED_TRACE(d.boxes);
        // A missing box yields "", so the comparison fails with a readable value.
        auto box = [&](const char* casilla) {
            return db.queryText(std::string("SELECT i_valor FROM ") + d.boxes + " WHERE " + d.key + " AND CASILLA = ?",
                                casilla)
                .value_or("");
        };
        // condition is appended after the key, so "" counts every row of the declaration; the
        // result is dereferenced because count(*) always gives a value.
        auto count = [&](const std::string& condition) {
            return std::to_string(
                *db.queryInt(std::string("SELECT count(*) FROM ") + d.rows + " WHERE " + d.key + condition));
        };
        // "* 1" makes the amounts numeric, and total() gives 0.0 instead of NULL when no row
        // matches, so step always returns a row.
        Statement s = db.prepare(std::string("SELECT total(mto_pagado * 1), total(mto_retencion * 1), "
                                             "total(mto_retencion_RR * 1) FROM ") +
                                 d.rows + " WHERE " + d.key + " AND tip_retencion IN (6, 7)");
        ASSERT_TRUE(s.step());
        // llround rounds halves away from zero: a total of 1234.5 must be stored as "1235".
        EXPECT_EQ(box("356"), std::to_string(std::llround(*s.getDouble(0))));
        EXPECT_EQ(box("359"), std::to_string(std::llround(*s.getDouble(1))));
        EXPECT_EQ(box("360"), std::to_string(std::llround(*s.getDouble(2))));
        // The counts are compared as text: two matching rows must give "2".
        EXPECT_EQ(box("592"), count(" AND tip_retencion IN (1, 2)"));
        EXPECT_EQ(box("593"), count(" AND tip_retencion IN (6, 7)"));
        EXPECT_EQ(box("594"), count(" AND tip_retencion IN (4, 5)"));
        EXPECT_EQ(box("595"), count(" AND tip_retencion IN (8, 9)"));
        EXPECT_EQ(box("662"), count(""));
        EXPECT_EQ(db.queryText(std::string("SELECT idcasilla FROM ") + d.boxes + " WHERE " + d.key +
                               " AND CASILLA = '524'"),
                  "05");
    }
}

// Builds without the fixture, into a folder the test names.
TEST(SampleDatabaseFolder, BuildsInAGivenFolderThatOutlivesIt)
{
    TempDir temp;
    const auto folder = temp / "integrador";
    {
        SampleDatabase sample(folder);
        EXPECT_EQ(sample.path(), folder / "zel.db");
    }
    // The file must remain after the SampleDatabase has been destroyed.
    ASSERT_TRUE(std::filesystem::exists(folder / "zel.db"));
    Database db = Database::open(folder / "zel.db");
    EXPECT_GT(db.queryInt("SELECT count(*) FROM PARAM"), 0);
    // A second build never overwrites a database.
    EXPECT_THROW(SampleDatabase::build(folder / "zel.db"), DbError);
}

} // namespace
