#include "LegacyNumber.h"

#include "LegacyError.h"
#include "LegacyText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace LegacyNumber {

namespace {

// Exponents beyond this are far outside a double; the grammar refuses them rather
// than overflow an int.
constexpr long kExponentLimit = 100000;

bool isDigit(int c)
{
    return LegacyText::isDigit(static_cast<char32_t>(c));
}

[[noreturn]] void throwOverflow()
{
    throw LegacyError(6, "Overflow");
}

[[noreturn]] void throwTypeMismatch()
{
    throw LegacyError(13, "Type mismatch");
}

// Leading zeros and trailing zeros dropped; zero has no digits and no sign.
DecimalNumber normalized(DecimalNumber n)
{
    const std::size_t first = n.digits.find_first_not_of('0');
    if (first == std::string::npos) return {};
    n.digits.erase(0, first);
    const std::size_t last = n.digits.find_last_not_of('0');
    n.exponent += static_cast<int>(n.digits.size() - last - 1);
    n.digits.erase(last + 1);
    return n;
}

// Builds the number from its integer and fraction digits and a power of ten.
std::optional<DecimalNumber> makeDecimal(bool negative, const std::string& integerDigits,
                                         const std::string& fractionDigits, long exponent)
{
    const long scale = exponent - static_cast<long>(fractionDigits.size());
    if (scale > kExponentLimit || scale < -kExponentLimit) return std::nullopt;
    DecimalNumber n;
    n.negative = negative;
    n.digits = integerDigits + fractionDigits;
    n.exponent = static_cast<int>(scale);
    return normalized(std::move(n));
}

// The double nearest to the number; nullopt when it lies beyond the range of a double
// (a value too small for one reads as 0).
std::optional<double> toDoubleChecked(const DecimalNumber& n)
{
    if (n.isZero()) return 0.0;
    std::string text = n.digits + "e" + std::to_string(n.exponent);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        const long magnitude = static_cast<long>(n.digits.size()) + n.exponent;
        if (magnitude > 0) return std::nullopt;
        return 0.0;
    }
    if (ec != std::errc()) return std::nullopt;
    return n.negative ? -value : value;
}

std::string plainOf(const DecimalNumber& number)
{
    const DecimalNumber n = normalized(number);
    if (n.isZero()) return "0";
    std::string out = n.negative ? "-" : "";
    if (n.exponent >= 0) {
        out += n.digits;
        out.append(static_cast<std::size_t>(n.exponent), '0');
        return out;
    }
    const long point = static_cast<long>(n.digits.size()) + n.exponent;
    if (point > 0) {
        out += n.digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += n.digits.substr(static_cast<std::size_t>(point));
    } else {
        out += '.';
        out.append(static_cast<std::size_t>(-point), '0');
        out += n.digits;
    }
    return out;
}

// Digits of |digits x 10^exponent| x 10^decimals rounded to a whole number, halves away
// from zero (no leading zeros; empty for zero). `digits` has no leading zeros; the answer
// is a view into it or into `scratch`.
std::string_view roundedDigits(std::string_view digits, int exponent, int decimals, std::string& scratch)
{
    if (digits.empty()) return {};
    const long shift = static_cast<long>(exponent) + decimals;
    if (shift >= 0) {
        scratch.assign(digits);
        scratch.append(static_cast<std::size_t>(shift), '0');
        return scratch;
    }
    const long keep = static_cast<long>(digits.size()) + shift;
    if (keep < 0) return {};
    if (keep == 0) return digits[0] >= '5' ? "1" : "";
    std::string_view kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        scratch.assign(kept);
        std::size_t i = scratch.size();
        while (i > 0 && scratch[i - 1] == '9') scratch[--i] = '0';
        if (i == 0) scratch.insert(scratch.begin(), '1');
        else ++scratch[i - 1];
        kept = scratch;
    }
    const std::size_t first = kept.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : kept.substr(first);
}

// ---- Format patterns -------------------------------------------------------------

struct Token {
    enum Kind { Literal, Digit, Comma, Point } kind;
    std::string text; // literal text, or the placeholder ("0" / "#")
};

using Section = std::vector<Token>;

std::vector<Section> parsePattern(std::string_view pattern)
{
    std::vector<Section> sections(1);
    bool seenPoint = false;
    auto literal = [&](std::string_view text) {
        Section& s = sections.back();
        if (!s.empty() && s.back().kind == Token::Literal) s.back().text += text;
        else s.push_back({Token::Literal, std::string(text)});
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ';') {
            sections.emplace_back();
            seenPoint = false;
        } else if (c == '"') {
            const std::size_t close = pattern.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            // The next character (all its UTF-8 bytes) stands for itself.
            std::size_t end = i + 2;
            while (end < pattern.size() && (static_cast<unsigned char>(pattern[end]) & 0xC0) == 0x80) ++end;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end - 1;
        } else if (c == '0' || c == '#') {
            sections.back().push_back({Token::Digit, std::string(1, c)});
        } else if (c == ',') {
            sections.back().push_back({Token::Comma, {}});
        } else if (c == '.' && !seenPoint) {
            sections.back().push_back({Token::Point, {}});
            seenPoint = true;
        } else {
            literal(pattern.substr(i, 1));
        }
    }
    return sections;
}

// A section read once: its tokens and what the formatting derives from them.
struct CompiledSection {
    Section tokens;
    std::size_t pointAt = 0;         // index of the "." token; tokens.size() when none
    std::size_t integerSlots = 0;    // placeholders before the point
    int decimals = 0;                // placeholders after the point
    bool grouping = false;           // a "," between two integer placeholders
    std::size_t forced = 0;          // integer digits forced by "0" placeholders
    std::size_t minimumDecimals = 0; // decimals kept when they are zeros
    // No literal text between the placeholders (the amount patterns): the section is then
    // its leading text, the digits and its trailing text.
    bool contiguous = false;
    std::string leading;
    std::string trailing;

    explicit CompiledSection(Section section) : tokens(std::move(section))
    {
        pointAt = tokens.size();
        std::vector<std::size_t> integerAt;
        std::vector<std::size_t> decimalAt;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Point) pointAt = i;
            if (t.kind != Token::Digit) continue;
            (i < pointAt ? integerAt : decimalAt).push_back(i);
        }
        integerSlots = integerAt.size();
        decimals = static_cast<int>(decimalAt.size());
        for (std::size_t i = 0; i < tokens.size() && integerAt.size() >= 2; ++i) {
            if (tokens[i].kind == Token::Comma && i > integerAt.front() && i < integerAt.back()) grouping = true;
        }
        // "0" placeholders force digits from the first "0" rightwards; "#" ones do not.
        for (std::size_t k = 0; k < integerAt.size(); ++k) {
            if (tokens[integerAt[k]].text == "0") {
                forced = integerAt.size() - k;
                break;
            }
        }
        // Trailing "#" decimals drop their zeros; "0" decimals keep them.
        for (std::size_t k = 0; k < decimalAt.size(); ++k) {
            if (tokens[decimalAt[k]].text == "0") minimumDecimals = k + 1;
        }
        auto literal = [&](std::size_t i) { return tokens[i].kind == Token::Literal; };
        std::size_t first = 0;
        while (first < tokens.size() && literal(first)) ++first;
        std::size_t last = tokens.size();
        while (last > first && literal(last - 1)) --last;
        contiguous = first < last;
        for (std::size_t i = first; i < last; ++i) contiguous = contiguous && !literal(i);
        for (std::size_t i = 0; i < first; ++i) leading += tokens[i].text;
        for (std::size_t i = last; i < tokens.size(); ++i) trailing += tokens[i].text;
    }
};

// Appends |digits x 10^exponent| (digits without leading or trailing zeros, empty for
// zero) formatted with one section; `shownAsZero` tells whether every digit shown is 0.
void formatSection(const CompiledSection& section, std::string_view digits, int exponent, bool& shownAsZero,
                   std::string& out)
{
    const std::size_t decimals = static_cast<std::size_t>(section.decimals);
    std::string scratch;
    const std::string_view scaled = roundedDigits(digits, exponent, section.decimals, scratch);
    shownAsZero = scaled.empty();

    // The scaled digits, padded with zeros in front to hold at least the decimals, split
    // into the integer digits (padded to the forced ones) and the decimals.
    const std::size_t integerLength = scaled.size() > decimals ? scaled.size() - decimals : 0;
    const std::size_t count = std::max(integerLength, section.forced);
    auto integerDigit = [&](std::size_t j) {
        const std::size_t zeros = count - integerLength;
        return j < zeros ? '0' : scaled[j - zeros];
    };
    const std::size_t fractionZeros = decimals - (scaled.size() - integerLength);
    auto fractionDigit = [&](std::size_t k) {
        return k < fractionZeros ? '0' : scaled[integerLength + k - fractionZeros];
    };
    std::size_t fractionLength = decimals;
    while (fractionLength > section.minimumDecimals && fractionDigit(fractionLength - 1) == '0') --fractionLength;

    // Integer digits fill the placeholders from the right; digits beyond the
    // placeholders all go to the leftmost one. Digit p counts from the right.
    auto integerRun = [&](std::size_t highest, std::size_t lowest) {
        for (std::size_t p = highest + 1; p-- > lowest;) {
            out += integerDigit(count - 1 - p);
            if (section.grouping && p > 0 && p % 3 == 0) out += ',';
        }
    };
    const std::size_t slots = section.integerSlots;
    if (section.contiguous) {
        out += section.leading;
        if (count > 0 && (slots > 0 || section.pointAt < section.tokens.size())) integerRun(count - 1, 0);
        if (section.pointAt < section.tokens.size()) {
            out += '.';
            for (std::size_t k = 0; k < fractionLength; ++k) out += fractionDigit(k);
        }
        out += section.trailing;
        return;
    }
    std::size_t nextInteger = 0;
    std::size_t nextDecimal = 0;
    for (std::size_t i = 0; i < section.tokens.size(); ++i) {
        const Token& t = section.tokens[i];
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Comma:
            break;
        case Token::Point:
            // A pattern without integer placeholders shows its integer digits here.
            if (slots == 0 && count > 0) integerRun(count - 1, 0);
            out += '.';
            break;
        case Token::Digit:
            if (i < section.pointAt) {
                const std::size_t slot = nextInteger++;
                if (slot == 0) {
                    if (count >= slots) integerRun(count - 1, slots - 1);
                } else if (slots - 1 - slot < count) {
                    integerRun(slots - 1 - slot, slots - 1 - slot);
                }
            } else {
                if (nextDecimal < fractionLength) out += fractionDigit(nextDecimal);
                ++nextDecimal;
            }
            break;
        }
    }
}

} // namespace

// ---- Val --------------------------------------------------------------------------

double Val(std::string_view text)
{
    // A few digits alone, as code columns hold them, read without the general conversion.
    if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); })) {
        int value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        return value;
    }
    std::size_t i = 0;
    // Blanks, tabs and line feeds are passed over wherever they stand.
    auto peek = [&]() -> int {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
    };

    if (peek() == '&') {
        ++i;
        const int kind = peek();
        int base;
        if (kind == 'H' || kind == 'h') base = 16;
        else if (kind == 'O' || kind == 'o') base = 8;
        else return 0;
        ++i;
        std::uint64_t value = 0;
        double wide = 0;
        bool any = false;
        while (true) {
            const int c = peek();
            int digit;
            if (isDigit(c)) digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else break;
            if (digit >= base) break;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            wide = wide * base + digit;
            any = true;
            ++i;
        }
        if (!any) return 0;
        // As the legacy literals: up to 16 bits reads as a signed Integer, up to 32
        // bits as a signed Long ("&HFFFF" is -1); larger values read unsigned.
        if (wide <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
        if (wide <= 0xFFFFFFFFu) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return wide;
    }

    bool negative = false;
    if (peek() == '+' || peek() == '-') {
        negative = text[i] == '-';
        ++i;
    }
    std::string integerDigits;
    std::string fractionDigits;
    while (isDigit(peek())) integerDigits += text[i++];
    if (peek() == '.') {
        ++i;
        while (isDigit(peek())) fractionDigits += text[i++];
    }
    if (integerDigits.empty() && fractionDigits.empty()) return 0;

    long exponent = 0;
    const int e = peek();
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        const std::size_t mark = i;
        ++i;
        bool expNegative = false;
        if (peek() == '+' || peek() == '-') {
            expNegative = text[i] == '-';
            ++i;
        }
        if (isDigit(peek())) {
            while (isDigit(peek())) {
                if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
                ++i;
            }
            if (expNegative) exponent = -exponent;
        } else {
            i = mark; // "12E" or "12E+" ends at the "E"
        }
    }
    const auto number = makeDecimal(negative, integerDigits, fractionDigits, exponent);
    if (!number) return 0;
    // A value beyond the range of a double has no answer; Val never fails, so it reads 0.
    return toDoubleChecked(*number).value_or(0);
}

// ---- strict conversion --------------------------------------------------------------

std::optional<DecimalNumber> parseDecimal(std::string_view text)
{
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    std::string_view s = trim(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trim(s.substr(1, s.size() - 2));
    } else if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }

    std::size_t i = 0;
    std::string integerDigits;
    std::string fractionDigits;
    // Thousands separators may follow any digit of the integer part.
    while (i < s.size() && (isDigit(s[i]) || (s[i] == ',' && !integerDigits.empty()))) {
        if (s[i] != ',') integerDigits += s[i];
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) fractionDigits += s[i++];
    }
    if (integerDigits.empty() && fractionDigits.empty()) return std::nullopt;

    long exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
        while (i < s.size() && isDigit(s[i])) {
            if (exponent < kExponentLimit) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    return makeDecimal(negative, integerDigits, fractionDigits, exponent);
}

std::optional<double> toDouble(std::string_view text)
{
    // Short run of digits with at most one "." between digits: read directly, to the
    // same nearest double as the exact decimal below gives.
    if (!text.empty() && text.size() <= 20 && isDigit(static_cast<unsigned char>(text.front()))
        && isDigit(static_cast<unsigned char>(text.back()))) {
        int points = 0;
        bool plain = true;
        for (char c : text) {
            if (c == '.') ++points;
            else if (!isDigit(static_cast<unsigned char>(c))) plain = false;
        }
        // Up to 15 digits and no point: a whole number every double holds exactly.
        if (plain && points == 0 && text.size() <= 15) {
            std::int64_t entero = 0;
            for (char c : text) entero = entero * 10 + (c - '0');
            return static_cast<double>(entero);
        }
        double value = 0;
        if (plain && points <= 1) {
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc() && end == text.data() + text.size()) return value;
        }
    }
    const auto number = parseDecimal(text);
    if (!number) return std::nullopt;
    return toDoubleChecked(*number);
}

DecimalNumber CCur(std::string_view text)
{
    const auto number = parseDecimal(text);
    if (!number) throwTypeMismatch();
    if (number->isZero()) return {};
    // Whole ten-thousandths, the unit the currency type keeps.
    constexpr int kDecimales = 4;
    const std::string_view digits = number->digits;
    const long shift = static_cast<long>(number->exponent) + kDecimales;
    // 922337203685477.5807 has nineteen digits as ten-thousandths.
    constexpr std::size_t kCifras = 19;
    std::string scaled;
    if (shift >= 0) {
        if (digits.size() + static_cast<std::size_t>(shift) > kCifras) throwOverflow();
        scaled.assign(digits);
        scaled.append(static_cast<std::size_t>(shift), '0');
    } else {
        const long keep = static_cast<long>(digits.size()) + shift;
        if (keep > static_cast<long>(kCifras)) throwOverflow();
        scaled = keep > 0 ? std::string(digits.substr(0, static_cast<std::size_t>(keep))) : std::string();
        // Half to even on the dropped digits.
        const std::string_view dropped = keep >= 0 ? digits.substr(static_cast<std::size_t>(keep)) : std::string_view();
        bool up = false;
        if (keep >= 0 && !dropped.empty() && dropped[0] >= '5') {
            const bool exactHalf = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string_view::npos;
            const bool odd = !scaled.empty() && (scaled.back() - '0') % 2 == 1;
            up = !exactHalf || odd;
        }
        if (up) {
            std::size_t i = scaled.size();
            while (i > 0 && scaled[i - 1] == '9') scaled[--i] = '0';
            if (i == 0) scaled.insert(scaled.begin(), '1');
            else ++scaled[i - 1];
            if (scaled.size() > kCifras) throwOverflow();
        }
    }
    if (scaled.empty()) return {};
    // The largest magnitude: 2^63 - 1 ten-thousandths, one more below zero.
    const std::string_view limite = number->negative ? "9223372036854775808" : "9223372036854775807";
    if (scaled.size() == kCifras && scaled > limite) throwOverflow();
    DecimalNumber result{number->negative, std::move(scaled), -kDecimales};
    return normalized(std::move(result));
}

bool IsNumeric(std::string_view text)
{
    return toDouble(text).has_value();
}

double CDbl(std::string_view text)
{
    const auto value = toDouble(text);
    if (!value) throwTypeMismatch();
    return *value;
}

// ---- integer conversions ------------------------------------------------------------

double roundHalfEven(double value)
{
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double diff = value - floor; // exact for every double
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

namespace {

template <typename Int>
Int toInteger(double value, double lowest, double highest)
{
    const double rounded = roundHalfEven(value);
    if (!(rounded >= lowest && rounded <= highest)) throwOverflow(); // NaN included
    return static_cast<Int>(rounded);
}

} // namespace

std::uint8_t CByte(double value)
{
    return toInteger<std::uint8_t>(value, 0, 255);
}

std::int16_t CInt(double value)
{
    return toInteger<std::int16_t>(value, -32768, 32767);
}

std::int32_t CLng(double value)
{
    return toInteger<std::int32_t>(value, -2147483648.0, 2147483647.0);
}

std::uint8_t CByte(std::string_view text)
{
    return CByte(CDbl(text));
}

std::int16_t CInt(std::string_view text)
{
    return CInt(CDbl(text));
}

std::int32_t CLng(std::string_view text)
{
    return CLng(CDbl(text));
}

// ---- text of numbers ----------------------------------------------------------------

DecimalNumber decimalForm(double value)
{
    if (!std::isfinite(value) || value == 0) return {};
    // d.dddddddddddddde±x: 15 significant digits, correctly rounded from the binary value.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    DecimalNumber n;
    n.negative = value < 0;
    for (char c : text.substr(0, e))
        if (c != '.') n.digits += c;
    int exponent = 0;
    const std::string_view expText = text.substr(e + 1);
    const char* first = expText.data() + (expText.front() == '+' ? 1 : 0);
    std::from_chars(first, expText.data() + expText.size(), exponent);
    n.exponent = exponent - 14;
    return normalized(std::move(n));
}

std::string plainText(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    return plainOf(decimalForm(value));
}

namespace {

// "0" before a leading point, as CStr writes it.
std::string withLeadingZero(std::string text)
{
    if (text.starts_with('.')) text.insert(0, 1, '0');
    else if (text.starts_with("-.")) text.insert(1, 1, '0');
    return text;
}

} // namespace

std::string CStr(double value)
{
    return withLeadingZero(plainText(value));
}

std::string CStr(const DecimalNumber& number)
{
    return withLeadingZero(plainOf(number));
}

struct FormatPattern::Parsed {
    std::vector<CompiledSection> sections;
};

FormatPattern::FormatPattern(std::string_view pattern)
{
    auto parsed = std::make_shared<Parsed>();
    std::vector<Section> sections = parsePattern(pattern);
    if (sections.size() > 3) sections.resize(3);
    for (Section& section : sections) parsed->sections.emplace_back(std::move(section));
    parsed_ = std::move(parsed);
}

void FormatPattern::appendTo(std::string& out, const DecimalNumber& number) const
{
    const DecimalNumber n = normalized(number);
    appendNormalized(out, n.negative, n.digits, n.exponent);
}

void FormatPattern::appendNormalized(std::string& out, bool isNegative, std::string_view digits, int exponent) const
{
    const std::vector<CompiledSection>& sections = parsed_->sections;
    if (sections[0].tokens.empty()) {
        out += plainOf(DecimalNumber{isNegative, std::string(digits), exponent});
        return;
    }
    // A missing or empty section falls back to the first one.
    const CompiledSection& positive = sections[0];
    const CompiledSection* negative = sections.size() > 1 && !sections[1].tokens.empty() ? &sections[1] : nullptr;
    const CompiledSection& zero = sections.size() > 2 && !sections[2].tokens.empty() ? sections[2] : positive;

    bool shownAsZero = false;
    if (!digits.empty()) {
        const std::size_t start = out.size();
        if (isNegative && !negative) out += '-';
        formatSection(isNegative && negative ? *negative : positive, digits, exponent, shownAsZero, out);
        if (!shownAsZero) return;
        // A value that rounds to zero shows as zero: never "-0" nor "(0)".
        out.resize(start);
    }
    formatSection(zero, {}, 0, shownAsZero, out);
}

void FormatPattern::appendTo(std::string& out, double value) const
{
    if (!std::isfinite(value)) out += plainText(value);
    else appendTo(out, decimalForm(value));
}

void FormatPattern::appendTo(std::string& out, std::string_view text) const
{
    // The plain form the tables store amounts in ("-1234.50"), up to 15 significant
    // digits, is read here without the general grammar.
    if (text.size() <= 32) {
        std::size_t i = 0;
        const bool negative = !text.empty() && text[0] == '-';
        if (negative) i = 1;
        char digits[32];
        std::size_t count = 0;
        std::size_t integers = 0;
        std::size_t decimals = 0;
        while (i < text.size() && isDigit(text[i])) {
            if (count > 0 || text[i] != '0') digits[count++] = text[i];
            ++integers;
            ++i;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && isDigit(text[i])) {
                if (count > 0 || text[i] != '0') digits[count++] = text[i];
                ++decimals;
                ++i;
            }
        }
        if (i == text.size() && integers + decimals > 0) {
            int exponent = -static_cast<int>(decimals);
            while (count > 0 && digits[count - 1] == '0') {
                --count;
                ++exponent;
            }
            if (count <= 15) {
                appendNormalized(out, negative && count > 0, std::string_view(digits, count), exponent);
                return;
            }
        }
    }
    // A number of at most 15 significant digits reads back from its double unchanged,
    // so its exact decimal form is the one the double would give.
    if (const auto exact = parseDecimal(text)) {
        if (exact->digits.size() <= 15 && exact->exponent > -250 && exact->exponent < 250) {
            appendTo(out, *exact);
            return;
        }
    }
    const auto value = toDouble(text);
    if (!value) out += text;
    else appendTo(out, *value);
}

std::string FormatPattern::operator()(const DecimalNumber& number) const
{
    std::string out;
    appendTo(out, number);
    return out;
}

std::string FormatPattern::operator()(double value) const
{
    std::string out;
    appendTo(out, value);
    return out;
}

std::string FormatPattern::operator()(std::string_view text) const
{
    std::string out;
    appendTo(out, text);
    return out;
}

std::string Format(const DecimalNumber& number, std::string_view pattern)
{
    return FormatPattern(pattern)(number);
}

std::string Format(double value, std::string_view pattern)
{
    return FormatPattern(pattern)(value);
}

std::string Format(std::string_view text, std::string_view pattern)
{
    return FormatPattern(pattern)(text);
}

std::optional<double> plainNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (isDigit(c)) ++digits;
        else if (c == '.') ++points;
        else return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    std::string plain(text);
    if (plain.front() == '.') plain.insert(plain.begin(), '0');
    if (plain.back() == '.') plain.pop_back();
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return negative ? -value : value;
}

} // namespace LegacyNumber
