#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

// An exclusive advisory lock on a lock file, held for the life of this object and
// released when it goes (or its process ends, so a crash leaves nothing stale). The
// lock file is created when missing and stays: removing it could let a second process
// lock a file the next one no longer sees. A link, FIFO or device at its name is
// refused, never followed or waited on.
class FileLock {
public:
    // Waits until the lock is free. Throws std::system_error naming the file when it
    // cannot be opened or locked.
    static FileLock acquire(const std::filesystem::path& file);
    // Waits at most `limit` for the lock: nullopt when another holder still has it then
    // (a holder may be stopped or hung for ever). Throws as acquire().
    static std::optional<FileLock> acquire(const std::filesystem::path& file, std::chrono::milliseconds limit);
    // nullopt at once when another holder has the lock (another process, or another live
    // FileLock of this one on the same file). Throws as acquire().
    static std::optional<FileLock> tryAcquire(const std::filesystem::path& file);
    // A shared lock on the open file `fd` (the lock acquire() takes on it is exclusive),
    // waiting at most `limit`: false when a holder of the exclusive lock still has it
    // then. Released by flock(fd, LOCK_UN) or when the file is closed. Throws as
    // acquire().
    static bool share(int fd, const std::filesystem::path& file, std::chrono::milliseconds limit);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The open lock file, for a holder that notes something in it.
    int descriptor() const { return fd_; }

private:
    explicit FileLock(int fd) : fd_(fd) {}
    static std::optional<FileLock> lock(const std::filesystem::path& file, bool wait);
    // flock(fd, operation) tried until it is taken or `limit` has passed.
    static bool lockWithin(int fd, int operation, const std::filesystem::path& file, std::chrono::milliseconds limit);
    int fd_ = -1;
};
