/*
 * Tests Money, an amount held as a signed 64-bit count of cents. Parsing accepts grouped
 * thousands, parentheses for negatives and surrounding spaces, and rounds extra decimals on the
 * digits themselves. Conversion from double rounds on a decimal form of the double. Output is
 * checked through legacy "#,0" patterns, as plain text, and as whole units. Addition, subtraction
 * and negation throw MoneyOverflow, number 6, rather than wrapping. MoneyTotal is a labelled
 * running sum whose overflow message names its label.
 */
#include "LegacyError.h"
#include "Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

TEST(Money, ParsesAmountTexts)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> cents;
    };
    // Parentheses make an amount negative, leading and trailing spaces are trimmed, and a bare
    // ".5" or "12." is accepted. Empty, blank, partly numeric or oversized text gives nullopt.
    const Case cases[] = {
        {"1234", 123400},
        {"1,234.50", 123450},
        {"1,234,567.5", 123456750},
        {"-12.5", -1250},
        {"(1,234)", -123400},
        {"(1,234.05)", -123405},
        {" 12 ", 1200},
        {".5", 50},
        {"12.", 1200},
        {"0", 0},
        {"0.00", 0},
        {"999999999999.99", 99999999999999},
        // more than two decimals: halves away from zero, on the text itself
        {"0.005", 1},
        {"-0.005", -1},
        {"0.004", 0},
        {"12.345", 1235},
        {"370.36499999999995", 37036},
        {"1.5E2", 15000},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"99999999999999999999", std::nullopt}, // beyond 64-bit cents
    };
    for (const auto& c : cases) {
        const auto parsed = Money::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.cents.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(parsed->cents(), *c.cents) << '"' << c.text << '"';
        }
    }
}

// parseOrZero counts empty and non-numeric text as 0. The sum is 1234.50 - 234.50 + 0.10 + 99.90 =
// 1100.00, which is 110000 cents.
TEST(Money, CountsEmptyOrNonNumericTextAsZeroWhenSumming)
{
    // A text amount column summed as numbers, as "Sum(mto_pagado*1)".
    const char* column[] = {"1,234.50", "(234.50)", "", "x", "0.10", "  99.9 "};
    Money total;
    for (const char* text : column) total += Money::parseOrZero(text);
    EXPECT_EQ(total, Money::fromCents(110000));
    EXPECT_EQ(total.format("###,###,###,##0.00"), "1,100.00");
}

TEST(Money, SumsCentsExactlyWhereDoublesDrift)
{
    Money money;
    double binary = 0;
    for (int i = 0; i < 10; ++i) {
        money += *Money::parse("0.10");
        binary += 0.10;
    }
    EXPECT_EQ(money.cents(), 100);
    // Ten additions of 0.10 as doubles come to 0.9999999999999999, while ten additions of 10 cents
    // come to exactly 100.
    EXPECT_NE(binary, 1.0); // the reason amounts are kept in cents
    EXPECT_EQ(money, Money::fromCents(100));
}

TEST(Money, ConvertsFromDoublesOnTheirDecimalForm)
{
    struct Case {
        double value;
        std::int64_t cents;
    };
    // The rounding works on a decimal form of the double, not its exact binary value. For example,
    // 1.005 is stored slightly below 1.005 but still gives 101. A tiny negative such as -0.004
    // rounds to 0.
    const Case cases[] = {
        {370.36499999999995, 37037},
        {0.015, 2},
        {1.005, 101},
        {-2.675, -268},
        {0.1 + 0.2, 30},
        {1000 * 0.15 * 0.9, 13500},
        {123456789012.34, 12345678901234},
        {-0.004, 0},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::fromDouble(c.value).cents(), c.cents) << c.value;

    // Values whose cents would not fit in 64 bits, infinity and NaN all throw LegacyError number 6
    // instead of producing a value.
    for (double bad : {1e30, std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            Money::fromDouble(bad);
            ADD_FAILURE() << bad;
        } catch (const LegacyError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(Money, FormatsThroughTheLegacyPatterns)
{
    struct Case {
        std::int64_t cents;
        const char* pattern;
        const char* expected;
    };
    // A "0" forces a digit, "#" shows one only if needed, and "," groups thousands. A pattern
    // without decimals rounds half away from zero, so 1234.50 becomes 1,235. After ";" comes the
    // pattern for negatives, which replaces the minus sign. An amount of -40 cents rounds to zero
    // and prints "0".
    const Case cases[] = {
        {123450, "###,###,###,##0.00", "1,234.50"},
        {0, "###,###,###,##0.00", "0.00"},
        {-123450, "###,###,###,##0.00", "-1,234.50"},
        {99999999999999, "###,###,###,##0.00", "999,999,999,999.99"},
        {123450, "#,###,###,##0.00", "1,234.50"},
        {123450, "###,###,###,##0", "1,235"},
        {-123449, "###,###,###,##0;(###,###,###,##0)", "(1,234)"},
        {-40, "###,###,###,##0;(###,###,###,##0)", "0"},
        {25050, "###########0.00", "250.50"},
        {123450, "###########0", "1235"},
        {0, "############", ""},
        // a total beyond the digits a double holds stays exact
        {9999999999999999, "###,###,###,##0.00", "99,999,999,999,999.99"},
        {std::numeric_limits<std::int64_t>::min(), "0.00", "-92233720368547758.08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromCents(c.cents).format(c.pattern), c.expected) << c.cents << " " << c.pattern;
}

TEST(Money, WritesPlainTextAndWholeUnits)
{
    struct Case {
        std::int64_t cents;
        const char* plain;
        std::int64_t units;
    };
    // plain() always writes two decimals and no grouping. roundedUnits() rounds half away from
    // zero: 50 cents gives 1, -50 gives -1, and -5 gives 0.
    const Case cases[] = {
        {123450, "1234.50", 1235},
        {123449, "1234.49", 1234},
        {-123450, "-1234.50", -1235},
        {-123449, "-1234.49", -1234},
        {100, "1.00", 1},
        {50, "0.50", 1},
        {49, "0.49", 0},
        {-5, "-0.05", 0},
        {-50, "-0.50", -1},
        {0, "0.00", 0},
    };
    for (const auto& c : cases) {
        const Money m = Money::fromCents(c.cents);
        EXPECT_EQ(m.plain(), c.plain) << c.cents;
        EXPECT_EQ(m.roundedUnits(), c.units) << c.cents;
    }
}

TEST(Money, ComparesAndConvertsToDouble)
{
    const Money a = *Money::parse("800");
    const Money b = *Money::parse("1,000");
    EXPECT_LT(a, b);
    EXPECT_GT(b - a, Money());
    EXPECT_EQ(-(b - a), Money::fromCents(-20000));
    EXPECT_EQ(a + a, *Money::parse("1,600.00"));
    EXPECT_EQ(Money::fromCents(12345).toDouble(), 123.45);
    EXPECT_EQ(Money::fromCents(-1).toDouble(), -0.01);
}

TEST(Money, SumsThatDoNotFitInCentsAreRefusedNamingTheTotal)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t a, b;
        std::optional<std::int64_t> sum; // nullopt: does not fit
    };
    const Case cases[] = {
        {kMax - 1, 1, kMax},
        {kMax, 1, std::nullopt},
        {kMin + 1, -1, kMin},
        {kMin, -1, std::nullopt},
        {kMax, kMin, -1},
        {kMax / 2 + 1, kMax / 2 + 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        // The text passed in becomes part of the overflow message, which reads "El total de <text>
        // excede…" and quotes the largest sum that can be formed.
        MoneyTotal total("las retenciones del registro \"Ret. 3ra. Categoria\"");
        total += Money::fromCents(c.a);
        if (c.sum) {
            total += Money::fromCents(c.b);
            EXPECT_EQ(total.value().cents(), *c.sum);
            EXPECT_EQ((Money::fromCents(c.a) + Money::fromCents(c.b)).cents(), *c.sum);
            continue;
        }
        try {
            total += Money::fromCents(c.b);
            ADD_FAILURE() << "wrapped to " << total.value().cents();
        } catch (const MoneyOverflow& e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), "El total de las retenciones del registro \"Ret. 3ra. Categoria\" excede el "
                                       "mayor importe que se puede sumar (92,233,720,368,547,758.07). Revise los "
                                       "importes.");
        }
        // The total keeps the last amount that fitted.
        EXPECT_EQ(total.value().cents(), c.a);
        // Plain Money addition refuses the same overflow that MoneyTotal refuses.
        EXPECT_THROW(Money::fromCents(c.a) + Money::fromCents(c.b), MoneyOverflow);
    }
    EXPECT_THROW(Money::fromCents(kMin) - Money::fromCents(1), MoneyOverflow);
    // Negating kMin would produce kMax + 1, which cannot be held. Subtracting kMin from -1 gives
    // exactly kMax, so it fits.
    EXPECT_THROW(-Money::fromCents(kMin), MoneyOverflow);
    EXPECT_EQ((Money::fromCents(-1) - Money::fromCents(kMin)).cents(), kMax);
}
