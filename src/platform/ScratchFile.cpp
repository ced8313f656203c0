/*
 * Each ScratchFile holds a raw descriptor to a file no folder names. The constructor makes it,
 * append writes at the tracked end with pwrite and read fetches any range with pread, so neither
 * uses the descriptor's shared position. Every failure goes through fail, which throws
 * OutputFile::Error with the folder and the errno text. Moves leave -1 behind, so only the holder
 * closes the descriptor.
 */
#include "ScratchFile.h"

#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& folder, int code, const std::string& what)
{
    throw OutputFile::Error(folder, code, what + ": " + std::strerror(code));
}

const char* temporaryFolderVariable()
{
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : nullptr;
}

} // namespace

ScratchFile::ScratchFile()
    : folder_(temporaryFolderVariable() ? fs::path(temporaryFolderVariable()) : fs::path("/tmp"))
{
    // Where it is made, as a message names it: the folder TMPDIR names, else /tmp.
    const std::string where = std::string("a private file cannot be made in the temporary folder ")
                              + (temporaryFolderVariable() ? "TMPDIR names" : "(/tmp: TMPDIR is not set)");
    // A file without a name (O_TMPFILE); where the file system has none, a name of its own
    // removed at once.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    // Only the answers a kernel or file system without O_TMPFILE gives (EOPNOTSUPP, EISDIR,
    // EINVAL) fall back to a named file; any other error is thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(folder_, errno, where);
    std::string name = (folder_ / "zel-scratch.XXXXXX").string();
    // mkostemp turns XXXXXX into a unique suffix and creates the file for its owner alone;
    // unlinking it at once leaves the descriptor as the only way in.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) fail(folder_, errno, where);
    ::unlink(name.c_str());
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0))
{
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ScratchFile::~ScratchFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void ScratchFile::append(std::string_view bytes)
{
    // size_ moves only once every byte is written: at size 10, adding 5 bytes with 3 written
    // before an error leaves size 10, and the next append writes over them.
    for (std::uintmax_t at = size_; !bytes.empty();) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(folder_, n < 0 ? errno : ENOSPC, "a private file set aside there cannot be written");
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += static_cast<std::uintmax_t>(n);
        if (bytes.empty()) size_ = at;
    }
}

void ScratchFile::read(std::uintmax_t offset, std::size_t count, std::string& into) const
{
    // Sized to count, then cut to what was read, so reading past the end gives fewer bytes: at
    // size 10, read(8, 5) leaves 2.
    into.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, into.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(folder_, errno, "a private file set aside there cannot be read");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    into.resize(got);
}
