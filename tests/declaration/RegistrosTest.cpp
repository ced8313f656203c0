/*
 * Tests the retention registers against the module table F747ZORBATE2 and the work table
 * x0747_tmp1. CargaRegistros copies one declaration's rows, or one sending's rows from
 * HF747ZORBATE2, into the work table. On the way it adds descriptions and joined names, and it
 * returns per-register counts, totals and boxes 356, 359 and 360. An overflowing total is reported
 * for its register only. GrabaRegistros::Graba_Temporal writes the work table back to the module
 * table under the exercise and rectification rules. The tests also check the control numbers, a
 * load-and-save round trip and saves of more rows than one batch holds.
 */
#include "CalculaCNumero.h"
#include "CargaRegistros.h"
#include "DeclarationFixture.h"
#include "GrabaRegistros.h"

#include <gtest/gtest.h>

namespace {

// The RUC, period and form that every helper uses unless it is given another key.
const ClaveDeclaracion kClave{"20501234011", "2010", "0747"};

// One row of the module table; a nullopt field is bound as NULL. The two RR amounts default to
// nullopt, so most rows leave them out.
struct FilaModulo {
    int tipRetencion;
    const char* tipPersona;
    int tipDocR;
    const char* numDocR;
    int tipRenta;
    std::optional<std::string> razon, apellidoP, apellidoM, nombres;
    std::optional<std::string> pagado, retencion, pagadoRR = std::nullopt, retencionRR = std::nullopt;
};

class RegistrosTest : public DeclarationTest {
protected:
    // With correl the row goes to HF747ZORBATE2 with that correl; otherwise it goes to
    // F747ZORBATE2. The bindAll arguments must follow the column list in order. cnumero is a fixed
    // placeholder, and mto_rfe_IR is set to 7.5 only for codes 8 and above.
    void guardaModulo(const FilaModulo& f, const ClaveDeclaracion& clave = kClave, const char* correl = nullptr)
    {
        const std::string tabla = correl ? "HF747ZORBATE2" : "F747ZORBATE2";
        Statement s = db.prepare("INSERT INTO " + tabla + " (tip_doc_d, doc_id_d, periodo, formulario, "
                                 + (correl ? "correl, " : "")
                                 + "tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, "
                                   "des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, "
                                   "mto_retencion_RR, mto_rfe_IR, cnumero) VALUES (6, ?, ?, ?, "
                                 + (correl ? "'" + std::string(correl) + "', " : "")
                                 + "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '000000')");
        s.bindAll(clave.ruc, clave.periodo, clave.formulario, f.tipRetencion, f.tipPersona, f.tipDocR, f.numDocR,
                  f.tipRenta, f.razon, f.apellidoP, f.apellidoM, f.nombres, f.pagado, f.retencion, f.pagadoRR,
                  f.retencionRR, f.tipRetencion >= 8 ? std::optional<std::string>("7.5") : std::nullopt);
        s.run();
    }

    // The work table's rows: each row's columns joined with "|" (NULL shown as "~").
    std::vector<std::string> trabajo(const std::string& columnas)
    {
        std::vector<std::string> filas;
        // ORDER BY rowid keeps insertion order, so the expected vectors compare row by row.
        Statement s = db.prepare("SELECT " + columnas + " FROM x0747_tmp1 ORDER BY rowid");
        while (s.step()) {
            std::string f;
            for (int i = 0; i < s.columnCount(); ++i) f += (i ? "|" : "") + s.getText(i).value_or("~");
            filas.push_back(f);
        }
        return filas;
    }

    // Reads the module table filtered by RUC and period only, in the same "|" and "~" format as
    // trabajo.
    std::vector<std::string> modulo(const std::string& columnas, const ClaveDeclaracion& clave = kClave)
    {
        std::vector<std::string> filas;
        Statement s = db.prepare("SELECT " + columnas + " FROM F747ZORBATE2 WHERE doc_id_d = ? AND periodo = ? "
                                                        "ORDER BY rowid");
        s.bindAll(clave.ruc, clave.periodo);
        while (s.step()) {
            std::string f;
            for (int i = 0; i < s.columnCount(); ++i) f += (i ? "|" : "") + s.getText(i).value_or("~");
            filas.push_back(f);
        }
        return filas;
    }
};

TEST_F(RegistrosTest, LoadingAddsDescriptionsNamesAndTotals)
{
    guardaModulo({1, "1", 1, "12345678", 1, " ", "PEREZ", std::nullopt, "JUAN", "100.50", "10.05"});
    guardaModulo({2, "2", 0, "00000001", 1, "ACME CORP", " ", "RESTO", "X", "200", "20"});
    // An empty apellido and NULL names on a legal person.
    guardaModulo({1, "2", 6, "20603451288", 1, "FIDUCIARIA", "", std::nullopt, std::nullopt, "1", "0.10"});
    // The only row with RR amounts, 50 and 5.
    guardaModulo({6, "2", 6, "20102998767", 0, "ÑANDÚ S.A.C.", " ", " ", " ", "1000", "617.25", "50", "5"});
    guardaModulo({7, "1", 0, "00000001", 0, " ", "SMITH", "JONES", "ANN", "10", "0.25", "", ""});
    guardaModulo({8, "0", 6, "20501234011", 0, "OTRA", " ", " ", " ", std::nullopt, std::nullopt});
    // This row belongs to period 2009, so the load for kClave leaves it out.
    guardaModulo({6, "2", 6, "20102998767", 0, "OTRA DECLARACION", " ", " ", " ", "1", "1"},
                 {"20501234011", "2009", "0747"});

    const ResultadoCarga r = CargaRegistros(db, {kClave, std::nullopt});

    // A natural person's name joins paternal, maternal and given names, so a NULL maternal name
    // leaves two spaces ("PEREZ  JUAN"). A legal person uses des_razon, and blank name parts load
    // as NULL.
    EXPECT_EQ(trabajo("TIP_RETENCION, TIP_DOC_R, DES_DOC_R, NUM_DOC_R, TIP_PERSONA, DES_PERSONA, NOMBRE_RS, "
                      "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, TIP_RENTA, DES_RENTA, MTO_PAGADO, MTO_RETENCION"),
              (std::vector<std::string>{
                  "1|1|DNI|12345678|1|PERSONA NATURAL     |PEREZ  JUAN|PEREZ|~|JUAN|1|INTERES|100.50|10.05",
                  "2|0||00000001|2|PERSONA JURIDICA    |ACME CORP|~|~|~|1|literal a)|200|20",
                  "1|6|RUC|20603451288|2|PERSONA JURIDICA    |FIDUCIARIA|~|~|~|1||1|0.10",
                  "6|6|RUC|20102998767|2|PERSONA JURIDICA    |ÑANDÚ S.A.C.|~|~|~|~|~|1000|617.25",
                  "7|0||00000001|1|PERSONA NATURAL     |SMITH JONES ANN|SMITH|JONES|ANN|~|~|10|0.25",
                  "8|6|RUC|20501234011|~|~|OTRA|~|~|~|~|~|~|~",
              }));
    // Six rows: every row of kClave, without the 2009 row.
    ASSERT_EQ(trabajo("MTO_PAGADO_RR").size(), 6u);
    EXPECT_EQ(trabajo("MTO_PAGADO_RR, MTO_RETENCION_RR, mto_rfe_IR")[3], "50|5|~");
    EXPECT_EQ(trabajo("MTO_PAGADO_RR, MTO_RETENCION_RR, mto_rfe_IR")[5], "~|~|7.5");

    // The second category counts codes 1 and 2, which here are three rows: 10.05 + 20 + 0.10 =
    // 30.15. The third category, codes 6 and 7, gives 617.25 + 0.25 = 617.50, and its only RR
    // amount is 5.
    EXPECT_EQ(r.de(Registro::Segunda).filas, 3);
    EXPECT_EQ(r.lblRetencion_2da(), "30.15");
    EXPECT_EQ(r.lblRetencion_3ra(), "617.50");
    EXPECT_EQ(r.lblRetencionRR_3ra(), "5.00");
    EXPECT_EQ(r.lblRetencion_Div(), "0.00");
    // 356 is the third category's amounts paid, 1000 + 10 = 1,010. 359 is 617.50 rounded to 618,
    // and 360 is the RR withholding 5.
    EXPECT_EQ(r.casillas356_359_360(), (std::array<std::string, 3>{"1,010", "618", "5"}));
    // Index 2 sums the third category's withholdings (61750 cents); index 3 sums to zero here.
    EXPECT_EQ(Suma_Retencion(db, 2), Money::fromCents(61750));
    EXPECT_EQ(Suma_Pagado_Tercera(db), Money::fromCents(101000));
    EXPECT_EQ(Suma_Retencion_RR(db), Money::fromCents(500));
    EXPECT_EQ(Suma_Retencion(db, 3), Money{});

    // A declaration without third-category rows leaves boxes 356, 359 and 360 alone.
    CreaTablas(db);
    EXPECT_EQ(CargaRegistros(db, {{"20501234011", "2009", "0747"}, std::nullopt}).de(Registro::Tercera).filas, 1);
    CreaTablas(db);
    EXPECT_EQ(CargaRegistros(db, {{"20501234011", "2008", "0747"}, std::nullopt}).casillas356_359_360(), std::nullopt);
    // The load leaves no x0747_desc table behind.
    EXPECT_FALSE(db.tableExists("x0747_desc"));
}

TEST_F(RegistrosTest, SentViewLoadsOnlyTheChosenSending)
{
    guardaModulo({6, "2", 6, "20102998767", 0, "PRIMER ENVIO", " ", " ", " ", "1", "1"}, kClave, "001");
    guardaModulo({6, "2", 6, "20102998767", 0, "SEGUNDO ENVIO", " ", " ", " ", "2", "2"}, kClave, "002");
    guardaModulo({6, "2", 6, "20102998767", 0, "GUARDADA", " ", " ", " ", "3", "3"});
    // A correl selects only the rows of that sending; the saved row and the other sending are left
    // out, so the total is 2.00.
    const auto r = CargaRegistros(db, {kClave, std::string("002")});
    EXPECT_EQ(trabajo("NOMBRE_RS"), (std::vector<std::string>{"SEGUNDO ENVIO"}));
    EXPECT_EQ(r.lblRetencion_3ra(), "2.00");
}

TEST_F(RegistrosTest, ATotalThatDoesNotFitIsReportedNamingItsRegisterNeverWrapped)
{
    // 100 third-category rows of 999,999,999,999,999: the withholdings add up to more
    // than 64-bit cents hold.
    Transaction tx(db);
    for (int i = 0; i < 100; ++i) {
        const std::string numero = std::to_string(20100000000 + i);
        // Each withholding is 99,999,999,999,999,900 cents, and 100 of them make about 1e19, above
        // 9.22e18, the largest value 64-bit cents hold.
        guardaModulo({6, "2", 6, numero.c_str(), 0, "GRANDE", " ", " ", " ", "1", "999999999999999", "0", "0"});
    }
    guardaModulo({1, "2", 6, "20603451288", 1, "SEGUNDA", " ", " ", " ", "100", "10"});
    tx.commit();
    const std::string kMensaje = "El total de las retenciones del registro \"Ret. 3ra. Categoria\" excede el mayor "
                                 "importe que se puede sumar (92,233,720,368,547,758.07). Revise los importes.";

    const ResultadoCarga r = CargaRegistros(db, {kClave, std::nullopt});
    // The rows are loaded, the other registers' totals shown; the third category's
    // totals are none and its boxes are not set from them.
    EXPECT_EQ(trabajo("NUM_DOC_R").size(), 101u);
    // The second category is summed on its own, so its 10.00 still shows.
    EXPECT_EQ(r.lblRetencion_2da(), "10.00");
    ASSERT_TRUE(r.de(Registro::Tercera).desborde.has_value());
    EXPECT_EQ(r.de(Registro::Tercera).desborde->description(), kMensaje);
    EXPECT_FALSE(r.de(Registro::Segunda).desborde.has_value());
    // An overflowing register gets empty labels and no box values, not a wrapped total.
    EXPECT_EQ(r.lblRetencion_3ra(), "");
    EXPECT_EQ(r.lblRetencionRR_3ra(), "");
    EXPECT_EQ(r.casillas356_359_360(), std::nullopt);

    // The grids' totals refuse it the same way.
    try {
        const Money total = Suma_Retencion(db, 2);
        ADD_FAILURE() << "total shown as " << total.format("#,###,###,##0.00");
    } catch (const MoneyOverflow& e) {
        EXPECT_EQ(e.description(), kMensaje);
    }
    // The paid amounts, 100 rows of 1, fit: 10000 cents.
    EXPECT_EQ(Suma_Pagado_Tercera(db), Money::fromCents(10000));
    EXPECT_EQ(Suma_Retencion(db, 1), Money::fromCents(1000));
}

// Every row gets the same maternal name 'M', given names 'N', RR amounts 9 and 2.7, mto_ret2da_RE
// 11.5 and mto_rfe_IR 3. The expectations then show which registers keep each of these.
void agregaTrabajo(Database& db, int tip, std::optional<int> persona, int tipDoc, const char* num, int renta,
                   const char* nombre, std::optional<std::string> apellidoP, const char* pagado, const char* retencion)
{
    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, "
               "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
               "MTO_RETENCION_RR, mto_ret2da_RE, mto_rfe_IR) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, 'M', 'N', ?, ?, '9', '2.7', '11.5', '3')",
               tip, persona, tipDoc, num, renta, nombre, apellidoP, pagado, retencion);
}

TEST_F(RegistrosTest, SavingCopiesTheRegistersByTheExerciseAndRectificationRules)
{
    // A 50-character name with two leading spaces; the saved row holds 40 N's.
    const std::string nombreLargo(50, 'N');
    agregaTrabajo(db, 1, 1, 1, "12345678", 2, "PEREZ M N", "PEREZ", "100", "10");
    agregaTrabajo(db, 6, 1, 6, "20102998767", 1, ("  " + nombreLargo).c_str(), " ", "1000", "300");
    agregaTrabajo(db, 4, 2, 6, "20603451288", 0, "DIVIDENDOS SA", std::nullopt, "50", "2");
    agregaTrabajo(db, 9, 2, 0, "00000001", 0, "EXTRANJERA", "", "", "");

    Transaction tx(db);
    GrabaRegistros graba(db, kClave);
    // Without rectification, exercise 2010 keeps all four rows.
    EXPECT_EQ(graba.Graba_Temporal({}), 4);
    // In these rows the RR amounts stay only on code 6, and mto_ret2da_RE and mto_rfe_IR only on
    // code 9. Empty amounts become NULL, and code 6 stores tip_renta as 0.
    EXPECT_EQ(modulo("tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, des_apellido_p, "
                     "des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, mto_retencion_RR, "
                     "mto_ret2da_RE, mto_rfe_IR"),
              (std::vector<std::string>{
                  "1|1|1|12345678|2| |PEREZ|M|N|100|10|~|~|~|~",
                  "6|1|6|20102998767|0|" + std::string(40, 'N') + "| | | |1000|300|9|2.7|~|~",
                  "4|2|6|20603451288|0|DIVIDENDOS SA| | | |50|2|~|~|~|~",
                  "9|0|0|00000001|0|EXTRANJERA| | | |~|~|~|~|11.5|3",
              }));
    // Each row carries the control number of its stored values.
    const auto columnas = db.columns("F747ZORBATE2");
    Statement s = db.prepare("SELECT * FROM F747ZORBATE2");
    while (s.step()) {
        std::vector<DbValue> valores;
        for (int i = 0; i < s.columnCount(); ++i) valores.push_back(s.value(i));
        // Each row's last column must equal CalculaCNumero of its values, computed with 9.
        EXPECT_EQ(s.text(s.columnCount() - 1), CalculaCNumero(columnas, valores, 9));
    }

    // From 2011 a declaration that does not rectify keeps no second-category or dividend rows.
    GrabaRegistros graba2011(db, {kClave.ruc, "2011", "0747"});
    EXPECT_EQ(graba2011.Graba_Temporal({}), 2);
    EXPECT_EQ(modulo("tip_retencion", {kClave.ruc, "2011", "0747"}), (std::vector<std::string>{"6", "9"}));

    // Rectifying only the third category: the other registers' rows disappear.
    Rectificacion soloTercera{true, {false, true, false, false}};
    EXPECT_EQ(soloTercera.casilla871(), "0100");
    EXPECT_EQ(Rectificacion{}.casilla871(), "0");
    // Saving again for the same key replaces the earlier rows; only the code 6 row remains.
    EXPECT_EQ(graba.Graba_Temporal(soloTercera), 1);
    EXPECT_EQ(modulo("tip_retencion"), (std::vector<std::string>{"6"}));
    // Rectifying has no exercise condition.
    EXPECT_EQ(graba2011.Graba_Temporal({true, {true, false, true, false}}), 2);
    tx.commit();
}

TEST_F(RegistrosTest, SavedRegistersLoadBackAndSaveTheSameRows)
{
    agregaTrabajo(db, 1, 1, 1, "12345678", 2, "PEREZ M N", "PEREZ", "100", "10");
    agregaTrabajo(db, 2, 2, 0, "00000001", 1, "ACME", std::nullopt, "5.5", "0.55");
    agregaTrabajo(db, 7, 1, 0, "00000001", 0, "SMITH J A", "SMITH", "1000", "300");
    agregaTrabajo(db, 5, 2, 6, "20603451288", 0, "DIVIDENDOS SA", " ", "50", "2");
    agregaTrabajo(db, 8, 0, 6, "20102998767", 0, "OTRA", " ", "", "");
    {
        Transaction tx(db);
        GrabaRegistros(db, kClave).Graba_Temporal({});
        tx.commit();
    }
    // A snapshot of every column, the control number included, for comparison after reloading.
    const auto antes = modulo("*");
    CreaTablas(db);
    CargaRegistros(db, {kClave, std::nullopt});
    {
        Transaction tx(db);
        // The reload then save must give the same five rows, values and control numbers alike.
        EXPECT_EQ(GrabaRegistros(db, kClave).Graba_Temporal({}), 5);
        tx.commit();
    }
    EXPECT_EQ(modulo("*"), antes);
}

TEST_F(RegistrosTest, RowsBeyondOneBatchKeepTheirOwnTexts)
{
    // Rows are stored in batches and the rest one by one; every row must keep its own
    // texts (long enough to live apart from their values) through a second save too.
    constexpr int kFilas = 2 * 256 + 3;
    std::vector<std::string> esperadas;
    for (int i = 0; i < kFilas; ++i) {
        const std::string num = std::to_string(20100000000LL + i);
        const std::string nombre = "EMPRESA DE SERVICIOS NUMERO " + std::to_string(100000 + i);
        const std::string pagado = std::to_string(1000 + i) + ".25";
        agregaTrabajo(db, 6, 2, 6, num.c_str(), 0, nombre.c_str(), std::nullopt, pagado.c_str(), "1");
        esperadas.push_back(num + "|" + nombre + "|" + pagado);
    }
    Transaction tx(db);
    GrabaRegistros graba(db, kClave);
    // The second save replaces the first and must give the same rows.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(graba.Graba_Temporal({}), kFilas);
        EXPECT_EQ(modulo("num_doc_r, des_razon, mto_pagado"), esperadas);
    }
    tx.commit();
}

} // namespace
