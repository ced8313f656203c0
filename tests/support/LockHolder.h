#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

// A process of its own holding a lock on `file` for the life of the object, as a program
// stopped or hung while holding it would. The lock is held once the constructor returns;
// the process is killed and reaped when the object goes (also when stopped).
//
//     LockHolder holder(windows / "QV000.INI.lock");              // FileLock's lock
//     LockHolder person(trace, {.lock = LockHolder::Lock::Flock}); // `flock -x Trace.txt`
//     LockHolder reader(log, {.lock = LockHolder::Lock::Posix, .exclusive = false,
//                             .readOnly = true, .user = 65534});  // lockf() by a reader
class LockHolder {
public:
    enum class Lock {
        Flock,  // flock(2), as FileLock and the `flock` command take it
        Posix,  // a process's fcntl() record lock (lockf)
        Writer, // the lock the programs' own writers of a shared file take (fcntl, per open file)
    };
    struct How {
        Lock lock = Lock::Flock;
        bool exclusive = true;
        // The file opened for reading only (it must exist), as a user who may only read it.
        bool readOnly = false;
        // Run as this user (and its group the same number), as another user of the folder.
        std::optional<uid_t> user;
        // Run as the first process of a PID namespace of its own (needs the super-user).
        bool ownPidNamespace = false;
    };

    // Why a holder of this kind cannot run here (another user or a PID namespace of its
    // own refused), tried on a file of its own; "" when it can.
    static std::string unusable(const How& how);

    // Throws std::runtime_error when the process cannot take the lock.
    explicit LockHolder(const std::filesystem::path& file) : LockHolder(file, How{}) {}
    LockHolder(const std::filesystem::path& file, const How& how);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder();

    // Stops the process (SIGSTOP) as a program stopped while holding the lock; returns once
    // it is stopped. The lock stays held, also when the process is hung up and continued
    // (as a stopped process is when the command that started the tests ends before them).
    void stop();

private:
    pid_t pid_ = -1;    // the holder
    pid_t parent_ = -1; // the process that started it in its own PID namespace, or -1
};
