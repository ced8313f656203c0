/*
 * Starts a private Xvfb child process and learns which display it took. The constructor looks for
 * the executable on PATH; start forks and execs Xvfb with -displayfd pointing at the write end of
 * a pipe. It then reads the display number from the read end and probes with xcb connections until
 * a client is accepted, both within one 20-second deadline. Any failure stores a message in
 * problem_ and calls stop, which sends SIGTERM, reaps the child and clears display_, so running()
 * turns false; the destructor calls stop too, which does nothing once pid_ is not positive.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

std::optional<fs::path> XvfbServer::findExecutable()
{
    const char* pathVariable = std::getenv("PATH");
    // With PATH unset, a fixed list of three folders is searched instead.
    std::stringstream folders(pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries are skipped, so "::" in PATH never searches the working folder.
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / "Xvfb";
        // The first folder in PATH order that holds an executable Xvfb wins.
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Depth 24 is appended for -screen: "640x480" becomes "640x480x24".
XvfbServer::XvfbServer(std::string screenSize) : executable_(findExecutable()), screen_(std::move(screenSize) + "x24")
{
    if (!executable_) {
        problem_ = "Xvfb is not installed";
        // No process is started, so pid_ stays -1, running() is false and stop does nothing.
        return;
    }
    start();
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::start()
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of other exec'd programs; the child must clear it on the end
    // Xvfb writes to.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // The child's end of the pipe gets a fixed number, kept open across exec.
    constexpr int kChildFd = 3;
    const std::string program = executable_->string();
    const std::string fdText = std::to_string(kChildFd);
    std::vector<const char*> argv{program.c_str(), "-displayfd", fdText.c_str(), "-nolisten", "tcp", "-noreset",
                                  "-screen", "0", screen_.c_str(), nullptr};

    const pid_t pid = ::fork();
    if (pid < 0) {
        problem_ = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    // dup2 onto kChildFd leaves the copy without close-on-exec, but when the pipe already sits on
    // 3 dup2 changes nothing, so the flag is cleared with fcntl instead.
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        if (fds[1] == kChildFd) {
            ::fcntl(kChildFd, F_SETFD, 0);
        } else if (::dup2(fds[1], kChildFd) < 0) {
            ::_exit(127);
        }
        // If /dev/null cannot be opened, the child keeps the parent's standard streams.
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    // The parent closes its copy of the write end so that read returns 0 once Xvfb exits or closes
    // its end without writing.
    pid_ = pid;
    ::close(fds[1]);

    // Xvfb writes the display number and a line feed once it accepts connections.
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive over several reads; they are accumulated until a line feed shows up.
    while (received.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            problem_ = "Xvfb did not report its display in time";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Only the time left is given to poll, so timeouts and EINTR retries all stay within the
        // one deadline; a timeout loops back to the deadline check.
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[64];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem_ = "Xvfb ended before reporting its display";
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (problem_.empty()) {
        // Text before the first line feed is the number: "5\n" gives ":5".
        display_ = ":" + received.substr(0, received.find('\n'));
        waitForConnections(deadline);
    }
    // After any failure the started child is stopped, so running() is false and problem() gives
    // the reason.
    if (!problem_.empty()) stop();
}

// The display number can come before the server accepts its first client: wait for one.
void XvfbServer::waitForConnections(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // xcb_connect returns a connection object even on failure, so it is disconnected either
        // way.
        xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
        const bool connected = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (connected) return;
        // The deadline is checked only after a failed attempt, so at least one connection is
        // always tried.
        if (std::chrono::steady_clock::now() > deadline) {
            problem_ = "Xvfb does not accept connections on " + display_;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void XvfbServer::stop()
{
    // After the first call pid_ is -1, so later calls return here.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // waitpid is retried on EINTR until the child is reaped; there is no timeout after SIGTERM.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Clearing display_ makes running() false.
    display_.clear();
}
