#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A built program run by a test: started with the test's environment changed by
// `environment` (a value of nullopt removes the variable), standard input from /dev/null,
// standard output and error together in `outputFile`, and, when given, in a working
// folder of its own. Stopped and reaped by the destructor when still running.
//
//     ChildProcess program(path, {"init", folder}, {{"WINDIR", windows}, {"DISPLAY", std::nullopt}},
//                          temp / "output.txt");
//     ASSERT_EQ(program.wait(30s), 0) << program.output();
//
//     auto result = ChildProcess::run(path, {}, {{"WINDIR", windows}}); // to its end
class ChildProcess {
public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    // Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const Environment& environment, const std::filesystem::path& outputFile,
                 const std::filesystem::path& workingFolder = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Whether the program was started (it stays true once it has ended).
    bool started() const { return started_; }
    // Its process id; -1 once it has been reaped.
    pid_t pid() const { return pid_; }
    // Waits at most `limit` for the program to end: its exit code (128 + the signal when a
    // signal ended it), or nullopt while it still runs.
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();
    // Ends the program (SIGTERM, then SIGKILL when it does not end) and reaps it.
    void stop();
    // Ends the program at once with SIGKILL, as a crash or a power cut would, and reaps it.
    void kill();
    // What the program has written so far.
    std::string output() const;

    struct Result {
        std::optional<int> exitCode; // as wait() answers it; nullopt: did not end in time
        std::string output;          // standard output and error
    };
    // Runs the program to its end (at most `limit`, then it is stopped).
    static Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const Environment& environment,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The first program `name` on PATH (/usr/bin:/bin where it is unset), then in the
    // folders `alsoIn` lists (as PATH does); empty when there is none.
    static std::filesystem::path onPath(const std::string& name, const std::string& alsoIn = "");

private:
    pid_t pid_ = -1; // -1 once reaped
    bool started_ = false;
    std::optional<int> exitCode_;
    std::filesystem::path outputFile_;
};
