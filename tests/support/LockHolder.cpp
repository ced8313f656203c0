#include "LockHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

LockHolder::LockHolder(const std::filesystem::path& file)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    const std::string name = file.string();
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::runtime_error("cannot start a process");
    }
    if (pid_ == 0) {
        // Only system calls from here: the test process may have other threads.
        // A stopped process is hung up (SIGHUP, then SIGCONT) when the command that
        // started the tests ends before them; the holder stays, with its lock.
        struct sigaction hangUp {};
        hangUp.sa_handler = SIG_IGN;
        if (::sigaction(SIGHUP, &hangUp, nullptr) != 0) ::_exit(1);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        if (::write(ready[1], "1", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ssize_t got;
    do {
        got = ::read(ready[0], &answer, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    if (got != 1) {
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("cannot hold the lock on " + name);
    }
}

LockHolder::~LockHolder()
{
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void LockHolder::stop()
{
    if (::kill(pid_, SIGSTOP) != 0) throw std::runtime_error("cannot stop the lock holder");
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, WUNTRACED);
    } while ((done < 0 && errno == EINTR) || (done == pid_ && !WIFSTOPPED(status) && !WIFEXITED(status) && !WIFSIGNALED(status)));
    if (done != pid_ || !WIFSTOPPED(status)) throw std::runtime_error("the lock holder did not stop");
}
