/*
 * Implements the legacy string routines over UTF-8 by walking the text one character at a time.
 * decodeAt validates a sequence, and charLength and byteOffset turn 1-based character positions
 * into byte offsets. Len, Mid, Left, Right and InStr are built on those three. A byte that starts
 * no valid sequence is kept as a one-byte character when slicing and case folding, but becomes
 * U+FFFD in toUtf32 and "?" when encoded. Case folding and the Windows-1252 conversions share the
 * tables kHighBlock and kExtraCase, and file text is decoded to UTF-8 on reading and encoded back
 * to Windows-1252 for writing through OutputFile.
 */
#include "LegacyText.h"

#include "OutputFile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace LegacyText {

namespace {

// Substituted for an undecodable byte in toUtf32 and encodeWindows1252, and for a code point
// appendUtf8 cannot encode.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes the UTF-8 sequence at `pos`. Answers its length in bytes (0 when the
// sequence is not valid UTF-8) and stores the code point in `out`.
std::size_t decodeAt(std::string_view s, std::size_t pos, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    // Lead bytes 0xC0, 0xC1 and 0xF5..0xFF fall to the last branch and are invalid. Each branch
    // keeps the payload bits of its lead byte and the smallest code point its length may carry.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid and is never read past the end.
    if (pos + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Example: ñ is C3 B1; the lead gives 0x03, then (0x03 << 6) | 0x31 = 0xF1.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 yields 0, below 0x800), surrogate halves and values above
    // U+10FFFF, so a length is answered only for well-formed UTF-8.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return length;
}

// Bytes of the character at `pos`; a byte that starts no valid sequence counts as
// one character of its own, so slicing never splits or loses bytes.
std::size_t charLength(std::string_view s, std::size_t pos)
{
    // ASCII bytes skip the decoder.
    if (static_cast<unsigned char>(s[pos]) < 0x80) return 1;
    char32_t ignored;
    const std::size_t length = decodeAt(s, pos, ignored);
    return length == 0 ? 1 : length;
}

// Byte offset of the character with 0-based index `index` (s.size() when past the end).
std::size_t byteOffset(std::string_view s, long index)
{
    std::size_t pos = 0;
    // A zero or negative index answers 0.
    for (long i = 0; i < index && pos < s.size(); ++i) pos += charLength(s, pos);
    return pos;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Surrogates and values past U+10FFFF cannot be encoded and are written as U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    // One to four bytes by the size of the code point; 0x20AC, for example, takes three: E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points of the bytes 0x80..0x9F in Windows-1252. The five bytes the code page
// leaves undefined map to the C1 control of the same value, so every byte survives
// a round trip.
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Case pairs of Windows-1252 outside the Latin-1 block.
struct CasePair {
    char32_t lower;
    char32_t upper;
};
// Consulted by upperOf and lowerOf after the Latin-1 ranges; 0xFF is here because its upper case
// lies outside Latin-1.
constexpr std::array<CasePair, 4> kExtraCase = {{
    {0x0161, 0x0160}, // š Š
    {0x0153, 0x0152}, // œ Œ
    {0x017E, 0x017D}, // ž Ž
    {0x00FF, 0x0178}, // ÿ Ÿ
}};

char32_t upperOf(char32_t c)
{
    // ASCII letters sit 32 above their capitals.
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    // Latin-1 small letters 0xE0..0xFE sit 32 above their capitals (0xF1 -> 0xD1); 0xF7 is
    // skipped, and 0xFF falls through to kExtraCase.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    for (const auto& p : kExtraCase)
        if (c == p.lower) return p.upper;
    // Any other code point comes back unchanged.
    return c;
}

char32_t lowerOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    // Mirror of upperOf: 0xC0..0xDE except 0xD7 go up by 32 and the kExtraCase pairs map back, so
    // LCase(UCase(s)) restores the small letters these tables fold.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    for (const auto& p : kExtraCase)
        if (c == p.upper) return p.lower;
    return c;
}

// Folds each character of s with `fold`, which takes and answers code points, decoding UTF-8 only
// once a non-ASCII byte appears.
template <typename Fold>
std::string mapChars(std::string_view s, Fold fold)
{
    // Plain ASCII, the common case, folds in place in one copy of the text.
    std::string out(s);
    std::size_t pos = 0;
    // Example: for "abc" this loop folds all three bytes and the copy is returned with no further
    // work.
    for (; pos < out.size() && static_cast<unsigned char>(out[pos]) < 0x80; ++pos)
        out[pos] = static_cast<char>(fold(static_cast<char32_t>(static_cast<unsigned char>(out[pos]))));
    if (pos == out.size()) return out;
    // Drops the unfolded tail of the copy; the rest is appended from s, since the in-place loop
    // handles single-byte characters only.
    out.resize(pos);
    while (pos < s.size()) {
        const auto b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            out += static_cast<char>(fold(static_cast<char32_t>(b)));
            ++pos;
            continue;
        }
        char32_t cp;
        const std::size_t length = decodeAt(s, pos, cp);
        if (length == 0) { // keep a stray byte as it is
            out += s[pos];
            ++pos;
            continue;
        }
        // Unlike toUtf32, a stray byte is not replaced, so UCase and LCase keep malformed input
        // byte for byte apart from its letters.
        appendUtf8(out, fold(cp));
        pos += length;
    }
    return out;
}

std::string readBytes(const std::filesystem::path& path)
{
    // A failure to open and an error while reading throw the same message naming the file; an
    // empty file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("No se puede leer el archivo " + path.string());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Checked after the copy, to catch an error while reading.
    if (in.bad()) throw std::runtime_error("No se puede leer el archivo " + path.string());
    return bytes;
}

// Written aside and put in place whole (OutputFile::Error, a std::runtime_error naming
// the file, when it cannot be).
void writeBytes(const std::filesystem::path& path, const std::string& bytes) { OutputFile::writeWhole(path, bytes); }

} // namespace

std::u32string toUtf32(std::string_view utf8)
{
    std::u32string out;
    // One code point per byte is the most the text can yield.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out += static_cast<char32_t>(utf8[pos++]);
            continue;
        }
        char32_t cp;
        const std::size_t length = decodeAt(utf8, pos, cp);
        // Each undecodable byte becomes its own U+FFFD and decoding resumes at the next byte, so
        // FF FF gives two replacements.
        if (length == 0) {
            out += kReplacement;
            ++pos;
        } else {
            out += cp;
            pos += length;
        }
    }
    return out;
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    // One byte per code point is only a lower bound; longer characters grow the string.
    out.reserve(text.size());
    for (char32_t cp : text) appendUtf8(out, cp);
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp;
        const std::size_t length = decodeAt(bytes, pos, cp);
        // The first invalid or truncated sequence decides; an empty text is valid.
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

long Len(std::string_view s)
{
    long count = 0;
    // An invalid byte counts as one character, as in Mid and Left, which slice by the same
    // charLength. Example: "año" is four bytes and Len answers 3.
    for (std::size_t pos = 0; pos < s.size(); pos += charLength(s, pos)) ++count;
    return count;
}

std::string Mid(std::string_view s, long start)
{
    if (start < 1) start = 1;
    // A start past the last character gives the offset s.size() and so an empty string.
    return std::string(s.substr(byteOffset(s, start - 1)));
}

std::string Mid(std::string_view s, long start, long length)
{
    if (start < 1) start = 1;
    if (length <= 0) return {};
    const std::size_t begin = byteOffset(s, start - 1);
    const std::string_view rest = s.substr(begin);
    // The length is counted inside `rest`. Example: Mid("añb", 2, 1) starts at byte 1, takes the
    // two bytes of ñ and answers "ñ".
    return std::string(rest.substr(0, byteOffset(rest, length)));
}

std::string_view LeftView(std::string_view s, long length)
{
    if (length <= 0) return {};
    // A length past the end gives the whole text, as byteOffset clamps.
    return s.substr(0, byteOffset(s, length));
}

std::string Left(std::string_view s, long length)
{
    return std::string(LeftView(s, length));
}

std::string Right(std::string_view s, long length)
{
    if (length <= 0) return {};
    const long total = Len(s);
    // Example: Right("año", 2) skips 3 - 2 = 1 character and answers "ño".
    if (length >= total) return std::string(s);
    return std::string(s.substr(byteOffset(s, total - length)));
}

std::string LTrim(std::string_view s)
{
    // Only U+0020 is removed; tabs and line ends stay.
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s)
{
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string_view TrimView(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot fail here, since a non-blank was found.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Trim(std::string_view s)
{
    return std::string(TrimView(s));
}

long InStr(std::string_view s, std::string_view find, long start)
{
    if (start < 1) start = 1;
    const long length = Len(s);
    // One position past the end is still accepted, where an empty find is reported.
    if (start > length + 1) return 0;
    if (find.empty()) return start;
    const std::size_t begin = byteOffset(s, start - 1);
    // Move over whole characters so a match never begins inside one.
    long index = start;
    for (std::size_t pos = begin; pos < s.size(); pos += charLength(s, pos), ++index) {
        // The comparison is byte for byte, so matching is case-sensitive. Example: InStr("año",
        // "o") walks a (1), ñ (2), o (3) and answers 3.
        if (s.compare(pos, find.size(), find) == 0) return index;
    }
    return 0;
}

std::string UCase(std::string_view s)
{
    return mapChars(s, upperOf);
}

std::string LCase(std::string_view s)
{
    return mapChars(s, lowerOf);
}

std::string Space(long count)
{
    // A zero or negative count gives an empty string.
    return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

std::string String(long count, char32_t c)
{
    // Encodes the character once and repeats its bytes; a count of 0 or less answers an empty
    // string, and a surrogate or value past U+10FFFF repeats U+FFFD.
    std::string one;
    appendUtf8(one, c);
    std::string out;
    for (long i = 0; i < count; ++i) out += one;
    return out;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with)
{
    // An empty `find` would match everywhere; the text comes back unchanged instead.
    if (find.empty()) return std::string(s);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(with);
        // Searching resumes after the match, so inserted text is never searched and matches never
        // overlap: Replace("aaa", "aa", "b") answers "ba".
        pos = hit + find.size();
    }
    out.append(s.substr(pos));
    return out;
}

bool allDigits(std::string_view s)
{
    if (s.empty()) return false;
    // Tests bytes, so any multibyte character fails.
    for (const char c : s)
        if (!isDigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int windows1252Code(char32_t c)
{
    // ASCII and 0xA0..0xFF are coded as themselves; only the 0x80..0x9F block needs the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    // A linear search of the 32 entries; the C1 controls the table keeps map back to their own
    // bytes.
    for (std::size_t i = 0; i < kHighBlock.size(); ++i)
        if (kHighBlock[i] == c) return static_cast<int>(0x80 + i);
    // 63, the same code a real "?" gets, which is why fitsWindows1252 treats that character apart.
    return '?';
}

char32_t fromWindows1252Code(unsigned char code)
{
    // Bytes outside 0x80..0x9F have the code point of the same value.
    if (code >= 0x80 && code <= 0x9F) return kHighBlock[code - 0x80];
    return code;
}

int upperWindows1252Code(int code)
{
    if (code < 0 || code > 255) return code;
    // Goes through the code point so UCase and this function fold alike: 154 becomes U+0161,
    // upperOf gives U+0160, and that is coded back as 138.
    return windows1252Code(upperOf(fromWindows1252Code(static_cast<unsigned char>(code))));
}

std::string encodeWindows1252(std::string_view utf8)
{
    // Read as toUtf32 reads it, a character at a time: a long text is not held a
    // second time, four bytes to the character.
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = static_cast<unsigned char>(utf8[pos]);
        std::size_t length = 1;
        if (cp >= 0x80) {
            length = decodeAt(utf8, pos, cp);
            // A byte that starts no valid sequence advances one byte and is written as "?" by way
            // of U+FFFD.
            if (length == 0) {
                cp = kReplacement;
                length = 1;
            }
        }
        out += static_cast<char>(windows1252Code(cp));
        pos += length;
    }
    return out;
}

bool fitsWindows1252(std::string_view utf8)
{
    for (char32_t cp : toUtf32(utf8))
        if (cp != U'?' && windows1252Code(cp) == '?') return false;
    return true;
}

std::string decodeWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Cannot fail: every byte has a code point, so any file can be read this way.
    for (char b : bytes) appendUtf8(out, fromWindows1252Code(static_cast<unsigned char>(b)));
    return out;
}

std::string decodeFileText(std::string_view bytes)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(bom)) {
        const std::string_view rest = bytes.substr(bom.size());
        // A stray invalid byte after the mark becomes U+FFFD, never invalid text in memory.
        return isValidUtf8(rest) ? std::string(rest) : toUtf8(toUtf32(rest));
    }
    // Plain ASCII is valid UTF-8 and kept as it is. A Windows-1252 file whose high bytes happen to
    // form valid UTF-8 is read as UTF-8.
    if (isValidUtf8(bytes)) return std::string(bytes);
    return decodeWindows1252(bytes);
}

std::string decodeFileText(std::string&& bytes)
{
    // Only the case kept unchanged is handled here; a mark or invalid text goes to the view
    // overload, which tests validity again.
    if (!std::string_view(bytes).starts_with("\xEF\xBB\xBF") && isValidUtf8(bytes)) return std::move(bytes);
    return decodeFileText(std::string_view(bytes));
}

std::vector<std::string_view> splitLineViews(std::string_view text)
{
    std::vector<std::string_view> lines;
    // One allocation: never more lines than line-end characters, plus one.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))
                  + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) + 1);
    std::size_t begin = 0;
    // Each pass handles the text up to the next LF, or to the end when none is left.
    while (begin < text.size()) {
        const std::size_t lf = text.find('\n', begin);
        const std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
        // Each CR before the LF ends a line; the one just before it makes CR LF one line end.
        bool crLf = false;
        // Example: "a\r\r\nb" gives "a" at the first CR and "" at the second, which ends just
        // before the LF so the LF adds no line, then "b".
        for (std::size_t cr = text.substr(begin, stop - begin).find('\r'); cr != std::string_view::npos;
             cr = text.substr(begin, stop - begin).find('\r')) {
            lines.push_back(text.substr(begin, cr));
            begin += cr + 1;
            if (begin == lf) {
                crLf = true;
                break;
            }
        }
        // Without a final LF the remainder is the last line; a text ending in CR leaves nothing,
        // so no empty line is added.
        if (lf == std::string_view::npos) {
            if (begin < text.size()) lines.push_back(text.substr(begin));
            break;
        }
        // A lone LF ends the line here; "a\n" thus gives only "a".
        if (!crLf) lines.push_back(text.substr(begin, lf - begin));
        begin = lf + 1;
    }
    return lines;
}

std::vector<std::string> splitLines(std::string_view text)
{
    const std::vector<std::string_view> views = splitLineViews(text);
    // Copies each view into its own string.
    return {views.begin(), views.end()};
}

std::string readTextFile(const std::filesystem::path& path)
{
    return decodeFileText(readBytes(path));
}

std::vector<std::string> readTextLines(const std::filesystem::path& path)
{
    return splitLines(readTextFile(path));
}

void writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        // Every line, the last included, ends with CR LF.
        text += "\r\n";
    }
    // Characters outside Windows-1252 are written as "?".
    writeBytes(path, encodeWindows1252(text));
}

void writeTextFile(const std::filesystem::path& path, std::string_view utf8)
{
    // No line ends are added or converted.
    writeBytes(path, encodeWindows1252(utf8));
}

} // namespace LegacyText
