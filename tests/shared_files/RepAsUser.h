#pragma once

#include "ChildProcess.h"
#include "SampleIntegratorFolder.h"
#include "SharedFolderUsers.h"
#include "TempDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The built 0747REP run by the folder's users (setpriv: their groups, group and user ids),
// each with a single-copy lock folder of its own, on a sample integrator folder whose
// database every one of them may use (D, outside the group, too). The integrator's folder
// itself (SysPath, where Trace.txt is) is one the test makes in the shape it tries.
class RepAsUser {
public:
    // Why the programs cannot run as these users here (no setpriv, or the machine refuses
    // it); "" when they can.
    static std::string unusable();

    RepAsUser();

    // The sample integrator folder (the database, QV000.INI) and a folder of the test's.
    const SampleIntegratorFolder& integrator() const { return integrator_; }
    const std::filesystem::path& root() const { return integrator_.root(); }

    // SysPath in QV000.INI: `folder`, which must hold RPT/ and TMP/.
    void useSysPath(const std::filesystem::path& folder) const;

    struct Run {
        std::optional<int> status; // nullopt: still running after the limit, killed
        std::string output;        // its messages (no display: they go to its error stream)
    };
    // What every run's environment has besides (a seam's variables).
    void addEnvironment(const ChildProcess::Environment& more) { environment_.insert(more.begin(), more.end()); }

    // 0747REP run as `user` with the summary's command line, in SysPath.
    Run run(const FolderUser& user) const;

    // In this (child) process: becomes 0747REP run as `user` as run() runs it, its
    // messages written to `output`; returns only where it could not be started (127).
    int becomeRun(const FolderUser& user, const std::filesystem::path& output) const;

    // What one run appends to Trace.txt (the same lines every run), learnt once.
    const std::string& linesOfOneRun();

    // The summary a run that went on hands over, in `sysPath`'s TMP/.
    static std::filesystem::path handedOver(const std::filesystem::path& sysPath);

    static constexpr const char* kCommandLine = "0620501234011    0747201100112345678";

private:
    SampleIntegratorFolder integrator_;
    TempDir programs_;
    TempDir outputs_;
    std::map<uid_t, std::unique_ptr<TempDir>> runtimes_;
    std::string lines_;
    ChildProcess::Environment environment_;
    mutable int runs_ = 0;
};
