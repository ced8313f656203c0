/*
 * Writes the bytes to a new file beside the target name and keeps a descriptor on it. putOnceThere
 * renames that file over the name, and bytes() still reads it through the descriptor, whatever
 * later replaces the name. Unless it was put, the destructor removes the file beside.
 */
#include "OutsideFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

OutsideFile::OutsideFile(std::filesystem::path name, const std::string& bytes)
    : name_(std::move(name)), beside_(name_.parent_path() / ("ajeno-" + name_.filename().string()))
{
    // O_EXCL makes the constructor throw when something already stands at the beside name, instead
    // of reusing it.
    fd_ = ::open(beside_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), beside_.string());
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot write " + beside_.string());
}

OutsideFile::~OutsideFile()
{
    ::close(fd_);
    if (!put_) ::unlink(beside_.c_str());
}

bool OutsideFile::putOnceThere()
{
    std::error_code ec;
    // symlink_status counts a dangling symbolic link as standing there; a status error reads as
    // nothing there.
    if (put_ || !std::filesystem::exists(std::filesystem::symlink_status(name_, ec))) return put_;
    std::filesystem::rename(beside_, name_);
    put_ = true;
    return true;
}

std::string OutsideFile::bytes() const
{
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0) throw std::system_error(errno, std::generic_category(), name_.string());
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}
