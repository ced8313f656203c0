#include "DigitoVerificador.h"

#include <gtest/gtest.h>

namespace {

TEST(DigitoVerificador, Modulus11Digit)
{
    struct Case {
        const char* texto;
        const char* esperado;
    };
    const Case cases[] = {
        {"12", "124"},                                 // S = 7, d = 4
        {"0", "01"},                                   // S mod 11 = 0, 11 becomes 1
        {"6", "60"},                                   // S mod 11 = 1, 10 becomes 0
        {"12345678", "123456785"},                     // S = 138
        {"  12  ", "124"},                             // trimmed
        {"", ""},                                      // blank: nothing
        {"     ", ""},
        {"12345678876543215", "123456788765432157"},   // 17 characters, S = 334
        {"123456788765432159999", "123456788765432157"}, // only the first 17 count
        {"1A", "1A8"},                                 // a letter counts 0: S = 1 x 3, d = 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DigitoVerificador(c.texto), c.esperado);
    }
}

TEST(DigitoVerificador, OrderNumberCheckDigits)
{
    EXPECT_EQ(CalculaVerificador("12345678", "87654321"), "57");
    EXPECT_EQ(CalculaVerificador("00000001", "00000001"), "97");
    EXPECT_TRUE(ValidaVerificador("12345678", "87654321", "57"));
    EXPECT_FALSE(ValidaVerificador("12345678", "87654321", "75"));
    EXPECT_FALSE(ValidaVerificador("12345678", "87654321", "57 "));
}

TEST(DigitoVerificador, ShortOrLongControlNumbers)
{
    // A control number shorter than 8 characters has no 9th character: one digit only,
    // which never matches a typed pair.
    const std::string uno = CalculaVerificador("1234567", "87654321");
    EXPECT_EQ(uno.size(), 1u);
    for (const char* par : {"00", "57", "99"}) EXPECT_FALSE(ValidaVerificador("1234567", "87654321", par));
    // A longer one takes its own 9th character.
    EXPECT_EQ(CalculaVerificador("123456789", "1").substr(0, 1), "9");
}

TEST(DigitoVerificador, LettersInTheOrderNumberCountZero)
{
    // The check digits alone do not refuse letters: the form checks the digits first.
    EXPECT_EQ(CalculaVerificador("12345678", "ABCDEFGH"), CalculaVerificador("12345678", "00000000"));
}

} // namespace
