#pragma once

#include <sys/types.h>

#include <filesystem>

// Another program holding a write transaction on a database file: the engine's own shell
// (sqlite3) in a process of its own, inside BEGIN EXCLUSIVE for the life of the object,
// as another user's program in the middle of a long save would. The transaction is held
// once the constructor returns; the process is killed and reaped when the object goes
// (its transaction wrote nothing, so nothing is left to roll back).
//
//     DatabaseHolder other(folder / "zel.db");
//     // every write of this process now waits its busy timeout and fails
class DatabaseHolder {
public:
    // Throws std::runtime_error when the process cannot start or take the transaction.
    explicit DatabaseHolder(const std::filesystem::path& file);
    DatabaseHolder(const DatabaseHolder&) = delete;
    DatabaseHolder& operator=(const DatabaseHolder&) = delete;
    ~DatabaseHolder();

private:
    pid_t pid_ = -1;
    int input_ = -1;  // the shell's standard input, kept open so that it waits for more
    int output_ = -1; // its standard output
};
