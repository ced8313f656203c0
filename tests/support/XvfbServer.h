#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// A private X server for tests: `Xvfb -displayfd <fd> -nolisten tcp -noreset` (no reset
// when its last client leaves, which would refuse the next one for a moment); it picks a free
// display itself and reports it through the pipe; its one screen is 640x480 unless given
// another size ("800x600"). Stopped by the destructor.
//
//     XvfbServer xvfb;
//     if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
//     ASSERT_TRUE(xvfb.running()) << xvfb.problem();
//     X11Windows finder(xvfb.display());
class XvfbServer {
public:
    explicit XvfbServer(std::string screenSize = "640x480");
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    bool installed() const { return executable_.has_value(); }
    bool running() const { return pid_ > 0 && !display_.empty(); }
    // ":N", the display to connect to.
    const std::string& display() const { return display_; }
    // Why the server is not running ("" when it is).
    const std::string& problem() const { return problem_; }

    // Xvfb found on $PATH, if any.
    static std::optional<std::filesystem::path> findExecutable();

private:
    void start();
    void waitForConnections(std::chrono::steady_clock::time_point deadline);
    void stop();

    std::optional<std::filesystem::path> executable_;
    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
    std::string problem_;
};
