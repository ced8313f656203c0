#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The number conversions of the legacy runtime, independent of the process locale:
// "." is the decimal point and "," the thousands separator.
namespace LegacyNumber {

// Leading number of the text, as the legacy Val: leading blanks, tabs and line feeds
// skipped, blanks inside the number skipped, optional sign, digits, one ".", an
// exponent "E"/"D"; "&H"/"&O" prefixes; stops at the first other character; never fails
// (0 when nothing numeric leads).
double Val(std::string_view text);

// Strict conversion as CDbl/IsNumeric on a string: trimmed, optional sign (or
// parentheses for a negative), digits with "," separators, one ".", optional exponent.
// Empty or anything else -> nullopt.
std::optional<double> toDouble(std::string_view text);
bool IsNumeric(std::string_view text);

// A plain decimal number as the system writes numbers in texts and layout files: an
// optional sign, digits and at most one "." (at least one digit; ".5" and "5." are
// numbers), nothing else: no blanks, separators or exponent. Anything else -> nullopt.
std::optional<double> plainNumber(std::string_view text);

// Rounds half to even to a whole number, as the legacy integer conversions do.
double roundHalfEven(double value);
// Integer conversions with half-to-even rounding; throw LegacyError 6 ("Overflow")
// when the value does not fit (Byte 0..255, Integer 16-bit, Long 32-bit).
std::uint8_t CByte(double value);
std::int16_t CInt(double value);
std::int32_t CLng(double value);
// Same from text: strict conversion first (LegacyError 13 "Type mismatch" when the
// text is not a number).
std::uint8_t CByte(std::string_view text);
std::int16_t CInt(std::string_view text);
std::int32_t CLng(std::string_view text);
double CDbl(std::string_view text);

// Plain decimal text of a number as the runtime's Str/CStr without the leading blank:
// "-" for negatives, "." as decimal point, no thousands separator, no trailing zeros,
// no "0" before the point for |v| < 1 (".5", "-.5"), up to 15 significant digits.
std::string plainText(double value);
// The default conversion of a number to text, as a number written into a box or a text
// column becomes: plainText with a "0" before the point of a value between -1 and 1
// ("0.3", "-0.5", "0.00003"); never exponent notation.
std::string CStr(double value);

// The legacy Format with a numeric pattern: "0", "#", ",", ".", literal characters,
// up to three sections separated by ";" (positive;negative;zero), parentheses in a
// section. Halves away from zero on the 15-significant-digit decimal form
// (370.36499999999995 with two decimals gives "370.37"). A pattern of only "#"
// digits (no "0") shows 0 as "".
std::string Format(double value, std::string_view pattern);
// Format of a text: a text that reads as a number (toDouble) is formatted, any other
// text is returned unchanged, as the legacy Format does with non-numeric strings.
std::string Format(std::string_view text, std::string_view pattern);

// An exact decimal number: (negative ? -1 : 1) x digits x 10^exponent, `digits`
// without leading zeros (empty for zero). It carries the decimal form that Format
// rounds, so amounts kept in cents format without passing through a double.
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
    bool operator==(const DecimalNumber&) const = default;
};
// The text read by the strict grammar of toDouble, exactly; nullopt when it does not
// follow that grammar (toDouble also refuses a value beyond the range of a double).
std::optional<DecimalNumber> parseDecimal(std::string_view text);
// The currency conversion CCur of a text: the number the strict grammar of toDouble reads
// (LegacyError 13 "Type mismatch" when the text is not one), kept exactly to four
// decimals, a fifth and further decimals rounded half to even. A value outside the
// currency range, -922337203685477.5808 to 922337203685477.5807, throws LegacyError 6
// ("Overflow"), as the legacy conversion does: it never becomes a neighbouring value.
DecimalNumber CCur(std::string_view text);
// The 15-significant-digit decimal form of a double (trailing zeros dropped).
DecimalNumber decimalForm(double value);
// CStr of a double whose decimal form (decimalForm) is `number`: CStr(decimalForm(v))
// equals CStr(v). A plain text of at most 15 significant digits is the decimal form of
// the double it reads as, so its CStr comes without passing through a double.
std::string CStr(const DecimalNumber& number);
// Format of an exact decimal number (same patterns and rounding as above).
std::string Format(const DecimalNumber& number, std::string_view pattern);

// A Format pattern read once, for callers that format many numbers with the same
// pattern (report listings): the same results as Format(value, pattern).
class FormatPattern {
public:
    explicit FormatPattern(std::string_view pattern);
    std::string operator()(const DecimalNumber& number) const;
    std::string operator()(double value) const;
    // A text that reads as a number is formatted, any other text returned unchanged.
    std::string operator()(std::string_view text) const;
    // The same appended to `out`: a listing formats its columns into one reused buffer.
    void appendTo(std::string& out, const DecimalNumber& number) const;
    void appendTo(std::string& out, double value) const;
    void appendTo(std::string& out, std::string_view text) const;

    struct Parsed;

private:
    // Appends the number (-1 if `negative`) x digits x 10^exponent, `digits` without
    // leading or trailing zeros (empty for zero).
    void appendNormalized(std::string& out, bool negative, std::string_view digits, int exponent) const;

    std::shared_ptr<const Parsed> parsed_;
};

} // namespace LegacyNumber
