// Every program that reads QV000.INI, run whole, with something other than a regular file
// at that name.
#include "ChildProcess.h"
#include "SampleIntegratorFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(ZEL_BINARY_DIR) / "bin";

// A named pipe would hold a reader up until a writer comes; each program ends, saying
// which file it cannot read and why.
TEST(SettingsFile, ANamedPipeAtItsNameEndsEveryProgramWithItsMessage)
{
    SampleIntegratorFolder folder;
    const fs::path ini = folder.windowsDir() / "QV000.INI";
    fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    const fs::path runtime = folder.root() / "runtime";
    fs::create_directory(runtime);
    const ChildProcess::Environment environment{{"WINDIR", folder.windowsDir().string()},
                                                {"XDG_RUNTIME_DIR", runtime.string()},
                                                {"DISPLAY", std::nullopt},
                                                {"WAYLAND_DISPLAY", std::nullopt}};
    const std::string line = "0620501234011    0747201100112345678";
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"0747CNSINF", {line}},
        {"0747REP", {line}},
        {"act747", {}},
        {"zelvanto", {"send", "20501234011", "2010"}},
        {"zelvanto", {"init", (folder.root() / "otra").string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.arguments.empty() ? "" : " " + c.arguments.front()));
        const auto r = ChildProcess::run(kBin / c.program, c.arguments, environment);
        if (!r.exitCode) {
            ADD_FAILURE() << "did not end";
            continue;
        }
        EXPECT_NE(*r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("cannot read " + ini.string() + ": it is not a regular file"), std::string::npos)
            << r.output;
    }
    struct stat status {};
    ASSERT_EQ(::lstat(ini.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "left as it was";
}

} // namespace
