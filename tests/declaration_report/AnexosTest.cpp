// What a listing row prints.
#include "LegacyError.h"
#include "Money.h"
#include "ReportFixture.h"
#include "ReporteDeclaracion.h"

#include <algorithm>
#include <tuple>

namespace {

class AnexosTest : public ReportDatabaseTest {
protected:
    // Inserts one annex row for the fixture's RUC and period, with form 0747 and tip_renta 0.
    // codigo goes into tip_retencion and the amounts are stored as text.
    void fila(int codigo, const char* persona, int tipDoc, const char* numero, const char* razon, const char* paterno,
              const char* materno, const char* nombres, const char* pagado, const char* retencion)
    {
        db.execute("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, "
                   "tip_doc_r, num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, "
                   "mto_pagado, mto_retencion) VALUES (6, ?, ?, '0747', ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)",
                   kRuc, kPeriodo, codigo, persona, tipDoc, numero, razon, paterno, materno, nombres, pagado,
                   retencion);
    }

    // The texts of each row (y of the row's texts -> texts by x), of page 0.
    std::vector<std::string> lineas(std::map<std::string, std::string> casillas, OpcionesImpresion opciones)
    {
        // Stores the given box values before building the printed declaration, then records every
        // drawing call as one text line.
        guardaDeclaracion(casillas);
        const DeclaracionImpresa d = declaracion();
        Grabadora g;
        ReporteDeclaracion(db, d, opciones).escribe(g.salida);
        return g.lineas();
    }

    static bool tiene(const std::vector<std::string>& l, const std::string& linea)
    {
        // Lines must match exactly, including padding and font fields.
        return std::find(l.begin(), l.end(), linea) != l.end();
    }
};

TEST_F(AnexosTest, SecondCategoryRowsAndTotal)
{
    // Retention codes 1 and 2 are listed together. Person "1" prints NA and "2" prints JU. The
    // document number is trimmed and left-aligned in 15 characters, and amounts are right-aligned
    // in 18 characters with separators and two decimals.
    fila(1, "1", 1, " 07654321 ", " ", "CASTRO", "ÑAHUI", "ANA", "10000.00", "450.00");
    fila(2, "1", 0, "00000001", " ", "WALKER", " ", "JOHN PETER", "5000", "1250.5");
    fila(1, "2", 6, "20437819026", "SOCIEDAD TITULIZADORA DEL SUR S.A. Y ASO", "DE", "", "", "1234567.891",
         "0");
    fila(1, "01", 1, "41237785", "", "", "MAMANI", "ROSA", "0.10", "");
    fila(1, "1", 1, "41237786", "", "", "", "ROSA", "0", "");
    // Each test sets one of the four listing flags together with its count box: 592 here, 593 for
    // the third category and 595 for other income.
    const auto l = lineas({{"592", "1234"}}, {1, {true, false, false, false}});
    // Rows from y 3220; texts 50 below.
    EXPECT_TRUE(tiene(l, "pPos|230|3270|NA|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|500|3270|DO|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|740|3270|1|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|1000|3270|07654321       |False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|2600|3270|CASTRO ÑAHUI,ANA|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|7070|3270|         10,000.00|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|9070|3270|            450.00|False|8|0|"));
    // Non-domiciled, without a document type: "ND", "-"; a blank maternal surname.
    EXPECT_TRUE(tiene(l, "pPos|500|3540|ND|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|740|3540|-|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|2600|3540|WALKER ,JOHN PETER|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|9070|3540|          1,250.50|False|8|0|"));
    // A business: "JU"; the built name is cut to 42 characters.
    EXPECT_TRUE(tiene(l, "pPos|230|3810|JU|False|8|0|"));
    // "SOCIEDAD … ASO" is 40 characters; adding " DE" makes 43, which is cut to 42.
    EXPECT_TRUE(tiene(l, "pPos|2600|3810|SOCIEDAD TITULIZADORA DEL SUR S.A. Y ASO D|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|7070|3810|      1,234,567.89|False|8|0|"));
    // "01" reads as 1; a maternal surname without a paternal one; first names alone.
    EXPECT_TRUE(tiene(l, "pPos|230|4080|NA|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|2600|4080|MAMANI ROSA|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|2600|4350|ROSA|False|8|0|"));
    // Only the second-category listing draws the lines at 450 and 720 on its heading only.
    EXPECT_FALSE(tiene(l, "pCuadro|180|3220|450|3490|0|"));
    // Total line: the count box, and the exact sum of the amounts paid.
    EXPECT_TRUE(tiene(l, "pPos|6300|4620|TOTAL|False|8|0|"));
    // The count comes from box 592 ("1234"), not from the five rows inserted.
    EXPECT_TRUE(tiene(l, "pPos|190|4620|    1,234 registro(s)|False|8|0|"));
    // 10,000.00 + 5,000 + 1,234,567.89 + 0.10 + 0 = 1,249,567.99.
    EXPECT_TRUE(tiene(l, "pPos|7070|4620|      1,249,567.99|False|8|0|"));
}

TEST_F(AnexosTest, ThirdCategoryDrawsColumnLinesOnEveryRow)
{
    fila(6, "2", 6, "20437819026", "SOCIEDAD", "", "", "", "100", "30");
    const auto l = lineas({{"593", "1"}}, {1, {false, true, false, false}});
    EXPECT_TRUE(tiene(l, "pPos|370|2140|RETENCIONES DE TERCERA|True|9|0|"));
    EXPECT_TRUE(tiene(l, "pPos|7850|2440|RETENCIONES DE TERCERA|True|9|0|"));
    // The frame runs from the heading at 2680 to 3490, the bottom of the single row that starts at
    // 3220.
    EXPECT_TRUE(tiene(l, "pCuadro|180|2680|11000|3490|0|"));
    EXPECT_TRUE(tiene(l, "pCuadro|180|3220|450|3490|0|"));
    EXPECT_TRUE(tiene(l, "pCuadro|180|3220|720|3490|0|"));
}

// This listing prints amounts in 15 characters with two decimals and no separators: "1234567.5"
// becomes "1234567.50", "0" becomes "0.00", and an empty amount becomes 15 blanks. The row sits at
// 3130, and the count follows 270 below.
TEST_F(AnexosTest, OtherIncomeAmountsWithoutSeparators)
{
    db.execute("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, "
               "tip_doc_r, num_doc_r, tip_renta, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, "
               "mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR) VALUES "
               "(6, ?, ?, '0747', 9, '0', 0, 'X123', 0, '1234567.5', '0', '', '3', '4', '5', '6', '7', '8')",
               kRuc, kPeriodo);
    const auto l = lineas({{"595", "1"}}, {1, {false, false, false, true}});
    EXPECT_TRUE(tiene(l, "pPos|500|3130|ND|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|740|3130|-|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|2350|3130|     1234567.50|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|3750|3130|           0.00|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|5150|3130|               |False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|13550|3130|           8.00|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|190|3400|        1 registro(s)|False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|12450|2570|   RENTA|True|9|0|"));
    EXPECT_TRUE(tiene(l, "pPos|300|2300|DATOS DEL  RETENIDO|True|9|0|"));
}

TEST_F(AnexosTest, AmountPaidThatIsNoNumberStopsTheReport)
{
    fila(1, "1", 1, "07654321", "", "CASTRO", "", "ANA", "abc", "0");
    guardaDeclaracion({{"592", "1"}});
    const DeclaracionImpresa d = declaracion();
    Grabadora g;
    // A non-numeric amount paid throws instead of printing the row as blank or zero.
    EXPECT_THROW(ReporteDeclaracion(db, d, {1, {true, false, false, false}}).escribe(g.salida), LegacyError);
}

TEST_F(AnexosTest, ATotalThatDoesNotFitStopsTheReportNamingTheAnnex)
{
    // 100 amounts paid of 999,999,999,999,999: their total does not fit in 64-bit cents.
    Transaction tx(db);
    for (int i = 0; i < 100; ++i)
        fila(6, "2", 6, std::to_string(20100000000 + i).c_str(), "GRANDE", " ", " ", " ", "999999999999999", "1");
    tx.commit();
    guardaDeclaracion({{"593", "100"}});
    const DeclaracionImpresa d = declaracion();
    Grabadora g;
    try {
        ReporteDeclaracion(db, d, {1, {false, true, false, false}}).escribe(g.salida);
        // Reached only if no exception is thrown. Any exception other than MoneyOverflow escapes
        // and fails the test.
        ADD_FAILURE() << "report written";
    } catch (const MoneyOverflow& e) {
        // 100 × 999,999,999,999,999 = 99,999,999,999,999,900, which exceeds the stated limit of
        // 92,233,720,368,547,758.07, the largest signed 64-bit count of cents written as an
        // amount.
        EXPECT_EQ(e.description(), "El total de los montos del anexo \"RETENCIONES DE TERCERA\" excede el mayor "
                                   "importe que se puede sumar (92,233,720,368,547,758.07). Revise los importes.");
    }
}

TEST_F(AnexosTest, SentDeclarationListsTheRowsOfItsSendingOnly)
{
    db.execute("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, estado) VALUES "
               "(6, ?, ?, '0747', '001', 1)",
               kRuc, kPeriodo);
    // Box 592 of sending 001 holds "2", the count printed for that sending.
    db.execute("INSERT INTO HDET (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA, i_valor) VALUES "
               "(6, ?, ?, '0747', '001', '592', '2')",
               kRuc, kPeriodo);
    // In storage order: rows of the sending, of another sending, of another register.
    for (const auto& [correl, codigo, numero] : {std::tuple{"001", 1, "11111111"}, {"002", 1, "22222222"},
                                                 {"001", 6, "33333333"}, {"001", 2, "44444444"}})
        db.execute("INSERT INTO HF747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, correl, tip_retencion, "
                   "tip_persona, tip_doc_r, num_doc_r, tip_renta, mto_pagado, mto_retencion) VALUES "
                   "(6, ?, ?, '0747', ?, ?, '1', 1, ?, 0, '10', '1')",
                   kRuc, kPeriodo, correl, codigo, numero);
    fila(1, "1", 1, "55555555", "", "", "", "", "10", "1"); // the working declaration's
    DeclaracionImpresa d = declaracion(false);
    d.gEnviadas = true;
    d.gCorrel = "001";
    // Loads the boxes after the sending is selected through gEnviadas and gCorrel.
    d.CargarCasillas(db);
    Grabadora g;
    ReporteDeclaracion(db, d, {1, {true, false, false, false}}).escribe(g.salida);
    const auto l = g.lineas();
    EXPECT_TRUE(tiene(l, "pPos|1000|3270|11111111       |False|8|0|"));
    EXPECT_TRUE(tiene(l, "pPos|1000|3540|44444444       |False|8|0|"));
    // Only the two rows of sending 001 with codes 1 and 2 count: 10 + 10 = 20.00 at y 3810, two
    // rows below the first.
    EXPECT_TRUE(tiene(l, "pPos|7070|3810|             20.00|False|8|0|")); // the total of the two
    // Searching every output line, not just the number column, shows the other sending, the code 6
    // row and the working table's row are printed nowhere.
    for (const char* otro : {"22222222", "33333333", "55555555"})
        EXPECT_TRUE(std::none_of(l.begin(), l.end(),
                                 [&](const std::string& x) { return x.find(otro) != std::string::npos; }))
            << otro;
}

} // namespace
