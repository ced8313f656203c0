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
    // The lock the programs' own writers of a shared file take on it (see OutputFile): an
    // open-file-description lock (fcntl) on an open descriptor of the file itself, released
    // by release() or when that descriptor is closed. It never meets the flock() locks
    // other tools take (a person's `flock -x` on the file), and an exclusive one needs the
    // file open for writing: a user who may only read the file can take only a shared one,
    // which keeps no writer from its shared lock.
    enum class Kind { Shared, Exclusive };
    // Takes `kind` on `fd` at once: false when another holder's lock keeps it from being
    // taken. A shared lock on a descriptor open for writing only is taken exclusively (a
    // shared one needs the file open for reading). Throws as acquire().
    static bool tryHold(int fd, Kind kind, const std::filesystem::path& file);
    static void release(int fd) noexcept;
    // A lock another holder has that keeps `kind` from being taken on `fd`: its kind, and
    // whether it is of the writers' own kind (an open-file-description lock; a process's
    // record lock, lockf(), is another program's).
    struct Holder {
        Kind kind;
        bool writers;
    };
    // nullopt when none does (by now).
    static std::optional<Holder> heldAgainst(int fd, Kind kind);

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
