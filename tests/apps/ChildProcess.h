#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program run by a test: started with its own environment and working folder, its
// output (standard output and error together) kept in a file. Killed when the object
// goes while it still runs.
class ChildProcess {
public:
    // `environment` holds the changes to the test's own environment; an empty value
    // removes the variable.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::filesystem::path& workingFolder,
                 const std::filesystem::path& outputFile);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    // The exit code once the program has ended (128 + signal when a signal ended it);
    // nullopt while it runs after waiting up to `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    bool running();
    void kill();
    // What the program wrote so far.
    std::string output() const;

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::filesystem::path outputFile_;
};
