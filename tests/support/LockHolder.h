#pragma once

#include <sys/types.h>

#include <filesystem>

// A process of its own holding the advisory lock on `file` (the lock FileLock takes) for
// the life of the object, as a program stopped or hung while holding it would. The lock
// is held once the constructor returns; the process is killed and reaped when the object
// goes (also when stopped).
//
//     LockHolder holder(windows / "QV000.INI.lock");
class LockHolder {
public:
    // Throws std::runtime_error when the process cannot take the lock.
    explicit LockHolder(const std::filesystem::path& file);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder();

    // Stops the process (SIGSTOP) as a program stopped while holding the lock; returns once
    // it is stopped. The lock stays held, also when the process is hung up and continued
    // (as a stopped process is when the command that started the tests ends before them).
    void stop();

private:
    pid_t pid_ = -1;
};
