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

    // How a run on a full disk ends at the first write that does not fit.
    enum class FullDisk {
        WriteFails, // the write fails (EFBIG), as on a full file system
        Killed,     // the program is killed there (SIGXFSZ): a kill at that very moment
    };
    // The same with every file the program writes limited to `bytes` (RLIMIT_FSIZE of the
    // child; works for the super-user and anyone else alike). The program's error stream
    // is limited too, so keep `bytes` above its messages.
    static BatchProgramRun runWithFileLimit(const std::string& program, const std::string& argument,
                                            const std::filesystem::path& sysPath,
                                            const std::filesystem::path& windowsDir,
                                            const std::filesystem::path& runtimeDir, unsigned long bytes,
                                            FullDisk mode);
};
