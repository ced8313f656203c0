#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An exact amount in integer cents. Amounts that are summed or compared are kept in
// this form; text amounts of the tables and the entry boxes are parsed into it.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) { Money m; m.cents_ = cents; return m; }

    // Parses "1234", "1,234.50", "-12.5", "(1,234)", " 12 " (blanks trimmed); more than
    // two decimals round half away from zero. Empty or not a number -> nullopt.
    static std::optional<Money> parse(std::string_view text);
    // As parse, but an empty or non-numeric text counts as zero (text amount columns
    // summed as numbers).
    static Money parseOrZero(std::string_view text);
    // From a double, rounding half away from zero on its 15-significant-digit form.
    // Throws LegacyError 6 ("Overflow") for a value that does not fit (or is not finite).
    static Money fromDouble(double value);

    constexpr std::int64_t cents() const { return cents_; }
    double toDouble() const;
    // Whole units, halves away from zero.
    std::int64_t roundedUnits() const;

    // Formatted through the legacy number rules ("###,###,###,##0.00" etc.).
    std::string format(std::string_view pattern) const;
    // Plain "1234.50" (always two decimals, "-" for negatives).
    std::string plain() const;

    constexpr Money operator+(Money o) const { return fromCents(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return fromCents(cents_ - o.cents_); }
    constexpr Money operator-() const { return fromCents(-cents_); }
    constexpr Money& operator+=(Money o) { cents_ += o.cents_; return *this; }
    constexpr Money& operator-=(Money o) { cents_ -= o.cents_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t cents_ = 0;
};
