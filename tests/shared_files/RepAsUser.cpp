/*
 * Runs the built 0747REP as a chosen folder user through setpriv, either as a child process whose
 * exit status and messages are captured (run) or by replacing the calling process (becomeRun). The
 * constructor opens the sample integrator's root, database and settings to every user, copies the
 * program into a folder every user may run from, and gives each folder user a runtime folder of
 * their own, kept by uid. The program works in the SysPath that useSysPath writes to QV000.INI, so
 * a folder is named there before run. linesOfOneRun does that for a folder of its own once and
 * keeps the trace text it gets.
 */
#include "RepAsUser.h"

#include "ChildProcess.h"
#include "FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// setpriv on PATH; empty when there is none.
fs::path setpriv()
{
    // With no PATH set, /usr/bin and /bin are searched; getline splits on ':', and empty entries
    // are skipped, so "/usr/local/bin::/usr/bin" checks /usr/local/bin and then /usr/bin.
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / "setpriv").c_str(), X_OK) == 0)
            return fs::path(folder) / "setpriv";
    // An empty path is what unusable() reports as setpriv being missing.
    return {};
}

// setpriv's options for `user`: real and effective uid, the first of its groups as the group id,
// and all its groups as supplementary ones. For groups {1001, 2000} this gives "--regid=1001" and
// "--groups=1001,2000"; `groups` must not be empty, since front() is read.
std::vector<std::string> asUser(const FolderUser& user)
{
    std::string groups;
    for (const gid_t g : user.groups) groups += (groups.empty() ? "" : ",") + std::to_string(g);
    return {
        "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.groups.front()), "--groups=" + groups};
}

void openTo(const fs::path& path, mode_t mode)
{
    // A failed chmod throws, so the constructor stops at the first path other users could not
    // reach.
    if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path.string());
}

} // namespace

// Tries the real thing once: setpriv runs /bin/true as kUserD, and a non-zero exit hands back
// setpriv's own output as the reason.
std::string RepAsUser::unusable()
{
    const fs::path tool = setpriv();
    if (tool.empty()) return "setpriv (util-linux) is not on PATH";
    std::vector<std::string> arguments = asUser(kUserD);
    arguments.push_back("/bin/true");
    const auto r = ChildProcess::run(tool, arguments, {}, std::chrono::seconds(30));
    return r.exitCode == 0 ? std::string() : "the machine refuses a process as user 64004 (setpriv): " + r.output;
}

RepAsUser::RepAsUser()
{
    integrator_.addSummaryDeclaration();
    // The database every user may write, and its folder (SQLite's journal); the settings
    // every user may read.
    for (const auto& [path, mode] : {std::pair{root(), 0755}, std::pair{integrator_.sysPath(), 0777},
             std::pair{integrator_.databaseFile(), 0666}, std::pair{integrator_.windowsDir(), 0755}})
        openTo(path, static_cast<mode_t>(mode));
    // The program where every user may run it (the build may be in a folder of the
    // super-user's own).
    openTo(programs_.path(), 0755);
    // programs_ is a fresh folder, so copy_file, which throws on an existing target under its
    // default options, finds none.
    fs::copy_file(fs::path(ZEL_BINARY_DIR) / "bin" / "0747REP", programs_ / "0747REP");
    openTo(programs_ / "0747REP", 0755);
    // Each user's runtime folder is theirs (uid and first group), and run() looks it up with at(),
    // which throws for a user not in everyFolderUser().
    for (const FolderUser* u : everyFolderUser()) {
        auto runtime = std::make_unique<TempDir>();
        if (::chown(runtime->path().c_str(), u->uid, u->groups.front()) != 0)
            throw std::runtime_error("chown " + runtime->path().string());
        runtimes_.emplace(u->uid, std::move(runtime));
    }
}

void RepAsUser::useSysPath(const fs::path& folder) const
{
    // The trailing "/" is part of the value written; the settings file is opened to everyone again
    // after the write so every user's run can read it.
    integrator_.setOption("SysPath", folder.string() + "/");
    openTo(integrator_.windowsDir() / "QV000.INI", 0644);
}

RepAsUser::Run RepAsUser::run(const FolderUser& user) const
{
    std::vector<std::string> arguments = asUser(user);
    arguments.push_back((programs_ / "0747REP").string());
    arguments.push_back(kCommandLine);
    // A copy of the extra variables, so one user's run does not change the next: the display
    // variables are set to nullopt, and WINDIR and XDG_RUNTIME_DIR point at the integrator and the
    // user's own runtime folder.
    ChildProcess::Environment environment = environment_;
    environment.insert_or_assign("DISPLAY", std::nullopt);
    environment.insert_or_assign("WAYLAND_DISPLAY", std::nullopt);
    environment.insert_or_assign("WINDIR", integrator_.windowsDir().string());
    environment.insert_or_assign("XDG_RUNTIME_DIR", runtimes_.at(user.uid)->path().string());
    // Each run writes to its own output file, run-1.txt, run-2.txt and so on; runs_ is mutable so
    // this const method can count.
    ChildProcess p(setpriv(), arguments, environment,
        outputs_ / ("run-" + std::to_string(++runs_) + ".txt"), root());
    // A run ends within seconds (a wait for the trace within 5 s); one still running after
    // this waits without end.
    Run r{p.wait(std::chrono::seconds(30)), {}};
    // A nullopt status means the wait ran out, so the child is killed before its output is read.
    if (!r.status) p.kill();
    r.output = p.output();
    return r;
}

int RepAsUser::becomeRun(const FolderUser& user, const fs::path& output) const
{
    std::vector<std::string> arguments = asUser(user);
    arguments.insert(arguments.begin(), setpriv().string());
    arguments.push_back((programs_ / "0747REP").string());
    arguments.push_back(kCommandLine);
    std::vector<char*> argv;
    // The pointers point into `arguments`, which lives until execv, and the array ends with the
    // null pointer execv needs.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("WINDIR", integrator_.windowsDir().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtimes_.at(user.uid)->path().c_str(), 1);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Messages go to `output` as both stdout and stderr; O_CLOEXEC closes only the original
    // descriptor at exec. Any failing step, or execv returning, gives 127.
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(root().c_str()) != 0) return 127;
    ::execv(argv.front(), argv.data());
    return 127;
}

const std::string& RepAsUser::linesOfOneRun()
{
    // Later calls return the lines learnt by the first without running again.
    if (!lines_.empty()) return lines_;
    const fs::path folder = root() / "one-run";
    for (const char* sub : {"RPT", "TMP"}) {
        fs::create_directories(folder / sub);
        openTo(folder / sub, 0777);
    }
    openTo(folder, 0777);
    useSysPath(folder);
    const Run r = run(kUserA);
    // A good run ends with status 0, prints nothing and leaves Trace.txt; a killed run shows as
    // status -1 in the message.
    if (r.status != 0 || !r.output.empty() || !fs::exists(folder / "Trace.txt"))
        throw std::runtime_error(
            "0747REP as user A in an open folder: status " + std::to_string(r.status.value_or(-1)) + ", " + r.output);
    lines_ = fileText(folder / "Trace.txt");
    return lines_;
}

// The file's name is the last field of kCommandLine with ".TXT" added.
fs::path RepAsUser::handedOver(const fs::path& sysPath) { return sysPath / "TMP" / "0747201100112345678.TXT"; }
