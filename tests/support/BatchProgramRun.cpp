#include "BatchProgramRun.h"

#include "ChildProcess.h"

#include <chrono>

BatchProgramRun BatchProgramRun::run(const std::string& program, const std::string& argument,
                                     const std::filesystem::path& sysPath, const std::filesystem::path& windowsDir,
                                     const std::filesystem::path& runtimeDir)
{
    ChildProcess process(std::filesystem::path(ZEL_BINARY_DIR) / "bin" / program, {argument},
                         {{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"WINDIR", windowsDir.string()},
                          {"XDG_RUNTIME_DIR", runtimeDir.string()}},
                         runtimeDir / (program + "-output.txt"), sysPath);
    const auto status = process.wait(std::chrono::seconds(60));
    return {status.value_or(-1), process.output()};
}
