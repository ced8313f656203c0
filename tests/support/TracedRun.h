#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A built program run under a watch of its system calls (ptrace), so that a test can
// stop it (SIGSTOP) or kill it (SIGKILL) at the very step it is about, with no timing
// involved: the watch sees each system call as the program enters it, and the step's
// call is the moment.
//
//     TracedRun run(program, {argument}, {{"WINDIR", windows}}, sysPath, output, false,
//                   [](const TracedRun::Call& call) {
//                       return call.unlinks(".ZRB002.PRN.") ? TracedRun::Action::Kill
//                                                           : TracedRun::Action::Go;
//                   });
//     ASSERT_TRUE(run.acted(30s));        // killed there
//     EXPECT_EQ(run.wait(30s), 128 + SIGKILL);
//
// Stopped, the program is let go of (the call goes on, then the pending SIGSTOP stops it)
// and is no longer watched: a test continues it with SIGCONT. With `ownPidNamespace` the
// program runs as process 1 of a new PID namespace with its own /proc (as
// `unshare -pf --mount-proc` runs it). The watcher is a process of its own: start it
// while the test runs no other thread. Start-up failures (ptrace or namespaces refused)
// show as the program's end with status 127 and the reason in its output.
class TracedRun {
public:
    using Environment = std::map<std::string, std::optional<std::string>>;
    enum class Action { Go, Stop, Kill };

    // A system call the program enters.
    struct Call {
        pid_t pid;           // the program's id (in the test's namespace)
        long number;         // the system call's number (SYS_...)
        unsigned long args[6];
        // The file a descriptor argument stands for ("" when it cannot be read).
        std::string fileOf(unsigned long fd) const;
        // A string argument of the program's memory.
        std::string text(unsigned long address) const;
        // Whether the call writes into a file whose name holds `part`.
        bool writesInto(const std::string& part) const;
        // Whether the call removes a name (unlink, unlinkat) that holds `part`.
        bool unlinks(const std::string& part) const;
    };
    using Watch = std::function<Action(const Call&)>;

    TracedRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const Environment& environment, const std::filesystem::path& workingFolder,
              const std::filesystem::path& outputFile, bool ownPidNamespace, Watch watch);
    TracedRun(const TracedRun&) = delete;
    TracedRun& operator=(const TracedRun&) = delete;
    // Kills the program and its watcher when still running.
    ~TracedRun();

    // The program's id in the test's namespace (known once it has started; -1 before).
    pid_t programPid(std::chrono::milliseconds limit);
    // Waits at most `limit` for the watch to have stopped or killed the program.
    bool acted(std::chrono::milliseconds limit);
    // Waits at most `limit` for the program's end: its exit code (128 + the signal), or
    // nullopt while it still runs.
    std::optional<int> wait(std::chrono::milliseconds limit);
    std::string output() const;

private:
    bool readReport(std::chrono::milliseconds limit);

    pid_t watcher_ = -1;
    pid_t program_ = -1;
    int report_ = -1; // the watcher's reports: the program's id, then 'a' when it acted
    bool acted_ = false;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
};
