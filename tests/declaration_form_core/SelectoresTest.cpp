// Data of the two declaration choosers: lists per user, deletion, order numbers.
#include "ChoosersFixture.h"
#include "SelectorDeclaraciones.h"
#include "SelectorEnviadas.h"

#include <gtest/gtest.h>

namespace {

using S = SelectorDeclaraciones;
using E = SelectorEnviadas;

// Integers are printed in decimal, and any other alternative of the value, such as SQL NULL, is
// printed as "<null>".
std::string text(const DbValue& v)
{
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return "<null>";
}

class Selectores : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the installed sample. The inserts below add saved declarations, including
        // one for another form, and a second sending in state 0.
        installSampleDeclarations(db);
        // More saved declarations: ÑANDÚ (ACASTRO's) for 2009 and 2010, FIDUCIARIA (JPEREZ's).
        db.exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                "(6, '20102998767', '2009', '0747', 9), (6, '20102998767', '2010', '0747', 0), "
                "(6, '20603451288', '2010', '0747', 0), (6, '20603451288', '2010', '0621', 0)");
        // Another sending of ÑANDÚ 2009 (002), still being sent (estado 0).
        db.exec("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, estado, fec_env, control) "
                "VALUES (6, '20102998767', '2009', '0747', '002', 0, '2010-04-01', '87654321')");
        // This single HDET row of sending 002 must survive the deletion of sending 001.
        db.exec("INSERT INTO HDET (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA, i_valor) VALUES "
                "(6, '20102998767', '2009', '0747', '002', '002', '20102998767')");
    }

    int count(const std::string& table, const std::string& ruc, const std::string& periodo)
    {
        // The table name is spliced into the SQL, while RUC and period are bound as ?1 and ?2.
        // count(*) always yields a row, so dereferencing the optional holds.
        return static_cast<int>(*db.queryInt("SELECT count(*) FROM " + table + " WHERE Doc_id_d = ?1 AND Periodo = ?2",
                                             ruc, periodo));
    }

    // sample is declared before db, so it is built first; db is opened from it during member
    // initialisation.
    SampleDatabase sample;
    Database db = sample.open();
};

TEST_F(Selectores, SavedListIsScopedByUserAndOrderedByNumberThenPeriodDescending)
{
    // The 0621 row of 20603451288 is left out, so the list is filtered by form. Saved rows have no
    // sending number, so correl reads as NULL.
    const auto all = S::Lista(db, "jperez", "0747", false);
    std::vector<std::string> seen;
    for (const auto& f : all) seen.push_back(text(f[S::kRuc]) + " " + text(f[S::kPeriodo]) + " " + text(f[S::kEstado]));
    EXPECT_EQ(seen, (std::vector<std::string>{"20102998767 2010 0", "20102998767 2009 9", "20501234011 2010 0",
                                              "20603451288 2010 0"}));
    EXPECT_EQ(text(all[0][S::kNombre]), "ÑANDÚ INVERSIONES SAF S.A.C.");
    EXPECT_EQ(text(all[0][S::kFormulario]), "0747");
    EXPECT_EQ(text(all[0][S::kCorrel]), "<null>");

    // ACASTRO gets two rows, jperez four and RVEGA none. The user names are passed in different
    // letter cases.
    const auto own = S::Lista(db, "ACASTRO", "0747", false);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(text(own[1][S::kPeriodo]), "2009");
    EXPECT_TRUE(S::Lista(db, "RVEGA", "0747", false).empty());
}

TEST_F(Selectores, SentListsShowSentDeclarationsWithTheirSendingColumns)
{
    const auto sent = S::Lista(db, "JPEREZ", "0747", true);
    // Sending 002 is in state 0, so only sending 001, in state 1, is listed. fec_env is shown as
    // day/month/year.
    ASSERT_EQ(sent.size(), 1u); // estado 1 only
    EXPECT_EQ(text(sent[0][S::kCorrel]), "001");
    EXPECT_EQ(text(sent[0][S::kFecEnv]), "20/03/2010");
    EXPECT_EQ(text(sent[0][S::kControl]), "12345678");
    EXPECT_EQ(text(sent[0][S::kNorden]), "<null>");
    EXPECT_EQ(text(sent[0][S::kEstado]), "1");
    EXPECT_EQ(text(sent[0][S::kRectifica]), "0");

    // The order-number chooser lists every sending, of any state, by number and period.
    const auto envios = E::Lista(db, "acastro", "0747");
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_EQ(text(envios[1][E::kCorrel]), "002");
    EXPECT_EQ(text(envios[1][E::kFecEnv]), "01/04/2010");
    EXPECT_EQ(text(envios[0][E::kControl]), "12345678");
    EXPECT_EQ(text(envios[0][E::kNombre]), "ÑANDÚ INVERSIONES SAF S.A.C.");
    EXPECT_TRUE(E::Lista(db, "RVEGA", "0747").empty());
}

TEST_F(Selectores, DeletingASavedDeclarationRemovesExactlyItsRows)
{
    db.exec("INSERT INTO COEF (tip_doc_d, Doc_id_d, Periodo, Formulario, Mes) VALUES "
            "(6, '20501234011', '2010', '0747', '01'), (6, '20501234011', '2009', '0747', '01')");
    db.exec("INSERT INTO COEF_RTA (tip_doc_d, Doc_id_d, Periodo, Formulario, Mes) VALUES "
            "(6, '20501234011', '2010', '0747', '01')");
    // These baselines fix the expected total: 1 CAB + 32 DET + 1 COEF + 1 COEF_RTA + 6 detail rows
    // = 41.
    ASSERT_EQ(count("DET", "20501234011", "2010"), 32);
    ASSERT_EQ(count("F747ZORBATE2", "20501234011", "2010"), 6);

    // The key is RUC, period, form and an empty sending number; false selects the saved tables.
    const int deleted = S::Elimina(db, {"20501234011", "2010", "0747", ""}, false);
    EXPECT_EQ(deleted, 1 + 32 + 1 + 1 + 6);
    for (const char* t : {"CAB", "DET", "COEF", "COEF_RTA", "F747ZORBATE2"})
        EXPECT_EQ(count(t, "20501234011", "2010"), 0) << t;
    // The 2009 COEF row shares the RUC but not the period, so it must remain.
    EXPECT_EQ(count("COEF", "20501234011", "2009"), 1);
    EXPECT_EQ(count("CAB", "20102998767", "2010"), 1);
    EXPECT_EQ(count("HCAB", "20102998767", "2009"), 2);
}

TEST_F(Selectores, DeletingASentDeclarationRemovesOnlyThatSendingAndSkipsMissingTables)
{
    // Removing HCOEF checks that Elimina passes over a table that does not exist instead of
    // failing.
    db.exec("DROP TABLE HCOEF");
    const int deleted = S::Elimina(db, {"20102998767", "2009", "0747", "001"}, true);
    EXPECT_GT(deleted, 1);
    EXPECT_EQ(*db.queryInt("SELECT count(*) FROM HCAB WHERE correl = '001'"), 0);
    EXPECT_EQ(*db.queryInt("SELECT count(*) FROM HDET WHERE correl = '001'"), 0);
    EXPECT_EQ(*db.queryInt("SELECT count(*) FROM HF747ZORBATE2 WHERE correl = '001'"), 0);
    EXPECT_EQ(*db.queryInt("SELECT count(*) FROM HCAB WHERE correl = '002'"), 1);
    EXPECT_EQ(*db.queryInt("SELECT count(*) FROM HDET WHERE correl = '002'"), 1);
    EXPECT_EQ(count("CAB", "20102998767", "2009"), 1); // the saved declaration stays
}

TEST_F(Selectores, AFailedDeletionLeavesEveryRowInPlace)
{
    db.exec("CREATE TRIGGER no_cab BEFORE DELETE ON CAB BEGIN SELECT RAISE(ABORT, 'locked by test'); END");
    EXPECT_THROW(S::Elimina(db, {"20501234011", "2010", "0747", ""}, false), DbError);
    // Elimina ends its transaction on failure, so the DET deletions made before the trigger fired
    // are undone.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count("DET", "20501234011", "2010"), 32); // deleted before CAB, rolled back
    EXPECT_EQ(count("CAB", "20501234011", "2010"), 1);
}

} // namespace
