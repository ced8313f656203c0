#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string describe(mode_t mode)
{
    if (S_ISLNK(mode)) return "is a symbolic link, not a regular file";
    if (S_ISDIR(mode)) return "is a directory, not a regular file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// The reason an open failed, told from what stands at the name where that says more
// than the error number (O_NOFOLLOW reports a link as ELOOP, a pipe without reader as
// ENXIO).
std::string openFailure(const fs::path& file, int code)
{
    struct stat st {};
    if (code != ENOENT && ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return describe(st.st_mode);
    return std::strerror(code);
}

[[noreturn]] void fail(const fs::path& file, int code, const std::string& reason)
{
    throw OutputFile::Error(file, code, reason);
}

// Opens `file` for writing with `flags` added: never through a link, never waiting on a
// pipe or a device, only a regular file kept open.
int openRegular(const fs::path& file, int flags)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0666);
    if (fd < 0) {
        const int code = errno;
        fail(file, code, openFailure(file, code));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        ::close(fd);
        fail(file, S_ISREG(st.st_mode) ? code : EINVAL, S_ISREG(st.st_mode) ? std::strerror(code) : describe(st.st_mode));
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        fail(file, code, std::strerror(code));
    }
    return fd;
}

// A name no other writer uses, beside `file` and hidden: ".<name>.<pid>-<n>.tmp".
fs::path temporaryName(const fs::path& file, unsigned attempt)
{
    static std::atomic<unsigned long> counter{0};
    const auto ticks = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%lx%lx%x.tmp", static_cast<long>(::getpid()), counter++,
                  ticks & 0xffffff, attempt);
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

// Refuses a name where something other than a regular file stands.
void requireRegularOrNothing(const fs::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) fail(file, EINVAL, describe(st.st_mode));
        return;
    }
    const int code = errno;
    if (code != ENOENT) fail(file, code, std::strerror(code));
}

} // namespace

OutputFile::Error::Error(const fs::path& file, int code, const std::string& reason)
    : std::runtime_error("cannot write " + file.string() + ": " + reason), file_(file), code_(code)
{
}

long OutputFile::Error::legacyNumber() const
{
    if (code_ == ENOENT || code_ == ENOTDIR) return 76;
    if (code_ == ENOSPC || code_ == EFBIG || code_ == EDQUOT) return 61;
    return 75;
}

OutputFile::OutputFile(fs::path file, int fd, fs::path temporary)
    : file_(std::move(file)), temporary_(std::move(temporary)), fd_(fd)
{
}

OutputFile::OutputFile(const fs::path& file, Mode mode) : file_(file)
{
    switch (mode) {
    case Mode::Replace:
        fd_ = openRegular(file, O_CREAT);
        // Emptied only once it is known to be a regular file.
        if (::ftruncate(fd_, 0) != 0) {
            const int code = errno;
            discard();
            fail(file, code, std::strerror(code));
        }
        break;
    case Mode::Append:
        fd_ = openRegular(file, O_CREAT | O_APPEND);
        break;
    case Mode::CreateNew:
        fd_ = openRegular(file, O_CREAT | O_EXCL);
        break;
    }
}

OutputFile OutputFile::aside(const fs::path& file)
{
    for (unsigned attempt = 0;; ++attempt) {
        const fs::path temporary = temporaryName(file, attempt);
        // O_EXCL: a new file of our own, never one that stands there already.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return OutputFile(file, fd, temporary);
        const int code = errno;
        if (code != EEXIST || attempt >= 100) fail(file, code, std::strerror(code));
    }
}

void OutputFile::writeWhole(const fs::path& file, std::string_view bytes)
{
    OutputFile out = aside(file);
    out.write(bytes);
    out.commit();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1))
{
    other.temporary_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

void OutputFile::write(std::string_view bytes)
{
    if (fd_ < 0) fail(file_, EBADF, "the file is not open");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            fail(file_, code, std::strerror(code));
        }
        // A write that takes nothing is a full disk that did not say so.
        if (n == 0) fail(file_, ENOSPC, std::strerror(ENOSPC));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::setMode(unsigned mode)
{
    if (fd_ < 0) fail(file_, EBADF, "the file is not open");
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        const int code = errno;
        fail(file_, code, std::strerror(code));
    }
}

void OutputFile::closeChecked()
{
    if (fd_ < 0) return;
    // A file others read is on the disk before its name shows.
    const bool saved = temporary_.empty() || ::fsync(fd_) == 0;
    const int syncCode = errno;
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    const int code = saved ? errno : syncCode;
    if (!saved || !closed) fail(file_, code, std::strerror(code));
}

void OutputFile::close()
{
    try {
        closeChecked();
    } catch (const Error&) {
        discard();
        throw;
    }
}

void OutputFile::commit()
{
    if (temporary_.empty()) fail(file_, EINVAL, "the file was not written aside");
    close();
    requireRegularOrNothing(file_);
    if (::rename(temporary_.c_str(), file_.c_str()) != 0) {
        const int code = errno;
        discard();
        fail(file_, code, std::strerror(code));
    }
    temporary_.clear();
}

bool OutputFile::commitNew(const fs::path& name)
{
    if (temporary_.empty()) fail(name, EINVAL, "the file was not written aside");
    close();
    // A hard link never replaces what stands at its name.
    if (::link(temporary_.c_str(), name.c_str()) != 0) {
        int code = errno;
        if (code == EPERM || code == EOPNOTSUPP || code == ENOSYS) {
            // A file system without hard links: a rename that does not replace either.
            if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
                temporary_.clear();
                file_ = name;
                return true;
            }
            code = errno;
        }
        if (code == EEXIST) return false;
        discard();
        fail(name, code, std::strerror(code));
    }
    // The file is in place under its name; a temporary name that cannot be removed is
    // only a hidden second name of the same whole file.
    ::unlink(std::exchange(temporary_, {}).c_str());
    file_ = name;
    return true;
}
