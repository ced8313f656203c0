#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <filesystem>
#include <string>

// A folder on a file system that stores ACLs without applying them, as a FUSE mount does
// whose server did not declare POSIX ACL support (bindfs): the ACL a file is given is kept
// and read back, and the kernel checks an open by the permission bits alone.
//   - Bindfs: a bindfs mount of a folder of the test's, where the machine has bindfs and
//     lets the test mount it (unavailable() says why not); the real thing.
//   - Seam: a folder of the test's that statfs() and fstatfs() show as a FUSE mount (the
//     seam FuseStatfsSeam, linked into the test program and given the programs it runs by
//     environment()), so that the programs' logic runs on every machine; its file system
//     applies the ACLs it stores, so a test there gives its files none.
// Made for a test process of the super-user.
class AclsNotAppliedFolder {
public:
    enum class Kind { Bindfs, Seam };

    explicit AclsNotAppliedFolder(Kind kind);
    AclsNotAppliedFolder(const AclsNotAppliedFolder&) = delete;
    AclsNotAppliedFolder& operator=(const AclsNotAppliedFolder&) = delete;
    ~AclsNotAppliedFolder();

    Kind kind() const { return kind_; }
    // Why there is no such folder here; "" when there is.
    const std::string& unavailable() const { return unavailable_; }
    // The folder (open to all, as the super-user's temporary folders are not).
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // What a program run on the folder needs in its environment (the seam's).
    ChildProcess::Environment environment() const;
    // "a bindfs mount", "a folder shown as a FUSE mount (the seam)".
    std::string describe() const;

private:
    Kind kind_;
    TempDir under_;
    std::filesystem::path path_;
    std::filesystem::path seamLibrary_;
    std::string unavailable_;
    bool mounted_ = false;
};
