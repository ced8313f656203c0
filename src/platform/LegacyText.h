#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Text rules of the legacy runtime over UTF-8 strings. Every position and length
// counts characters (code points), never bytes; positions are 1-based as in the
// legacy string routines.
namespace LegacyText {

std::u32string toUtf32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);
bool isValidUtf8(std::string_view bytes);

long Len(std::string_view s);
// Mid(s, start) / Mid(s, start, length): start < 1 is treated as 1; past the end gives "".
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);
// Blanks (spaces only) removed as the legacy Trim does.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Left and Trim as views into `s`, for loops that must not copy.
std::string_view LeftView(std::string_view s, long length);
std::string_view TrimView(std::string_view s);
// 1-based character position of `find` in `s` from `start`, 0 when absent.
// An empty `find` answers `start` (when start <= Len(s) + 1).
long InStr(std::string_view s, std::string_view find, long start = 1);
// Upper/lower case folding ASCII, the Latin-1 letters and the other letters of Windows-1252
// (ñ -> Ñ, á -> Á, ÿ -> Ÿ, š -> Š).
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
std::string Space(long count);
std::string String(long count, char32_t c);
std::string Replace(std::string_view s, std::string_view find, std::string_view with);

// A digit of this system: 0-9 and nothing else. Unicode counts other characters as digits
// or numbers (½ ¹ ² ³, ٣, ①, fullwidth digits) and a locale may too: none of them is one here.
constexpr bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Not empty and every character (byte) of `s` a digit 0-9.
bool allDigits(std::string_view s);

// Windows-1252 code of one character; a character outside Windows-1252 gives 63 ("?").
int windows1252Code(char32_t c);
char32_t fromWindows1252Code(unsigned char code);
// Windows-1252 code of the upper case of the character with that code, as UCase folds it
// (241 ñ -> 209 Ñ, 255 ÿ -> 159 Ÿ, 154 š -> 138 Š); other codes come back unchanged.
int upperWindows1252Code(int code);
// UTF-8 text to Windows-1252 bytes ("?" for unmappable characters) and back.
std::string encodeWindows1252(std::string_view utf8);
// True when every character of the UTF-8 text has a Windows-1252 code.
bool fitsWindows1252(std::string_view utf8);
std::string decodeWindows1252(std::string_view bytes);
// Bytes of a file the module reads: UTF-8 when it starts with a UTF-8 BOM (dropped)
// or is wholly valid UTF-8, Windows-1252 otherwise. Answers UTF-8.
std::string decodeFileText(std::string_view bytes);
// The same, taking the bytes: text that is already UTF-8 without a mark is kept as it is,
// not copied.
std::string decodeFileText(std::string&& bytes);
// Splits on CR LF, LF or a lone CR. A final line ending does not add an empty line.
std::vector<std::string> splitLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> splitLineViews(std::string_view text);

// Reads a whole text file (see decodeFileText). Throws std::runtime_error naming the
// file when it cannot be read.
std::string readTextFile(const std::filesystem::path& path);
// Reads a text file split into lines.
std::vector<std::string> readTextLines(const std::filesystem::path& path);
// Writes lines in Windows-1252, each ended by CR LF, aside and put in place whole
// (OutputFile). Throws std::runtime_error naming the file when it cannot be written.
void writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// Writes text (already holding its line ends) in Windows-1252.
void writeTextFile(const std::filesystem::path& path, std::string_view utf8);

} // namespace LegacyText
