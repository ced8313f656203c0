#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program started by a test, with the test's environment changed by `environment`
// (a value of nullopt removes the variable) and its standard output and error sent to
// one file. Killed and reaped by the destructor when still running.
class ChildProcess {
public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const Environment& environment, const std::filesystem::path& outputFile);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Waits at most `limit` for the program to end: its exit code, or nullopt when it is
    // still running (or ended by a signal).
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();
    // Ends the program (SIGTERM, then SIGKILL) and reaps it.
    void stop();

    struct Result {
        std::optional<int> exitCode; // nullopt: did not end in time
        std::string output;          // standard output and error
    };
    // Runs the program to its end (at most `limit`, then it is stopped).
    static Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const Environment& environment,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};
