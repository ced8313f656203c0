#include "OpenExistingOrNew.h"

#include <fcntl.h>

#include <cerrno>

namespace {

int openRetried(const char* file, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(file, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

int openExistingOrNew(const std::filesystem::path& file, int flags, mode_t mode, bool* created)
{
    if (created) *created = false;
    if ((flags & O_CREAT) == 0 || (flags & O_EXCL) != 0) {
        const int fd = openRetried(file.c_str(), flags, mode);
        if (fd >= 0 && created) *created = (flags & O_CREAT) != 0;
        return fd;
    }
    const int existing = flags & ~O_CREAT;
    for (int turn = 0;; ++turn) {
        if (const int fd = openRetried(file.c_str(), existing, 0); fd >= 0 || errno != ENOENT) return fd;
        if (const int fd = openRetried(file.c_str(), existing | O_CREAT | O_EXCL, mode); fd >= 0) {
            if (created) *created = true;
            return fd;
        }
        // Made by another program meanwhile: opened as it is on the next turn. Each turn that
        // finds the name changed needs another program to make or remove the file in between:
        // no wait, a bound on the turns.
        if (errno != EEXIST || turn + 1 >= kOpenExistingOrNewTurns) return -1;
    }
}
