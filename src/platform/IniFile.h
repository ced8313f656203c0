#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A settings file with private-profile semantics: section and key names compare
// case-insensitively, a value read is cut to the 255-character buffer (254 characters),
// a missing file, section or key gives "", and writing a key keeps every other line
// (comments, other sections, order) and replaces the file atomically.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The value as the profile reader returns it: text after "=" up to the line end,
    // cut to 254 characters. Blanks are kept; callers trim where the system trims.
    // Lines starting with ";" are comments. The file is read as Windows-1252 unless it
    // is valid UTF-8.
    std::string read(std::string_view section, std::string_view key) const;
    // Writes key=value into the section (created at the end when missing; the file and
    // its folder too). Answers false when the file cannot be written, or when a name is
    // empty or a name or the value would break the line structure (line breaks, "]" in
    // the section, "=" in the key); the old file is then left as it was. The file is
    // written in Windows-1252 with CR LF.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;

    // Folder the system calls the Windows directory: $WINDIR, else $XDG_CONFIG_HOME/zel,
    // else ~/.config/zel.
    static std::filesystem::path windowsDirectory();
    // QV000.INI in the Windows directory.
    static IniFile qv000();

    static constexpr std::size_t kBufferSize = 255;

private:
    std::filesystem::path path_;
};
