/*
 * Converts between Money's integer cents and the legacy decimal form (sign, digit string,
 * power-of-ten exponent). Text and doubles become a decimal through LegacyNumber, and centsOf
 * scales and rounds that decimal to cents. decimalOf goes the other way for format and plain. An
 * amount that does not fit yields nullopt when parsing and throws LegacyError 6 from fromDouble.
 */
#include "Money.h"

#include "LegacyError.h"
#include "LegacyNumber.h"

#include <cmath>
#include <limits>

namespace {

// The amount of a number, rounded half away from zero to cents; nullopt when it does
// not fit in 64-bit cents.
std::optional<std::int64_t> centsOf(const LegacyNumber::DecimalNumber& number)
{
    if (number.isZero()) return 0;
    // Adding 2 turns units into cents: digits "12345" with exponent -3 (12.345) gives shift -1, so
    // "1234" is kept and the dropped '5' rounds it up to 1235 cents.
    const long shift = static_cast<long>(number.exponent) + 2;
    std::string digits;
    bool roundUp = false;
    if (shift >= 0) {
        // Checked before the zeros are appended, so a huge exponent never builds a long string; 19
        // digits still fit in uint64.
        if (static_cast<long>(number.digits.size()) + shift > 19) return std::nullopt;
        digits = number.digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        const long keep = static_cast<long>(number.digits.size()) + shift;
        // Every digit lies at least two places below a cent, so the amount is below a tenth of a
        // cent and rounds to 0.
        if (keep < 0) return 0;
        digits = number.digits.substr(0, static_cast<std::size_t>(keep));
        roundUp = number.digits[static_cast<std::size_t>(keep)] >= '5';
    }
    if (digits.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (roundUp) ++value;
    // Checked after rounding, since the increment can carry past the int64 range.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    const auto cents = static_cast<std::int64_t>(value);
    return number.negative ? -cents : cents;
}

LegacyNumber::DecimalNumber decimalOf(std::int64_t cents)
{
    LegacyNumber::DecimalNumber n;
    n.negative = cents < 0;
    // The magnitude of the lowest int64 does not fit in an int64; go through unsigned.
    const std::uint64_t magnitude =
        cents < 0 ? ~static_cast<std::uint64_t>(cents) + 1 : static_cast<std::uint64_t>(cents);
    n.digits = magnitude == 0 ? std::string() : std::to_string(magnitude);
    n.exponent = -2;
    return n;
}

} // namespace

MoneyOverflow::MoneyOverflow(std::string_view what)
    : LegacyError(6, (what.empty() ? std::string("Una suma de importes") : "El total de " + std::string(what))
                         + " excede el mayor importe que se puede sumar ("
                         + Money::fromCents(std::numeric_limits<std::int64_t>::max()).format("#,##0.00")
                         + "). Revise los importes.")
{
}

std::optional<Money> Money::parse(std::string_view text)
{
    const auto number = LegacyNumber::parseDecimal(text);
    if (!number) return std::nullopt;
    const auto cents = centsOf(*number);
    if (!cents) return std::nullopt;
    return fromCents(*cents);
}

Money Money::parseOrZero(std::string_view text)
{
    return parse(text).value_or(Money());
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value)) throw LegacyError(6, "Overflow");
    const auto cents = centsOf(LegacyNumber::decimalForm(value));
    if (!cents) throw LegacyError(6, "Overflow");
    return fromCents(*cents);
}

double Money::toDouble() const
{
    // One correctly rounded division: the double nearest to the decimal amount.
    return static_cast<double>(cents_) / 100.0;
}

std::int64_t Money::roundedUnits() const
{
    std::int64_t units = cents_ / 100;
    const std::int64_t rest = cents_ % 100;
    // Division truncates toward zero, so the remainder keeps the sign: -150 gives units -1 and
    // rest -50, which becomes -2.
    if (rest >= 50) ++units;
    if (rest <= -50) --units;
    return units;
}

std::string Money::format(std::string_view pattern) const
{
    return LegacyNumber::Format(decimalOf(cents_), pattern);
}

std::string Money::plain() const
{
    const LegacyNumber::DecimalNumber n = decimalOf(cents_);
    std::string digits = n.digits;
    // Padding leaves at least one digit before the point: 5 cents becomes "005", then "0.05".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    std::string out = n.negative ? "-" : "";
    out += digits.substr(0, digits.size() - 2);
    out += '.';
    out += digits.substr(digits.size() - 2);
    return out;
}
