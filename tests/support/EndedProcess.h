#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// A real process of this machine, boot and PID namespace that has ended: started, its
// start time read while it ran, then let exit and reaped. What a writer killed long ago
// leaves behind is named after such a process.
//
//     EndedProcess ended;
//     writeBytes(dir / ended.temporaryName(dir / "Trace.txt"), "half");
class EndedProcess {
public:
    // Throws std::runtime_error when the process cannot be started or read.
    EndedProcess();

    pid_t pid() const { return pid_; }
    unsigned long long start() const { return start_; }
    // The hidden temporary this process would have written aside for `file`, as its
    // writer names it: ".<name>.<boot id>-<PID namespace>-<pid>-<start>-<n>.tmp" (the
    // name alone, in the folder of `file`).
    std::string temporaryName(const std::filesystem::path& file) const;

private:
    pid_t pid_ = -1;
    unsigned long long start_ = 0;
};
