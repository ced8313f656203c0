/*
 * Starts a program with posix_spawn, giving it an environment derived from the test's own. Its
 * standard output and error go to one file and its standard input comes from /dev/null. running
 * polls with WNOHANG and, once the child has ended, records a normal exit code and sets pid_ to
 * -1. Because wait, stop and the destructor all go through running, the child is reaped once. run
 * keeps a child in an inner scope so that it is stopped before its output file is read.
 */
#include "ChildProcess.h"

#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// For example, with DISPLAY=:0 inherited and changes {DISPLAY: nullopt, WINDIR: "/t"}, DISPLAY is
// dropped and WINDIR=/t is appended, so nullopt only removes a variable.
std::vector<std::string> changedEnvironment(const ChildProcess::Environment& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        // An entry without '=' is taken whole as its name, because find gives npos.
        const std::string name = variable.substr(0, variable.find('='));
        if (!changes.contains(name)) result.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The pointers aim into the strings' buffers, so texts must outlive the result and stay unchanged;
// the trailing null ends argv or envp.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const Environment& environment, const std::filesystem::path& outputFile)
{
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = changedEnvironment(environment);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The dup2 comes after the open, so stderr copies the file just opened rather than the test's
    // own standard output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawn returns an error number instead of setting errno, hence strerror(rc).
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess()
{
    stop();
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
        // A zero limit returns at once with nullopt if the child still runs.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child killed by a signal leaves exitCode_ empty, so nullopt here also means it was
    // signalled.
    return exitCode_;
}

bool ChildProcess::running()
{
    if (pid_ <= 0) return false;
    int status = 0;
    // A result of 0 means still running; any other result, -1 included, treats the child as gone.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    if (done == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    pid_ = -1;
    return false;
}

void ChildProcess::stop()
{
    if (!running()) return;
    kill(pid_, SIGTERM);
    // wait gives nullopt both for a child still alive and for one ended by a signal; pid_, which
    // running sets to -1 on reaping, tells the two apart.
    if (wait(std::chrono::seconds(5))) return;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

ChildProcess::Result ChildProcess::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       const Environment& environment, std::chrono::milliseconds limit)
{
    TempDir outputFolder;
    const std::filesystem::path outputFile = outputFolder / "output.txt";
    Result result;
    {
        // Leaving this scope stops a child still running after limit, so the file is complete
        // before it is read and exitCode stays nullopt.
        ChildProcess child(program, arguments, environment, outputFile);
        result.exitCode = child.wait(limit);
    }
    std::ifstream in(outputFile, std::ios::binary);
    // The whole file is read as bytes; if it cannot be opened, output is empty.
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}
