/*
 * Checks how box values are turned into the form they are stored in and into the form they are
 * shown in, and how box numbers are read and printed. It also checks that a stored value that is
 * read back onto the form comes out in its display form, or as none. The last test uses
 * GrabadorCasillas on the fixture's database: it writes one DET row per box, skips empty values
 * and lets a later value replace an earlier one. Each row ends with its control number, and
 * BorraCasillas removes the declaration's rows.
 */
#include "CalculaCNumero.h"
#include "DeclarationFixture.h"
#include "GrabadorCasillas.h"
#include "ModeloCasillas.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeloCasillas, StorageForms)
{
    struct Case {
        int casilla;
        const char* valor;
        const char* almacenado;
    };
    // A number loses its thousands separators and takes a minus sign in place of parentheses.
    // Decimals are rounded, so "1,234.50" becomes 1234.50 and then 1235. Boxes 871, 209, 225 and
    // 226 keep leading zeros and spaces.
    const Case cases[] = {
        {524, "1,234", "1234"},
        {521, "(1,234)", "-1234"},
        {521, "-700", "-700"},
        {28, "0123456", "123456"},  // a telephone loses its leading zero
        {15, "05", "5"},
        {599, "E", "E"},            // not a number: unchanged
        {814, "PEREZ DIAZ", "PEREZ DIAZ"},
        {359, "1,234.50", "1235"},  // halves away from zero
        {359, "1234.49", "1234"},
        {721, "1.2", "1.2"},        // raw boxes exactly as handed in
        {871, "0010", "0010"},
        {209, "05", "05"},
        {225, "01", "01"},
        {226, "00123456", "00123456"},
        {226, " 0012 ", " 0012 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.casilla) + " " + c.valor);
        EXPECT_EQ(FormaAlmacenada(c.casilla, c.valor), c.almacenado);
    }
}

TEST(ModeloCasillas, DisplayFormOfBoxes)
{
    struct Case {
        int casilla;
        const char* texto;
        const char* forma;
    };
    // Only boxes 520 to 524 are reformatted: "-1234" in 521 becomes (1,234), with separators and
    // parentheses.
    const Case cases[] = {
        {521, "-500", "(500)"},
        {521, "-1234", "(1,234)"},
        {523, "1234", "1,234"},
        {523, "0", "0"},
        {524, "1234567", "1,234,567"},
        {520, "", ""},
        {356, "abc", ""},     // not a number empties any box
        {356, "1234", "1234"}, // outside 520-524 the text stays
        {208, "20100066603", "20100066603"},
        {522, "x1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.casilla) + " " + c.texto);
        EXPECT_EQ(Forma(c.casilla, c.texto), c.forma);
    }
}

TEST(ModeloCasillas, BoxListsAndNumbers)
{
    // The vector is compared whole, so the order counts as well: 356 to 524 come first, then 208
    // to 226.
    EXPECT_EQ(ListaCasillas(), (std::vector<int>{356, 359, 360, 520, 521, 522, 523, 524, 208, 209, 211, 212, 225, 226}));
    EXPECT_EQ(TextoCasilla(2), "002");
    EXPECT_EQ(TextoCasilla(871), "871");
    EXPECT_EQ(NumeroCasilla("002"), 2);
    EXPECT_EQ(NumeroCasilla("999"), 999);
    // Only digit strings from 001 to 999 are accepted; zero, four digits, a sign, a letter or a
    // decimal point give nullopt.
    for (const char* malo : {"000", "1000", "", "A12", "-12", "1.5"}) EXPECT_EQ(NumeroCasilla(malo), std::nullopt) << malo;
    // Spaces and underscores count as empty; "0" is a value.
    EXPECT_TRUE(CasillaVacia("  "));
    EXPECT_TRUE(CasillaVacia(" ________ "));
    EXPECT_FALSE(CasillaVacia("0"));
}

TEST(ModeloCasillas, ValuesGoingBackToTheForm)
{
    struct Case {
        int casilla;
        const char* almacenado;
        std::optional<std::string> valor;
    };
    // Stored amounts come back in their display form, so -700 in 521 returns as (700). Raw boxes
    // come back unchanged.
    const Case cases[] = {
        {521, "-700", "(700)"},
        {524, "1200", "1,200"},
        {356, "1234", "1234"},
        {209, "05", "05"},
        {226, "00123456", "00123456"},
        {871, "0101", "0101"},
        {599, "E", "E"},
        {28, "987654321", "987654321"},
        {524, "abc", std::nullopt}, // not a number where a number is read
        {662, "12", std::nullopt},  // shown nowhere
        {592, "3", std::nullopt},
        {100, "1", std::nullopt},   // unknown box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.casilla) + " " + c.almacenado);
        EXPECT_EQ(ValorCargado(c.casilla, c.almacenado), c.valor);
    }
}

using GrabaCasillaTest = DeclarationTest;

TEST_F(GrabaCasillaTest, WritesOneRowPerBoxAndSkipsEmptyValues)
{
    GrabadorCasillas grabador(db, {"20100066603", "2010", "0747"});
    // An empty value writes no row and returns false.
    EXPECT_FALSE(grabador.GrabaCasilla("520", "   "));
    EXPECT_FALSE(grabador.GrabaCasilla("520", "________"));
    EXPECT_TRUE(grabador.GrabaCasilla("524", "1,000"));
    // The second write to 524 replaces the first, so det shows only 1200.
    EXPECT_TRUE(grabador.GrabaCasilla("524", "1200"));
    EXPECT_TRUE(grabador.GrabaCasilla("871", "0100"));
    // "015" is stored under box 015 with the value 5, the same stored form as box 15 in
    // StorageForms.
    EXPECT_TRUE(grabador.GrabaCasilla("015", "05"));

    EXPECT_EQ(det("20100066603", "2010"),
              (std::map<std::string, std::string>{{"015", "5"}, {"524", "1200"}, {"871", "0100"}}));
    EXPECT_EQ(db.queryText("SELECT idcasilla FROM DET WHERE CASILLA = '524'"), "05");
    EXPECT_EQ(db.queryText("SELECT idcasilla FROM DET WHERE CASILLA = '871'"), "01");

    // Every stored row carries the control number of its stored values.
    const auto columnas = db.columns("DET");
    Statement s = db.prepare("SELECT * FROM DET");
    int filas = 0;
    while (s.step()) {
        std::vector<DbValue> valores;
        for (int i = 0; i < s.columnCount(); ++i) valores.push_back(s.value(i));
        // The last column holds CalculaCNumero of the row's own values, computed with 6.
        EXPECT_EQ(s.text(s.columnCount() - 1), CalculaCNumero(columnas, valores, 6));
        ++filas;
    }
    EXPECT_EQ(filas, 3);

    // BorraCasillas returns the number of rows it deleted; here those are the three boxes written
    // above.
    EXPECT_EQ(grabador.BorraCasillas(), 3);
    EXPECT_TRUE(det("20100066603", "2010").empty());
}

} // namespace
