#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// A settings file with private-profile semantics: section and key names compare
// case-insensitively, a value read is cut to the 255-character buffer (254 characters),
// a missing file, section or key gives "", and writing a key keeps every other line
// byte for byte (comments, other sections, order, encoding) and replaces the file
// atomically.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The value as the profile reader returns it: text after "=" up to the line end,
    // blanks and tabs around it removed, then one pair of surrounding quotes ("..." or
    // '...'), cut to 254 characters. Lines starting with ";" are comments. The file is
    // read as Windows-1252 unless it is valid UTF-8. A file that cannot be read (no
    // permission, or not a regular file: a folder, a named pipe, a device) reads as a
    // missing one; it is opened without waiting, so a pipe at its name never holds the
    // reader up. unreadable() tells why.
    std::string read(std::string_view section, std::string_view key) const;
    // "" when the file can be read or is missing; else why it cannot, naming it.
    std::string unreadable() const;

    // The outcome of write(): true when the key holds the value; else `problem` says
    // why, naming the file.
    struct WriteResult {
        bool written = false;
        std::string problem;
        // Nothing can be written until someone clears the lock file's name: what stands
        // there is not a regular file (a named pipe, a folder, a link).
        bool lockUnusable = false;
        // Left undone because the file written would read otherwise (a Windows-1252 file
        // whose bytes would then all be valid UTF-8): it stays so until someone changes it.
        bool readsOtherwise = false;
        explicit operator bool() const { return written; }
    };
    // Writes key=value into the section (created at the end when missing; the file and
    // its folder too). Only that key's line changes: every other byte of the file, its
    // line ends and its encoding stay (a file that is valid UTF-8 stays UTF-8, one in
    // Windows-1252 stays so; a new or plain-ASCII file takes Windows-1252 when the text
    // fits it, else UTF-8). Answers false, leaving the file as it was, when the file
    // cannot be written or is read-only (no write permission for anyone, or none for
    // this user), when a name is empty or a name or the value would break the line
    // structure (line breaks, "]" in the section, "=" in the key), or when the value
    // has a character the file's encoding cannot hold, or when the file written would read
    // otherwise: a Windows-1252 file whose bytes would then all be valid UTF-8 (a plain-ASCII
    // file then takes the new text in UTF-8 instead).
    // A key that already reads as the value is not written (the file is not touched).
    // Our programs rewrite the file one at a time, under an advisory lock on the file
    // "<name>.lock" beside it, each from the file as it is once the lock is theirs; a
    // file another program rewrote meanwhile is read again and the change made on it.
    // The lock is waited for at most kLockWait: when another holder keeps it longer (a
    // program stopped or hung while holding it) the write answers false, the file as it
    // was. The new file keeps the permission bits of the one it replaces.
    WriteResult write(std::string_view section, std::string_view key, std::string_view value) const;

    static constexpr std::chrono::seconds kLockWait{5};

    // Called during each rewrite once the new file is written aside, just before the
    // file is read again to see whether another program has rewritten it meanwhile: a
    // test rewrites it there as another program would.
    void setBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

    // Folder the system calls the Windows directory: $WINDIR, else $XDG_CONFIG_HOME/zel,
    // else ~/.config/zel.
    static std::filesystem::path windowsDirectory();
    // QV000.INI in the Windows directory.
    static IniFile qv000();

    static constexpr std::size_t kBufferSize = 255;

private:
    // write(), throwing what stops it.
    void writeKey(std::string_view section, std::string_view key, std::string_view value) const;

    std::filesystem::path path_;
    std::function<void()> beforeReplace_;
};
