#pragma once

#include <filesystem>
#include <string>

// An exFAT file system through FUSE (exfat-fuse, as a desktop mounts a USB disk or a
// Windows share): no hard links (link() answers EPERM) and no rename that does not replace
// (renameat2 with RENAME_NOREPLACE answers EINVAL). A fresh image file `image` on a loop
// device, mounted at the empty folder `at`, open to every user (allow_other, every file
// 0777). Unmounted, and its loop device let go, when the object goes.
class ExfatThroughFuse {
public:
    ExfatThroughFuse(const std::filesystem::path& image, const std::filesystem::path& at);
    ExfatThroughFuse(const ExfatThroughFuse&) = delete;
    ExfatThroughFuse& operator=(const ExfatThroughFuse&) = delete;
    ~ExfatThroughFuse();

    // Why it is not mounted (no exfat-fuse or exfatprogs, no /dev/fuse or loop devices, the
    // machine refuses the mount); "" when it is.
    const std::string& unusable() const { return why_; }
    const std::filesystem::path& path() const { return at_; }

private:
    std::filesystem::path at_;
    std::string device_; // the loop device, once attached
    bool mounted_ = false;
    std::string why_;
};
