// QV747 as a whole program on a private X server: the integrator check through the real
// window finder, the second-copy check, and the main window coming up.
#include "ChildProcess.h"
#include "FileText.h"
#include "LockHolder.h"
#include "SampleIntegratorFolder.h"
#include "X11Probe.h"
#include "X11TestWindow.h"
#include "X11Windows.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The title strings must match the main window's caption and the start-up box titles exactly, or
// the window lookups never succeed.
constexpr const char* kMainCaption = "0747 Zoduza y Zorbatemilos - v 1.2";
constexpr const char* kNoIntegratorTitle = "Error al ejecutar el módulo";
constexpr const char* kSecondCopyTitle = "Brenquilo";
// Every wait in these tests uses the same limit.
constexpr auto kPatience = 30s;

// Polls every 50 ms, then checks once more after the deadline, so a condition that turns true at
// the very end still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Whether the process has `file` open.
bool hasOpen(pid_t pid, const fs::path& file)
{
    std::error_code ec;
    // Both sides are compared in canonical form; errors leave the loop empty, so a process that
    // has gone reports false.
    const fs::path wanted = fs::canonical(file, ec);
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fs::read_symlink(entry.path(), ec) == wanted) return true;
    return false;
}

class QV747ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without Xvfb the test is skipped; with Xvfb installed but not running, it fails.
        if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(xvfb.running()) << xvfb.problem();
        ASSERT_TRUE(fs::exists(program)) << program << " is not built";
        fs::create_directories(runtimeDir);
        // Qt expects XDG_RUNTIME_DIR to belong to the owner alone, with mode 0700.
        fs::permissions(runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
    }

    std::unique_ptr<ChildProcess> startQV747(const std::string& name)
    {
        // The child gets the private X server through xcb, the sample folder as WINDIR and its own
        // runtime folder. WAYLAND_DISPLAY is removed so Qt cannot pick Wayland. Each run writes
        // its output under its own name.
        return std::make_unique<ChildProcess>(program, std::vector<std::string>{},
                                              ChildProcess::Environment{
                                                  {"DISPLAY", xvfb.display()},
                                                  {"QT_QPA_PLATFORM", "xcb"},
                                                  {"WINDIR", folder.windowsDir().string()},
                                                  {"XDG_RUNTIME_DIR", runtimeDir.string()},
                                                  {"WAYLAND_DISPLAY", std::nullopt},
                                              },
                                              folder.root() / (name + ".out"), folder.sysPath());
    }

    // Waits for a window of the title, or for the program to end.
    bool windowAppears(const std::string& title, ChildProcess& process)
    {
        X11Windows finder(xvfb.display());
        // The wait ends early if the process ends, but the final lookup decides, so a process that
        // ended without the window gives false.
        return waitUntil([&] { return finder.CorreApp(title) || !process.running(); }, kPatience) &&
               finder.CorreApp(title);
    }

    XvfbServer xvfb;
    SampleIntegratorFolder folder;
    fs::path runtimeDir = folder.root() / "runtime";
    // The program's path comes from the build's binary folder.
    fs::path program = fs::path(ZEL_BINARY_DIR) / "bin" / "QV747";
};

TEST_F(QV747ProgramTest, RefusesToStartWithoutAVisibleWindowTitledZelvanto)
{
    // Each case is a window that must not count as the integrator: none, one that is never mapped,
    // one in other case, and one with a trailing blank.
    struct Case {
        const char* name;
        std::optional<X11TestWindow::Appearance> window;
    };
    const Case cases[] = {
        {"no window", std::nullopt},
        {"hidden window", X11TestWindow::Appearance{.netWmName = "Zelvanto", .wmName = "Zelvanto", .mapped = false}},
        {"other case", X11TestWindow::Appearance{.netWmName = "ZELVANTO", .wmName = "ZELVANTO"}},
        {"extra blank", X11TestWindow::Appearance{.netWmName = "Zelvanto ", .wmName = "Zelvanto "}},
    };
    X11Probe probe(xvfb.display());
    ASSERT_TRUE(probe.connected());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookalike lives for a single case only and is destroyed before the next case starts.
        std::optional<X11TestWindow> lookalike;
        if (c.window) lookalike.emplace(xvfb.display(), *c.window);
        auto qv747 = startQV747(std::string("refused-") + c.name);
        ASSERT_TRUE(qv747->started());

        ASSERT_TRUE(windowAppears(kNoIntegratorTitle, *qv747)) << qv747->output();
        // The refusal comes before the main window is created, so no window with its caption may
        // exist.
        EXPECT_TRUE(probe.windowsTitled(kMainCaption).empty()) << "the main window never shows";
        EXPECT_TRUE(probe.windowsTitled(kSecondCopyTitle).empty());
        // Closing the box ends the program, with a failure code.
        probe.close(kNoIntegratorTitle);
        const std::optional<int> exitCode = qv747->wait(kPatience);
        ASSERT_TRUE(exitCode.has_value()) << "still running after its box was closed";
        // The test only checks for a failure code, not for its exact value.
        EXPECT_NE(*exitCode, 0);
    }
}

TEST(QV747WithoutDisplay, SaysADisplayIsNeededAndFails)
{
    const fs::path program = fs::path(ZEL_BINARY_DIR) / "bin" / "QV747";
    // One run with DISPLAY unset and one with a display this test never starts.
    for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>(":4711")}) {
        SCOPED_TRACE(display.value_or("unset"));
        const auto result = ChildProcess::run(program, {},
                                              {{"DISPLAY", display}, {"QT_QPA_PLATFORM", std::nullopt},
                                               {"WAYLAND_DISPLAY", std::nullopt}},
                                              kPatience);
        ASSERT_TRUE(result.exitCode.has_value());
        EXPECT_EQ(*result.exitCode, 1) << result.output; // not ended by a signal
        // The program must say on its output that it needs a display.
        EXPECT_NE(result.output.find("necesita una pantalla"), std::string::npos) << result.output;
    }
}

TEST_F(QV747ProgramTest, StartsUnderTheIntegratorAndRefusesASecondCopy)
{
    // A visible window with the integrator's exact title lasts for the whole test.
    X11TestWindow integrator(xvfb.display(), "Zelvanto");
    X11Probe probe(xvfb.display());
    ASSERT_TRUE(probe.connected());

    auto first = startQV747("first");
    ASSERT_TRUE(windowAppears(kMainCaption, *first)) << first->output();
    EXPECT_TRUE(probe.windowsTitled(kNoIntegratorTitle).empty());
    // The window shows before the settings are read and the database opened: wait for
    // the key the opening writes.
    const std::string systemDB = folder.sysPathText() + "QV000.MDW";
    // Waiting for the SystemDB key shows that the settings were read and written. The wait also
    // stops if the program ends, and the check that follows then shows its output.
    EXPECT_TRUE(waitUntil([&] { return folder.ini().read("Options", "SystemDB") == systemDB || !first->running(); },
                          kPatience));
    EXPECT_EQ(folder.ini().read("Options", "SystemDB"), systemDB) << first->output();

    auto second = startQV747("second");
    // The second copy shows its box while the first still holds the lock.
    ASSERT_TRUE(windowAppears(kSecondCopyTitle, *second)) << second->output();
    probe.close(kSecondCopyTitle);
    const std::optional<int> secondExit = second->wait(kPatience);
    ASSERT_TRUE(secondExit.has_value()) << "the second copy still runs after its box was closed";
    EXPECT_NE(*secondExit, 0);
    // The refused copy must not disturb the one already running.
    EXPECT_TRUE(first->running()) << "the first copy goes on";

    // Closing the main window ends the program normally.
    EXPECT_EQ(probe.close(kMainCaption), 1);
    const std::optional<int> firstExit = first->wait(kPatience);
    ASSERT_TRUE(firstExit.has_value()) << "still running after its main window was closed";
    EXPECT_EQ(*firstExit, 0) << first->output();
}

// A program stopped or hung while it holds the lock of QV000.INI: the start goes on
// without the optional rewrite of SystemDB and opens the database.
TEST_F(QV747ProgramTest, ALockOnTheSettingsHeldForEverDoesNotStopTheStart)
{
    X11TestWindow integrator(xvfb.display(), "Zelvanto");
    X11Probe probe(xvfb.display());
    ASSERT_TRUE(probe.connected());
    // The settings text is saved first, so the test can show afterwards that nothing rewrote it.
    const std::string before = fileText(folder.windowsDir() / "QV000.INI");
    // The holder keeps the settings' lock file locked for the whole test.
    LockHolder holder(folder.windowsDir() / "QV000.INI.lock");

    auto qv747 = startQV747("locked");
    ASSERT_TRUE(windowAppears(kMainCaption, *qv747)) << qv747->output();
    // The database file appearing among the process's open file descriptors proves the database
    // was opened.
    EXPECT_TRUE(waitUntil([&] { return hasOpen(qv747->pid(), folder.databaseFile()) || !qv747->running(); },
                          kPatience))
        << "the database was not opened";
    // With the lock held elsewhere, the settings file keeps its earlier content byte for byte.
    EXPECT_EQ(fileText(folder.windowsDir() / "QV000.INI"), before);

    EXPECT_EQ(probe.close(kMainCaption), 1);
    const std::optional<int> exitCode = qv747->wait(kPatience);
    ASSERT_TRUE(exitCode.has_value()) << "still running after its main window was closed";
    EXPECT_EQ(*exitCode, 0) << qv747->output();
}

// A named pipe at QV000.INI would hold the reading of the settings up: the program
// says it cannot read them and ends.
TEST_F(QV747ProgramTest, ANamedPipeAtTheSettingsEndsTheStartWithItsBox)
{
    X11TestWindow integrator(xvfb.display(), "Zelvanto");
    X11Probe probe(xvfb.display());
    ASSERT_TRUE(probe.connected());
    const fs::path ini = folder.windowsDir() / "QV000.INI";
    // The settings file is replaced by a named pipe with mode 0600, so reading it would block.
    fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);

    auto qv747 = startQV747("pipe");
    // The box that ends this start carries the same title as the missing-integrator box.
    ASSERT_TRUE(windowAppears(kNoIntegratorTitle, *qv747)) << qv747->output();
    probe.close(kNoIntegratorTitle);
    const std::optional<int> exitCode = qv747->wait(kPatience);
    ASSERT_TRUE(exitCode.has_value()) << "still running after its box was closed";
    EXPECT_NE(*exitCode, 0);
}

} // namespace
