/*
 * Tests the legacy text routines, which work on UTF-8 strings but count, cut and search by
 * characters, with 1-based positions. They cover case folding limited to letters that have a
 * capital in Windows-1252, and conversion between UTF-8, UTF-32 and Windows-1252, where an
 * unmappable character becomes '?'. File reading picks the encoding by checking whether every byte
 * is valid UTF-8, after dropping a byte-order mark. File writing produces Windows-1252 with CRLF
 * line ends. The two helpers read and write raw bytes so the tests can check what is on disk
 * without the routines under test.
 */
#include "LegacyText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace LegacyText;

namespace {

std::string fileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps CR bytes as they are, so CRLF line ends can be compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The file is truncated and the bytes are written untouched, which lets a test plant a
    // byte-order mark or LF endings.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(LegacyTextStrings, CountCharactersNotBytes)
{
    const std::string s = "ÑANDÚ"; // 7 bytes, 5 characters
    ASSERT_EQ(s.size(), 7u);
    // Ñ and Ú take two bytes each in UTF-8, hence 7 bytes but 5 characters; the emoji's four bytes
    // also count as one.
    EXPECT_EQ(Len(s), 5);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len("€ñ😀"), 3);

    struct Case {
        std::string actual;
        const char* expected;
    };
    // `Mid` treats a start below 1 as 1. A start past the end, or a length of 0 or less, gives "".
    // In "Regalías  0.30" the í is two bytes, yet counting by characters still puts "0.30" at
    // position 11.
    const Case cases[] = {
        {Mid(s, 2, 3), "AND"},
        {Mid(s, 1, 1), "Ñ"},
        {Mid(s, 5), "Ú"},
        {Mid(s, 4), "DÚ"},
        {Mid(s, 0, 2), "ÑA"}, // start below 1 counts from the first character
        {Mid(s, 3, 99), "NDÚ"},
        {Mid(s, 6), ""},
        {Mid(s, 9, 1), ""},
        {Mid(s, 2, 0), ""},
        {Mid(s, 2, -1), ""},
        {Left(s, 1), "Ñ"},
        {Left(s, 4), "ÑAND"},
        {Left(s, 10), "ÑANDÚ"},
        {Left(s, 0), ""},
        {Right(s, 1), "Ú"},
        {Right(s, 2), "DÚ"},
        {Right(s, 9), "ÑANDÚ"},
        {Right(s, 0), ""},
        // a record read by position: columns after accented letters stay in place
        {Mid("Regalías  0.30", 11, 4), "0.30"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(LegacyTextStrings, InStrAnswersCharacterPositions)
{
    const std::string s = "ÑANDÚ";
    struct Case {
        std::string text;
        std::string find;
        long start;
        long expected;
    };
    // `InStr` returns a 1-based character position, or 0 when there is no match. An empty search
    // text matches at the start while the start is at most Len+1, so with start 6 it gives 6 and
    // with 7 it gives 0. Matching is exact, so "á" does not match "a".
    const Case cases[] = {
        {s, "D", 1, 4},
        {s, "Ú", 1, 5},
        {s, "N", 1, 3},
        {s, "A", 3, 0},
        {s, "ÑA", 1, 1},
        {s, "X", 1, 0},
        {s, "Ú", 5, 5},
        {s, "Ú", 6, 0},
        {"ñañá", "á", 1, 4},
        {"ñañá", "ñ", 2, 3},
        {"ñañá", "ña", 2, 0},
        {"a|b|c", "|", 3, 4},
        {s, "", 1, 1},
        {s, "", 6, 6},
        {s, "", 7, 0},
        {"", "", 1, 1},
        {"", "a", 1, 0},
        {s, "D", 0, 4}, // start below 1 counts from the first character
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.text, c.find, c.start), c.expected) << c.text << " / " << c.find << " @" << c.start;
}

TEST(LegacyTextStrings, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(RTrim("  a b  "), "  a b");
    // Only spaces are trimmed; a tab is kept.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("    "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" Ñandú "), "Ñandú");
}

TEST(LegacyTextStrings, CaseFoldsAsciiAndLatinLetters)
{
    struct Case {
        std::string actual;
        const char* expected;
    };
    // The folds cover ASCII, Latin-1 letters and the Windows-1252 pairs outside Latin-1. ß, ÷, µ
    // and CJK text stay as they are.
    const Case cases[] = {
        {UCase("ñandú"), "ÑANDÚ"},
        {UCase("áéíóú ü ç à"), "ÁÉÍÓÚ Ü Ç À"},
        {UCase("peña 12-b"), "PEÑA 12-B"},
        {UCase("quispe|12.50|z~"), "QUISPE|12.50|Z~"},
        {UCase("straße"), "STRAßE"}, // ß has no single upper letter
        {UCase("÷ µ"), "÷ µ"},
        {UCase("ÿ š œ ž"), "Ÿ Š Œ Ž"}, // Windows-1252 pairs outside Latin-1
        {UCase("中文"), "中文"},
        {LCase("ÑANDÚ"), "ñandú"},
        {LCase("ÁÉÍÓÚ × Ÿ"), "áéíóú × ÿ"},
        {LCase("ABC"), "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// A digit is 0-9 only: characters Unicode or a locale counts as digits or numbers are not.
TEST(LegacyTextStrings, DigitsAreZeroToNineOnly)
{
    // Only ASCII 0-9 count; Arabic-Indic, fullwidth, superscript and fraction digits do not.
    for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_TRUE(LegacyText::isDigit(c));
    for (const char32_t c : {U'/', U':', U'½', U'¹', U'²', U'³', U'٣', U'۳', U'①', U'３', U'Ⅲ', U'߃'})
        EXPECT_FALSE(LegacyText::isDigit(c)) << static_cast<unsigned>(c);
    struct Case {
        const char* text;
        bool digits;
    };
    for (const Case& c : {Case{"0123456789", true}, Case{"2010", true}, Case{"", false}, Case{"20½¹", false},
                          Case{"201٣", false}, Case{"２０１０", false}, Case{" 2010", false}, Case{"2010 ", false},
                          Case{"-1", false}, Case{"1.5", false}, Case{"2e03", false}})
        EXPECT_EQ(LegacyText::allDigits(c.text), c.digits) << c.text;
}

TEST(LegacyTextStrings, BuildsAndReplacesText)
{
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Space(0), "");
    // A negative count gives "", just as 0 does.
    EXPECT_EQ(Space(-2), "");
    // `String` repeats a code point and writes it as UTF-8, so 'Ñ' three times is six bytes.
    EXPECT_EQ(String(3, U'Ñ'), "ÑÑÑ");
    EXPECT_EQ(String(2, U'_'), "__");
    EXPECT_EQ(String(0, U'x'), "");
    EXPECT_EQ(Replace("1,234,567.50", ",", ""), "1234567.50");
    EXPECT_EQ(Replace("ñaña", "ñ", "n"), "nana");
    // Replacement scans left to right without overlap: "aa" is replaced once and the last "a"
    // stays.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
}

TEST(LegacyTextUtf, ConvertsBetweenUtf8AndCodePoints)
{
    EXPECT_EQ(toUtf32("Ñ€😀"), (std::u32string{0xD1, 0x20AC, 0x1F600}));
    EXPECT_EQ(toUtf8(U"Ñ€😀"), "Ñ€😀");
    // A byte that is not valid UTF-8 becomes U+FFFD on its own, and the text after it still
    // decodes.
    EXPECT_EQ(toUtf32("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));

    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"Ñandú €", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},                 // cut short
        {"\xC0\xAF", false},             // overlong
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\xD1" "and\xFA", false},       // Windows-1252 bytes
        {"\x80", false},
    };
    // Rejected forms: a cut-short sequence, an overlong encoding, a surrogate, a code point past
    // U+10FFFF, Windows-1252 bytes and a lone continuation byte.
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(LegacyTextWindows1252, RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Every byte 0-255, including the ones Windows-1252 leaves undefined, decodes to one character
    // and encodes back to the same byte.
    const std::string text = decodeWindows1252(all);
    EXPECT_TRUE(isValidUtf8(text));
    EXPECT_EQ(Len(text), 256);
    EXPECT_EQ(encodeWindows1252(text), all);
}

TEST(LegacyTextWindows1252, MapsTheHighBlockAndLatinLetters)
{
    struct Case {
        unsigned char code;
        char32_t character;
    };
    const Case cases[] = {
        {0x41, U'A'},      {0x80, U'€'},      {0x82, U'‚'},      {0x83, U'ƒ'},
        {0x84, U'„'},      {0x85, U'…'},      {0x86, U'†'},      {0x87, U'‡'},
        {0x88, U'ˆ'},      {0x89, U'‰'},      {0x8A, U'Š'},      {0x8B, U'‹'},
        {0x8C, U'Œ'},      {0x8E, U'Ž'},      {0x91, U'‘'},      {0x92, U'’'},
        {0x93, U'“'},      {0x94, U'”'},      {0x95, U'•'},      {0x96, U'–'},
        {0x97, U'—'},      {0x98, U'˜'},      {0x99, U'™'},      {0x9A, U'š'},
        {0x9B, U'›'},      {0x9C, U'œ'},      {0x9E, U'ž'},      {0x9F, U'Ÿ'},
        {0xA0, 0xA0},      {0xC1, U'Á'},      {0xD1, U'Ñ'},      {0xE9, U'é'},
        {0xF1, U'ñ'},      {0xFA, U'ú'},      {0xFF, U'ÿ'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromWindows1252Code(c.code), c.character) << int(c.code);
        // Both directions are checked, so the table must map each code to a character and that
        // character back to the same code.
        EXPECT_EQ(windows1252Code(c.character), c.code) << int(c.code);
    }
}

// The capital of a typed character's code folds as UCase folds text: one rule for both.
TEST(LegacyTextWindows1252, TheUpperCaseOfACodeIsTheCodeOfTheCapitalUCaseGives)
{
    for (int code = 0; code < 256; ++code) {
        // Each code is decoded, upper-cased and encoded again; the result must be one byte and
        // equal `upperWindows1252Code`, which keeps the two case rules the same.
        const std::string upper = encodeWindows1252(UCase(decodeWindows1252(std::string(1, static_cast<char>(code)))));
        ASSERT_EQ(upper.size(), 1u) << code;
        EXPECT_EQ(upperWindows1252Code(code), static_cast<unsigned char>(upper[0])) << code;
    }
    EXPECT_EQ(upperWindows1252Code(0xFF), 0x9F); // ÿ Ÿ
    EXPECT_EQ(upperWindows1252Code(0x9A), 0x8A); // š Š
    EXPECT_EQ(upperWindows1252Code(0xF1), 0xD1); // ñ Ñ
    EXPECT_EQ(upperWindows1252Code('a'), 'A');
    EXPECT_EQ(upperWindows1252Code(0xDF), 0xDF); // ß has no single capital
    EXPECT_EQ(upperWindows1252Code(0xF7), 0xF7); // ÷
}

TEST(LegacyTextWindows1252, WritesUnmappableCharactersAsQuestionMarks)
{
    // 63 is '?'. Code point U+0080 is a C1 control with no byte of its own, because byte 0x80
    // already stands for €.
    EXPECT_EQ(windows1252Code(U'中'), 63);
    EXPECT_EQ(windows1252Code(U'😀'), 63);
    EXPECT_EQ(windows1252Code(0x80), 63); // a C1 control whose byte holds "€"
    EXPECT_EQ(windows1252Code(0x100), 63);
    EXPECT_EQ(encodeWindows1252("Año €5 中😀"), "A\xF1o \x80" "5 ??");
    EXPECT_EQ(decodeWindows1252("A\xF1o \x80" "5"), "Año €5");
}

TEST(LegacyTextFiles, DecodesFileBytesByTheirEncoding)
{
    struct Case {
        std::string bytes;
        const char* expected;
    };
    // Valid UTF-8 is kept. After a byte-order mark the mark is dropped and the rest is read as
    // UTF-8, with U+FFFD for stray bytes. Without a mark, one invalid byte makes the whole text
    // Windows-1252, so the valid "\xC3\xA9" becomes "Ã©".
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"Ñandú €", "Ñandú €"},                           // valid UTF-8 stays
        {"\xEF\xBB\xBF" "Ñandú", "Ñandú"},               // mark dropped
        {"\xEF\xBB\xBF" "a\xF1" "b", "a\xEF\xBF\xBD" "b"}, // a stray byte after the mark
        {"\xD1" "and\xFA", "Ñandú"},                      // Windows-1252
        {"\x80 \x8A\x9F", "€ ŠŸ"},
        // one byte that is not UTF-8 makes the whole file Windows-1252
        {"\xC3\xA9 \xE9", "Ã© é"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeFileText(c.bytes), c.expected) << c.bytes;
        // The same bytes are passed again as a temporary string to exercise the overload that
        // takes ownership.
        EXPECT_EQ(decodeFileText(std::string(c.bytes)), c.expected) << c.bytes; // bytes handed over
    }
}

TEST(LegacyTextFiles, SplitsLinesOnEveryLineEnd)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines expected;
    };
    // CRLF is one line end, and a lone CR or LF is one each, so "\n\r" is two. A final line end
    // adds no empty line, and empty input gives no lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"x\r\ny\nz\rw", {"x", "y", "z", "w"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then a lone CR: two line ends
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"", {}},
        {"1|2|\r\n", {"1|2|"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitLines(c.text), c.expected);
        // The views point into `c.text`, which lives for the whole loop iteration, so they stay
        // valid for the comparison.
        const std::vector<std::string_view> views = splitLineViews(c.text);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.expected);
    }
}

TEST(LegacyTextFiles, WritesWindows1252WithCrLfAndReadsItBack)
{
    TempDir dir;
    const auto file = dir / "Mens.txt";
    writeTextLines(file, {"Año 2024", "Importe: €5", "", "Ñandú 中"});
    // Each line, the last included, ends in CRLF, and 中 becomes '?', so reading back gives "?"
    // instead.
    EXPECT_EQ(fileBytes(file), "A\xF1o 2024\r\nImporte: \x80" "5\r\n\r\n\xD1" "and\xFA ?\r\n");
    EXPECT_EQ(readTextLines(file), (std::vector<std::string>{"Año 2024", "Importe: €5", "", "Ñandú ?"}));

    // writing again replaces the file
    writeTextFile(file, "uno\r\ndós");
    EXPECT_EQ(fileBytes(file), "uno\r\nd\xF3s");
    EXPECT_EQ(readTextFile(file), "uno\r\ndós");
}

TEST(LegacyTextFiles, ReadsUtf8FilesWrittenByOtherTools)
{
    TempDir dir;
    // A file with a byte-order mark and LF endings is still split into clean lines, with the mark
    // removed.
    writeBytes(dir / "env747.txt", "\xEF\xBB\xBF" "línea 1\nlínea 2\n");
    EXPECT_EQ(readTextLines(dir / "env747.txt"), (std::vector<std::string>{"línea 1", "línea 2"}));
}

TEST(LegacyTextFiles, FailuresNameTheFile)
{
    TempDir dir;
    const auto missing = dir / "no-such.txt";
    try {
        // The error must contain the full path, both for a missing file when reading and for a
        // missing folder when writing.
        readTextFile(missing);
        FAIL() << "read a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
    const auto unwritable = dir / "no-such-folder" / "x.txt";
    try {
        writeTextLines(unwritable, {"x"});
        FAIL() << "wrote into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(unwritable.string()), std::string::npos) << e.what();
    }
}
