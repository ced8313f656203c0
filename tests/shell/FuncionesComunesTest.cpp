/*
 * Tests the shared helpers in FuncionesComunes: RUC validation and its taxpayer type, padding to a
 * width counted in characters, text and amount format checks, key filters for edit boxes, file
 * lookup ignoring case, date checks against a fixed clock, and how MuestraMensaje turns kind,
 * button and default codes into a message box. Static helpers are called through the alias F. The
 * helpers that need a clock or message boxes run on an instance built with a FixedClock or a
 * ScriptedMessageService.
 */
#include "Fechas.h"
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "SampleDatabase.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using F = FuncionesComunes;

// Every sample taxpayer of document type 6 with 11 digits must pass ValidaRuc, and at least five
// such rows must exist so the loop checks something.
TEST(FuncionesComunes, ValidaRucAcceptsTheSampleTaxpayers)
{
    SampleDatabase sample;
    Database db = sample.open();
    Statement s = db.prepare("SELECT Doc_id_d FROM CONT WHERE Tip_doc_d = 6 AND length(trim(Doc_id_d)) = 11");
    int cuantos = 0;
    while (s.step()) {
        SCOPED_TRACE(s.text(0));
        EXPECT_TRUE(F::ValidaRuc(s.text(0)));
        ++cuantos;
    }
    EXPECT_GE(cuantos, 5);
}

// TipoRuc gives 1 for prefix 10, 2 for 15 and 17, 3 for 20, and 5 for any other prefix or any text
// that is not 11 digits; it ignores the check digit, which ValidaRuc also requires.
TEST(FuncionesComunes, ValidaRucAndTipoRuc)
{
    struct Case {
        const char* ruc;
        bool valido;
        int tipo;
    };
    const Case cases[] = {
        {"20100066603", true, 3},
        {"10412377856", true, 1},
        {"15123456707", true, 2},
        {"17045678237", true, 2},
        {" 20501234011 ", true, 3},  // blanks around are ignored
        {"20100066604", false, 3},   // wrong check digit
        {"20501234012", false, 3},
        {"30100066603", false, 5},   // unknown prefix
        {"11100066603", false, 5},
        {"2010006660", false, 5},    // 10 digits
        {"201000666031", false, 5},  // 12 digits
        {"2010006660A", false, 5},
        {"", false, 5},
        {"40123456", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ruc);
        EXPECT_EQ(F::ValidaRuc(c.ruc), c.valido);
        EXPECT_EQ(F::TipoRuc(c.ruc), c.tipo);
    }
    // Check digit 10 becomes 0: 2000000001 weighs 2x5 + 1x2 = 12, 12 mod 11 = 1.
    EXPECT_TRUE(F::ValidaRuc("20000000010"));
    // Check digit 11 becomes 1: 2000000006 weighs 2x5 + 6x2 = 22, 22 mod 11 = 0.
    EXPECT_TRUE(F::ValidaRuc("20000000061"));
    // The sum 22 leaves check digit 1, so a final 0 fails.
    EXPECT_FALSE(F::ValidaRuc("20000000060"));
}

TEST(FuncionesComunes, FillingToAWidth)
{
    // RellenaDerecha pads with blanks on the right and cuts longer text; widths count characters,
    // so 'Ñandú' gets two blanks to reach 7.
    EXPECT_EQ(F::RellenaDerecha("AB", 5), "AB   ");
    EXPECT_EQ(F::RellenaDerecha("ABCDEF", 4), "ABCD");
    EXPECT_EQ(F::RellenaDerecha("Ñandú", 7), "Ñandú  "); // counts characters, not bytes
    EXPECT_EQ(F::RellenaDerecha("", 3), "   ");
    EXPECT_EQ(F::RellenaIzquierda("12", 5), "   12");
    EXPECT_EQ(F::RellenaIzquierdaCon("5", 2, "0"), "05");
    EXPECT_EQ(F::RellenaIzquierdaCon("1", 2, "0"), "01");
    EXPECT_EQ(F::RellenaIzquierdaCon("12", 2, "0"), "12");
    // A longer text comes back whole, so a caller that keeps its first characters (the
    // bank name of the printed declaration) keeps the beginning of the name.
    EXPECT_EQ(F::RellenaIzquierdaCon("123", 2, "0"), "123");
    EXPECT_EQ(LegacyText::Left(F::RellenaIzquierdaCon("BANCO CONTINENTAL DE LOS ANDES S.A.", 17, " "), 17),
              "BANCO CONTINENTAL");
    // RellenaIzquierda does not cut either: 17 characters stay whole at width 16.
    EXPECT_EQ(F::RellenaIzquierda("Ñandú inversiones", 16), "Ñandú inversiones");
    EXPECT_EQ(F::RellenaIzquierda("Ñandú", 7), "  Ñandú");
    EXPECT_EQ(F::RellenaDerechaCon("7", 3, "*"), "7**");
    // An empty fill text falls back to blanks.
    EXPECT_EQ(F::RellenaDerechaCon("7", 3, ""), "7  ");
    EXPECT_EQ(F::RellenaDerecha("x", 0), "");
}

TEST(FuncionesComunes, TextChecks)
{
    // EsNumerico takes digits only, with no blank, sign or point; EsAlfanumerico takes letters, Ñ
    // included, and digits, with no blank or dash.
    EXPECT_TRUE(F::EsNumerico("01234567"));
    EXPECT_FALSE(F::EsNumerico(""));
    EXPECT_FALSE(F::EsNumerico(" 1234"));
    EXPECT_FALSE(F::EsNumerico("12.5"));
    EXPECT_TRUE(F::EsAlfanumerico("AB12345"));
    EXPECT_TRUE(F::EsAlfanumerico("ÑA1"));
    EXPECT_FALSE(F::EsAlfanumerico("AB-123"));
    EXPECT_FALSE(F::EsAlfanumerico("AB 12"));
    EXPECT_FALSE(F::EsAlfanumerico(""));

    // ValidaNombre takes accented letters, apostrophes, digits and points, but refuses blanks
    // alone, digits alone and symbols such as @ and |.
    EXPECT_TRUE(F::ValidaNombre("PÉREZ GÓMEZ"));
    EXPECT_TRUE(F::ValidaNombre("O'BRIEN"));
    EXPECT_TRUE(F::ValidaNombre("INVERSIONES 2000 S.A."));
    EXPECT_FALSE(F::ValidaNombre("   "));
    EXPECT_FALSE(F::ValidaNombre("1234"));
    EXPECT_FALSE(F::ValidaNombre("JUAN@PEREZ"));
    EXPECT_FALSE(F::ValidaNombre("JUAN|PEREZ"));

    // Ñ and ñ become N and n; the other letters stay as they are.
    EXPECT_EQ(F::ReemplazaEnie("ÑAHUI MUÑOZ"), "NAHUI MUNOZ");
    EXPECT_EQ(F::ReemplazaEnie("peña"), "pena");
}

// ValidaFormatoMonto returns 0 when the amount fits 12 integer and 2 decimal digits, 1 for too
// many integer digits, 2 for too many decimals, 3 for a second point and 4 for any other
// character, signs and commas included; empty, '.5' and surrounding blanks all give 0.
TEST(FuncionesComunes, ValidaFormatoMonto)
{
    struct Case {
        const char* monto;
        int codigo;
    };
    const Case cases[] = {
        {"123456789012", 0},    {"123456789012.12", 0}, {"1234567890123", 1}, {"1.123", 2},
        {"1.2.3", 3},           {"", 0},                {".5", 0},            {"12a", 4},
        {"-5", 4},              {" 12.50 ", 0},         {"1,234", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monto);
        EXPECT_EQ(F::ValidaFormatoMonto(c.monto, 12, 2), c.codigo);
    }
}

// Each filter returns the key code to accept, or 0 to drop it; Backspace, Enter and 0 pass every
// filter, only FiltraTeclaTexto takes É and '-', and none takes '@' or '|'.
TEST(FuncionesComunes, KeyFilters)
{
    struct Case {
        int codigo;
        int numero;         // FiltraTeclaNumero without point
        int numeroPunto;    // with point
        int nombre;         // FiltraTeclaNombre
        int alfanumerico;   // FiltraTeclaAlfanumerico
        int texto;          // FiltraTeclaTexto
    };
    const Case cases[] = {
        {'5', '5', '5', '5', '5', '5'},
        {'.', 0, '.', 0, 0, '.'},
        {'A', 0, 0, 'A', 'A', 'A'},
        {'z', 0, 0, 'z', 'z', 'z'},
        {' ', 0, 0, ' ', 0, ' '},
        {8, 8, 8, 8, 8, 8},     // Backspace
        {13, 13, 13, 13, 13, 13}, // Enter comes back for the caller to move on
        {0, 0, 0, 0, 0, 0},
        {209, 0, 0, 0, 209, 209}, // Ñ
        {241, 0, 0, 0, 241, 241}, // ñ
        {201, 0, 0, 0, 0, 201},   // É
        {'-', 0, 0, 0, 0, '-'},
        {'@', 0, 0, 0, 0, 0},
        {'|', 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(F::FiltraTeclaNumero(c.codigo, false), c.numero);
        EXPECT_EQ(F::FiltraTeclaNumero(c.codigo, true), c.numeroPunto);
        EXPECT_EQ(F::FiltraTeclaNombre(c.codigo), c.nombre);
        EXPECT_EQ(F::FiltraTeclaAlfanumerico(c.codigo), c.alfanumerico);
        EXPECT_EQ(F::FiltraTeclaTexto(c.codigo), c.texto);
    }
}

// Each part of the path matches ignoring case, so 'tmp/X.ERR' finds 'TMP/x.Err' and a folder alone
// counts; an empty path is not found.
TEST(FuncionesComunes, ExisteArchivoMatchesNamesIgnoringCase)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "TMP");
    std::ofstream(dir / "TMP" / "x.Err") << "x";
    EXPECT_TRUE(F::ExisteArchivo((dir / "TMP" / "x.Err").string()));
    EXPECT_TRUE(F::ExisteArchivo((dir / "tmp" / "X.ERR").string()));
    EXPECT_TRUE(F::ExisteArchivo((dir / "tmp").string()));
    EXPECT_FALSE(F::ExisteArchivo((dir / "TMP" / "y.err").string()));
    EXPECT_FALSE(F::ExisteArchivo(""));
}

TEST(FuncionesComunes, Dates)
{
    ScriptedMessageService mensajes;
    // The clock is fixed at 28/03/2012 10:00, so ages and the not-after-today checks do not depend
    // on the day the test runs.
    FixedClock reloj(LocalDateTime{2012, 3, 28, 10, 0, 0});
    FuncionesComunes f(mensajes, reloj);

    EXPECT_TRUE(F::FechaEnRango("15/06/1990", "01/01/1850", "01/01/2500"));
    EXPECT_TRUE(F::FechaEnRango("01/01/1850", "01/01/1850", "01/01/2500")); // bounds included
    EXPECT_FALSE(F::FechaEnRango("31/12/1849", "01/01/1850", "01/01/2500"));
    EXPECT_FALSE(F::FechaEnRango("30/02/2000", "01/01/1850", "01/01/2500")); // not a date
    EXPECT_FALSE(F::FechaEnRango("", "01/01/1850", "01/01/2500"));
    EXPECT_TRUE(F::FechaEnRango("29/02/2000", "01/01/1850", "01/01/2500"));
    // 1900 is not a leap year, so 29/02/1900 is not a date.
    EXPECT_FALSE(F::FechaEnRango("29/02/1900", "01/01/1850", "01/01/2500"));

    EXPECT_EQ(f.CalculaEdad("28/03/1994"), 18); // birthday today
    EXPECT_EQ(f.CalculaEdad("29/03/1994"), 17);
    // Ages count whole years: 01/01/2012 is under three months before the clock, so 0, and an
    // unreadable date gives nullopt.
    EXPECT_EQ(f.CalculaEdad("01/01/2012"), 0);
    EXPECT_EQ(f.CalculaEdad("no es fecha"), std::nullopt);

    // ConvierteFecha swaps the day and month of a dd/mm/yyyy date and pads each to two digits;
    // text in another form comes back unchanged.
    EXPECT_EQ(F::ConvierteFecha("05/11/2008"), "11/05/2008");
    EXPECT_EQ(F::ConvierteFecha("21/05/1998"), "05/21/1998");
    EXPECT_EQ(F::ConvierteFecha("1/2/1998"), "02/01/1998");
    EXPECT_EQ(F::ConvierteFecha("2008-11-05"), "2008-11-05");

    // FechaNoPosterior accepts today and earlier days and refuses an impossible day such as 32/01.
    EXPECT_TRUE(FechaNoPosterior("28/03/2012", reloj));
    EXPECT_TRUE(FechaNoPosterior("27/03/2012", reloj));
    EXPECT_FALSE(FechaNoPosterior("29/03/2012", reloj));
    EXPECT_FALSE(FechaNoPosterior("01/01/2013", reloj));
    EXPECT_FALSE(FechaNoPosterior("32/01/2010", reloj));
}

// MuestraMensaje takes the text, the title, a kind code, a button code and a default button
// number; these cases map kind 1 to Critical, 2 to Question, 3 and 4 to Exclamation, and button
// codes 1, 4 and 5 to OK, YesNoCancel and YesNo.
TEST(FuncionesComunes, MuestraMensajeCombinations)
{
    ScriptedMessageService mensajes;
    FuncionesComunes f(mensajes);

    mensajes.expectBox({"Registre sólo un punto decimal", "Error", MsgIcon::Critical, MsgButtons::OK, 1}, MsgAnswer::OK);
    EXPECT_EQ(f.MuestraMensaje("Registre sólo un punto decimal", "Error", 1, 1, 1), MsgAnswer::OK);

    mensajes.expectBox({"¿Continuar?", "Seleccione", MsgIcon::Question, MsgButtons::YesNo, 2}, MsgAnswer::No);
    EXPECT_EQ(f.MuestraMensaje("¿Continuar?", "Seleccione", 2, 5, 2), MsgAnswer::No);

    mensajes.expectBox({"La información fue grabada satisfactoriamente", "Segunda", MsgIcon::Exclamation,
                        MsgButtons::OK, 1});
    f.MuestraMensaje("La información fue grabada satisfactoriamente", "Segunda", 4, 1, 1);

    mensajes.expectBox({"a\nb", "t", MsgIcon::Exclamation, MsgButtons::YesNoCancel, 3}, MsgAnswer::Cancel);
    EXPECT_EQ(f.MuestraMensaje("a\nb", "t", 3, 4, 3), MsgAnswer::Cancel);

    // A default beyond the buttons falls back to the first; unknown kinds show no icon.
    mensajes.expectBox({"x", "t", MsgIcon::None, MsgButtons::OK, 1});
    f.MuestraMensaje("x", "t", 9, 1, 4);

    // failures() lists any box that differed from the script, and pending() counts any scripted
    // box never shown.
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
    EXPECT_EQ(mensajes.pending(), 0u);
}

} // namespace
