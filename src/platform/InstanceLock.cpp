#include "InstanceLock.h"

#include "Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

std::optional<InstanceLock> InstanceLock::acquire(std::string_view programName)
{
    // $XDG_RUNTIME_DIR belongs to the user alone; the shared temporary folder needs the
    // user in the name, or users would lock each other out.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (fs::is_directory(runtime, ec)) return acquireIn(runtime, programName);
    }
    return acquireIn(fs::temp_directory_path(), std::string(programName) + "-" + std::to_string(::getuid()));
}

std::optional<InstanceLock> InstanceLock::acquireIn(const fs::path& folder, std::string_view programName)
{
    const fs::path file = Paths::joinPlain(folder, std::string(programName) + ".lock");
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open the lock file " + file.string());

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
    }

    // The holder's process number, for whoever wonders who holds it; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the descriptor releases the lock. The file stays: removing it could let a
// second process lock a file the next one no longer sees.
InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);
}
