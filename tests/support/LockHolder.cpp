#include "LockHolder.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Only system calls from here: the test process may have other threads.
[[noreturn]] void holdAndReport(const std::string& name, const LockHolder::How& how, int ready)
{
    // A stopped process is hung up (SIGHUP, then SIGCONT) when the command that started
    // the tests ends before them; the holder stays, with its lock.
    struct sigaction hangUp {};
    hangUp.sa_handler = SIG_IGN;
    if (::sigaction(SIGHUP, &hangUp, nullptr) != 0) ::_exit(1);
    if (how.user && (::setgroups(0, nullptr) != 0 || ::setgid(*how.user) != 0 || ::setuid(*how.user) != 0)) ::_exit(1);
    const int fd = how.readOnly ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                                : ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) ::_exit(1);
    if (how.lock == LockHolder::Lock::Flock) {
        if (::flock(fd, how.exclusive ? LOCK_EX : LOCK_SH) != 0) ::_exit(1);
    } else {
        struct flock range {};
        range.l_type = how.exclusive ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl(fd, how.lock == LockHolder::Lock::Posix ? F_SETLKW : F_OFD_SETLKW, &range) != 0) ::_exit(1);
    }
    const pid_t held = 0;
    if (::write(ready, &held, sizeof held) != sizeof held) ::_exit(1);
    for (;;) ::pause();
}

void reap(pid_t pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

LockHolder::LockHolder(const std::filesystem::path& file, const How& how)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    const std::string name = file.string();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::runtime_error("cannot start a process");
    }
    if (child == 0) {
        if (!how.ownPidNamespace) holdAndReport(name, how, ready[1]);
        // The holder is the first process of the new namespace; this one waits for it and
        // tells its id as this namespace sees it.
        if (::unshare(CLONE_NEWPID) != 0) ::_exit(1);
        const pid_t holder = ::fork();
        if (holder < 0) ::_exit(1);
        if (holder == 0) {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ::_exit(1);
            holdAndReport(name, how, ready[1]);
        }
        if (::write(ready[1], &holder, sizeof holder) != sizeof holder) ::_exit(1);
        int status = 0;
        while (::waitpid(holder, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    // 0 once it holds the lock; in its own namespace also its id as this one sees it, told
    // by its starter (before or after).
    pid_t answer[2] = {-1, -1};
    const std::size_t expected = how.ownPidNamespace ? 2 : 1;
    std::size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::read(ready[0], &answer[got], sizeof(pid_t));
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof(pid_t)) break;
        ++got;
    }
    ::close(ready[0]);
    if (how.ownPidNamespace) {
        parent_ = child;
        pid_ = answer[0] != 0 ? answer[0] : answer[1];
    } else {
        pid_ = child;
    }
    if (got != expected) {
        if (how.ownPidNamespace && pid_ > 0) ::kill(pid_, SIGKILL);
        reap(child);
        throw std::runtime_error("cannot hold the lock on " + name);
    }
}

std::string LockHolder::unusable(const How& how)
{
    char name[] = "/tmp/zel-lock-probe-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return "cannot make a file to try it on";
    ::close(fd);
    std::string why;
    if (::chmod(name, 0644) != 0) why = "cannot make a file to try it on";
    try {
        if (why.empty()) LockHolder probe(name, how);
    } catch (const std::runtime_error& e) {
        why = e.what();
    }
    ::unlink(name);
    return why;
}

LockHolder::~LockHolder()
{
    ::kill(pid_, SIGKILL);
    // The holder in its own namespace is the starter's child: gone once the starter is.
    reap(parent_ > 0 ? parent_ : pid_);
}

void LockHolder::stop()
{
    if (::kill(pid_, SIGSTOP) != 0) throw std::runtime_error("cannot stop the lock holder");
    if (parent_ > 0) {
        // Not this process's child: its state is read from /proc.
        for (;;) {
            const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[512] = {};
            const ssize_t n = fd >= 0 ? ::read(fd, buffer, sizeof buffer - 1) : -1;
            if (fd >= 0) ::close(fd);
            if (n <= 0) throw std::runtime_error("the lock holder did not stop");
            const std::string stat(buffer, static_cast<std::size_t>(n));
            const std::size_t at = stat.rfind(')');
            if (at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'T') return;
            ::sched_yield();
        }
    }
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, WUNTRACED);
    } while ((done < 0 && errno == EINTR) || (done == pid_ && !WIFSTOPPED(status) && !WIFEXITED(status) && !WIFSIGNALED(status)));
    if (done != pid_ || !WIFSTOPPED(status)) throw std::runtime_error("the lock holder did not stop");
}
