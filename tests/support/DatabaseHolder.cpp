/*
 * Starts sqlite3 on a database file with pipes to its standard input and output, sends it BEGIN
 * EXCLUSIVE and waits for its answer before the constructor returns. The input pipe stays open, so
 * the shell keeps the transaction while it waits for more. The destructor kills and reaps the
 * shell and closes both pipes.
 */
#include "DatabaseHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace {

void closeBoth(int (&fds)[2])
{
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

DatabaseHolder::DatabaseHolder(const std::filesystem::path& file)
{
    int in[2];
    int out[2];
    // With O_CLOEXEC the unused pipe ends close at exec; dup2 onto 0 and 1 clears the flag on the
    // copies the shell keeps.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        closeBoth(in);
        throw std::runtime_error("cannot make a pipe");
    }
    // Made before fork, since the child may use only system calls.
    const std::string name = file.string();
    pid_ = ::fork();
    if (pid_ < 0) {
        closeBoth(in);
        closeBoth(out);
        throw std::runtime_error("cannot start a process");
    }
    if (pid_ == 0) {
        // Only system calls from here: the test process may have other threads.
        if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0) ::_exit(126);
        ::execlp("sqlite3", "sqlite3", "-batch", name.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];

    // The shell handles its input in order, so 'held' comes back only after BEGIN EXCLUSIVE has
    // been handled.
    const std::string script = "BEGIN EXCLUSIVE;\nSELECT 'held';\n";
    std::string answer;
    if (::write(input_, script.data(), script.size()) == static_cast<ssize_t>(script.size())) {
        char buffer[64];
        while (answer.find("held\n") == std::string::npos) {
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // End of file, e.g. when sqlite3 could not be started and the child exited 127, ends
            // the wait with no "held".
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    if (answer.find("held\n") == std::string::npos) {
        // The destructor does not run when a constructor throws, so it is called here to kill the
        // shell and close the pipes.
        this->~DatabaseHolder();
        throw std::runtime_error("sqlite3 could not hold a write transaction on " + name + ": " + answer);
    }
}

DatabaseHolder::~DatabaseHolder()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    input_ = output_ = -1;
}
