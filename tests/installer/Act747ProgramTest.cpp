// The built act747 program run on a sample integrator folder, without a display.

#include "ChildProcess.h"
#include "SampleIntegratorFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs act747 with WINDIR pointing at `windowsDir` and no display variables.
ChildProcess::Result runAct747(const std::filesystem::path& windowsDir)
{
    return ChildProcess::run(std::filesystem::path(ZEL_BINARY_DIR) / "bin" / "act747", {},
                             {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"WINDIR", windowsDir.string()}});
}

TEST(Act747Program, InstallsTheSampleFolderTwiceWithSuccess)
{
    SampleIntegratorFolder carpeta;
    for (int corrida = 1; corrida <= 2; ++corrida) {
        const auto r = runAct747(carpeta.windowsDir());
        EXPECT_EQ(r.exitCode, 0) << "run " << corrida << ": " << r.output;
        EXPECT_EQ(r.output, "") << "run " << corrida;
    }
    Database db = carpeta.open();
    EXPECT_TRUE(db.tableExists("F747ZORBATE2"));
    EXPECT_TRUE(db.tableExists("HF747ZORBATE2"));
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM REPORTES"), 8);
}

TEST(Act747Program, WithoutSettingsItSaysSoAndFails)
{
    SampleIntegratorFolder carpeta;
    std::filesystem::remove(carpeta.windowsDir() / "QV000.INI");
    const auto r = runAct747(carpeta.windowsDir());
    ASSERT_TRUE(r.exitCode.has_value()) << "did not end";
    EXPECT_NE(*r.exitCode, 0);
    EXPECT_NE(r.output.find("Debe instalar primero el ZEL"), std::string::npos) << r.output;
    EXPECT_FALSE(carpeta.open().tableExists("F747ZORBATE2"));
}

} // namespace
