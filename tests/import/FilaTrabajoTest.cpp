/*
 * Tests that armaFilaTrabajo turns an annex line's fields into a work-table row, with its
 * descriptions, its withholding computed from the fixture's rates, or a refusal code in place of a
 * row when a value does not fit. Every row is made in the fixture's one reused FilaTrabajo, as a
 * run makes them, and columns are read back as text through t(), where a column not written reads
 * "NULL". One test first loads the rates from PARAM list 941 through CargaTasas and
 * TasasImportacion::de, then makes rows with them.
 */
#include "FilaTrabajo.h"
#include "ImportFixture.h"
#include "ParamLookups.h"
#include "ProgramState.h"
#include "RegistroAnexo.h"

#include <gtest/gtest.h>

namespace {

using C = ColumnaTrabajo;
using LegacyNumber::decimalForm;

// Text of a column, "NULL" when not written.
std::string t(const FilaTrabajo& f, C c)
{
    // A column holds nothing (monostate), an integer or a text; std::get throws for any other
    // alternative the variant may hold.
    const DbValue& v = f[c];
    if (std::holds_alternative<std::monostate>(v)) return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return std::get<std::string>(v);
}

class FilaTrabajoTest : public ReferenciasFixture {
protected:
    // Either a copy of the row made or the refusal code armaFilaTrabajo returned, never both.
    struct FilaOCodigo {
        std::optional<FilaTrabajo> fila;
        std::string codigo;
    };
    // Made in the fixture's one row, reused by every call of a test as a run reuses it.
    FilaOCodigo arma(int tipo, const std::vector<std::string>& campos, const std::string& periodo = "2008")
    {
        // An empty code means the line was accepted; the row is written into `reusada`, so each
        // call overwrites the one before and only the copy returned outlives the next call.
        const std::string_view codigo = armaFilaTrabajo(reusada, *registroAnexo(tipo), campos, referencias, tasas, periodo);
        if (!codigo.empty()) return {std::nullopt, std::string(codigo)};
        return {reusada, {}};
    }
    FilaTrabajo fila(int tipo, const std::vector<std::string>& campos, const std::string& periodo = "2008")
    {
        FilaOCodigo r = arma(tipo, campos, periodo);
        // A refused line fails the current test, printing its code, and a default FilaTrabajo
        // comes back so the test can go on.
        EXPECT_TRUE(r.fila) << r.codigo;
        return r.fila.value_or(FilaTrabajo{});
    }
    FilaTrabajo reusada;
    // Five rates in the order TasasImportacion takes them; in the cases below 0.15 turns 1000 of
    // interest into 135.00 (1000 x 0.9 x 0.15) and 0.05 gives register 3 its 50.00.
    TasasImportacion tasas{decimalForm(0.15), decimalForm(0.3), decimalForm(0.3), decimalForm(0.3), decimalForm(0.05)};
};

TEST_F(FilaTrabajoTest, SecondCategoryRowOfADomiciledPerson)
{
    const FilaTrabajo f = fila(1, {"1", "1", "1", "41237785", "1", "QUISPE", "", "ROSA", "", "1", "1234.50"});
    EXPECT_EQ(t(f, C::TIP_PERSONA), "1");
    EXPECT_EQ(t(f, C::DES_PERSONA), "PERSONA NATURAL     ");
    EXPECT_EQ(t(f, C::TIP_RETENCION), "1");
    EXPECT_EQ(t(f, C::TIP_DOC_R), "1");
    EXPECT_EQ(t(f, C::NUM_DOC_R), "41237785");
    EXPECT_EQ(t(f, C::TIP_RENTA), "1");
    EXPECT_EQ(t(f, C::DES_RENTA), "INTERES");
    EXPECT_EQ(t(f, C::DES_DOC_R), "DNI");
    EXPECT_EQ(t(f, C::DES_APELLIDO_P), "QUISPE");
    EXPECT_EQ(t(f, C::DES_APELLIDO_M), "");
    EXPECT_EQ(t(f, C::DES_NOMBRES), "ROSA");
    EXPECT_EQ(t(f, C::NOMBRE_RS), "QUISPE  ROSA");
    EXPECT_EQ(t(f, C::MTO_PAGADO), "1234.5");
    EXPECT_EQ(t(f, C::MTO_RETENCION), "166.66"); // 1234.5 x 0.9 x 0.15 = 166.6575
    // Columns of the other registers stay unwritten in a second-category row.
    for (C c : {C::DES_RAZON, C::MTO_PAGADO_RR, C::MTO_RETENCION_RR, C::mto_ret2da_RE, C::mto_rfe_IR})
        EXPECT_EQ(t(f, c), "NULL");
}

TEST_F(FilaTrabajoTest, SecondCategoryWithholdings)
{
    const struct {
        std::vector<std::string> campos;
        std::string periodo;
        std::string retencion;
        std::string desRenta;
    } casos[] = {
        {{"1", "1", "1", "41237785", "1", "A", "", "B", "", "1", "1000"}, "2008", "135.00", "INTERES"},
        {{"1", "1", "1", "41237785", "1", "A", "", "B", "", "2", "1000"}, "2008", "300.00", "GANANC."},
        {{"1", "1", "1", "41237785", "1", "A", "", "B", "", "1", "0"}, "2008", "0.00", "INTERES"},
        {{"1", "2", "0", "00000001", "1", "A", "", "B", "", "", "100"}, "2008", "30.00", ""},
        {{"2", "2", "0", "00000001", "2", "", "", "", "ACME", "1", "1000"}, "2008", "49.90", "literal a)"},
        {{"2", "2", "0", "00000001", "2", "", "", "", "ACME", "4", "1000"}, "2008", "300.00", "literal d)"},
        {{"2", "2", "0", "00000001", "2", "", "", "", "ACME", "1", "1000"}, "2003", "0.00", "literal a)"},
        {{"1", "3", "0", "00000001", "1", "A", "", "B", "", "", "100"}, "2008", "NULL", ""},
    };
    // Fields 0, 1 and 9 are printed on failure to tell the cases apart.
    for (const auto& c : casos) {
        const FilaTrabajo f = fila(1, c.campos, c.periodo);
        EXPECT_EQ(t(f, C::MTO_RETENCION), c.retencion) << c.campos[0] << c.campos[1] << c.campos[9];
        EXPECT_EQ(t(f, C::DES_RENTA), c.desRenta) << c.campos[0] << c.campos[1] << c.campos[9];
    }
}

// The rates an import multiplies by come from list 941 by their codes, each to its own place.
TEST_F(FilaTrabajoTest, RatesReadFromTheParameterRows)
{
    // List 941 is emptied first, so only the five rows below can supply rates.
    db.exec("DELETE FROM PARAM WHERE Numero = '941'");
    const std::pair<const char*, const char*> filas[] = {
        {"212004", "0 0.08     PN_D 1"}, {"222004", "0 0.12     PN_D 2"}, {"232004", "0 0.25     PN_ND"},
        {"312004", "0 0.2      3RA"},    {"412004", "0 0.041    DIV"},
    };
    // Each row gets its own Correl_param, counting from 1.
    int correl = 0;
    for (const auto& [argumento, funcion] : filas)
        db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('941', ?1, ?2, ?3)",
                   argumento, funcion, std::to_string(++correl));
    ProgramState state;
    state.gPeriodo = "2008";
    // CargaTasas answers with the rates it could not find for the period; with these rows exactly
    // one is missing.
    EXPECT_EQ(CargaTasas(db, state), (std::vector<TasaFaltante>{{"24", "2008"}}));
    // The fixture's rates are replaced, so every fila() call below multiplies by the loaded ones:
    // 1000 x 0.9 x 0.08 = 72.00 for interest, 1000 x 0.12 = 120.00, 0.25 gives 250.00, 0.2 gives
    // 200.00 and 0.041 gives 41.00.
    tasas = TasasImportacion::de(state);

    const struct {
        int tipo;
        std::vector<std::string> campos;
        const char* retencion;
    } casos[] = {
        {1, {"1", "1", "1", "41237785", "1", "A", "", "B", "", "1", "1000"}, "72.00"},
        {1, {"1", "1", "1", "41237785", "1", "A", "", "B", "", "2", "1000"}, "120.00"},
        {1, {"1", "2", "0", "00000001", "1", "A", "", "B", "", "", "1000"}, "250.00"},
        {2, {"2", "1", "6", kRucRetenido, "2", "", "", "", "E", "1000", "0", "", ""}, "200.00"},
        {3, {"1", "1", "1", "41237785", "1", "A", "", "B", "", "1000"}, "41.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(t(fila(c.tipo, c.campos), C::MTO_RETENCION), c.retencion) << c.tipo << " " << c.campos[9];
}

TEST_F(FilaTrabajoTest, ABusinessIsNamedByItsBusinessName)
{
    const FilaTrabajo f = fila(3, {"2", "2", "0", "00000003", "2", "", "", "", "ACME LTD", "1000"});
    // A business has a single space in each name column, and its business name alone goes to
    // NOMBRE_RS.
    EXPECT_EQ(t(f, C::DES_APELLIDO_P), " ");
    EXPECT_EQ(t(f, C::DES_APELLIDO_M), " ");
    EXPECT_EQ(t(f, C::DES_NOMBRES), " ");
    EXPECT_EQ(t(f, C::NOMBRE_RS), "ACME LTD");
    EXPECT_EQ(t(f, C::TIP_RETENCION), "5");
    EXPECT_EQ(t(f, C::TIP_RENTA), "0");
    EXPECT_EQ(t(f, C::DES_RENTA), "NULL");
    EXPECT_EQ(t(f, C::DES_DOC_R), "");
    EXPECT_EQ(t(f, C::MTO_RETENCION), "50.00"); // 1000 x 0.05
}

TEST_F(FilaTrabajoTest, ThirdCategoryWithholdingsFromTheFileOrComputed)
{
    // With no withholding in the line, it is computed: 500 x 0.3 = 150.00, and the zero paid in
    // the second amount gives 0.00.
    const FilaTrabajo computada = fila(2, {"2", "1", "6", kRucRetenido, "2", "", "", "", "E", "500.00", "0", "", ""});
    EXPECT_EQ(t(computada, C::MTO_PAGADO), "500");
    EXPECT_EQ(t(computada, C::MTO_PAGADO_RR), "0");
    EXPECT_EQ(t(computada, C::MTO_RETENCION), "150.00");
    EXPECT_EQ(t(computada, C::MTO_RETENCION_RR), "0.00");
    EXPECT_EQ(t(computada, C::TIP_RETENCION), "6");
    EXPECT_EQ(t(computada, C::TIP_RENTA), "0");
    EXPECT_EQ(t(computada, C::DES_RENTA), "NULL");
    EXPECT_EQ(t(computada, C::DES_DOC_R), "RUC");

    // Withholdings given in the line are kept, rounded to two decimals.
    const FilaTrabajo dada = fila(2, {"2", "2", "0", "00000001", "2", "", "", "", "E", "500", "200", "250.5", "0.005"});
    EXPECT_EQ(t(dada, C::MTO_RETENCION), "250.50");
    EXPECT_EQ(t(dada, C::MTO_RETENCION_RR), "0.01"); // halves away from zero
    EXPECT_EQ(t(dada, C::MTO_PAGADO_RR), "200");
    EXPECT_EQ(t(dada, C::TIP_RETENCION), "7");
}

TEST_F(FilaTrabajoTest, OtherIncomeTakesItsNineAmountsInTheLinesOrder)
{
    const FilaTrabajo f = fila(4, {"1", "6", kRucRetenido, "2", "", "", "", "EMPRESA", "1", "2", "3", "4", "5", "6",
                                   "7", "0008.50", "9"});
    // Besides the nine amounts, the type columns take fixed values and the other registers'
    // columns stay unwritten.
    const std::pair<C, const char*> esperados[] = {
        {C::mto_ret2da_RE, "1"}, {C::mto_ret2da_RI, "2"}, {C::mto_ret2da_PC, "3"}, {C::mto_ret3ra_RE, "4"},
        {C::mto_ret3ra_RI, "5"}, {C::mto_ret3ra_PN, "6"}, {C::mto_rfe_RN, "7"},    {C::mto_rfe_IR, "8.5"},
        {C::mto_ret3ra_NE, "9"}, {C::TIP_PERSONA, "0"},   {C::TIP_RENTA, "0"},     {C::TIP_RETENCION, "8"},
        {C::DES_PERSONA, "NULL"}, {C::MTO_PAGADO, "NULL"}, {C::MTO_RETENCION, "NULL"}, {C::DES_RENTA, "NULL"},
    };
    // On failure the column's name is printed, indexed by the enum's value.
    for (const auto& [c, v] : esperados) EXPECT_EQ(t(f, c), v) << nombresColumnasTrabajo()[static_cast<std::size_t>(c)];
}

TEST_F(FilaTrabajoTest, AWithholdingTooLongForItsColumnRefusesTheLine)
{
    // 9999999999999 x 0.30 = 2999999999999.70: 16 characters.
    const FilaOCodigo r = arma(1, {"1", "2", "0", "00000001", "1", "A", "", "B", "", "", "9999999999999"});
    EXPECT_FALSE(r.fila);
    // The refused line yields the code alone; with one digit fewer, 999999999999 x 0.30 fits its
    // column and the row is made.
    EXPECT_EQ(r.codigo, "0356");
    EXPECT_TRUE(arma(1, {"1", "2", "0", "00000001", "1", "A", "", "B", "", "", "999999999999"}).fila);
}

TEST_F(FilaTrabajoTest, ARowMadeOverAnotherEqualsTheSameRowMadeAfresh)
{
    // Lines of every register and kind, each made over the one before it.
    const std::pair<int, std::vector<std::string>> lineas[] = {
        {1, {"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA MARIA DEL PILAR", "", "1", "1234.50"}},
        {1, {"2", "2", "0", "00000001", "2", "", "", "", "EMPRESA EXTRANJERA DEL NORTE S.A.", "4", "100"}},
        {4, {"1", "6", kRucRetenido, "2", "", "", "", "EMPRESA", "1", "2", "3", "4", "5", "6", "7", "0008.50", "9"}},
        {2, {"2", "2", "0", "00000001", "2", "", "", "", "E", "500", "200", "250.5", "0.005"}},
        {1, {"1", "1", "1", "41237785", "1", "A", "", "B", "", "2", "10"}},
        {3, {"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "", "1234.55"}},
        {1, {"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA MARIA DEL PILAR", "", "1", "1234.50"}},
    };
    // Each line is made both in a fresh row and over the reused row that still holds the previous
    // line; equal values and numDocR show nothing of an earlier line leaks into the next. The
    // first line comes again last, so its row must match after six other lines were made over it.
    for (const auto& [tipo, campos] : lineas) {
        FilaTrabajo fresca;
        ASSERT_EQ(armaFilaTrabajo(fresca, *registroAnexo(tipo), campos, referencias, tasas, "2008"), "");
        const FilaOCodigo sobreOtra = arma(tipo, campos);
        ASSERT_TRUE(sobreOtra.fila) << sobreOtra.codigo;
        // The line's register and fields 5 and 8 identify a failing line.
        EXPECT_EQ(sobreOtra.fila->valores, fresca.valores) << tipo << " " << campos[5] << campos[8];
        EXPECT_EQ(sobreOtra.fila->numDocR, fresca.numDocR);
    }
}

} // namespace
