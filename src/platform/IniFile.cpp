#include "IniFile.h"

#include "FileLock.h"
#include "LegacyText.h"
#include "OutputFile.h"
#include "Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rewrites tried while another program keeps rewriting the file.
constexpr int kAttempts = 20;

std::string_view trimBlanks(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) { return LegacyText::UCase(a) == LegacyText::UCase(b); }

// One line of the file as the profile functions see it.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;    // section or key name, blanks around it removed
    std::size_t valueAt = 0;  // Key: position of the value (just after "=")
};

Line parse(std::string_view text)
{
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';') return {};
    if (trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        if (const auto close = name.find(']'); close != std::string_view::npos) name = name.substr(0, close);
        return {Line::Section, trimBlanks(name), 0};
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    return {Line::Key, trimBlanks(text.substr(0, equals)), equals + 1};
}

// Why a file cannot be read or written, naming it.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lock file's name holds something that is not a regular file: no rewrite can be
// made until it is cleared.
class LockUnusable : public Failure {
public:
    using Failure::Failure;
};

// The file written would read otherwise: its other values would change.
class ReadsOtherwise : public Failure {
public:
    using Failure::Failure;
};

[[noreturn]] void fail(const char* what, const fs::path& path, const std::string& reason)
{
    throw Failure(std::string(what) + " " + path.string() + ": " + reason);
}

// The file's bytes; "" when it does not exist. Throws Failure when it cannot be read.
// It is opened without waiting and only a regular file is read: a named pipe at the name
// would hold the reader up until a writer comes, a device could be read without end.
std::string loadBytes(const fs::path& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        fail("cannot read", path, std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) fail("cannot read", path, std::strerror(errno));
    if (!S_ISREG(status.st_mode)) fail("cannot read", path, "it is not a regular file");
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path, std::strerror(errno));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> linesOf(const std::string& bytes)
{
    return LegacyText::splitLines(LegacyText::decodeFileText(bytes));
}

// The value as the profile reader returns it: blanks and tabs around it removed, then one
// pair of surrounding quotes ("..." or '...').
std::string_view profileValue(std::string_view raw)
{
    std::string_view value = trimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One line of the file as stored: its bytes without the line end, and the line end
// ("\r\n", "\n", "\r" or "" for a last line without one).
struct RawLine {
    std::string bytes;
    std::string end;
};

std::vector<RawLine> rawLinesOf(std::string_view bytes)
{
    std::vector<RawLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        const std::size_t endLength = bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n' ? 2 : 1;
        lines.push_back({std::string(bytes.substr(start, stop - start)), std::string(bytes.substr(stop, endLength))});
        start = stop + endLength;
    }
    return lines;
}

bool isAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Index of the line holding `key` of `section` (first such line), if any.
std::optional<std::size_t> findKey(const std::vector<std::string>& lines, std::string_view section,
                                   std::string_view key)
{
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line line = parse(lines[i]);
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section);
        else if (line.kind == Line::Key && inSection && sameName(line.name, key))
            return i;
    }
    return std::nullopt;
}

// The file's bytes with key=value written into the section (created at the end when
// missing), in UTF-8 whatever the file's encoding when `inUtf8`. Throws Failure when the
// value has a character the file's encoding cannot hold, or when the file written would
// read otherwise than it is meant to.
std::string withKey(const fs::path& target, const std::string& bytes, std::string_view sectionName,
                    std::string_view keyName, std::string_view value, bool inUtf8 = false)
{
    // Only the key's line changes; every other byte stays, line ends included. The file
    // keeps its encoding: UTF-8 when it is (a BOM, or non-ASCII bytes that are all valid
    // UTF-8), Windows-1252 when it has other bytes. A file of plain ASCII (or a new one)
    // is written in Windows-1252 when the new text fits it, else in UTF-8.
    const bool ascii = isAscii(bytes);
    bool utf8 = inUtf8 || bytes.starts_with(kUtf8Bom) || (!ascii && LegacyText::isValidUtf8(bytes));
    const std::string entryText = std::string(keyName) + "=" + std::string(value);
    const std::string sectionText = "[" + std::string(sectionName) + "]";
    if (ascii && !(LegacyText::fitsWindows1252(entryText) && LegacyText::fitsWindows1252(sectionText))) utf8 = true;
    if (!utf8 && !(LegacyText::fitsWindows1252(entryText) && LegacyText::fitsWindows1252(sectionText)))
        fail("cannot write", target, "its encoding cannot hold the value"); // would lose characters
    auto encode = [utf8](std::string_view text) {
        return utf8 ? std::string(text) : LegacyText::encodeWindows1252(text);
    };

    std::vector<RawLine> raw = rawLinesOf(bytes);
    const std::vector<std::string> lines = linesOf(bytes);
    if (lines.size() != raw.size()) fail("cannot write", target, "its lines cannot be told apart");
    std::string lineEnd = "\r\n";
    for (const auto& line : raw)
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    auto insertLine = [&](std::size_t at, std::string lineBytes) {
        if (at > 0 && raw[at - 1].end.empty()) raw[at - 1].end = lineEnd;
        raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(at), RawLine{std::move(lineBytes), lineEnd});
    };

    if (const auto at = findKey(lines, sectionName, keyName)) {
        std::string& line = raw[*at].bytes;
        line = line.substr(0, line.find('=') + 1) + encode(value);
    } else {
        // After the last non-blank line of the section, or a new section at the end.
        std::optional<std::size_t> insertAt;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line line = parse(lines[i]);
            if (line.kind == Line::Section) {
                if (insertAt) break;
                if (sameName(line.name, sectionName)) insertAt = i + 1;
            } else if (insertAt && !trimBlanks(lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (insertAt) {
            insertLine(*insertAt, encode(entryText));
        } else {
            insertLine(raw.size(), encode(sectionText));
            insertLine(raw.size(), encode(entryText));
        }
    }

    std::string out;
    for (const auto& line : raw) out += line.bytes + line.end;
    // The reader takes a file whose bytes are all valid UTF-8 for UTF-8. Windows-1252 bytes
    // may happen to be ("\xC3\xA9" is "Ã©" there, "é" in UTF-8): written so, the file would
    // read otherwise. A file of plain ASCII then takes the new text in UTF-8; in any other
    // file the change would alter how its other lines read (it drops the bytes that kept it
    // from reading as UTF-8, or adds to them), so it is not made.
    if (!utf8 && !isAscii(out) && LegacyText::isValidUtf8(out)) {
        if (!ascii)
            throw ReadsOtherwise("cannot write " + target.string()
                                 + ": written, its Windows-1252 text would read as UTF-8 and its other keys would "
                                   "change");
        return withKey(target, bytes, sectionName, keyName, value, true);
    }
    return out;
}

// Whether the key of the section already reads as `value`, written as it would be.
bool holds(const std::string& bytes, std::string_view section, std::string_view key, std::string_view value)
{
    if (profileValue(value) != value) return false;
    const std::vector<std::string> lines = linesOf(bytes);
    const auto at = findKey(lines, section, key);
    if (!at) return false;
    const std::string& line = lines[*at];
    return profileValue(std::string_view(line).substr(parse(line).valueAt)) == value;
}

enum class Replaced { Yes, Moved };

// Writes `bytes` to a temporary file beside `target` and renames it over `target`, so a
// reader sees either the old file or the new one, never a part of it; the new file takes
// the permission bits of the old one. Just before the rename `target` is read again: when
// it is no longer `basis`, the bytes were made from, another program has rewritten it
// meanwhile and nothing is replaced (Moved).
Replaced replaceFile(const fs::path& target, std::string_view bytes, const std::string& basis,
                     const std::function<void()>& beforeReplace)
{
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    try {
        OutputFile out = OutputFile::aside(target);
        out.write(bytes);
        if (replacing) out.setMode(old.st_mode & 07777);
        out.close();
        if (beforeReplace) beforeReplace();
        // Not committed, the file written aside goes with `out`.
        if (loadBytes(target) != basis) return Replaced::Moved;
        out.commit();
    } catch (const OutputFile::Error& e) {
        // The file as it was stays.
        throw Failure(e.what());
    }
    return Replaced::Yes;
}

bool hasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path homeDirectory()
{
    if (std::string home = environment("HOME"); !home.empty()) return home;
    struct passwd entry {};
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return fs::path(".");
}

} // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string IniFile::read(std::string_view section, std::string_view key) const
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (section.empty() || key.empty()) return {};
    std::string bytes;
    try {
        bytes = loadBytes(path_);
    } catch (const Failure&) {
        return {}; // as a missing file
    }
    const std::vector<std::string> lines = linesOf(bytes);
    const auto at = findKey(lines, section, key);
    if (!at) return {};
    const std::string& line = lines[*at];
    return LegacyText::Left(profileValue(std::string_view(line).substr(parse(line).valueAt)), kBufferSize - 1);
}

std::string IniFile::unreadable() const
{
    try {
        loadBytes(path_);
    } catch (const Failure& e) {
        return e.what();
    }
    return {};
}

IniFile::WriteResult IniFile::write(std::string_view section, std::string_view key, std::string_view value) const
{
    try {
        writeKey(section, key, value);
    } catch (const LockUnusable& e) {
        return {false, e.what(), true};
    } catch (const ReadsOtherwise& e) {
        return {false, e.what(), false, true};
    } catch (const Failure& e) {
        return {false, e.what()};
    }
    return {true, {}};
}

void IniFile::writeKey(std::string_view section, std::string_view key, std::string_view value) const
{
    // Names and values that would break the line structure of the file are refused.
    const std::string_view sectionName = trimBlanks(section);
    const std::string_view keyName = trimBlanks(key);
    if (sectionName.empty() || keyName.empty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        hasLineBreakOrNul(value) || sectionName.find(']') != std::string_view::npos ||
        keyName.find('=') != std::string_view::npos || keyName.front() == '[' || keyName.front() == ';')
        fail("cannot write", path_, "the section, key or value would break its lines");

    // A link is followed, so the file it names is the one replaced.
    fs::path target = path_;
    std::error_code ec;
    if (fs::is_symlink(path_, ec)) {
        target = fs::weakly_canonical(path_, ec);
        if (ec) fail("cannot write", path_, ec.message());
    }
    // What killed rewrites left beside the file goes, also when nothing is written.
    OutputFile::removeAbandoned(target);
    // A key that already holds the value is not written: the file is not touched.
    if (holds(loadBytes(target), sectionName, keyName, value)) return;

    // A file the user may not write is left alone.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0
        && ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        fail("cannot write", target, "it is read-only");

    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    fs::create_directories(folder, ec); // a failure shows when the lock file is made

    // Our programs rewrite the file one at a time, each from the file as it then is.
    // Another program may still rewrite it meanwhile: the change is then made again on
    // its version.
    const fs::path lockFile = folder / (target.filename().string() + ".lock");
    std::optional<FileLock> lock;
    try {
        lock = FileLock::acquire(lockFile, kLockWait);
    } catch (const std::system_error& e) {
        struct stat at {};
        if (::lstat(lockFile.c_str(), &at) == 0 && !S_ISREG(at.st_mode))
            throw LockUnusable("cannot write " + target.string() + ": " + e.what());
        fail("cannot write", target, e.what());
    }
    if (!lock)
        fail("cannot write", target, "another program has held its lock " + lockFile.string() + " for " +
                                         std::to_string(kLockWait.count()) + " seconds");
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string bytes = loadBytes(target);
        if (holds(bytes, sectionName, keyName, value)) return;
        if (replaceFile(target, withKey(target, bytes, sectionName, keyName, value), bytes, beforeReplace_)
            == Replaced::Yes)
            return;
    }
    fail("cannot write", target, "other programs kept rewriting it");
}

std::filesystem::path IniFile::windowsDirectory()
{
    if (std::string windir = environment("WINDIR"); !windir.empty()) return windir;
    // Per the XDG rules a relative XDG_CONFIG_HOME is ignored.
    if (fs::path config = environment("XDG_CONFIG_HOME"); config.is_absolute()) return config / "zel";
    return homeDirectory() / ".config" / "zel";
}

IniFile IniFile::qv000()
{
    // The name is spelled in capitals; an existing file of another case is the same file.
    return IniFile(Paths::resolve(windowsDirectory() / "QV000.INI"));
}
