#pragma once

#include "FileLock.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

// Per-user single-instance lock of a program: a lock file named after the program in
// $XDG_RUNTIME_DIR (else the temporary folder), held with an advisory lock for the life
// of this object. The lock goes away with the process, so a crash leaves nothing stale.
class InstanceLock {
public:
    // nullopt when another holder has the lock (another process, or another live
    // InstanceLock of this one). Throws std::system_error when the lock file cannot be
    // opened, std::invalid_argument when the name is not a plain file name.
    static std::optional<InstanceLock> acquire(std::string_view programName);
    // Same in an explicit folder (tests).
    static std::optional<InstanceLock> acquireIn(const std::filesystem::path& folder,
                                                 std::string_view programName);

private:
    explicit InstanceLock(FileLock lock) : lock_(std::move(lock)) {}
    FileLock lock_;
};
