// A stand-in for a FUSE mount that stores ACLs without applying them, where the machine
// cannot make one: statfs() and fstatfs() answer FUSE's file system type for every file
// under the folder ZEL_SEAM_FUSE_FOLDER names (as a FUSE mount answers them), and as the
// kernel does for any other. Linked into a test program, or given a program through
// LD_PRELOAD; with the variable unset it changes nothing.

#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kFuseSuperMagic = 0x65735546;

// Whether `path` (absolute, or from the working folder) lies under the folder named.
bool underSeam(const char* path)
{
    const char* folder = std::getenv("ZEL_SEAM_FUSE_FOLDER");
    if (!folder || !*folder || !path) return false;
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        full = std::string(cwd) + "/" + full;
    }
    const std::string root = folder;
    return full == root || full.starts_with(root.ends_with('/') ? root : root + "/");
}

bool fdUnderSeam(int fd)
{
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return underSeam(target);
}

int answered(long rc, struct statfs* buf, bool seam)
{
    if (rc != 0) return -1;
    if (seam) buf->f_type = kFuseSuperMagic;
    return 0;
}

} // namespace

extern "C" {

int statfs(const char* path, struct statfs* buf)
{
    const int saved = errno;
    const bool seam = underSeam(path);
    errno = saved;
    return answered(::syscall(SYS_statfs, path, buf), buf, seam);
}

int fstatfs(int fd, struct statfs* buf)
{
    const int saved = errno;
    const bool seam = fdUnderSeam(fd);
    errno = saved;
    return answered(::syscall(SYS_fstatfs, fd, buf), buf, seam);
}

// The same under the names the large-file interface gives them (one structure on 64-bit
// systems).
int statfs64(const char* path, struct statfs64* buf) { return statfs(path, reinterpret_cast<struct statfs*>(buf)); }
int fstatfs64(int fd, struct statfs64* buf) { return fstatfs(fd, reinterpret_cast<struct statfs*>(buf)); }
}
