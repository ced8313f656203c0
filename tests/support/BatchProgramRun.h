#pragma once

#include <filesystem>
#include <string>

// A batch program (0747CNSINF, 0747REP) of the build run as the integrator runs it: in
// the integrator's folder `sysPath`, with one argument, QV000.INI in `windowsDir`, no
// display (its boxes go to its error stream) and its single-copy lock in `runtimeDir`.
struct BatchProgramRun {
    int status = -1; // exit status; -1 when it did not end in time
    std::string output;

    static BatchProgramRun run(const std::string& program, const std::string& argument,
                               const std::filesystem::path& sysPath, const std::filesystem::path& windowsDir,
                               const std::filesystem::path& runtimeDir);
};
