/*
 * Tests the entry-form checks against the shared sample database: document-number rules read from
 * PARAM rows, the next generated document number per retention code, amount parsing and its
 * message boxes, table lookup ignoring case, the 16-bit position sum, EjecutaSQL's error box, and
 * combo-box widths. Message boxes go through ScriptedMessageService, which holds the boxes a case
 * expects and records what was shown, so each case checks both the returned value and that no
 * expected box was missed.
 */
#include "EntryChecks.h"

#include "AnchoCombo.h"
#include "EjecutaSQL.h"
#include "FuncionesComunes.h"
#include "LegacyError.h"
#include "ScriptedMessageService.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {

using EntryChecks = ShellDatabaseTest;

// ValidaNumDoc finds the type with leading zeros ignored ('06' finds '6') and checks the number
// against that type's length and character rules; a blank or unknown type fails.
TEST_F(EntryChecks, ValidaNumDoc)
{
    struct Case {
        const char* tipo;
        const char* numero;
        bool valido;
    };
    const Case cases[] = {
        {"06", "20501234011", true},   // "06" finds the row "6"
        {"6", "20501234011", true},
        {"06", "205012340111", false}, // 12 digits
        {"06", "2050123401", false},   // RUC length is exact in the sample
        {"01", "12345678", true},      // DNI: 8 digits exactly
        {"1", "1234567", false},
        {"1", "1234567A", false},
        {"1", " 12345678", false},     // passed untrimmed to the digit check
        {"04", "AB12345", true},       // letters and digits, at most 12
        {"4", "ABC123456789", true},
        {"4", "ABC1234567890", false},
        {"4", "AB-12345", false},
        {"99", "123", false},          // no such type
        {"", "12345678", false},
        {"  ", "12345678", false},
        {"1", "   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.numero);
        EXPECT_EQ(ValidaNumDoc(db, c.tipo, c.numero), c.valido);
    }
    // A maximum length (Funcion 130 "0") admits shorter numbers.
    db.execute("UPDATE PARAM SET Funcion = substr(Funcion, 1, 129) || '0' WHERE Numero = '044' AND Argumento = '6'");
    // Once the PARAM row for type 6 is changed, 10 digits pass while 12 still fail, so the length
    // now acts as a maximum.
    EXPECT_TRUE(ValidaNumDoc(db, "06", "2050123401"));
    EXPECT_TRUE(ValidaNumDoc(db, "06", "20501234011"));
    EXPECT_FALSE(ValidaNumDoc(db, "06", "205012340111"));
}

TEST_F(EntryChecks, GeneraNumDoc)
{
    // GeneraNumDoc reads x0747_tmp1, so the test creates it as a temporary table; each agrega call
    // adds one document for a retention code.
    db.exec("CREATE TEMP TABLE x0747_tmp1 (TIP_RETENCION BYTE, TIP_DOC_R BYTE, NUM_DOC_R TEXT(15))");
    auto agrega = [&](int tip, const char* numero) {
        db.execute("INSERT INTO x0747_tmp1 VALUES (?, 0, ?)", tip, numero);
    };
    // With no rows for a code the count starts at 00000001; otherwise it is the highest 8-digit
    // number plus one, zero-padded to 8.
    EXPECT_EQ(GeneraNumDoc(db, 2), "00000001");
    agrega(2, "00000009");
    EXPECT_EQ(GeneraNumDoc(db, 2), "00000010");
    agrega(2, "00000010");
    EXPECT_EQ(GeneraNumDoc(db, 2), "00000011");
    EXPECT_EQ(GeneraNumDoc(db, 5), "00000001"); // each code counts on its own
    // An imported number with letters, or of another width, cannot break the count.
    agrega(2, "AB123456");
    agrega(2, "9");
    agrega(2, "  ");
    // 'AB123456', '9' and blanks are passed over, so the highest number is still 00000010.
    EXPECT_EQ(GeneraNumDoc(db, 2), "00000011");
    agrega(7, "X");
    EXPECT_EQ(GeneraNumDoc(db, 7), "00000001");
    agrega(9, "99999999");
    // 99999999 + 1 comes back with nine digits; the padding never cuts a longer number.
    EXPECT_EQ(GeneraNumDoc(db, 9), "100000000");
}

// QuitaSeparadores removes the thousands commas and hands back, through its pointer, the text
// before the first point: '1,234,567.50' gives 1234567.50 and 1234567. A zero or empty amount
// comes back as '0.00', while entera keeps '' and ' 0 ' as given.
TEST(QuitaSeparadores, Table)
{
    struct Case {
        const char* texto;
        const char* resultado;
        const char* entera;
    };
    const Case cases[] = {
        {"1,234,567.50", "1234567.50", "1234567"},
        {"0", "0.00", "0"},
        {"", "0.00", ""},
        {"0.5", "0.5", "0"},
        {".5", ".5", ""},
        {"12", "12", "12"},
        {"1.2.3", "1.2.3", "1"},
        {".", ".", ""},
        {"1,000", "1000", "1000"},
        {" 0 ", "0.00", " 0 "},
        {"0.00", "0.00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        std::string entera;
        EXPECT_EQ(QuitaSeparadores(c.texto, &entera), c.resultado);
        EXPECT_EQ(entera, c.entera);
    }
}

// ValidaMonto rejects '.5', empty and '12A' without a box, and shows a Critical error box only for
// too many digits or a second point; each case gets a fresh message service, so a box it expected
// but never saw stays in pending().
TEST(ValidaMonto, Table)
{
    struct Case {
        const char* texto;
        bool valido;
        const char* mensaje; // nullptr: no box
    };
    const Case cases[] = {
        {"1,234.50", true, nullptr},
        {"0.5", true, nullptr},
        {"0", true, nullptr},
        {"123,456,789,012.99", true, nullptr},
        {".5", false, nullptr},
        {"", false, nullptr},
        {"1,234,567,890,123", false, "Registre como máximo 12 enteros y 2 decimales"},
        {"12.345", false, "Registre como máximo 12 enteros y 2 decimales"},
        {"1.2.3", false, "Registre sólo un punto decimal"},
        {"12A", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        ScriptedMessageService mensajes;
        FuncionesComunes funciones(mensajes);
        if (c.mensaje) mensajes.expectBox({c.mensaje, "Error", MsgIcon::Critical, MsgButtons::OK, 1});
        EXPECT_EQ(ValidaMonto(funciones, c.texto), c.valido);
        EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
        EXPECT_EQ(mensajes.pending(), 0u);
    }
}

// A temporary table counts, names match whole while ignoring case ('x0747_tmp' does not match
// X0747_TMP1), and a name carrying a quoted OR condition matches nothing.
TEST_F(EntryChecks, ExisteTablaIgnoresCase)
{
    EXPECT_TRUE(ExisteTabla(db, "PARAM"));
    EXPECT_TRUE(ExisteTabla(db, "param"));
    EXPECT_FALSE(ExisteTabla(db, "x0747_tmp1"));
    db.exec("CREATE TEMP TABLE X0747_TMP1 (a TEXT)");
    EXPECT_TRUE(ExisteTabla(db, "x0747_tmp1"));
    EXPECT_FALSE(ExisteTabla(db, "x0747_tmp"));
    EXPECT_FALSE(ExisteTabla(db, "PARAM' OR '1'='1"));
}

// SumaPos adds into a 16-bit position, updates it in place and returns the new value as text: 1000
// + 175 = 1175, then 1175 - 2175 = -1000.
TEST(SumaPos, SixteenBitSum)
{
    std::int16_t pos = 1000;
    EXPECT_EQ(SumaPos(pos, 175), "1175");
    EXPECT_EQ(pos, 1175);
    EXPECT_EQ(SumaPos(pos, -2175), "-1000");
    pos = 32700;
    // 32700 + 175 = 32875 passes 32767, so the call throws LegacyError 6 and pos keeps its old
    // value.
    try {
        SumaPos(pos, 175);
        FAIL() << "expected an overflow";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(pos, 32700);
}

TEST_F(EntryChecks, EjecutaSQLShowsTheFailureAndGoesOn)
{
    ScriptedMessageService mensajes;
    // The values are bound, so the quotes inside the description are stored literally.
    EXPECT_TRUE(EjecutaSQL(db, mensajes, "INSERT INTO ERROR (CodError, DescError) VALUES (?, ?)",
                           {DbValue{std::string("9001")}, DbValue{std::string("texto con 'comillas'")}}));
    EXPECT_EQ(db.queryText("SELECT DescError FROM ERROR WHERE CodError = '9001'"), "texto con 'comillas'");

    // Duplicate key: the box names the error, the caller goes on.
    mensajes.expect(std::nullopt);
    // A second insert of key 9001 fails: EjecutaSQL returns false and shows one box whose text
    // starts with error number 3022.
    EXPECT_FALSE(EjecutaSQL(db, mensajes, "INSERT INTO ERROR (CodError, DescError) VALUES (?, ?)",
                            {DbValue{std::string("9001")}, DbValue{std::string("otra")}}));
    ASSERT_EQ(mensajes.shown().size(), 1u);
    const auto& box = mensajes.shown()[0];
    EXPECT_EQ(box.title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.buttons, MsgButtons::OK);
    EXPECT_EQ(box.text.rfind("Error Número : 3022\n", 0), 0u) << box.text;

    mensajes.expect(std::nullopt);
    // An unknown table also returns false with a second box, and no scripted expectation is left
    // failing.
    EXPECT_FALSE(EjecutaSQL(db, mensajes, "INSERT INTO NOEXISTE VALUES (1)"));
    EXPECT_EQ(mensajes.shown().size(), 2u);
    EXPECT_TRUE(mensajes.failures().empty());
}

// The widths work out as character width times (characters - 2): 7 x 38 = 266 and 7 x 13 = 91, the
// 17-character longest item gives 7 x 15, and an empty list gives 7 x (0 - 2) = -14.
TEST(AnchoCombo, Widths)
{
    // 52 x 7 + 51 still gives 7, so the average is not rounded up.
    EXPECT_EQ(AnchoPromedioCaracter(52 * 7 + 51), 7);
    EXPECT_EQ(AnchoFijoCombo(7, 40), 266);
    EXPECT_EQ(AnchoFijoCombo(7, 15), 91);
    EXPECT_EQ(AnchoAjustadoCombo(7, {"abc", "Ñandú inversiones"}), 7 * 15); // 17 characters
    EXPECT_EQ(AnchoAjustadoCombo(7, {}), -14); // an empty combo asks for a negative width
}

} // namespace
