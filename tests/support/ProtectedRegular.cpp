/*
 * Reads and writes the kernel setting through its /proc file. The constructor saves the text read
 * before writing the new value, and restore or the destructor writes that saved text back. The
 * saved text is cleared once written, so it is put back only once. unavailable probes by writing
 * back the value already there.
 */
#include "ProtectedRegular.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr const char* kSetting = "/proc/sys/fs/protected_regular";

// The setting's value as the kernel gives it ("0\n"); throws when it cannot be read.
std::string read()
{
    const int fd = ::open(kSetting, O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("cannot read ") + kSetting + ": " + std::strerror(errno));
    char buffer[16] = {};
    // At most 15 bytes are read, and the text keeps its trailing newline, so write later puts back
    // exactly what was read.
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    // errno is saved before close, which may change it.
    const int code = errno;
    ::close(fd);
    if (n <= 0) throw std::runtime_error(std::string("cannot read ") + kSetting + ": " + std::strerror(code));
    return std::string(buffer, static_cast<std::size_t>(n));
}

// Writes `value`; "" when done, else why not.
std::string write(const std::string& value)
{
    const int fd = ::open(kSetting, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot write ") + kSetting + ": " + std::strerror(errno);
    const bool whole = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    const int code = errno;
    ::close(fd);
    return whole ? std::string() : std::string("cannot write ") + kSetting + ": " + std::strerror(code);
}

} // namespace

std::string ProtectedRegular::unavailable()
{
    try {
        // Written with the value it holds: nothing changes, and what refuses it shows.
        const std::string why = write(read());
        return why.empty() ? why : "fs.protected_regular cannot be set here: " + why;
    } catch (const std::exception& e) {
        return std::string("fs.protected_regular cannot be set here: ") + e.what();
    }
}

bool ProtectedRegular::required() { return std::getenv("CI") != nullptr; }

ProtectedRegular::ProtectedRegular(int value) : before_(read())
{
    if (const std::string why = write(std::to_string(value)); !why.empty()) {
        before_.reset();
        throw std::runtime_error(why);
    }
}

ProtectedRegular::~ProtectedRegular()
{
    // A failure here is ignored, since a destructor cannot throw; restore is the call that reports
    // one.
    if (before_) write(*before_);
}

void ProtectedRegular::restore()
{
    if (!before_) return;
    const std::string why = write(*before_);
    if (!why.empty()) throw std::runtime_error(why + " (fs.protected_regular left changed)");
    // Cleared only after a successful write, so after a failed restore the destructor tries again.
    before_.reset();
}
