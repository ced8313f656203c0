/*
 * Edits a file through its existing inode with equal-length replacements, then sets its access and
 * modification times back to those from before, so only its change time moves.
 */
#include "RewriteInPlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

bool rewriteInPlaceTimesKept(const std::filesystem::path& file, const std::string& from, const std::string& to)
{
    if (from.size() != to.size()) return false;
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) return false;
    timespec now {};
    // Busy-waits until the coarse realtime clock is past the file's last change. For example, with
    // a ctime of 100.5 s it waits for a reading above that, so the write lands in a later tick.
    do {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < before.st_ctim.tv_sec
             || (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec <= before.st_ctim.tv_nsec));

    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool found = false;
    // The search resumes after each replacement, so a `to` that contains `from` is not replaced
    // again.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
        found = true;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // No O_TRUNC: with equal sizes the bytes are overwritten in place, keeping length and inode.
    const bool written = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const bool put = ::futimens(fd, times) == 0;
    ::close(fd);
    struct stat after {};
    return found && written && put && ::stat(file.c_str(), &after) == 0 && after.st_size == before.st_size
           && after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}
