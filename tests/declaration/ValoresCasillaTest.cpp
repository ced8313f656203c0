/*
 * Tests the helpers behind a declaration's boxes with fixed tables of inputs and expected display
 * strings. CalcularB derives box 521 from 359, 360 and 520, and CalcularD feeds that result
 * together with 522 into box 523. Vale and Vacio read typed amounts, and the focus handlers give a
 * box's text and number on entering and leaving. The RUC checks return message lists. The
 * exclusive-box decision is driven by a ScriptedMessageService that answers each dialog with a
 * scripted reply.
 */
#include "ScriptedMessageService.h"
#include "ValoresCasilla.h"

#include <gtest/gtest.h>

namespace {

// The table is consistent with 521 = 359 − 360 − 520, shown in parentheses when negative, and 523
// = 521 + 522 shown as 0 when below zero: 1,000 − 200 − 1,500 = (700), then −700 + 900 = 200.
// All-empty inputs stay empty.
TEST(ValoresCasilla, DebtArithmetic)
{
    // The first four fields are inputs and the last two are the display strings expected for boxes
    // 521 and 523.
    struct Case {
        const char* b359;
        const char* b360;
        const char* b520;
        const char* b522;
        const char* b521; // expected
        const char* b523; // expected
    };
    const Case cases[] = {
        {"1,000", "200", "1,500", "", "(700)", "0"},
        {"1,000", "200", "1,500", "900", "(700)", "200"},
        {"", "", "", "", "", ""},
        {"", "", "", "50", "", "50"},
        {"1,234.50", "", "", "", "1,235", "1,235"}, // a total with cents counts whole units
        {"5000", "1000", "", "10", "4,000", "4,010"},
        {"0", "", "", "", "0", "0"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the four inputs joined by "|", so the failing row of the table
        // can be told apart.
        SCOPED_TRACE(std::string(c.b359) + "|" + c.b360 + "|" + c.b520 + "|" + c.b522);
        // The computed 521, not the expected one, goes into CalcularD, so an error in CalcularB
        // also shows up in the 523 check.
        const std::string b521 = CalcularB(c.b359, c.b360, c.b520);
        EXPECT_EQ(b521, c.b521);
        EXPECT_EQ(CalcularD(b521, c.b522), c.b523);
    }
}

// Vale reads blank text as 0 and parentheses as a minus sign, skips thousands separators and
// rounds halves away from zero (1,234.50 → 1235, −0.5 → −1). Twelve digits still fit. Vacio counts
// only whitespace as empty, so "0" is a value.
TEST(ValoresCasilla, ValeAndImporte)
{
    EXPECT_EQ(Vale(""), 0);
    EXPECT_EQ(Vale("  "), 0);
    EXPECT_EQ(Vale("(1,234)"), -1234);
    EXPECT_EQ(Vale("1,234.50"), 1235);
    EXPECT_EQ(Vale("-0.5"), -1);
    EXPECT_EQ(Vale("999,999,999,999"), 999999999999);
    EXPECT_TRUE(Vacio(" "));
    EXPECT_FALSE(Vacio("0"));
    EXPECT_EQ(CalcularImporteTotal(""), "");
    EXPECT_EQ(CalcularImporteTotal("1234"), "1,234");
    EXPECT_EQ(CalcularImporteTotal("0"), "0");
}

TEST(ValoresCasilla, FocusInAndOut)
{
    // The prefix is 33 characters and is padded with 34 spaces, so the code "08" lands at offset
    // 67, which the next line asserts.
    const std::string dni = std::string("01  -  DOC. NACIONAL DE IDENTIDAD") + std::string(34, ' ') + "08 5 1";
    ASSERT_EQ(dni.substr(67, 2), "08");
    // entrar and salir hold the expected text and optional number after focusing into and out of
    // box casilla, given the selected item text.
    struct Case {
        int casilla;
        const char* texto;
        std::string item;
        EstadoCaja entrar;
        EstadoCaja salir;
    };
    // Amount boxes drop separators on entering and restore them on leaving. Box 208 strips leading
    // zeros on entering, and box 211 strips them on leaving. Box 226 gives 8 on leaving only when
    // the item carries the code shown above.
    const Case cases[] = {
        {520, "1,500", "", {"1500", 12}, {"1,500", 15}},
        {524, "0", "", {"0", 12}, {"0", 15}},
        {522, "", "", {"", 12}, {"", 15}},
        {208, "0020100066603", "", {"20100066603", 11}, {"0020100066603", std::nullopt}},
        {211, "00123", "", {"00123", 12}, {"123", 11}},
        {226, "12345678", dni, {"12345678", 8}, {"12345678", 8}},
        {226, "12345678", "", {"12345678", 8}, {"12345678", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.casilla) + " " + c.texto);
        // Both calls start from the same original text; the leaving check is not fed the entering
        // result.
        EXPECT_EQ(AlEntrarCasilla(c.casilla, c.texto, c.item), c.entrar);
        EXPECT_EQ(AlSalirCasilla(c.casilla, c.texto, c.item), c.salir);
    }
}

// Messages are compared as exact strings, so the 208 and 226 texts, which differ in the case of
// "válido", must match letter for letter. A DNI item in box 226 skips the check.
TEST(ValoresCasilla, RucTypedIntoTheBoxes)
{
    const std::string ruc = "20100066603"; // a valid RUC
    EXPECT_TRUE(MensajesRucAlEscribir(208, "2010006660", ruc, "").empty()); // ten digits: nothing yet
    EXPECT_EQ(MensajesRucAlEscribir(208, ruc, ruc, ""),
              (std::vector<std::string>{"El RUC no puede ser igual al RUC del Contribuyente."}));
    EXPECT_EQ(MensajesRucAlEscribir(208, "20100066604", ruc, ""), (std::vector<std::string>{"El RUC no es Válido."}));
    EXPECT_EQ(MensajesRucAlEscribir(226, "20100066604", ruc, "06  -  RUC"),
              (std::vector<std::string>{"El RUC no es válido."}));
    EXPECT_TRUE(MensajesRucAlEscribir(226, "20100066604", ruc, "01  -  DNI").empty());
}

TEST(ValoresCasilla, ExclusiveAccountantNumbers)
{
    ScriptedMessageService mensajes;
    // With the second box empty there is no conflict: the result is nullopt and no dialog is
    // shown, because none is scripted and failures stays empty.
    EXPECT_EQ(pTemCasillas(mensajes, "T", 211, 212, "123", ""), std::nullopt);
    // Scripts the exact Yes/No question, title, icon, buttons and one further value, answered Yes.
    // This keeps box 211, the first one passed.
    mensajes.expectBox({"Las casillas 211 y 212 son excluyentes.\n¿Desea registrar información en la casilla 211?.", "T",
                        MsgIcon::Question, MsgButtons::YesNo, 1},
                       MsgAnswer::Yes);
    EXPECT_EQ(pTemCasillas(mensajes, "T", 211, 212, "123", "456"), (DecisionExcluyentes{212, 211}));
    // Scripts a No answer without checking the dialog's contents. With the boxes passed as 212,
    // 211, No keeps 211, so the same decision as above is expected.
    mensajes.expect(std::nullopt, MsgAnswer::No);
    EXPECT_EQ(pTemCasillas(mensajes, "T", 212, 211, "456", "123"), (DecisionExcluyentes{212, 211}));
    // Any scripted dialog that did not match, or any unscripted dialog, would appear here.
    EXPECT_TRUE(mensajes.failures().empty());
}

} // namespace
