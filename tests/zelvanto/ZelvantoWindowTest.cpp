// The stand-in's window as the module's integrator check finds it on an X display.

#include "ChildProcess.h"
#include "TempDir.h"
#include "X11Windows.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls `condition` until it holds or `limit` has passed.
template <typename Condition>
bool becomes(Condition condition, std::chrono::milliseconds limit)
{
    // The condition is checked before the deadline is tested, so it is checked at least once even
    // with a zero limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The condition is polled every 50 ms until the limit passes.
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(ZelvantoWindow, IsFoundByTheWindowFinderWhileItRuns)
{
    XvfbServer xvfb;
    // A missing Xvfb skips the test; one that is installed but did not start fails it with its
    // problem.
    if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.running()) << xvfb.problem();
    const X11Windows finder(xvfb.display());
    // No window has the title before the program starts, so a later find comes from this child.
    ASSERT_FALSE(finder.CorreApp("Zelvanto"));

    TempDir temp;
    ChildProcess zelvanto(std::filesystem::path(ZEL_BINARY_DIR) / "bin" / "zelvanto", {},
                          {{"DISPLAY", xvfb.display()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"WINDIR", (temp / "windows").string()}},
                          temp / "zelvanto.txt");
    // The wait also ends if the child exits early; the second `running()` turns that into a
    // failure reported with the child's output.
    const bool found = becomes([&] { return finder.CorreApp("Zelvanto") || !zelvanto.running(); }, 30s) &&
                       zelvanto.running();
    ASSERT_TRUE(found) << "zelvanto output:\n" << zelvanto.output();
    // The title is compared exactly.
    EXPECT_FALSE(finder.CorreApp("zelvanto"));
    EXPECT_FALSE(finder.CorreApp("Zelvanto "));

    zelvanto.stop();
    // After stop the window must disappear within 10 seconds.
    EXPECT_TRUE(becomes([&] { return !finder.CorreApp("Zelvanto"); }, 10s));
}

} // namespace
