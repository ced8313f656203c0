#include "LegacyError.h"
#include "LegacyNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

using namespace LegacyNumber;

namespace {

// One row of a pattern table: the value, the pattern, and the exact text `Format` must return.
struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup to name a failing row. `plainText` shows the
// value in the same 15-digit form that `Format` rounds from.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << "Format(" << plainText(c.value) << ", \"" << c.pattern << "\")";
}

// Runs `body` and answers the number of the LegacyError it throws (0 when none).
long legacyErrorOf(const std::function<void()>& body)
{
    // Only LegacyError is caught, so any other exception leaves this helper and fails the test on
    // its own.
    try {
        body();
    } catch (const LegacyError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The fixture is empty; each INSTANTIATE block below feeds it one table of rows.
class LegacyNumberFormat : public testing::TestWithParam<FormatCase> {};

// Rounding goes half away from zero on the 15-significant-digit decimal form, not on the binary
// value. For example, 2.675 is stored just below 2.675, but its 15-digit form is "2.675", which
// gives "2.68". The same goes for 370.36499999999995: it reads as "370.365", so it becomes
// "370.37" with two decimals and "370" in whole units.
TEST_P(LegacyNumberFormat, FormatsWithThePattern)
{
    const FormatCase& c = GetParam();
    // Other rules the tables pin down: digits beyond the pattern's groups still print, a result
    // that rounds to zero never shows "-0", and a pattern made only of "#" shows zero as nothing.
    // A negative gets the second section without its sign, a value that rounds to zero takes the
    // third section, and an empty section falls back to the first with the sign.
    EXPECT_EQ(Format(c.value, c.pattern), c.expected);
}

// Amount patterns of the boxes, registers, totals and reports.
INSTANTIATE_TEST_SUITE_P(LegacyNumberAmounts, LegacyNumberFormat, testing::Values(
    // boxes and the summary: whole units, halves away from zero
    FormatCase{1234, "###,###,###,##0", "1,234"},
    FormatCase{0, "###,###,###,##0", "0"},
    FormatCase{-1500, "###,###,###,##0", "-1,500"},
    FormatCase{2.5, "###,###,###,##0", "3"},
    FormatCase{-2.5, "###,###,###,##0", "-3"},
    FormatCase{0.5, "###,###,###,##0", "1"},
    FormatCase{999.5, "###,###,###,##0", "1,000"},
    FormatCase{-0.5, "###,###,###,##0", "-1"},
    FormatCase{1234.5, "###,###,###,##0", "1,235"}, // a 2-decimal total written into a box
    FormatCase{1e15, "###,###,###,##0", "1,000,000,000,000,000"},
    FormatCase{1234567, "###,###,###,##0", "1,234,567"},
    FormatCase{123456789012, "###,###,###,##0", "123,456,789,012"},
    FormatCase{1234567890123, "###,###,###,##0", "1,234,567,890,123"}, // more digits print whole
    FormatCase{370.36499999999995, "###,###,###,##0", "370"},
    // a value that rounds to zero shows as zero, never "-0"
    FormatCase{-0.4, "###,###,###,##0", "0"},
    // registers: two decimals
    FormatCase{1234.5, "###,###,###,##0.00", "1,234.50"},
    FormatCase{99.5, "###,###,###,##0.00", "99.50"},
    FormatCase{12, "###,###,###,##0.00", "12.00"},
    FormatCase{0.5, "###,###,###,##0.00", "0.50"},
    FormatCase{12.348, "###,###,###,##0.00", "12.35"},
    FormatCase{0, "###,###,###,##0.00", "0.00"},
    FormatCase{-1234.5, "###,###,###,##0.00", "-1,234.50"},
    FormatCase{123456789012.34, "###,###,###,##0.00", "123,456,789,012.34"},
    FormatCase{999999999999.99, "###,###,###,##0.00", "999,999,999,999.99"},
    FormatCase{999.995, "###,###,###,##0.00", "1,000.00"},
    FormatCase{-999.995, "###,###,###,##0.00", "-1,000.00"},
    // 17 digits: the 15-significant-digit form decides
    FormatCase{123456789012345.67, "###,###,###,##0.00", "123,456,789,012,346.00"},
    FormatCase{-0.004, "###,###,###,##0.00", "0.00"},
    // halves on the 15-significant-digit form, not on the binary value
    FormatCase{370.36499999999995, "###,###,###,##0.00", "370.37"},
    FormatCase{0.015, "###,###,###,##0.00", "0.02"},
    FormatCase{1.005, "###,###,###,##0.00", "1.01"},
    FormatCase{2.675, "###,###,###,##0.00", "2.68"},
    FormatCase{-2.675, "###,###,###,##0.00", "-2.68"},
    FormatCase{0.1 + 0.2, "###,###,###,##0.00", "0.30"},
    // totals
    FormatCase{1234.5, "#,###,###,##0.00", "1,234.50"},
    FormatCase{0, "#,###,###,##0.00", "0.00"},
    FormatCase{1234567890.12, "#,###,###,##0.00", "1,234,567,890.12"},
    FormatCase{123456789012.34, "#,###,###,##0.00", "123,456,789,012.34"},
    FormatCase{-5, "#,###,###,##0.00", "-5.00"},
    // counts
    FormatCase{1250, "###,##0", "1,250"},
    FormatCase{0, "###,##0", "0"},
    FormatCase{12, "###,##0", "12"},
    FormatCase{1234567, "###,##0", "1,234,567"},
    FormatCase{1234, "#,###,##0", "1,234"},
    // stored whole numbers and the whole-sum rounding
    FormatCase{1234.5, "###########0", "1235"},
    FormatCase{-1234.5, "###########0", "-1235"},
    FormatCase{1234.49, "###########0", "1234"},
    FormatCase{0.4, "###########0", "0"},
    FormatCase{0, "###########0", "0"},
    FormatCase{123456789012, "###########0", "123456789012"},
    FormatCase{999999999999.5, "###########0", "1000000000000"},
    FormatCase{1234.5, "##############0", "1235"},
    FormatCase{0, "##############0", "0"},
    FormatCase{-7.5, "##############0", "-8"},
    FormatCase{999999999999999, "##############0", "999999999999999"},
    // import amounts
    FormatCase{250.5, "###########0.00", "250.50"},
    FormatCase{135, "###########0.00", "135.00"},
    FormatCase{1000 * 0.15 * 0.9, "###########0.00", "135.00"},
    FormatCase{500 * 0.3, "###########0.00", "150.00"},
    FormatCase{9999999999999 * 0.3, "###########0.00", "2999999999999.70"},
    FormatCase{123456789012.345, "###########0.00", "123456789012.35"},
    FormatCase{-1.5, "###########0.00", "-1.50"},
    FormatCase{0, "###########0.00", "0.00"},
    FormatCase{0.005, "###########0.00", "0.01"},
    FormatCase{-0.005, "###########0.00", "-0.01"},
    FormatCase{-0.5, "###########0.00", "-0.50"}));

// Patterns made only of "#": zero shows as nothing.
INSTANTIATE_TEST_SUITE_P(LegacyNumberHashOnly, LegacyNumberFormat, testing::Values(
    FormatCase{1500, "############", "1500"},
    FormatCase{0, "############", ""},
    FormatCase{0.4, "############", ""},
    FormatCase{0.5, "############", "1"},
    FormatCase{-7, "############", "-7"},
    FormatCase{-0.4, "############", ""},
    FormatCase{123456789012, "############", "123456789012"},
    FormatCase{12345678, "########", "12345678"},
    FormatCase{0, "########", ""},
    FormatCase{123456789, "########", "123456789"},
    // the absolute value of a negative box, in parentheses
    FormatCase{1234, "(###,###,###,###)", "(1,234)"},
    FormatCase{500, "(###,###,###,###)", "(500)"},
    FormatCase{123456789012, "(###,###,###,###)", "(123,456,789,012)"},
    FormatCase{0, "(###,###,###,###)", "()"},
    // a negative given to the one-section pattern keeps its sign before the parenthesis
    FormatCase{-1234, "(###,###,###,###)", "-(1,234)"}));

// Sections separated by ";": positive;negative;zero.
INSTANTIATE_TEST_SUITE_P(LegacyNumberSections, LegacyNumberFormat, testing::Values(
    FormatCase{1234, "###,###,###,##0;(###,###,###,##0)", "1,234"},
    FormatCase{-1234, "###,###,###,##0;(###,###,###,##0)", "(1,234)"},
    FormatCase{-2.5, "###,###,###,##0;(###,###,###,##0)", "(3)"},
    FormatCase{0, "###,###,###,##0;(###,###,###,##0)", "0"},
    FormatCase{-0.4, "###,###,###,##0;(###,###,###,##0)", "0"},
    FormatCase{-0.5, "###,###,###,##0;(###,###,###,##0)", "(1)"},
    FormatCase{-1234.5, "###,###,###,##0;(###,###,###,##0)", "(1,235)"},
    FormatCase{-123456789012, "###,###,###,##0;(###,###,###,##0)", "(123,456,789,012)"},
    FormatCase{-1, "0.00;(0.00);\"cero\"", "(1.00)"},
    FormatCase{0, "0.00;(0.00);\"cero\"", "cero"},
    FormatCase{-0.004, "0.00;(0.00);\"cero\"", "cero"},
    FormatCase{2, "0.00;(0.00);\"cero\"", "2.00"},
    // an empty section falls back to the first one, with the sign
    FormatCase{-5, "0;;\"cero\"", "-5"},
    FormatCase{0, "0;(0);", "0"}));

// Zero fills: counters, spool numbers, the control-number sums.
INSTANTIATE_TEST_SUITE_P(LegacyNumberZeroFill, LegacyNumberFormat, testing::Values(
    FormatCase{5.5, "0", "6"},
    FormatCase{4.5, "0", "5"},
    FormatCase{-4.5, "0", "-5"},
    FormatCase{0, "0", "0"},
    FormatCase{1234, "0", "1234"},
    FormatCase{5, "00", "05"},
    FormatCase{0, "00", "00"},
    FormatCase{123, "00", "123"},
    FormatCase{7, "000", "007"},
    FormatCase{1000, "000", "1000"},
    FormatCase{12, "0000", "0012"},
    FormatCase{1, "000000", "000001"},
    FormatCase{8, "000000", "000008"},
    FormatCase{124, "00000000", "00000124"},
    FormatCase{99999999, "00000000", "99999999"},
    FormatCase{100000000, "00000000", "100000000"},
    FormatCase{5, "0#", "05"},
    FormatCase{26, "0#", "26"},
    FormatCase{0, "0#", "00"},
    FormatCase{-5, "0#", "-05"},
    FormatCase{-5, "000", "-005"},
    FormatCase{2.5, "000", "003"},
    FormatCase{753, "00000000000000000000", "00000000000000000753"},
    FormatCase{753.5, "00000000000000000000", "00000000000000000754"},
    FormatCase{20240131, "00000000000000000000", "00000000000020240131"},
    FormatCase{-12, "00000000000000000000", "-00000000000000000012"},
    // beyond 15 significant digits the decimal form carries zeros
    FormatCase{12345678901234567890.0, "00000000000000000000", "12345678901234600000"},
    FormatCase{1e20, "00000000000000000000", "100000000000000000000"}));

// Text that reads as a number under the strict rules (separators, blanks around it, a
// parenthesised negative) is formatted. Any other text comes back unchanged, including "", "-" and
// "1.2.3".
TEST(LegacyNumberFormat, FormatsTextThatReadsAsANumberAndKeepsAnyOtherText)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // The last row passes through a double: "1234567890123456.78" keeps 15 significant digits,
    // 123456789012346 followed by zeros, so it prints as 1,234,567,890,123,460.00.
    const Case cases[] = {
        {"1,234.50", "##############0", "1235"},
        {"(1,234)", "###########0", "-1234"},
        {"1,234", "###########0", "1234"},
        {"05", "###########0", "5"},
        {" 12 ", "###,###,###,##0.00", "12.00"},
        {"12.", "###,###,###,##0.00", "12.00"},
        {".5", "###,###,###,##0.00", "0.50"},
        {"E", "###########0", "E"},
        {"XX", "###########0", "XX"},
        {"", "###########0", ""},
        {"1.2.3", "###,###,###,##0", "1.2.3"},
        {"-", "###########0", "-"},
        // plain amounts as the tables store them
        {"-1234.565", "###,###,###,##0.00", "-1,234.57"},
        {"-0.004", "###,###,###,##0.00", "0.00"},
        {"007.50", "###########0.00", "7.50"},
        {"2500.00", "############", "2500"},
        {"0.00", "############", ""},
        {"1234567890123456.78", "###,###,###,##0.00", "1,234,567,890,123,460.00"}, // through the double
    };
    // Wrapping the literal in string_view selects the text overload of `Format`.
    for (const auto& c : cases) EXPECT_EQ(Format(std::string_view(c.text), c.pattern), c.expected) << c.text;
}

TEST(LegacyNumberFormat, KeepsQuotedAndEscapedCharactersAsTheyStand)
{
    // Quoted text and a backslash-escaped character are copied out as they stand, and a ";" inside
    // quotes does not start a new section.
    EXPECT_EQ(Format(1234.0, "\"S/ \"###,##0.00"), "S/ 1,234.00");
    EXPECT_EQ(Format(5.0, "\\#0"), "#5");
    EXPECT_EQ(Format(7.0, "\"a;b\"0"), "a;b7");
}

TEST(LegacyNumberFormat, ExactDecimalsFormatWithoutLosingDigits)
{
    // 17 significant digits: a double could not carry them.
    const DecimalNumber total{false, "9999999999999999", -2};
    EXPECT_EQ(Format(total, "###,###,###,##0.00"), "99,999,999,999,999.99");
    // {true, "12345", -3} is -12.345; the third decimal is 5, so the result rounds away from zero
    // to -12.35.
    EXPECT_EQ(Format(DecimalNumber{true, "12345", -3}, "###,###,###,##0.00"), "-12.35");
    EXPECT_EQ(Format(DecimalNumber{true, "12345", -3}, "0.00;(0.00)"), "(12.35)");
    // A default DecimalNumber is zero.
    EXPECT_EQ(Format(DecimalNumber{}, "###,###,###,##0.00"), "0.00");
    EXPECT_EQ(Format(DecimalNumber{false, "1050", -2}, "###########0.00"), "10.50");
}

// `plainText` drops trailing zeros and the zero before the point, and writes -0.0 as "0". It keeps
// 15 significant digits, so 1/3 becomes ".333333333333333", and 123456789012345678 becomes
// "123456789012346000", with zeros filling the places past the 15th digit.
TEST(LegacyNumberPlainText, WritesUpTo15SignificantDigitsWithoutLeadingZero)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {300, "300"},
        {1234, "1234"},
        {37.5, "37.5"},
        {1234.50, "1234.5"},
        {-1234.25, "-1234.25"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {0.1 + 0.2, ".3"},
        {0.1 * 3, ".3"},
        {1.1 * 1.1, "1.21"},
        {370.36499999999995, "370.365"},
        {1.0 / 3, ".333333333333333"},
        {2.0 / 3, ".666666666666667"},
        {-2.0 / 3, "-.666666666666667"},
        {123456789012.34, "123456789012.34"},
        {20240131, "20240131"},
        {3e-05, ".00003"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainText(c.value), c.expected) << c.expected;
}

// The default conversion: what a computed number becomes when it is written into a box
// or a text column (withholdings, rates shown beside a combo, imported amounts).
TEST(LegacyNumberPlainText, DefaultConversionKeepsTheZeroBeforeThePoint)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1 * 0.3, "0.3"},
        {10 * 0.3, "3"},
        {1000 * 0.3, "300"},
        {0.15, "0.15"},
        {0.041, "0.041"},
        {-0.5, "-0.5"},
        {37.5, "37.5"},
        {1234.50, "1234.5"},
        {100.50, "100.5"},
        {-1234.25, "-1234.25"},
        {370.36499999999995, "370.365"},
        {1234.57 * 0.3, "370.371"},
        {1000 * 0.15 * 0.9, "135"},
        {2.0 / 3, "0.666666666666667"},
        {3e-05, "0.00003"},
        {1e20, "100000000000000000000"},
        {9999999999999 * 0.3, "2999999999999.7"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.value), c.expected) << c.expected;
}

// The exact form is written out in full: {false, "1", 20} gives a 1 and twenty zeros, and {false,
// "3", -5} gives "0.00003".
TEST(LegacyNumberPlainText, DefaultConversionOfAnExactDecimal)
{
    struct Case {
        DecimalNumber number;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "0"},
        {{false, "12345", -1}, "1234.5"},
        {{true, "5", -1}, "-0.5"},
        {{false, "3", -5}, "0.00003"},
        {{false, "1", 20}, "100000000000000000000"},
        {{false, "29999999999997", -1}, "2999999999999.7"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.number), c.expected) << c.expected;
}

// `Val` skips blanks, even between digits, so "1 20060201" reads as 120060201. It stops at the
// first other character: a comma, a second point, or a carriage return as in "12\r\n34". E or D
// starts an exponent, and an unfinished one is ignored. "&H" and "&O" read hex and octal: up to
// four hex digits read as a signed 16-bit value (&HFFFF is -1), and eight as a signed 32-bit
// value. An exponent beyond the double's range gives 0.
TEST(LegacyNumberVal, ReadsTheLeadingNumberAndNeverFails)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"  12 34abc", 1234},
        {"1,234", 1},
        {"-.5", -0.5},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"08", 8},
        {" 8", 8},
        {"+3", 3},
        {"- 5", -5},
        {" \t\n7", 7},
        {"12.5.6", 12.5},
        {"0 0.041", 0.041},
        {"1 20060201", 120060201},
        {"01  -  DOC. NACIONAL", 1},
        {"2           ", 2},
        {"1E3", 1000},
        {"2D2", 200},
        {"1.5e-1x", 0.15},
        {"1e", 1},
        {"1E+", 1},
        {"12\r\n34", 12},
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H00FFFFC0", 16777152}, // colours of the report mark-up
        {"&H80000005", -2147483643},
        {"&O17", 15},
        {"&H", 0},
        {"&X12", 0},
        {"1e400", 0}, // beyond a double: nothing to read
        {"1e-400", 0},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which the decimal-to-binary reading
    // of ".041" or "1.5e-1" needs.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

// Strict reading allows grouping commas, blanks around the number, a sign or parentheses (not
// both), and an exponent with digits. It refuses hex, blanks inside the number, a trailing letter,
// a lone point or a leading comma. A long run of digits still reads: "99999999999999999999"
// becomes 1e20.
TEST(LegacyNumberStrict, AcceptsSeparatorsParenthesesAndRefusesAnythingElse)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1234", 1234},
        {"1,234.50", 1234.5},
        {"1,234,567.89", 1234567.89},
        {" 12 ", 12},
        {".5", 0.5},
        {"12.", 12},
        {"-12.5", -12.5},
        {"+7", 7},
        {"(1,234)", -1234},
        {"( 12 )", -12},
        {"1E3", 1000},
        {"2.5e-1", 0.25},
        {"0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {",5", std::nullopt},
        {"(-5)", std::nullopt},
        {"(12", std::nullopt},
        {"--1", std::nullopt},
        {"1E", std::nullopt},
        {"&H1F", std::nullopt},
        {"1e400", std::nullopt},
        // runs of digits read directly
        {"00012.50", 12.5},
        {"0.1", 0.1},
        {"99999999999999999999", 1e20},
        {"000000000000255", 255},
        {"999999999999999", 999999999999999.0},
        {"9999999999999999", 1e16},
        {"1.", 1},
        {"1..2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toDouble(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(IsNumeric(c.text), c.expected.has_value()) << '"' << c.text << '"';
    }
}

TEST(LegacyNumberStrict, ParsesExactDecimals)
{
    // `parseDecimal` moves trailing zeros into the exponent: "1,234.50" becomes "12345" with
    // exponent -1, and "(0,100)" becomes a negative "1" with exponent 2. "-0.00" becomes the plain
    // zero with no sign.
    EXPECT_EQ(parseDecimal("1,234.50"), (DecimalNumber{false, "12345", -1}));
    EXPECT_EQ(parseDecimal("(0,100)"), (DecimalNumber{true, "1", 2}));
    EXPECT_EQ(parseDecimal("-0.00"), DecimalNumber{});
    EXPECT_EQ(parseDecimal("0.1"), (DecimalNumber{false, "1", -1}));
    EXPECT_EQ(parseDecimal("12.5E2"), (DecimalNumber{false, "125", 1}));
    EXPECT_EQ(parseDecimal("x"), std::nullopt);
    // `decimalForm` of a double starts from its 15-significant-digit form, so 370.36499999999995
    // yields the digits 370365 with exponent -3.
    EXPECT_EQ(decimalForm(370.36499999999995), (DecimalNumber{false, "370365", -3}));
    EXPECT_EQ(decimalForm(-1200), (DecimalNumber{true, "12", 2}));
}

// Exact halves go to the even neighbour, so 2.5 gives 2, -2.5 gives -2 and 3.5 gives 4. A value
// that is not an exact half, such as 2.5000001, rounds to the nearer integer.
TEST(LegacyNumberInteger, RoundsHalvesToEven)
{
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999999, 2}, {2.5000001, 3}, {-2.5000001, -3}, {7, 7}, {1e300, 1e300},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

// Rounding half to even comes before the range check. 32767.5 rounds to 32768, past CInt's top, so
// it gives error 6, while -32768.5 rounds to -32768 and passes. For CByte, -0.5 rounds to 0 and
// passes but -0.6 gives -1 and fails. Text is read strictly first: text that cannot be read gives
// 13, and "(1)" reads as -1, which is out of CByte's range, so it gives 6.
TEST(LegacyNumberInteger, ConvertsWithHalfToEvenAndThrowsOverflowOutOfRange)
{
    struct Case {
        const char* name;
        std::function<long()> convert;
        long expected; // ignored when error is set
        long error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"CInt(2.5)", [] { return CInt(2.5); }, 2, 0},
        {"CInt(3.5)", [] { return CInt(3.5); }, 4, 0},
        {"CInt(-2.5)", [] { return CInt(-2.5); }, -2, 0},
        {"CInt(0.5)", [] { return CInt(0.5); }, 0, 0},
        {"CInt(32767.4)", [] { return CInt(32767.4); }, 32767, 0},
        {"CInt(-32768.5)", [] { return CInt(-32768.5); }, -32768, 0},
        {"CInt(32767.5)", [] { return CInt(32767.5); }, 0, 6},
        {"CInt(32768)", [] { return CInt(32768.0); }, 0, 6},
        {"CInt(-32769)", [] { return CInt(-32769.0); }, 0, 6},
        {"CInt(NaN)", [nan] { return CInt(nan); }, 0, 6},
        {"CByte(0.5)", [] { return CByte(0.5); }, 0, 0},
        {"CByte(1.5)", [] { return CByte(1.5); }, 2, 0},
        {"CByte(254.5)", [] { return CByte(254.5); }, 254, 0},
        {"CByte(255.4)", [] { return CByte(255.4); }, 255, 0},
        {"CByte(-0.5)", [] { return CByte(-0.5); }, 0, 0},
        {"CByte(255.5)", [] { return CByte(255.5); }, 0, 6},
        {"CByte(-0.6)", [] { return CByte(-0.6); }, 0, 6},
        {"CByte(256)", [] { return CByte(256.0); }, 0, 6},
        {"CLng(2147483647.4)", [] { return CLng(2147483647.4); }, 2147483647, 0},
        {"CLng(-2147483648.5)", [] { return CLng(-2147483648.5); }, -2147483648L, 0},
        {"CLng(2147483647.5)", [] { return CLng(2147483647.5); }, 0, 6},
        {"CLng(-2147483649)", [] { return CLng(-2147483649.0); }, 0, 6},
        {"CLng(1e10)", [] { return CLng(1e10); }, 0, 6},
        // from text: strict conversion first
        {"CInt(\"2.5\")", [] { return CInt(std::string_view("2.5")); }, 2, 0},
        {"CInt(\"1,234\")", [] { return CInt(std::string_view("1,234")); }, 1234, 0},
        {"CInt(\"(12)\")", [] { return CInt(std::string_view("(12)")); }, -12, 0},
        {"CInt(\"40000\")", [] { return CInt(std::string_view("40000")); }, 0, 6},
        {"CInt(\"abc\")", [] { return CInt(std::string_view("abc")); }, 0, 13},
        {"CInt(\"\")", [] { return CInt(std::string_view("")); }, 0, 13},
        {"CByte(\"7\")", [] { return CByte(std::string_view("7")); }, 7, 0},
        {"CByte(\"(1)\")", [] { return CByte(std::string_view("(1)")); }, 0, 6},
        {"CByte(\"x\")", [] { return CByte(std::string_view("x")); }, 0, 13},
        {"CLng(\"00000124\")", [] { return CLng(std::string_view("00000124")); }, 124, 0},
        {"CLng(\"1.2.3\")", [] { return CLng(std::string_view("1.2.3")); }, 0, 13},
    };
    for (const auto& c : cases) {
        long result = 0;
        // `result` is written only when the conversion returns, so it is compared only for rows
        // that expect no error.
        EXPECT_EQ(legacyErrorOf([&] { result = c.convert(); }), c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(result, c.expected) << c.name;
        }
    }
}

// `CCur` keeps four decimals, rounding half to even at the fourth. "0.00005" gives 0 and "0.00015"
// gives 0.0002. The range runs from -922337203685477.5808 to 922337203685477.5807, so "…5807"
// followed by a 5 rounds up to the even …5808 and overflows with 6.
TEST(LegacyNumberCurrency, KeepsFourDecimalsExactlyAndOverflowsOutOfRange)
{
    struct Case {
        const char* text;
        const char* plain; // the value, or nullptr when the conversion fails
        long error;
    };
    const Case cases[] = {
        {"15000", "15000", 0},
        {" -1,234.5 ", "-1234.5", 0},
        {"0.00005", "0", 0},           // half to even at the fourth decimal
        {"0.00015", "0.0002", 0},
        {"0.000051", "0.0001", 0},
        {"922337203685477.5807", "922337203685477.5807", 0},
        {"-922337203685477.5808", "-922337203685477.5808", 0},
        {"922337203685477.58074", "922337203685477.5807", 0},
        {"9.223372036854775807E14", "922337203685477.5807", 0},
        {"922337203685477.5808", nullptr, 6},
        {"922337203685477.58075", nullptr, 6}, // rounds up past the end of the range
        {"-922337203685477.5809", nullptr, 6},
        {"99999999999999999999", nullptr, 6},
        {"1E400", nullptr, 6},
        {"", nullptr, 13},
        {"12a", nullptr, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const DecimalNumber valor = CCur(c.text);
            // A conversion that should have failed but succeeded stops the whole test here; CStr
            // shows the value it produced.
            ASSERT_NE(c.plain, nullptr) << "converted to " << CStr(valor);
            EXPECT_EQ(CStr(valor), c.plain);
        } catch (const LegacyError& e) {
            EXPECT_EQ(c.plain, nullptr) << e.what();
            EXPECT_EQ(e.number(), c.error);
        }
    }
    // The summary's whole-unit pattern shows an amount at the edge of the range with all
    // its digits, never a rounded neighbour.
    EXPECT_EQ(Format(CCur("922337203685477.4999"), "###,###,###,##0"), "922,337,203,685,477");
    // The exact digits are rounded half away from zero, so .5 lifts the last whole digit to 478,
    // with no double to round it twice.
    EXPECT_EQ(Format(CCur("922337203685477.5"), "###,###,###,##0"), "922,337,203,685,478");
}

TEST(LegacyNumberInteger, ErrorsCarryTheLegacyDescriptions)
{
    try {
        CInt(40000.0);
        FAIL() << "no overflow";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 6);
        // `description` gives the text tied to the error number, checked here for 6 and 13.
        EXPECT_EQ(e.description(), "Overflow");
    }
    try {
        CDbl("doce");
        FAIL() << "no type mismatch";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.description(), "Type mismatch");
    }
    // `CDbl` reads text with the same strict rules, so a parenthesised amount becomes a negative.
    EXPECT_DOUBLE_EQ(CDbl("(1,234.5)"), -1234.5);
}

// `plainNumber` takes only an optional sign, digits and at most one point, with at least one
// digit. Blanks, commas, exponents and letters make it return nothing.
TEST(LegacyNumberPlainNumber, AcceptsSignDigitsAndOnePointOnly)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0747", 747}, {"-12.5", -12.5}, {"+3", 3}, {".5", 0.5}, {"5.", 5},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1.2.3", std::nullopt},
        {"1,234", std::nullopt}, {" 12", std::nullopt}, {"1e3", std::nullopt}, {"12A", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LegacyNumber::plainNumber(text), expected) << '"' << text << '"';
}
