#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Bytes a run sets aside to read back later, in a file of its own that no folder names:
// no other program sees it, locks it or waits on it, and it is gone when the object goes
// or its process ends (also when killed). It is made in the system's temporary folder
// (TMPDIR, else /tmp), never in a shared one.
//
//   ScratchFile aparte;
//   aparte.append(bytes);
//   aparte.read(0, aparte.size(), texto);
class ScratchFile {
public:
    // Throws OutputFile::Error naming the folder, and TMPDIR as what named it (or /tmp as
    // where it was made without it), when the file cannot be made there.
    ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();

    // Adds `bytes` at the end. Throws OutputFile::Error (a full disk as well): the size
    // then still counts only what was added whole before.
    void append(std::string_view bytes);
    std::uintmax_t size() const { return size_; }
    // Up to `count` bytes from `offset` into `into` (what it held is replaced).
    void read(std::uintmax_t offset, std::size_t count, std::string& into) const;

private:
    std::filesystem::path folder_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};
