#pragma once

#include "LegacyError.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A sum of amounts beyond what 64-bit cents hold. Its description names the total that
// did not fit, so that the user can find the rows behind it; its legacy number is 6
// ("Overflow"). A total that does not fit is reported, never shown or written wrapped.
class MoneyOverflow : public LegacyError {
public:
    // `what` names the total as the message reads it ("las retenciones del registro
    // \"Ret. 3ra. Categoria\""); empty for a sum without a name.
    explicit MoneyOverflow(std::string_view what);
};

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

    // The one checked sum of cents: a + b, or MoneyOverflow naming `what` when the
    // result does not fit. Differences are checked the same way.
    static Money sum(Money a, Money b, std::string_view what = {})
    {
        std::int64_t cents = 0;
        if (__builtin_add_overflow(a.cents_, b.cents_, &cents)) throw MoneyOverflow(what);
        return fromCents(cents);
    }

    Money operator+(Money o) const { return sum(*this, o); }
    Money operator-(Money o) const
    {
        std::int64_t cents = 0;
        if (__builtin_sub_overflow(cents_, o.cents_, &cents)) throw MoneyOverflow({});
        return fromCents(cents);
    }
    Money operator-() const { return Money() - *this; }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t cents_ = 0;
};

// A running total of amounts, named as the message about it reads it ("las retenciones
// del registro \"Ret. 2da. Categoria\""). Adding an amount that takes it beyond 64-bit
// cents throws MoneyOverflow with that name; the total never wraps.
class MoneyTotal {
public:
    explicit MoneyTotal(std::string name) : name_(std::move(name)) {}

    MoneyTotal& operator+=(Money amount)
    {
        total_ = Money::sum(total_, amount, name_);
        return *this;
    }
    Money value() const { return total_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    Money total_;
};
