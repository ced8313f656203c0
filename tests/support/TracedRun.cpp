/*
 * Runs a program under ptrace in two forked levels: a watcher process forks the program, which
 * calls PTRACE_TRACEME and execs. The watcher then stops it at every system call and hands each
 * entry to the test's watch. Over a close-on-exec pipe the watcher sends first the program's pid,
 * then one byte once it has killed the program, or stopped it and let it go. readReport,
 * programPid and acted consume these reports in that order. After acting, the watcher only waits
 * and exits with the program's code, so wait() learns the program's end by reaping the watcher.
 */
#include "TracedRun.h"

#include "FileText.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Turns a wait status into a shell-style code: the exit code, or 128 plus the signal, so SIGKILL
// (9) gives 137.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Retries after EINTR and carries on after partial writes; it gives up silently on any other error
// or on a zero-byte write.
void writeAll(int fd, const void* bytes, std::size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Runs only in the forked processes. It appends the reason and errno's text to the output file,
// then exits 127, the status that marks a start-up failure.
[[noreturn]] void refuse(const fs::path& outputFile, const std::string& why)
{
    const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string text = "TracedRun: " + why + ": " + std::strerror(errno) + "\n";
    if (fd >= 0) writeAll(fd, text.data(), text.size());
    ::_exit(127);
}

// Waits for the end of `pid`, whatever stops it meanwhile, and ends with its status.
[[noreturn]] void endWith(pid_t pid)
{
    int status = 0;
    for (;;) {
        // __WALL lets this wait collect the traced child. A stop status makes the loop wait again,
        // so only an exit or a death ends it.
        const pid_t done = ::waitpid(pid, &status, __WALL);
        if (done < 0 && errno == EINTR) continue;
        // 126 means waiting itself failed for some reason other than a signal.
        if (done < 0) ::_exit(126);
        if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(exitCodeOf(status));
    }
}

} // namespace

// The link is read in the watcher's /proc, which is why pid is the id in the test's namespace.
// readlink adds no terminating zero, so its count sizes the string, and a failure or an empty link
// gives "".
std::string TracedRun::Call::fileOf(unsigned long fd) const
{
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Copies up to 4096 bytes of the program's memory at address and cuts them at the first zero byte,
// so a longer string comes back cut at 4096 bytes.
std::string TracedRun::Call::text(unsigned long address) const
{
    char buffer[4096];
    iovec local{buffer, sizeof buffer};
    iovec remote{reinterpret_cast<void*>(address), sizeof buffer};
    ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (n <= 0) {
        // The string may end near the end of its page: read it to there.
        remote.iov_len = 4096 - (address % 4096);
        n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    }
    if (n <= 0) return {};
    // strnlen stops at the bytes actually read, so an unterminated read is not overrun.
    return std::string(buffer, ::strnlen(buffer, static_cast<std::size_t>(n)));
}

bool TracedRun::Call::writesInto(const std::string& part) const
{
    // Only these four calls count. Their first argument is the descriptor, which is resolved to a
    // file name through /proc.
    if (number != SYS_write && number != SYS_pwrite64 && number != SYS_writev && number != SYS_pwritev) return false;
    return fileOf(args[0]).find(part) != std::string::npos;
}

bool TracedRun::Call::unlinks(const std::string& part) const
{
    // unlink takes the path first, while unlinkat takes a directory descriptor first and the path
    // second. The match is on the path as the program passed it, which may be relative.
    if (number == SYS_unlink) return text(args[0]).find(part) != std::string::npos;
    if (number == SYS_unlinkat) return text(args[1]).find(part) != std::string::npos;
    return false;
}

TracedRun::TracedRun(const fs::path& program, const std::vector<std::string>& arguments,
                     const Environment& environment, const fs::path& workingFolder, const fs::path& outputFile,
                     bool ownPidNamespace, Watch watch)
    : outputFile_(fs::absolute(outputFile))
{
    // The program is made absolute before the fork because the child may chdir into workingFolder
    // before execv.
    const fs::path executable = fs::absolute(program);
    std::vector<std::string> argumentTexts{executable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    // argv points into argumentTexts, so both must live until execv. Both are in this frame and
    // are copied into the children by fork.
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    int report[2];
    // O_CLOEXEC keeps the report pipe out of the program across exec. The pipe then ends, for the
    // test, only when the watcher exits.
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    watcher_ = ::fork();
    if (watcher_ < 0) throw std::runtime_error("fork");
    // The test's side returns here at once. Everything below runs in the watcher, which never
    // returns and ends only through _exit.
    if (watcher_ > 0) {
        ::close(report[1]);
        report_ = report[0];
        return;
    }

    // The watcher.
    ::close(report[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The watcher keeps the test's /proc (it reads the program's files there); the
    // program gets a /proc of its namespace in a mount namespace of its own.
    if (ownPidNamespace && ::unshare(CLONE_NEWPID) != 0) refuse(outputFile_, "unshare(CLONE_NEWPID)");
    // After unshare(CLONE_NEWPID) the watcher itself stays in the test's namespace, and only
    // children forked afterwards enter the new one, so this fork makes the program its process 1.
    const pid_t traced = ::fork();
    if (traced < 0) refuse(outputFile_, "fork");
    if (traced == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ownPidNamespace) {
            // Making every mount private in a new mount namespace keeps the fresh /proc mount
            // below from showing in the test's mounts.
            if (::unshare(CLONE_NEWNS) != 0) refuse(outputFile_, "unshare(CLONE_NEWNS)");
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                refuse(outputFile_, "mount --make-rprivate /");
            if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                refuse(outputFile_, "mount -t proc proc /proc");
        }
        // The file is truncated once here and then takes the program's stdout and stderr; any
        // later refusal appends its reason after it.
        const int out = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) refuse(outputFile_, "open");
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // An empty workingFolder keeps the watcher's current folder.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) refuse(outputFile_, "chdir");
        for (const auto& [name, value] : environment) {
            // A nullopt value removes the variable from the inherited environment instead of
            // setting it empty.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // This makes the watcher, its parent, the tracer. The execv below then stops the program
        // with SIGTRAP before its first instruction, and the watcher waits for that stop.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) refuse(outputFile_, "ptrace(PTRACE_TRACEME)");
        ::execv(executable.c_str(), argv.data());
        refuse(outputFile_, "exec " + executable.string());
    }
    // The pid is sent before any waiting, so the test learns it even if the program ends at once.
    // It is the id in the test's namespace, because the watcher did not enter the new one.
    writeAll(report[1], &traced, sizeof traced);

    int status = 0;
    // The stop at the program's exec.
    if (::waitpid(traced, &status, __WALL) != traced || !WIFSTOPPED(status)) ::_exit(exitCodeOf(status));
    ::ptrace(PTRACE_SETOPTIONS, traced, nullptr, static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    // deliver holds the signal to pass on at the next restart; 0 passes none.
    long deliver = 0;
    for (;;) {
        // PTRACE_SYSCALL resumes the program until its next system call entry or exit. When the
        // program is already gone, endWith collects its status.
        if (::ptrace(PTRACE_SYSCALL, traced, nullptr, deliver) != 0) endWith(traced);
        deliver = 0;
        if (::waitpid(traced, &status, __WALL) < 0) {
            if (errno == EINTR) continue;
            ::_exit(126);
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(exitCodeOf(status));
        if (!WIFSTOPPED(status)) continue;
        // With PTRACE_O_TRACESYSGOOD set above, system call stops report SIGTRAP with bit 0x80.
        // Any other stop is a signal of the program's own.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status); // a signal of the program's own: passed on
            continue;
        }
        __ptrace_syscall_info info{};
        // Each call stops twice, at entry and at exit; only entries reach the watch, and a failed
        // query skips the stop.
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, traced, sizeof info, &info) <= 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        Call call{traced, static_cast<long>(info.entry.nr), {}};
        for (int i = 0; i < 6; ++i) call.args[i] = static_cast<unsigned long>(info.entry.args[i]);
        // The watch runs here in the watcher, a forked copy of the test process, so whatever it
        // changes in memory stays in that copy.
        const Action action = watch(call);
        if (action == Action::Go) continue;
        if (action == Action::Kill) {
            // Killed in the stop at the call's entry: the call is not made.
            ::kill(traced, SIGKILL);
        } else {
            // The call is made once let go of; the pending stop comes right after it.
            ::kill(traced, SIGSTOP);
            ::ptrace(PTRACE_DETACH, traced, nullptr, nullptr);
        }
        // readReport checks only that one byte arrived, not its value.
        const char acted = 'a';
        writeAll(report[1], &acted, 1);
        endWith(traced);
    }
}

// Kills the program by its pid, then the watcher, and reaps the watcher. A set status_ means
// wait() has already reaped it, and the watcher is left alone.
TracedRun::~TracedRun()
{
    if (program_ > 0) ::kill(program_, SIGKILL);
    if (watcher_ > 0 && !status_) {
        ::kill(watcher_, SIGKILL);
        ::waitpid(watcher_, nullptr, 0);
    }
    if (report_ >= 0) ::close(report_);
}

// Each call consumes one report: the pid while program_ is still unknown, else the action byte. It
// is false on timeout, and when the pipe ends because the watcher exited.
bool TracedRun::readReport(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The time left is recomputed on every EINTR retry, so limit bounds the whole wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{report_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        if (program_ < 0) {
            pid_t pid = -1;
            if (::read(report_, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) return false;
            program_ = pid;
            return true;
        }
        char acted = 0;
        if (::read(report_, &acted, 1) != 1) return false; // the watcher ended without acting
        acted_ = true;
        return true;
    }
}

pid_t TracedRun::programPid(std::chrono::milliseconds limit)
{
    // On timeout program_ stays -1, and that is what is returned.
    if (program_ < 0) readReport(limit);
    return program_;
}

bool TracedRun::acted(std::chrono::milliseconds limit)
{
    // If the pid has not been read yet, the first report taken is the pid, and a second read is
    // needed for the action byte. Each read has its own full limit, so this can wait up to twice
    // limit.
    if (program_ < 0 && !readReport(limit)) return false;
    if (!acted_) readReport(limit);
    return acted_;
}

// Polls the watcher with WNOHANG every 10 ms until the deadline; the watcher's exit code is the
// program's.
std::optional<int> TracedRun::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(watcher_, &status, WNOHANG);
        if (done == watcher_) {
            status_ = exitCodeOf(status);
            // Cleared so that the destructor sends no signal to a pid that has ended.
            program_ = -1;
            break;
        }
        // Any error other than EINTR, such as having no such child, leaves the loop with status_
        // as it stands: nullopt if it was never set.
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

// The output is "" when the file was never created.
std::string TracedRun::output() const { return fs::exists(outputFile_) ? fileText(outputFile_) : std::string(); }
