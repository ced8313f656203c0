#include "FileLock.h"

#include "OpenExistingOrNew.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::filesystem::path& file)
{
    throw std::system_error(error, std::generic_category(), what + " " + file.string());
}

int openLockFile(const std::filesystem::path& file)
{
    // O_NONBLOCK: a FIFO at the name must not hold the open up; it is refused below. One
    // that stands there is opened as it is, never with O_CREAT (see openExistingOrNew).
    constexpr int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = openExistingOrNew(file, O_RDWR | flags, 0644);
    // A lock file made by another user may be readable only; the lock works as well.
    if (fd < 0 && errno == EACCES) fd = openExistingOrNew(file, O_RDONLY | flags, 0644);
    if (fd < 0) fail(errno, "cannot open the lock file", file);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fail(EINVAL, "not a regular file: the lock file", file);
    }
    return fd;
}

} // namespace

FileLock FileLock::acquire(const std::filesystem::path& file) { return *lock(file, true); }

std::optional<FileLock> FileLock::tryAcquire(const std::filesystem::path& file) { return lock(file, false); }

std::optional<FileLock> FileLock::acquire(const std::filesystem::path& file, std::chrono::milliseconds limit)
{
    const int fd = openLockFile(file);
    if (lockWithin(fd, LOCK_EX, file, limit)) return FileLock(fd);
    ::close(fd);
    return std::nullopt;
}

namespace {

// The whole file, as one range: the writers' locks cover all of it.
struct flock wholeFile(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

short lockType(int fd, FileLock::Kind kind)
{
    if (kind == FileLock::Kind::Exclusive) return F_WRLCK;
    const int status = ::fcntl(fd, F_GETFL);
    return status >= 0 && (status & O_ACCMODE) == O_WRONLY ? F_WRLCK : F_RDLCK;
}

} // namespace

bool FileLock::tryHold(int fd, Kind kind, const std::filesystem::path& file)
{
    // A shared lock is tried as such first: the kernel refuses it (EBADF) on a descriptor
    // not open for reading, which then takes it exclusively. The writers open their files
    // for reading where they may, so a write asks for no look at the descriptor first.
    struct flock range = wholeFile(kind == Kind::Exclusive ? F_WRLCK : F_RDLCK);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EBADF && range.l_type == F_RDLCK) {
            range.l_type = F_WRLCK;
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) return false;
        fail(errno, "cannot lock", file);
    }
}

void FileLock::release(int fd) noexcept
{
    struct flock range = wholeFile(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &range);
}

std::optional<FileLock::Holder> FileLock::heldAgainst(int fd, Kind kind)
{
    struct flock range = wholeFile(lockType(fd, kind));
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) return std::nullopt;
    // The kernel gives an open-file-description lock no process (-1); a record lock names
    // its process (0 when it is not seen from here).
    return Holder{range.l_type == F_WRLCK ? Kind::Exclusive : Kind::Shared, range.l_pid == -1};
}

bool FileLock::lockWithin(int fd, int operation, const std::filesystem::path& file, std::chrono::milliseconds limit)
{
    // flock() has no time limit of its own: the lock is tried again, at growing intervals
    // (a holder normally keeps it for a moment), until it is ours or the time is up.
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + limit;
    std::chrono::milliseconds pause = 1ms;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) fail(errno, "cannot lock", file);
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

std::optional<FileLock> FileLock::lock(const std::filesystem::path& file, bool wait)
{
    const int fd = openLockFile(file);
    int rc;
    do {
        rc = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (!wait && error == EWOULDBLOCK) return std::nullopt;
        fail(error, "cannot lock", file);
    }
    return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_);
}
