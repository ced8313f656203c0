/*
 * Runs a program in a child process through fork and execve. The child gets the test's environment
 * with the given changes, its input from /dev/null, and its output and errors in one file. If the
 * fork fails, pid_ stays -1 and started() is false. waitFor polls waitpid and keeps the exit code;
 * running, kill and the destructor are all built on it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& workingFolder, const std::filesystem::path& outputFile)
    : outputFile_(outputFile)
{
    // Everything the child needs is prepared before the fork.
    std::map<std::string, std::string> variables;
    // Copies the parent's environment; entries with no '=' are skipped.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) {
        // An empty value removes the variable, so none can be set to an empty string.
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    std::vector<std::string> envTexts;
    // Taken from the map, the variables reach the child sorted by name.
    for (const auto& [name, value] : variables) envTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers point into envTexts, which must stay unchanged until execve.
    for (std::string& text : envTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    // argv[0] is the program's path and execve runs that path as given, with no PATH search.
    std::vector<std::string> argTexts{program.string()};
    argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    const std::string folder = workingFolder.string();
    const std::string output = outputFile.string();

    const pid_t pid = ::fork();
    if (pid < 0) return;
    if (pid == 0) {
        // The output file is truncated at each start and created with mode 0644.
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        // 126 means the child could not set itself up, and 127 that execve returned. The parent
        // sees both as ordinary exit codes.
        if (out < 0 || in < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
}

ChildProcess::~ChildProcess() { kill(); }

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout)
{
    // Once known, the exit code is returned without another wait; a process that never started
    // gives nullopt.
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A process ended by a signal reports 128 plus the signal number; SIGKILL, which is 9,
            // gives 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        // If waitpid fails, the stored code is returned as it stands, which may be nullopt.
        if (done < 0) return exitCode_;
        // With a zero timeout the process is checked once only.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A single check that does not block.
bool ChildProcess::running() { return pid_ > 0 && !waitFor(std::chrono::milliseconds(0)); }

void ChildProcess::kill()
{
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    // Waits up to ten seconds to reap the killed child, so its exit code is recorded.
    waitFor(std::chrono::seconds(10));
}

std::string ChildProcess::output() const
{
    // Reads the whole file as it stands now; a file that cannot be opened gives an empty text.
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
