/*
 * Computes the six-digit control number of a row. Each column's declared type is mapped once to a
 * kind, and each value is turned into text by that kind. The key columns' texts are summed as
 * numbers, and the content columns' characters are summed as position times code. CNumeroStamper
 * keeps the kinds and the key length, and stamp() is then called once per row with the values in
 * the same column order the stamper was built from. The last three digits of each sum are joined,
 * key first.
 */
#include "CalculaCNumero.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>

namespace {

// "TEXT(11)" -> "TEXT"; "long integer" -> "LONG INTEGER".
std::string baseTypeName(std::string_view declared)
{
    // Upper-casing first makes every comparison in cNumeroKindOf ignore case; the trim then drops
    // a blank left before the parenthesis, so "text (11)" reads as "TEXT".
    std::string upper = LegacyText::UCase(declared);
    auto paren = upper.find('(');
    if (paren != std::string::npos) upper.erase(paren);
    return LegacyText::Trim(upper);
}

// The text of a number read from a numeric column that holds text (SQLite keeps a
// text that is not a number as text even in a numeric column).
std::string numberTextOf(const std::string& text)
{
    // A text that parses as a number is rewritten in plain form; any other text gives the empty
    // text, so it adds nothing to either sum.
    if (auto v = LegacyNumber::toDouble(text)) return LegacyNumber::plainText(*v);
    return {};
}

std::string numericText(const DbValue& value, bool single)
{
    // An integer is written in decimal as stored, with no rounding.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        double v = *d;
        if (single) {
            // A single float shows 7 significant digits.
            char buffer[32];
            // Printing with 7 significant digits and reading the result back rounds the double to
            // what a single shows, e.g. 0.10000000149011612 prints "0.1000000" and reads back as
            // 0.1.
            std::snprintf(buffer, sizeof buffer, "%.7g", v);
            v = std::strtod(buffer, nullptr);
        }
        return LegacyNumber::plainText(v);
    }
    if (const auto* s = std::get_if<std::string>(&value)) return numberTextOf(*s);
    // Any other alternative, such as NULL, reads as the empty text.
    return {};
}

using LegacyText::isDigit;

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" -> "yyyymmdd".
std::string dateText(const DbValue& value)
{
    const auto* s = std::get_if<std::string>(&value);
    if (!s) return {};
    const std::string& t = *s;
    // At least 10 characters with dashes at offsets 4 and 7; anything past the tenth character (a
    // time part) is ignored.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return {};
    // Offsets of the eight digits: year 0-3, month 5-6, day 8-9.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(t[static_cast<std::size_t>(i)])) return {};
    return t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2);
}

// Numeric value of a text made of an optional sign, digits and at most one decimal
// point; 0 for anything else.
double keyNumber(const std::string& text) { return LegacyNumber::plainNumber(text).value_or(0); }

// Last 3 digits of the number rounded to a whole number and written with 20 digits.
std::string lastThreeDigits(double sum)
{
    // A whole sum (every content sum and almost every key sum) needs no rounding.
    if (std::fabs(sum) < 1e15 && sum == std::floor(sum)) {
        // llabs drops the sign, so -1234 gives 234; the magnitude test above keeps the cast to
        // long long in range.
        const long long last = std::llabs(static_cast<long long>(sum)) % 1000;
        // Zero-padded to three digits: 7 gives "007".
        char digits[4] = {static_cast<char>('0' + last / 100), static_cast<char>('0' + last / 10 % 10),
                          static_cast<char>('0' + last % 10), '\0'};
        return digits;
    }
    // A fractional sum, or one of magnitude 1e15 or more, goes through the 20-digit mask, and its
    // last three characters are kept.
    std::string formatted = LegacyNumber::Format(sum, "00000000000000000000");
    return LegacyText::Right(formatted, 3);
}

} // namespace

CNumeroKind cNumeroKindOf(std::string_view declaredType)
{
    const std::string t = baseTypeName(declaredType);
    // Exact names are matched before the substring rules below; "LONG INTEGER" must be here,
    // because it also holds "INT".
    if (t == "BYTE" || t == "SHORT" || t == "INTEGER" || t == "LONG" || t == "COUNTER" || t == "INT"
        || t == "SMALLINT" || t == "TINYINT" || t == "BIGINT" || t == "AUTOINCREMENT" || t == "LONG INTEGER")
        return CNumeroKind::Integer;
    if (t == "SINGLE") return CNumeroKind::Single;
    if (t == "DOUBLE" || t == "REAL" || t == "CURRENCY" || t == "NUMERIC" || t == "DECIMAL" || t == "FLOAT"
        || t == "MONEY")
        return CNumeroKind::Number;
    if (t == "DATE" || t == "DATETIME") return CNumeroKind::Date;
    // Exact text names; other names holding CHAR, CLOB or TEXT are caught further down.
    if (t == "TEXT" || t == "VARCHAR" || t == "CHAR" || t == "MEMO" || t == "LONGTEXT")
        return CNumeroKind::Text;
    if (t == "BIT" || t == "BOOLEAN" || t == "YESNO" || t == "LOGICAL" || t == "YES/NO")
        return CNumeroKind::YesNo;
    // Any other name stores what the engine's rules for that name store.
    if (t.empty() || t.find("BLOB") != std::string::npos) return CNumeroKind::Untyped;
    // INT is tested before CHAR, CLOB and TEXT, so "INT2" and any name holding both read as
    // Numeric.
    if (t.find("INT") != std::string::npos) return CNumeroKind::Numeric;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos
        || t.find("TEXT") != std::string::npos)
        return CNumeroKind::Text;
    // Every remaining name, such as "TIMESTAMP", reads as Numeric.
    return CNumeroKind::Numeric;
}

std::string cNumeroValueText(CNumeroKind kind, const DbValue& value)
{
    switch (kind) {
    case CNumeroKind::Integer:
    case CNumeroKind::Number:
        return numericText(value, false);
    case CNumeroKind::Single:
        return numericText(value, true);
    case CNumeroKind::Date:
        return dateText(value);
    case CNumeroKind::Text:
        // A text column reads its text trimmed; a real is written as the engine stores it through
        // storedTextOfReal, rather than in plain form.
        if (const auto* s = std::get_if<std::string>(&value)) return LegacyText::Trim(*s);
        if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
        if (const auto* d = std::get_if<double>(&value)) return storedTextOfReal(*d);
        return {};
    // Yes/no columns always give the empty text, so they never change either sum.
    case CNumeroKind::YesNo:
        return {};
    case CNumeroKind::Numeric:
        // A numeric-looking text is rewritten in plain form. Any other text stays as trimmed text,
        // so it counts by its characters in the content sum.
        if (const auto* s = std::get_if<std::string>(&value)) {
            const std::string text = LegacyText::Trim(*s);
            if (auto v = LegacyNumber::plainNumber(text)) return LegacyNumber::plainText(*v);
            return text;
        }
        return numericText(value, false);
    case CNumeroKind::Untyped:
        // An untyped column keeps a text as given (trimmed) and writes numbers in plain form.
        if (const auto* s = std::get_if<std::string>(&value)) return LegacyText::Trim(*s);
        return numericText(value, false);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

CNumeroStamper::CNumeroStamper(const std::vector<ColumnInfo>& columns, int n)
    : n_(n)
{
    // A negative key length is refused; one past the column count is allowed and only clamped in
    // stamp().
    if (n < 0) throw std::invalid_argument("CalculaCNumero: negative key length");
    kinds_.reserve(columns.size());
    // One kind per column, in the given order; stamp() pairs them with the row's values by index.
    for (const auto& column : columns) kinds_.push_back(cNumeroKindOf(column.declaredType));
}

// Delegates, so the kinds come from the table's columns as the database lists them.
CNumeroStamper::CNumeroStamper(Database& db, std::string_view table, int n)
    : CNumeroStamper(db.columns(table), n)
{
}

std::string CNumeroStamper::stamp(std::span<const DbValue> values) const
{
    // Kinds and values are paired by index, so a row of another length is refused before any sum.
    if (kinds_.size() != values.size())
        throw std::invalid_argument("CalculaCNumero: the row has " + std::to_string(values.size())
                                    + " values for " + std::to_string(kinds_.size()) + " columns");

    const long count = static_cast<long>(kinds_.size());
    // Example: 5 columns and n = 2 give key columns 0-1, content columns 2-3 and column 4 as the
    // stamp. With n = 0 there are no key columns; with n >= 4 the key is 0-3 and the content is
    // empty.
    const long contentEnd = count - 1;                  // content part: n .. count-2
    const long keyEnd = std::min<long>(n_, contentEnd); // key part: 0 .. n-1, never the stamp

    // The key sum is a double because key values may be fractional.
    double a = 0;
    for (long i = 0; i < keyEnd; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        a += keyNumber(cNumeroValueText(kinds_[idx], values[idx]));
    }

    std::int64_t b = 0;
    // Starts at n_; when n_ reaches contentEnd there are no iterations and b stays 0.
    for (long i = n_; i < contentEnd; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        const std::string utf8 = cNumeroValueText(kinds_[idx], values[idx]);
        auto suma = [&b](const auto& text, auto codigo) {
            for (std::size_t j = 0; j < text.size(); ++j) {
                // Positions are one-based. The product is checked before it is added, e.g. code
                // 255 at position 129 gives 32895 and throws.
                const long product = static_cast<long>(j + 1) * codigo(text[j]);
                if (product > 32767) throw LegacyError(6, "Overflow", "CalculaCNumero");
                b += product;
            }
        };
        // A character below 0x80 is one byte and its own code: most texts need no decoding.
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            suma(utf8, [](char c) { return static_cast<int>(c); });
        else
            suma(LegacyText::toUtf32(utf8), [](char32_t c) { return LegacyText::windows1252Code(c); });
    }

    // Example: a = 1234 and b = 57 give "234" + "057" = "234057".
    return lastThreeDigits(a) + lastThreeDigits(static_cast<double>(b));
}

// Builds a stamper for each call, so kinds are derived again every time; loops over many rows
// should keep one CNumeroStamper.
std::string CalculaCNumero(const std::vector<ColumnInfo>& columns, const std::vector<DbValue>& values, int n)
{
    return CNumeroStamper(columns, n).stamp(values);
}
