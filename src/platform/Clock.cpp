/*
 * Formats LocalDateTime values from patterns and reads the system's local time. format splits a
 * pattern into field runs and literal text, then writes each field zero-padded to its run's
 * length. For each "m" token it decides between month and minute from the fields around it.
 * isoDate and isoDateTime are fixed layouts built with the same padding.
 */
#include "Clock.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

std::string padded(int value, std::size_t width)
{
    // Pads the magnitude and then adds the sign back, so padded(-5, 3) gives "-005". A value wider
    // than width is not cut.
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDateLetter(char c)
{
    c = lower(c);
    return c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's';
}

struct Token {
    char letter = 0; // 'd', 'm', 'y', 'h', 'n', 's'; 0 for a literal
    std::size_t length = 0;
    std::string text; // literal text
};

// Splits a date pattern into runs of one field letter and literal text. A run longer
// than the field takes (e.g. "ddd") is split into fields of the longest known length.
std::vector<Token> tokenize(std::string_view pattern)
{
    std::vector<Token> tokens;
    auto literal = [&](std::string_view text) {
        if (!tokens.empty() && tokens.back().letter == 0) tokens.back().text += text;
        else tokens.push_back({0, 0, std::string(text)});
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"') {
            // An unclosed quote takes the rest of the pattern as literal text.
            const std::size_t close = pattern.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < pattern.size()) {
            std::size_t end = i + 2;
            while (end < pattern.size() && (static_cast<unsigned char>(pattern[end]) & 0xC0) == 0x80) ++end;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end;
            continue;
        }
        if (!isDateLetter(c)) {
            literal(pattern.substr(i, 1));
            ++i;
            continue;
        }
        const char letter = lower(c);
        std::size_t run = 0;
        while (i + run < pattern.size() && lower(pattern[i + run]) == letter) ++run;
        i += run;
        while (run > 0) {
            const std::size_t longest = letter == 'y' ? 4 : 2;
            // For example, "yyy" splits into a two-digit year plus a lone "y", and "ddd" into "dd"
            // plus "d".
            std::size_t take = run >= longest ? longest : (letter == 'y' && run >= 2 ? 2 : 1);
            if (letter == 'y' && take == 1) { // a lone "y" is not a field here
                literal("y");
            } else {
                tokens.push_back({letter, take, {}});
            }
            run -= take;
        }
    }
    return tokens;
}

} // namespace

std::string LocalDateTime::format(std::string_view pattern) const
{
    const std::vector<Token> tokens = tokenize(pattern);
    std::string out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        switch (t.letter) {
        case 0:
            out += t.text;
            break;
        case 'd':
            // A single "d" has width 1, so day 5 prints as "5"; "dd" prints it as "05".
            out += padded(day, t.length);
            break;
        case 'y':
            // The double modulo keeps the two-digit year non-negative even for a negative year.
            out += t.length == 4 ? padded(year, 4) : padded(((year % 100) + 100) % 100, 2);
            break;
        case 'h':
            out += padded(hour, t.length);
            break;
        case 'n':
            out += padded(minute, t.length);
            break;
        case 's':
            out += padded(second, t.length);
            break;
        case 'm': {
            // Minutes when the nearest field before is an hour or the nearest field
            // after is a second ("hh:mm", "mm:ss"); the month otherwise.
            char before = 0;
            for (std::size_t j = k; j-- > 0;)
                if (tokens[j].letter != 0) { before = tokens[j].letter; break; }
            char after = 0;
            for (std::size_t j = k + 1; j < tokens.size(); ++j)
                if (tokens[j].letter != 0) { after = tokens[j].letter; break; }
            // In "dd/mm/yyyy hh:mm", the first "mm" is the month (its neighbours are d and y) and
            // the second is the minutes (it follows h).
            const bool minutes = before == 'h' || after == 's';
            out += padded(minutes ? minute : month, t.length);
            break;
        }
        }
    }
    return out;
}

std::string LocalDateTime::isoDate() const
{
    return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

std::string LocalDateTime::isoDateTime() const
{
    return isoDate() + " " + padded(hour, 2) + ":" + padded(minute, 2) + ":" + padded(second, 2);
}

LocalDateTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a tm owned by the caller. tm_year counts from 1900 and tm_mon from 0,
    // which is why the offsets are added below.
    localtime_r(&t, &local);
    LocalDateTime at;
    at.year = local.tm_year + 1900;
    at.month = local.tm_mon + 1;
    at.day = local.tm_mday;
    at.hour = local.tm_hour;
    at.minute = local.tm_min;
    at.second = local.tm_sec;
    return at;
}
