#include "AclsNotAppliedFolder.h"

#include "ChildProcess.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr long kFuseSuperMagic = 0x65735546;

void openToAll(const fs::path& path, mode_t mode)
{
    if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path.string() + ": " + std::strerror(errno));
}

} // namespace

AclsNotAppliedFolder::AclsNotAppliedFolder(Kind kind)
    : kind_(kind)
{
    openToAll(under_.path(), 0755);
    if (kind == Kind::Seam) {
        // The seam's library where every user's program may load it.
        seamLibrary_ = under_ / "seam" / fs::path(ZEL_FUSE_SEAM_LIBRARY).filename();
        fs::create_directories(seamLibrary_.parent_path());
        fs::copy_file(ZEL_FUSE_SEAM_LIBRARY, seamLibrary_);
        openToAll(seamLibrary_.parent_path(), 0755);
        openToAll(seamLibrary_, 0755);
        path_ = under_ / "shown-as-fuse";
        fs::create_directories(path_);
        openToAll(path_, 0755);
        ::setenv("ZEL_SEAM_FUSE_FOLDER", path_.c_str(), 1);
        struct statfs st {};
        if (::statfs(path_.c_str(), &st) != 0 || st.f_type != kFuseSuperMagic)
            throw std::runtime_error("the seam FuseStatfsSeam is not linked into this test program");
        return;
    }
    const fs::path bindfs = ChildProcess::onPath("bindfs");
    if (bindfs.empty()) {
        unavailable_ = "bindfs is not installed (scripts/setup.sh installs it): no FUSE mount to try";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        unavailable_ = std::string("no FUSE device here (/dev/fuse: ") + std::strerror(errno) + ")";
        return;
    }
    const fs::path source = under_ / "source";
    path_ = under_ / "mount";
    fs::create_directories(source);
    fs::create_directories(path_);
    openToAll(source, 0755);
    // bindfs shows every user the source's owners and permissions as they are, and, as
    // the super-user's mount, lets every user in (allow_other), the kernel checking
    // each open (default_permissions). Without the kernel's cache of names and attributes:
    // with it, a name count or mode changed through the mount shows only a second later
    // (a backup's link looks absent meanwhile), and the test looks at once.
    const auto r = ChildProcess::run(bindfs,
        {"-o", "attr_timeout=0,entry_timeout=0,negative_timeout=0", source.string(), path_.string()}, {},
        std::chrono::seconds(30));
    struct statfs st {};
    if (r.exitCode != 0 || ::statfs(path_.c_str(), &st) != 0 || st.f_type != kFuseSuperMagic) {
        unavailable_ = "the machine refuses a bindfs mount (bindfs exit " + std::to_string(r.exitCode.value_or(-1)) + "): " + r.output;
        if (::statfs(path_.c_str(), &st) == 0 && st.f_type == kFuseSuperMagic) ::umount2(path_.c_str(), MNT_DETACH);
        return;
    }
    mounted_ = true;
    openToAll(path_, 0755);
    // The mount stores an ACL: without that it is a file system without ACLs, not this.
    const fs::path probe = path_ / ".acl-probe";
    std::ofstream(probe) << "x";
    const std::string acl("\x02\0\0\0\x01\0\x06\0\xff\xff\xff\xff\x04\0\x04\0\xff\xff\xff\xff\x20\0\x04\0\xff\xff\xff\xff", 28);
    if (::setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        unavailable_ = std::string("the bindfs mount stores no ACL (") + std::strerror(errno) + ")";
    fs::remove(probe);
}

AclsNotAppliedFolder::~AclsNotAppliedFolder()
{
    if (kind_ == Kind::Seam) ::unsetenv("ZEL_SEAM_FUSE_FOLDER");
    // Detached: bindfs ends once nothing holds the mount; what is under it goes with the
    // test's folder.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

ChildProcess::Environment AclsNotAppliedFolder::environment() const
{
    if (kind_ != Kind::Seam) return {};
    return {{"LD_PRELOAD", seamLibrary_.string()}, {"ZEL_SEAM_FUSE_FOLDER", path_.string()}};
}

std::string AclsNotAppliedFolder::describe() const
{
    return kind_ == Kind::Bindfs ? "a bindfs mount (stores ACLs, applies none)"
                                 : "a folder shown as a FUSE mount by the seam FuseStatfsSeam";
}
