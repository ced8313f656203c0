/*
 * Makes a real process that has ended: a forked child blocks reading a pipe while its /proc stat
 * is read, then the pipe is closed so that it exits and is reaped. Its start time comes from that
 * stat and its id from fork(); temporaryName() combines both with the boot id and the PID
 * namespace.
 */
#include "EndedProcess.h"

#include "FileText.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>

EndedProcess::EndedProcess()
{
    int hold[2];
    if (::pipe2(hold, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(hold[0]);
        ::close(hold[1]);
        throw std::runtime_error("cannot start a process");
    }
    if (pid_ == 0) {
        // Runs until the test closes its end of the pipe (only system calls here).
        ::close(hold[1]);
        char byte;
        while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(hold[0]);
    std::string stat;
    try {
        stat = fileText("/proc/" + std::to_string(pid_) + "/stat");
    } catch (const std::exception&) {
    }
    ::close(hold[1]);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The start time is the 22nd field, the 20th after the name's closing parenthesis.
    const std::size_t at = stat.rfind(')');
    // An empty stat, left when it could not be read, has no ')' and fails here.
    if (at == std::string::npos) throw std::runtime_error("cannot read the process's start time");
    std::istringstream fields(stat.substr(at + 2));
    std::string field;
    // Field 3, the state, is the first after ") "; this loop skips fields 3 to 21, nineteen in
    // all, so the next read is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    if (!(fields >> start_) || start_ == 0) throw std::runtime_error("cannot read the process's start time");
}

std::string EndedProcess::temporaryName(const std::filesystem::path& file) const
{
    std::string boot = fileText("/proc/sys/kernel/random/boot_id");
    std::erase(boot, '-');
    std::erase(boot, '\n');
    // The PID namespace is told apart by the inode number of /proc/self/ns/pid.
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) != 0) throw std::runtime_error("cannot read the PID namespace");
    // Only the file's name is used and the counter is always 0; e.g. "dir/Trace.txt" gives
    // ".Trace.txt.<boot>-<ns>-<pid>-<start>-0.tmp".
    return "." + file.filename().string() + "." + boot + "-" + std::to_string(ns.st_ino) + "-" + std::to_string(pid_)
           + "-" + std::to_string(start_) + "-0.tmp";
}
