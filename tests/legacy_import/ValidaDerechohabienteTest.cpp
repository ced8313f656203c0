/*
 * Drives ValidaDerechohabiente over one imported dependant row and reads back the error codes it
 * writes to ERRIMPTD. The fixture stores one worker, AB123 with sex 1 and born in 1980, and each
 * case edits a sound base row. The codes are compared in insertion order as a comma list, and the
 * table is emptied between cases. Further tests cover the normalised row passed to the save
 * callback, the kinship checks against stored DEREHAB rows by mode, Null key columns, and an
 * insert that fails.
 */
#include "FuncionesComunes.h"
#include "RegistroFixture.h"
#include "ScriptedMessageService.h"
#include "ValidaDerechohabiente.h"

namespace {

// A dependant of kinship 2 that passes every check (the worker is stored with sex 1).
FilaImportada base(Columnas cambios = {})
{
    // Each entry of cambios replaces the column of the same name. A nullopt value makes the column
    // Null, which is different from an empty text.
    return fila({{"Apellido_p", "QUISPE"}, {"Nombre_1", "ANA"}, {"Tip_doc_a", "4"}, {"Doc_id_a", "AB123"},
                 {"Tip_doc_f", "4"}, {"Doc_id_f", "CE555"}, {"Fec_nac", "10/10/1985"}, {"Vinculo", "2"},
                 {"Tip_partida", "0"}, {"Partida", ""}, {"Situac", "10"}, {"Sexo", "2"}, {"Doc_Incapacidad", ""},
                 {"Motivo_Baja", ""}, {"Dom_Propio", "0"}, {"tipVia", "01"}, {"Nomvia", "LOS PINOS"},
                 {"Numer1", "120"}, {"tipZon", ""}, {"NomZon", ""}, {"Ubigeo", "150101"}},
                cambios);
}

class ValidaDerechohabienteTest : public RegistroFixture {
protected:
    ScriptedMessageService mensajes;
    FuncionesComunes funciones{mensajes, reloj};
    ValidaDerechohabiente valida{db, mensajes, funciones, reloj};

    void SetUp() override
    {
        db.execute("INSERT INTO ASEG (tip_doc_d, Doc_id_d, Correl_A, Tip_doc_a, Doc_id_a, Estado, Sexo, Fec_nac) "
                   "VALUES (6, ?1, 1, 4, 'AB123', 1, 1, '1980-02-05')",
                   kRuc);
    }

    // The codes recorded for the row, in order; the table is emptied for the next case.
    std::string codigos(FilaImportada f, const char* tipo = "")
    {
        // The validator may change f through the reference; the row is passed by value, so the
        // caller's copy stays as it was.
        const bool ok = valida.ValidaDatosDerechohabiente(kRuc, f, tipo);
        const std::string r =
            db.queryText("SELECT group_concat(CodError, ',') FROM (SELECT CodError FROM ERRIMPTD ORDER BY rowid)")
                .value_or("");
        // The result must agree with the table: true exactly when no code was recorded.
        EXPECT_EQ(ok, r.empty());
        db.exec("DELETE FROM ERRIMPTD");
        return r;
    }
};

TEST_F(ValidaDerechohabienteTest, RecordsOneRowPerFailedCheck)
{
    struct Caso {
        const char* nombre;
        Columnas cambios;
        const char* esperado;
    };
    // One failed check can record its code more than once, for example 0010 twice for a blank
    // worker number, so the expected lists repeat codes where the validator does.
    const Caso casos[] = {
        {"sound row", {}, ""},
        {"blank first name", {{"Nombre_1", " "}}, "0008"},
        {"blank worker number", {{"Doc_id_a", ""}}, "0010,0010"},
        {"blank dependant type: no number check, no address", {{"Tip_doc_f", ""}, {"Dom_Propio", "1"}}, "0009"},
        {"birth date no date", {{"Fec_nac", "31/02/2010"}}, "0128"},
        {"absent birth date", {{"Fec_nac", std::nullopt}}, "0128"},
        {"birth date after today", {{"Fec_nac", "01/01/2030"}}, "0040"},
        {"birth certificate of an adult", {{"Tip_doc_f", "11"}, {"Doc_id_f", "123456789012345"}}, "0128"},
        {"birth certificate on the 18th birthday",
         {{"Tip_doc_f", "11"}, {"Doc_id_f", "123456789012345"}, {"Fec_nac", "15/03/2006"}},
         "0128"},
        {"kinship 4, no partida, type 2, sex 1",
         {{"Vinculo", "4"}, {"Tip_partida", "2"}, {"Sexo", "1"}},
         "0131,0053,0060,0071"},
        {"blank kinship", {{"Vinculo", ""}}, "0132"},
        {"kinship not listed", {{"Vinculo", "7"}}, "0013"},
        {"kinship 2 with a partida", {{"Partida", "X1"}}, "0010,0133"},
        {"blank sex", {{"Sexo", ""}}, "0054"},
        {"sex 3", {{"Sexo", "3"}}, "0054"},
        {"absent sex: compared with no text", {{"Sexo", std::nullopt}}, "0060"},
        {"blank status", {{"Situac", ""}}, "0024,0024"},
        {"status 10 with a reason", {{"Motivo_Baja", "2"}}, "0073"},
        {"status 11 with reason 1", {{"Situac", "11"}, {"Motivo_Baja", "1"}}, "0050"},
        {"status 11 with reason 2", {{"Situac", "11"}, {"Motivo_Baja", "2"}}, ""},
        {"incapacity document of a partner", {{"Doc_Incapacidad", "D1"}}, "0074"},
        {"adult child without incapacity document", {{"Vinculo", "1"}}, "0037"},
        {"child born before its worker", {{"Vinculo", "1"}, {"Fec_nac", "01/01/1975"}, {"Doc_Incapacidad", "D1"}}, "0041"},
        {"blank own-address flag", {{"Dom_Propio", ""}}, "0063,0063"},
        {"own address, sound", {{"Dom_Propio", "1"}}, ""},
        {"own address, 5-digit ubigeo", {{"Dom_Propio", "1"}, {"Ubigeo", "15010"}}, "0019"},
        {"unlisted dependant type: no address step", {{"Dom_Propio", "1"}, {"Tip_doc_f", "1"}, {"Ubigeo", ""}}, "0009"},
        {"own address without types and names",
         {{"Dom_Propio", "1"}, {"tipVia", ""}, {"Nomvia", ""}, {"Numer1", ""}, {"Ubigeo", "999999"}},
         "0058,0016,0064,0019"},
        {"zone name without zone type", {{"Dom_Propio", "1"}, {"NomZon", "SAN ROQUE"}}, "0066"},
    };
    // Each case starts from a fresh base row and an empty ERRIMPTD, so codes from one case never
    // leak into the next.
    for (const auto& c : casos) EXPECT_EQ(codigos(base(c.cambios)), c.esperado) << c.nombre;
}

TEST_F(ValidaDerechohabienteTest, AnUnlistedDocumentTypeIsSavedAsZeroAndRecordedWithZero)
{
    std::vector<std::string> guardados;
    FilaImportada f = base({{"Tip_doc_a", "9"}});
    // The callback receives the row after validation; here it reports the worker type that would
    // be saved.
    EXPECT_FALSE(valida.ValidaDatosDerechohabiente(kRuc, f, "A", [&](const FilaImportada& g) {
        guardados.push_back(*g.valor("Tip_doc_a"));
    }));
    EXPECT_EQ(guardados, std::vector<std::string>{"0"});
    // Both rows keep the normalised worker type 0 along with the fixed RUC type 6 and Indica 2;
    // the 0010 shows that the number check used type 0.
    EXPECT_EQ(db.queryText("SELECT group_concat(CodError || ':' || tip_doc_a || ':' || tip_doc_d || ':' || NumRuc || ':' "
                           "|| tip_doc_ruc || ':' || Indica, ',') FROM (SELECT * FROM ERRIMPTD ORDER BY rowid)"),
              "0009:0:4:20501234011:6:2,0010:0:4:20501234011:6:2")
        << "the number is then checked against type 0";
}

TEST_F(ValidaDerechohabienteTest, KinshipHistoryByMode)
{
    // The stored partner has kinship 2 and dependant number 'CE555 ' with a trailing space. Mode N
    // still treats it as the same dependant as the base row, and code 0031 is recorded twice.
    db.execute("INSERT INTO DEREHAB (tip_doc_d, Doc_id_d, Correl_A, Correl_f, Tip_doc_a, Doc_id_a, Tip_doc_f, "
               "Doc_id_f, Estado, Vinculo) VALUES (6, ?1, 1, 1, 4, 'AB123', 4, 'CE555 ', 1, 2)",
               kRuc);
    // Mode "A" with kinship 1 against a stored kinship 2 records 0036 twice. The lowercase "a"
    // matches no mode, so those checks are skipped.
    EXPECT_EQ(codigos(base({{"Vinculo", "1"}, {"Fec_nac", "10/10/2015"}}), "A"), "0036,0036");
    EXPECT_EQ(codigos(base({{"Vinculo", "1"}, {"Fec_nac", "10/10/2015"}}), "a"), "") << "the mode is case-sensitive";
    EXPECT_EQ(codigos(base(), "N"), "0031,0031") << "a partner is stored, and it is this same dependant";
    // A different dependant number leaves one 0031, half of what the same dependant produced.
    EXPECT_EQ(codigos(base({{"Doc_id_f", "CE556"}}), "N"), "0031");
    EXPECT_EQ(codigos(base(), "A"), "") << "one partner, the same kinship";
}

// A Null in a key column: a lookup with a Null among its criteria finds nothing, and a
// Null compared with a text is neither equal nor different.
TEST_F(ValidaDerechohabienteTest, ANullKeyMatchesNoStoredRow)
{
    // The stored row has kinship 3, so a base row with kinship 2 differs from it whenever the
    // lookup matches.
    db.execute("INSERT INTO DEREHAB (tip_doc_d, Doc_id_d, Correl_A, Correl_f, Tip_doc_a, Doc_id_a, Tip_doc_f, "
               "Doc_id_f, Estado, Vinculo) VALUES (6, ?1, 1, 1, 4, 'AB123', 4, 'CE555', 1, 3)",
               kRuc);
    struct Caso {
        const char* nombre;
        Columnas cambios;
        const char* tipo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"Null worker number, history A", {{"Doc_id_a", std::nullopt}}, "A", "0010"},
        {"Null worker number, history N", {{"Doc_id_a", std::nullopt}}, "N", "0010"},
        {"Null dependant number, history A", {{"Doc_id_f", std::nullopt}}, "A", "0010"},
        {"Null dependant number, history N: the partner is still found", {{"Doc_id_f", std::nullopt}}, "N", "0010,0031"},
        {"Null worker type: set to 0 first", {{"Tip_doc_a", std::nullopt}}, "A", "0009,0010"},
        {"Null dependant type: set to 0 first", {{"Tip_doc_f", std::nullopt}}, "N", "0009,0031"},
        {"kinship 4 with a Null sex: the sexes cannot be compared; a Null is not other than \"2\"",
         {{"Vinculo", "4"}, {"Partida", "P1"}, {"Tip_partida", "1"}, {"Sexo", std::nullopt}}, "", "0060"},
    };
    // The Null cases show two behaviours: a Null number makes the lookup miss, while a Null type
    // is first set to 0 and recorded with 0009.
    for (const auto& c : casos) EXPECT_EQ(codigos(base(c.cambios), c.tipo), c.esperado) << c.nombre;
}

TEST_F(ValidaDerechohabienteTest, AFailedInsertIsShownAndStillCounts)
{
    // With the table gone, every insert of an error code fails.
    db.exec("DROP TABLE ERRIMPTD");
    // Queues the reply for the one message the failed insert is expected to show.
    mensajes.expect(std::nullopt);
    FilaImportada f = base({{"Nombre_1", ""}});
    EXPECT_FALSE(valida.ValidaDatosDerechohabiente(kRuc, f, ""));
    // The failed write still counts as an error, although nothing was stored.
    EXPECT_EQ(valida.errores(), 1);
    ASSERT_EQ(mensajes.shown().size(), 1u);
    EXPECT_EQ(mensajes.shown()[0].title, "Error al Ejecutar Sentencia SQL");
}

} // namespace
