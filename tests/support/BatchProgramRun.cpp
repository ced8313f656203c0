/*
 * Runs a batch program of the build through ChildProcess and turns its end into a BatchProgramRun
 * of exit status and output. Both entry points go through start(), which fixes the environment,
 * the output file and the working folder, and finish(), which waits and collects.
 * runWithFileLimit() changes this process's own file size limit and SIGXFSZ disposition only
 * around start(), so that the child inherits them and the test does not keep them.
 */
#include "BatchProgramRun.h"

#include "ChildProcess.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<ChildProcess> start(const std::string& program, const std::string& argument,
                                    const std::filesystem::path& sysPath, const std::filesystem::path& windowsDir,
                                    const std::filesystem::path& runtimeDir)
{
    // The program is taken from bin under ZEL_BINARY_DIR, DISPLAY and WAYLAND_DISPLAY are removed,
    // and the output goes to runtimeDir, e.g. 0747REP writes runtimeDir/0747REP-output.txt.
    return std::make_unique<ChildProcess>(std::filesystem::path(ZEL_BINARY_DIR) / "bin" / program,
                                          std::vector<std::string>{argument},
                                          ChildProcess::Environment{{"DISPLAY", std::nullopt},
                                                                    {"WAYLAND_DISPLAY", std::nullopt},
                                                                    {"WINDIR", windowsDir.string()},
                                                                    {"XDG_RUNTIME_DIR", runtimeDir.string()}},
                                          runtimeDir / (program + "-output.txt"), sysPath);
}

BatchProgramRun finish(ChildProcess& process)
{
    // A program still running after 60 s gives status -1; its ChildProcess stops it when the owner
    // drops it after this returns.
    const auto status = process.wait(std::chrono::seconds(60));
    return {status.value_or(-1), process.output()};
}

} // namespace

BatchProgramRun BatchProgramRun::runWithFileLimit(const std::string& program, const std::string& argument,
                                                  const std::filesystem::path& sysPath,
                                                  const std::filesystem::path& windowsDir,
                                                  const std::filesystem::path& runtimeDir, unsigned long bytes,
                                                  FullDisk mode)
{
    // The child inherits the limit and the signal's disposition (an ignored signal stays
    // ignored across exec); both are put back as soon as it is started.
    rlimit before{};
    if (::getrlimit(RLIMIT_FSIZE, &before) != 0) throw std::runtime_error("cannot read the file size limit");
    // Only the soft limit is lowered and the hard one kept, which needs no privilege; e.g. bytes
    // 4096 gives {4096, the old hard limit}.
    const rlimit limited{static_cast<rlim_t>(bytes), before.rlim_max};
    const auto disposition = std::signal(SIGXFSZ, mode == FullDisk::WriteFails ? SIG_IGN : SIG_DFL);
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("cannot set the file size limit");
    std::unique_ptr<ChildProcess> process;
    std::string failure;
    try {
        // While set, the limit binds the test process too, so it lasts only for the start; a
        // failure is held and thrown after both settings are put back.
        process = start(program, argument, sysPath, windowsDir, runtimeDir);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, disposition);
    if (!process) throw std::runtime_error(failure);
    return finish(*process);
}

BatchProgramRun BatchProgramRun::run(const std::string& program, const std::string& argument,
                                     const std::filesystem::path& sysPath, const std::filesystem::path& windowsDir,
                                     const std::filesystem::path& runtimeDir)
{
    // The temporary owner lives to the end of the statement, so the program is stopped only after
    // finish() has read it.
    return finish(*start(program, argument, sysPath, windowsDir, runtimeDir));
}
