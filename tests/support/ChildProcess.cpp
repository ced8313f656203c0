/*
 * Starts a program with posix_spawn, with an environment built from the test's own and its output
 * sent to one file, and tracks it until it is reaped. running() is the one place that polls the
 * child without blocking and records its exit code; wait() and stop() build on it, while kill()
 * and stop()'s last step reap with a blocking waitpid. Once reaped, pid_ is -1 and wait(), stop()
 * and kill() return at once. run() and onPath() are static helpers for a program run to its end
 * and for a program looked up on PATH.
 */
#include "ChildProcess.h"

#include "FileText.h"
#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Keeps each variable of this process whose name is not a key of `changes`, then adds the keys
// that have a value, so a nullopt key is only removed; e.g. DISPLAY=:0 with {DISPLAY: nullopt,
// WINDIR: "/w"} gives no DISPLAY and WINDIR=/w.
std::vector<std::string> changedEnvironment(const ChildProcess::Environment& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (!changes.contains(variable.substr(0, variable.find('=')))) result.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The argv/envp form of `texts`, which must outlive it.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    // posix_spawn finds the end of argv and envp by this null entry.
    result.push_back(nullptr);
    return result;
}

// Owns the file actions of one posix_spawn call.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments,
                           const Environment& environment, const fs::path& outputFile, const fs::path& workingFolder)
    : outputFile_(fs::absolute(outputFile))
{
    // Absolute paths: the working folder is entered before the program is loaded.
    const fs::path executable = fs::absolute(program);
    std::vector<std::string> argumentTexts{executable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = changedEnvironment(environment);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    FileActions actions;
    // Opened in the child before the program runs and truncated; standard error is then made a
    // copy of it, so both streams share one offset and interleave in the order written.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in the order added, so the working folder is entered only after the output
    // file and /dev/null are opened.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    const int rc = posix_spawn(&pid_, executable.c_str(), actions.get(), nullptr, argv.data(), envp.data());
    if (rc != 0) {
        pid_ = -1;
        // posix_spawn returns its error number rather than setting errno.
        throw std::runtime_error("cannot start " + executable.string() + ": " + std::strerror(rc));
    }
    started_ = true;
}

ChildProcess::~ChildProcess() { stop(); }

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Polls every 20 ms, so an end is seen up to about that late; a limit of 0 checks once.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Can be nullopt when running() gave up the child without a status.
    return exitCode_;
}

bool ChildProcess::running()
{
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return true;
    // E.g. exit(3) gives 3, and a SIGKILL gives 128 + 9 = 137.
    if (done == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Reached too when waitpid fails other than with EINTR; the id is then given up with no exit
    // code.
    pid_ = -1;
    return false;
}

void ChildProcess::stop()
{
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    // wait() can answer nullopt for a child already given up, so pid_ is checked before SIGKILL.
    if (wait(std::chrono::seconds(5))) return;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void ChildProcess::kill()
{
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Blocks until the child is reaped; SIGKILL cannot be caught, so it ends.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
}

std::string ChildProcess::output() const
{
    // The program may not have opened its output yet.
    return fs::exists(outputFile_) ? fileText(outputFile_) : std::string();
}

fs::path ChildProcess::onPath(const std::string& name, const std::string& alsoIn)
{
    const char* path = std::getenv("PATH");
    // alsoIn is searched after PATH, and empty entries such as a trailing ':' leaves are skipped;
    // e.g. PATH=/usr/bin with alsoIn "/usr/sbin:/sbin" searches /usr/bin, /usr/sbin, /sbin in that
    // order.
    std::istringstream folders(std::string(path ? path : "/usr/bin:/bin") + ":" + alsoIn);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return fs::path(folder) / name;
    return {};
}

ChildProcess::Result ChildProcess::run(const fs::path& program, const std::vector<std::string>& arguments,
                                       const Environment& environment, std::chrono::milliseconds limit)
{
    TempDir outputFolder;
    // Declared after the folder, so the child is stopped before the folder and its output are
    // removed.
    ChildProcess child(program, arguments, environment, outputFolder / "output.txt");
    Result result;
    result.exitCode = child.wait(limit);
    // Stops a child that outlived the limit; after an end in time it does nothing.
    child.stop();
    result.output = child.output();
    return result;
}
