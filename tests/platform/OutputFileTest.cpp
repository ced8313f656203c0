#include "OutputFile.h"

#include "../import/LlamadasVigiladas.h"
#include "FileText.h"
#include "FileLock.h"
#include "FilesReplacedTogether.h"
#include "IniFile.h"
#include "LockHolder.h"
#include "ProtectedRegular.h"
#include "TempDir.h"
#include "TestUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What others may leave at a name in a shared folder.
struct Obstacle {
    const char* name;
    std::function<void(const TempDir&, const fs::path&)> make;
};

const std::vector<Obstacle> kObstacles = {
    {"link to a file", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "victim", at); }},
    {"dangling link", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "nowhere", at); }},
    {"link to a folder", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "folder", at); }},
    {"named pipe", [](const TempDir&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    {"folder", [](const TempDir&, const fs::path& at) { fs::create_directory(at); }},
};

struct WriteKind {
    const char* name;
    std::function<void(const fs::path&)> write;
};

const std::vector<WriteKind> kWriters = {
    {"replace", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::Replace).write("new"); }},
    {"append", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::Append).write("new"); }},
    {"create new", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::CreateNew).write("new"); }},
    {"aside", [](const fs::path& f) { OutputFile::writeWhole(f, "new"); }},
};

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process that runs `work` (writing aside) and then waits, still running, until it is
// killed. Killed (SIGKILL, as a crash would) and reaped by kill() or the destructor.
class Writer {
public:
    explicit Writer(const std::function<void()>& work)
    {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            work();
            const char done = 'x';
            if (::write(ready[1], &done, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char done = 0;
        const bool ran = pid_ > 0 && ::read(ready[0], &done, 1) == 1;
        ::close(ready[0]);
        if (!ran) throw std::runtime_error("the writer did not run");
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { kill(); }

    void kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Processes that each make a step (a write) when told to, a byte on their own pipe,
// and answer 'o' once it is made or 'f' when it failed. `writer(w)`, run in process w,
// gives its step for each round. The processes end with the object.
class WriterProcesses {
public:
    using Step = std::function<void(int round)>;

    WriterProcesses(int count, const std::function<Step(int w)>& writer)
    {
        if (::pipe(done_) != 0) throw std::runtime_error("pipe");
        for (int w = 0; w < count; ++w) {
            int go[2];
            if (::pipe(go) != 0) throw std::runtime_error("pipe");
            const pid_t pid = ::fork();
            if (pid < 0) throw std::runtime_error("fork");
            if (pid == 0) {
                // Only the test holds the writing ends: a writer ends when its own is closed.
                ::close(go[1]);
                for (const auto& other : writers_) ::close(other.second);
                Step step;
                try {
                    step = writer(w);
                } catch (const OutputFile::Error&) {
                }
                char byte = 0;
                for (int round = 0; ::read(go[0], &byte, 1) == 1; ++round) {
                    char answer = step ? 'o' : 'f';
                    try {
                        if (step) step(round);
                    } catch (const OutputFile::Error&) {
                        answer = 'f';
                    }
                    if (::write(done_[1], &answer, 1) != 1) ::_exit(1);
                }
                ::_exit(0);
            }
            ::close(go[0]);
            writers_.emplace_back(pid, go[1]);
        }
        ::close(done_[1]);
    }
    WriterProcesses(const WriterProcesses&) = delete;
    WriterProcesses& operator=(const WriterProcesses&) = delete;
    ~WriterProcesses()
    {
        for (const auto& [pid, go] : writers_) {
            ::close(go);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(done_[0]);
    }

    // Tells writer `w` to make its step.
    bool go(int w) { return ::write(writers_[static_cast<std::size_t>(w)].second, "x", 1) == 1; }
    // The next answer of a writer: 'o' or 'f' (0 when none came).
    char answer()
    {
        char answer = 0;
        return ::read(done_[0], &answer, 1) == 1 ? answer : 0;
    }

private:
    int done_[2] = {-1, -1};
    std::vector<std::pair<pid_t, int>> writers_; // process, its "go" pipe
};

// Where this test runs, as a temporary's name gives it: "<boot id>-<PID namespace>".
std::string here()
{
    std::string boot = fileText("/proc/sys/kernel/random/boot_id");
    std::erase(boot, '-');
    std::erase(boot, '\n');
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) != 0) return {};
    return boot + "-" + std::to_string(ns.st_ino);
}

// The hidden temporaries of `file` in its folder whose name carries `pid`
// (".<name>.<boot>-<namespace>-<pid>-<start>-<n>.tmp").
std::vector<std::string> temporariesOf(const fs::path& file, pid_t pid)
{
    std::vector<std::string> found;
    const std::string prefix = "." + file.filename().string() + "." + here() + "-" + std::to_string(pid) + "-";
    for (const std::string& name : namesIn(file.parent_path()))
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    return found;
}

TEST(OutputFileTest, RefusesWhatIsNotARegularFileAndLeavesItsTargetUntouched)
{
    for (const Obstacle& obstacle : kObstacles) {
        for (const WriteKind& writer : kWriters) {
            SCOPED_TRACE(std::string(obstacle.name) + ", " + writer.name);
            TempDir dir;
            writeBytes(dir / "victim", "victim");
            fs::create_directory(dir / "folder");
            const fs::path at = dir / "0747201100112345678.TXT";
            obstacle.make(dir, at);
            const auto before = fs::symlink_status(at).type();

            try {
                writer.write(at);
                ADD_FAILURE() << "written";
            } catch (const OutputFile::Error& e) {
                EXPECT_NE(std::string(e.what()).find(at.string()), std::string::npos) << e.what();
                EXPECT_EQ(e.file(), at);
            }
            EXPECT_EQ(fs::symlink_status(at).type(), before);
            EXPECT_EQ(fileText(dir / "victim"), "victim");
            EXPECT_FALSE(fs::exists(dir / "nowhere"));
            EXPECT_TRUE(fs::is_empty(dir / "folder"));
            // Nothing else is left in the folder (no temporary).
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"0747201100112345678.TXT", "folder", "victim"}));
        }
        // Opened to write some lines: the failure names them, as a failed write does.
        for (const OutputFile::Mode mode : {OutputFile::Mode::Append, OutputFile::Mode::Replace}) {
            SCOPED_TRACE(std::string(obstacle.name) + (mode == OutputFile::Mode::Append ? ", append" : ", replace"));
            TempDir dir;
            fs::create_directory(dir / "folder");
            const fs::path at = dir / "Trace.txt";
            obstacle.make(dir, at);
            try {
                OutputFile(at, mode, "first line\r\nsecond\r\n");
                ADD_FAILURE() << "opened";
            } catch (const OutputFile::Error& e) {
                const std::string said = e.what();
                EXPECT_EQ(said.rfind("cannot write " + at.string() + ": ", 0), 0u) << said;
                EXPECT_NE(said.find("; not written: \"first line\" and 1 more line (20 bytes)"), std::string::npos)
                    << said;
            }
        }
    }
}

TEST(OutputFileTest, WritesRegularFilesByMode)
{
    TempDir dir;
    const fs::path f = dir / "Trace.txt";
    writeBytes(f, "old-");
    {
        OutputFile out(f, OutputFile::Mode::Append);
        out.write("more");
        out.close();
    }
    EXPECT_EQ(fileText(f), "old-more");
    {
        OutputFile out(f, OutputFile::Mode::Replace);
        out.write("x");
        out.close();
    }
    EXPECT_EQ(fileText(f), "x");
    EXPECT_THROW(OutputFile(f, OutputFile::Mode::CreateNew), OutputFile::Error);
    EXPECT_EQ(fileText(f), "x");
    try {
        OutputFile(dir / "missing" / "a.txt", OutputFile::Mode::Replace);
        ADD_FAILURE();
    } catch (const OutputFile::Error& e) {
        EXPECT_EQ(e.legacyNumber(), 76);
    }
}

TEST(OutputFileTest, AFileWrittenAsideShowsOnlyWhole)
{
    TempDir dir;
    const fs::path f = dir / "a.TXT";
    writeBytes(f, "old");
    {
        OutputFile out = OutputFile::aside(f);
        out.write("half");
        EXPECT_EQ(fileText(f), "old");
        // Not committed: the old file stays and the temporary goes.
    }
    EXPECT_EQ(fileText(f), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    OutputFile out = OutputFile::aside(f);
    out.write("whole");
    out.commit();
    EXPECT_EQ(fileText(f), "whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Under a new name only where nothing stands.
    OutputFile report = OutputFile::aside(dir / "report.PRN");
    report.write("report");
    EXPECT_FALSE(report.commitNew(f));
    EXPECT_EQ(fileText(f), "whole");
    EXPECT_TRUE(report.commitNew(dir / "00000002.PRN"));
    EXPECT_EQ(fileText(dir / "00000002.PRN"), "report");
    EXPECT_EQ(report.file(), dir / "00000002.PRN");
    // The temporary stays a second name of the report until it is settled.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    report.settle();
    EXPECT_EQ(fileText(dir / "00000002.PRN"), "report");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A full disk, in a real process: the child may write files of at most 100 bytes
// (RLIMIT_FSIZE, the signal ignored so that the write fails with EFBIG as on a full disk).
TEST(OutputFileTest, AWriteThatDoesNotFitIsAnError)
{
    TempDir dir;
    const fs::path f = dir / "a.TXT";
    for (bool aside : {false, true}) {
        SCOPED_TRACE(aside);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                OutputFile out = aside ? OutputFile::aside(f) : OutputFile(f, OutputFile::Mode::Replace);
                out.write(std::string(60, 'a'));
                out.write(std::string(60, 'b'));
                aside ? out.commit() : out.close();
            } catch (const OutputFile::Error& e) {
                ::_exit(e.legacyNumber() == 61 && std::string(e.what()).find(f.string()) != std::string::npos ? 3 : 4);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        // Written aside: nothing is left; written in place: what fitted.
        EXPECT_EQ(fs::exists(f), !aside);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), aside ? 0 : 1);
        fs::remove(f);
    }
}

// A hard link at the name: another name of a file that may be anywhere, or a hard-link
// backup's copy. It is never written into: appended to or emptied, the name is first given
// a file of its own (what the file held, when appended to), with the file's permission
// bits and owner; written aside, the name is given the new file; a new file is refused.
TEST(OutputFileTest, AFileWithOtherNamesIsNeverWrittenInto)
{
    struct Case {
        const char* writer;
        const char* written; // what the name holds after; nullptr: refused
    };
    const Case cases[] = {
        {"append", "victimnew"},
        {"replace", "new"},
        {"aside", "new"},
        {"create new", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        const WriteKind& writer = *std::find_if(kWriters.begin(), kWriters.end(),
                                                [&](const WriteKind& w) { return std::string(w.name) == c.writer; });
        TempDir dir;
        fs::create_directory(dir / "elsewhere");
        const fs::path victim = dir / "elsewhere" / "victim";
        writeBytes(victim, "victim");
        ASSERT_EQ(::chmod(victim.c_str(), 0640), 0);
        // The super-user gives the copy the owner of the file it replaces.
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(victim.c_str(), 4321, 4322), 0);
        }
        const fs::path at = dir / "0747201100112345678.txt";
        fs::create_hard_link(victim, at);
        try {
            writer.write(at);
            EXPECT_TRUE(c.written) << "written";
        } catch (const OutputFile::Error& e) {
            EXPECT_FALSE(c.written) << e.what();
            EXPECT_NE(std::string(e.what()).find(at.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(fileText(victim), "victim");
        EXPECT_EQ(fileText(at), c.written ? c.written : "victim");
        EXPECT_EQ(fs::hard_link_count(victim), c.written ? 1u : 2u);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"0747201100112345678.txt", "elsewhere"}));
        struct stat st {};
        ASSERT_EQ(::stat(at.c_str(), &st), 0);
        if (std::string(c.writer) == "aside") continue; // a new file, as every file written aside
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(std::make_pair(st.st_uid, st.st_gid), std::make_pair(uid_t(4321), gid_t(4322)));
        }
    }
}

// A file written in place and kept open (a log written through a long run) that is given
// other names meanwhile (hard-link backups taken then): each next write gives the name a
// file of its own with what it held, so that the other names keep the file as it was, and
// the writing goes on at the name.
TEST(OutputFileTest, AFileKeptOpenIsGivenAFileOfItsOwnOnceItHasAnotherName)
{
    const std::pair<const char*, OutputFile::Mode> modes[] = {{"replace", OutputFile::Mode::Replace},
                                                              {"append", OutputFile::Mode::Append},
                                                              {"create new", OutputFile::Mode::CreateNew}};
    for (const auto& [name, mode] : modes) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path log = dir / "RPT20501234011.Err";
        const std::string before = mode == OutputFile::Mode::Append ? "before\r\n" : "";
        if (mode != OutputFile::Mode::CreateNew) writeBytes(log, "before\r\n");
        fs::create_directory(dir / "backup");
        OutputFile out(log, mode);
        out.write("one\r\n");
        fs::create_hard_link(log, dir / "backup" / "first");
        out.write("two\r\n");
        fs::create_hard_link(log, dir / "backup" / "second");
        out.write("three\r\n");
        out.close();
        EXPECT_EQ(fileText(log), before + "one\r\ntwo\r\nthree\r\n");
        EXPECT_EQ(fileText(dir / "backup" / "first"), before + "one\r\n");
        EXPECT_EQ(fileText(dir / "backup" / "second"), before + "one\r\ntwo\r\n");
        EXPECT_EQ(fs::hard_link_count(log), 1u);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"RPT20501234011.Err", "backup"}));
    }
}

// Files that go together made ready to be emptied later, and not emptied: each stays at
// its name with what it held, one with another name (a backup's) given a file of its own
// that the other name does not share. One that cannot be made ready (another program's
// write lock on it, held past the wait) fails naming it and saying the other is not
// emptied either; both keep what they held, and are written as before once it is let go.
TEST(OutputFileTest, FilesMadeReadyTogetherKeepWhatTheyHeld)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by another program" : "with another name");
        TempDir dir;
        const fs::path log = dir / "RPT20501234011.Log";
        const fs::path err = dir / "RPT20501234011.Err";
        writeBytes(log, "a\r\n");
        writeBytes(err, "b\r\n");
        fs::create_hard_link(err, dir / "backup.Err");
        std::optional<LockHolder> other;
        if (held) other.emplace(err, LockHolder::How{.lock = LockHolder::Lock::Posix});
        OutputFile plain(log, OutputFile::Mode::Append);
        OutputFile errors(err, OutputFile::Mode::Append);
        OutputFile* const both[] = {&plain, &errors};
        if (held) {
            try {
                OutputFile::readyTogether(both);
                ADD_FAILURE() << "made ready while another program holds it";
            } catch (const OutputFile::Error& e) {
                EXPECT_EQ(e.file(), err);
                EXPECT_EQ(e.code(), EAGAIN);
                EXPECT_NE(std::string(e.what()).find("not emptied, nor " + log.string() + ": each keeps what it held"),
                          std::string::npos)
                    << e.what();
            }
            other.reset();
        } else {
            OutputFile::readyTogether(both);
            EXPECT_EQ(fs::hard_link_count(err), 1u);
        }
        EXPECT_EQ(fileText(log), "a\r\n");
        EXPECT_EQ(fileText(err), "b\r\n");
        plain.write("c\r\n");
        errors.write("d\r\n");
        EXPECT_EQ(fileText(log), "a\r\nc\r\n");
        EXPECT_EQ(fileText(err), "b\r\nd\r\n");
        EXPECT_EQ(fileText(dir / "backup.Err"), "b\r\n");
    }
}

// Files written aside and put in place together: each takes the name, the permission bits
// of the file it replaces, and a backup's name keeps the file it had; a missing name is
// made. When what stands at the second name cannot be replaced (each obstacle), neither
// is: the first keeps what it held, the failure names the second and the first, and no
// temporary is left (only the writers' lock over the pair).
TEST(OutputFileTest, FilesPutInPlaceTogetherReplaceBothOrNeither)
{
    TempDir dir;
    const fs::path log = dir / "RPT20501234011.Log";
    const fs::path err = dir / "RPT20501234011.Err";
    writeBytes(log, "a\r\n");
    ASSERT_EQ(::chmod(log.c_str(), 0640), 0);
    fs::create_hard_link(log, dir / "backup.Log");
    const auto pair = [](const fs::path& l, const fs::path& e) {
        const auto text = [](std::string_view t) {
            return [t](const std::function<void(std::string_view)>& put) { put(t); };
        };
        return std::vector<FilesReplacedTogether::File>{{l, 3, text("c\r\n")}, {e, 3, text("d\r\n")}};
    };
    FilesReplacedTogether::replace(pair(log, err));
    EXPECT_EQ(fileText(log), "c\r\n");
    EXPECT_EQ(fileText(err), "d\r\n");
    EXPECT_EQ(fileText(dir / "backup.Log"), "a\r\n");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(fs::hard_link_count(log), 1u);
    // The writers' lock over the pair stays beside it, with the log's write permissions
    // only: who may only read the logs cannot open it.
    EXPECT_EQ(fs::status(dir / ".RPT20501234011.Log.lock").permissions() & fs::perms::all, fs::perms(0200));

    for (const Obstacle& o : kObstacles) {
        SCOPED_TRACE(o.name);
        TempDir d;
        fs::create_directory(d / "folder");
        writeBytes(d / "victim", "victim");
        const fs::path l = d / "RPT20501234011.Log";
        const fs::path e = d / "RPT20501234011.Err";
        writeBytes(l, "a\r\n");
        o.make(d, e);
        try {
            FilesReplacedTogether::replace(pair(l, e));
            ADD_FAILURE() << "put in place over a " << o.name;
        } catch (const OutputFile::Error& failure) {
            EXPECT_EQ(failure.file(), e);
            EXPECT_NE(std::string(failure.what()).find("not emptied, nor " + l.string() + ": each keeps what it held"),
                      std::string::npos)
                << failure.what();
        }
        EXPECT_EQ(fileText(l), "a\r\n");
        EXPECT_EQ(fileText(d / "victim"), "victim");
        std::vector<std::string> names = namesIn(d.path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".RPT20501234011.Log.lock", "RPT20501234011.Err",
                                                   "RPT20501234011.Log", "folder", "victim"}));
    }
}

// A file with another name (a backup's) that several processes append to at once, with
// real processes: each round a new backup name is made, then every writer appends its
// line at the same moment. Each writer's line reaches the name, and each backup keeps
// what the file held when it was made.
TEST(OutputFileTest, WritersAppendingAtOnceToAFileWithOtherNamesLoseNoLine)
{
    constexpr int kProcesses = 4;
    constexpr int kRounds = 40;
    TempDir dir;
    const fs::path trace = dir / "Trace.txt";
    writeBytes(trace, "first\r\n");
    fs::create_directory(dir / "backup");
    std::vector<std::string> expected{"first"};
    std::vector<std::pair<fs::path, std::string>> backups;
    int failures = 0;
    {
        WriterProcesses writers(kProcesses, [&trace](int w) -> WriterProcesses::Step {
            return [&trace, w](int round) {
                OutputFile out(trace, OutputFile::Mode::Append);
                out.write("writer " + std::to_string(w) + " round " + std::to_string(round) + "\r\n");
                out.close();
            };
        });
        for (int round = 0; round < kRounds; ++round) {
            const fs::path backup = dir / "backup" / ("Trace.txt." + std::to_string(round));
            fs::create_hard_link(trace, backup);
            backups.emplace_back(backup, fileText(trace));
            for (int w = 0; w < kProcesses; ++w) ASSERT_TRUE(writers.go(w));
            for (int w = 0; w < kProcesses; ++w) {
                failures += writers.answer() != 'o';
                expected.push_back("writer " + std::to_string(w) + " round " + std::to_string(round));
            }
        }
    }

    EXPECT_EQ(failures, 0);
    std::vector<std::string> lines;
    const std::string text = fileText(trace);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line cut short: " << text.substr(at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    for (const auto& [backup, held] : backups) EXPECT_EQ(fileText(backup), held) << backup;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Trace.txt", "backup"}));
}

// Two processes writing one log each through a file they keep open (as two imports write
// theirs), while hard-link backups of it are taken: each round a backup name is made,
// then each writer writes its line, one after the other (the first writer of a round
// gives the name a file of its own, the other finds its file taken from the name). Every
// line reaches the name, and each backup keeps what the log held when it was made.
TEST(OutputFileTest, WritersKeepingALogOpenLoseNoLineToItsBackups)
{
    constexpr int kRounds = 4;
    TempDir dir;
    const fs::path log = dir / "RPT20501234011.Log";
    writeBytes(log, "first\r\n");
    fs::create_directory(dir / "backup");
    std::string expected = "first\r\n";
    {
        WriterProcesses writers(2, [&log](int w) -> WriterProcesses::Step {
            auto out = std::make_shared<OutputFile>(log, OutputFile::Mode::Append);
            return [out, w](int round) {
                out->write("writer " + std::to_string(w) + " round " + std::to_string(round) + "\r\n");
            };
        });
        for (int round = 0; round < kRounds; ++round) {
            const fs::path backup = dir / "backup" / std::to_string(round);
            fs::create_hard_link(log, backup);
            const std::string held = expected;
            // The writers take turns in another order each round.
            for (int turn = 0; turn < 2; ++turn) {
                const int w = (round + turn) % 2;
                ASSERT_TRUE(writers.go(w));
                ASSERT_EQ(writers.answer(), 'o') << "writer " << w << " round " << round;
                expected += "writer " + std::to_string(w) + " round " + std::to_string(round) + "\r\n";
            }
            EXPECT_EQ(fileText(backup), held) << backup;
        }
    }
    EXPECT_EQ(fileText(log), expected);
    EXPECT_EQ(fs::hard_link_count(log), 1u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"RPT20501234011.Log", "backup"}));
}

// A log opened to be emptied and kept open (an import's), with a backup taken of it, while
// another writer gives its name a file of its own and goes on writing into it: each line
// of the log lands at the end of the file at its name, never over another writer's line.
TEST(OutputFileTest, ALogKeptOpenWritesAtTheEndOfTheFileItsNameTakes)
{
    TempDir dir;
    const fs::path log = dir / "RPT20501234011.Log";
    writeBytes(log, "earlier run\r\n");
    const auto line = [](int w, int round) { return "writer " + std::to_string(w) + " line " + std::to_string(round) + "\r\n"; };
    std::string expected;
    {
        WriterProcesses writers(2, [&log, &line](int w) -> WriterProcesses::Step {
            std::shared_ptr<OutputFile> out;
            return [out, &log, &line, w](int round) mutable {
                if (!out) out = std::make_shared<OutputFile>(log, w == 0 ? OutputFile::Mode::Replace : OutputFile::Mode::Append);
                out->write(line(w, round));
            };
        });
        // The emptying writer first, then a backup, then the two in turns.
        const int turns[] = {0, 1, 0, 1, 0};
        int rounds[2] = {0, 0};
        for (std::size_t t = 0; t < std::size(turns); ++t) {
            const int w = turns[t];
            if (t == 1) fs::create_hard_link(log, dir / "backup");
            ASSERT_TRUE(writers.go(w));
            ASSERT_EQ(writers.answer(), 'o') << "turn " << t;
            expected += line(w, rounds[w]++);
        }
    }
    EXPECT_EQ(fileText(log), expected);
    EXPECT_EQ(fileText(dir / "backup"), line(0, 0));
}

// Holders of locks run as another user and in a PID namespace of their own (which needs
// the super-user).
#define REQUIRE_OTHER_USER_AND_NAMESPACE()                                                                      \
    if (const std::string why = LockHolder::unusable({.readOnly = true, .user = 65534, .ownPidNamespace = true}); \
        !why.empty())                                                                                           \
    GTEST_SKIP() << "no lock holder as another user in another PID namespace: " << why

constexpr uid_t kNobody = 65534;

// Locks that are no writer's of ours on a shared file: a person's `flock -x Trace.txt`
// (also by a user who may only read it), a reader's lockf() or a shared lock of the
// writers' own kind, from another PID namespace. No writer waits for them: a new line is
// appended, a log is emptied, a log kept open writes its next line.
TEST(OutputFileTest, ALockOfAnotherToolOrOfAReaderHoldsNoWriterUp)
{
    REQUIRE_OTHER_USER_AND_NAMESPACE();
    using Lock = LockHolder::Lock;
    struct Holder {
        const char* who;
        LockHolder::How how;
    };
    const Holder holders[] = {
        {"flock -x", {.lock = Lock::Flock}},
        {"flock -x by a reader", {.lock = Lock::Flock, .readOnly = true, .user = kNobody}},
        {"lockf by a reader", {.lock = Lock::Posix, .exclusive = false, .readOnly = true, .user = kNobody}},
        {"a reader's shared lock, another PID namespace",
         {.lock = Lock::Writer, .exclusive = false, .readOnly = true, .user = kNobody, .ownPidNamespace = true}},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.who);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const fs::path trace = dir / "Trace.txt";
        const fs::path log = dir / "RPT20501234011.Log";
        writeBytes(trace, "earlier\r\n");
        writeBytes(log, "earlier\r\n");
        OutputFile kept(log, OutputFile::Mode::Append);
        kept.write("one\r\n");
        const LockHolder traceHeld(trace, holder.how);
        const LockHolder logHeld(log, holder.how);
        try {
            OutputFile(trace, OutputFile::Mode::Append).write("appended\r\n");
            kept.write("two\r\n");
            OutputFile emptied(dir / "RPT20501234011.Log", OutputFile::Mode::Replace);
            emptied.write("new run\r\n");
        } catch (const OutputFile::Error& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(fileText(trace), "earlier\r\nappended\r\n");
        EXPECT_EQ(fileText(log), "new run\r\n");
    }
}

// A writer that cannot have the writers' lock on a file gives its step up once nothing
// has moved for a while, and says what it saw: the lock another program holds, the file's
// other name only when it has one, how long it waited and what was not written. A
// reader's shared lock on a file with another name (a backup's) holds up the writer that
// would give it a file of its own; an exclusive lock on a file with one name is a writer
// stopped or hung, or a program that may write the file.
TEST(OutputFileTest, AWriterHeldUpSaysWhatItSaw)
{
    REQUIRE_OTHER_USER_AND_NAMESPACE();
    using Lock = LockHolder::Lock;
    struct Case {
        const char* what;
        bool backup;
        LockHolder::How how;
        std::vector<std::string> said;
    };
    const std::string notHardLink = "hard link";
    const Case cases[] = {
        {"a reader's shared lock on a file with another name",
         true,
         {.lock = Lock::Writer, .exclusive = false, .readOnly = true, .user = kNobody},
         {"another program holds a shared lock on it, and it has another name (a hard link): waited 5.",
          "; not written: \"second\" (8 bytes)"}},
        {"a stopped writer's exclusive lock on a file with one name, another PID namespace",
         false,
         {.lock = Lock::Writer, .ownPidNamespace = true},
         {"another program holds an exclusive lock on it: waited 5.", "; not written: \"second\" (8 bytes)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const fs::path log = dir / "RPT20501234011.Log";
        OutputFile out(log, OutputFile::Mode::Replace);
        out.write("first\r\n");
        if (c.backup) fs::create_hard_link(log, dir / "backup");
        LockHolder holder(log, c.how);
        if (!c.backup) holder.stop();
        try {
            out.write("second\r\n");
            ADD_FAILURE() << "written";
        } catch (const OutputFile::Error& e) {
            const std::string said = e.what();
            EXPECT_EQ(said.rfind("cannot write " + log.string() + ": ", 0), 0u) << said;
            for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
            if (!c.backup) {
                EXPECT_EQ(said.find("hard link"), std::string::npos) << said;
            }
            EXPECT_EQ(e.legacyNumber(), 75);
        }
        EXPECT_EQ(fileText(log), "first\r\n");
        EXPECT_EQ(fs::hard_link_count(log), c.backup ? 2u : 1u);
    }
}

// Another program that keeps giving `name` other files, each write-locked as by a writer
// stopped there (the locks held until it ends): the first `first` after it starts, then
// one a second, `times` in all. It ends with the object.
class NameGivenOtherFiles {
public:
    NameGivenOtherFiles(const fs::path& name, std::chrono::milliseconds first, int times)
    {
        if (::pipe2(given_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
        const std::string at = name.string();
        const std::string other = (name.parent_path() / ".other").string();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            // Only system calls from here.
            for (int i = 0; i < times; ++i) {
                const auto pace = i == 0 ? first : std::chrono::milliseconds(1000);
                timespec until{static_cast<time_t>(pace.count() / 1000), static_cast<long>(pace.count() % 1000) * 1000000};
                while (::nanosleep(&until, &until) != 0 && errno == EINTR) {
                }
                const int fd = ::open(other.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                struct flock lock {};
                lock.l_type = F_WRLCK;
                if (fd < 0 || ::write(fd, "other\r\n", 7) != 7 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0
                    || ::rename(other.c_str(), at.c_str()) != 0 || ::write(given_[1], "g", 1) != 1)
                    ::_exit(1);
            }
            for (;;) ::pause();
        }
        ::close(given_[1]);
    }
    NameGivenOtherFiles(const NameGivenOtherFiles&) = delete;
    NameGivenOtherFiles& operator=(const NameGivenOtherFiles&) = delete;
    ~NameGivenOtherFiles()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(given_[0]);
    }

    // The files it has given the name so far.
    int given()
    {
        char buffer[64];
        for (ssize_t n; (n = ::read(given_[0], buffer, sizeof buffer)) > 0;) count_ += static_cast<int>(n);
        return count_;
    }

private:
    pid_t pid_ = -1;
    int given_[2] = {-1, -1};
    int count_ = 0;
};

// One wait for each write, whatever another program does to the name meanwhile: its
// bound is set as the write begins and covers every file given the name, the opening of a
// file replaced and then its emptying, files made ready or emptied together. Each write
// begins held up (by a writer stopped with its lock, or by a reader's shared lock on a
// hard-linked log that the write must give a file of its own); half a bound into the
// write, another program starts giving the name a write-locked file every second, for
// three bounds. The write gives up within its bound (plus one look), while files are still
// being given the name, and its message says the whole time it waited, the opening's and
// the emptying's of a file replaced too.
TEST(OutputFileTest, AWriteWaitsOnceWithinTheBoundItBeganWithWhateverIsGivenItsName)
{
    using Lock = LockHolder::Lock;
    const int kTimes = 3 * static_cast<int>(OutputFile::kOwnFileWait.count());
    struct Logs {
        OutputFile& log;
        OutputFile& err;
        const fs::path& logName;
    };
    struct Case {
        const char* what;
        bool backup; // the log hard-linked under a reader's shared lock; else a stopped writer's lock
        bool errRenamed; // the error log's name given other files; else the log's
        std::function<void(Logs&)> write;
    };
    const Case cases[] = {
        {"a line written into a log kept open", false, false, [](Logs& l) { l.log.write("line\r\n"); }},
        {"a log opened to be replaced: the opening, then the emptying", true, false,
         [](Logs& l) { OutputFile(l.logName, OutputFile::Mode::Replace); }},
        {"two logs made ready together", false, true,
         [](Logs& l) {
             OutputFile* both[] = {&l.log, &l.err};
             OutputFile::readyTogether(both);
         }},
        {"two logs emptied together", false, false,
         [](Logs& l) {
             OutputFile* both[] = {&l.log, &l.err};
             OutputFile::emptyTogether(both, "line\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path logName = dir / "RPT20501234011.Log";
        const fs::path errName = dir / "RPT20501234011.Err";
        writeBytes(logName, "earlier\r\n");
        writeBytes(errName, "earlier\r\n");
        OutputFile log(logName, OutputFile::Mode::Append);
        OutputFile err(errName, OutputFile::Mode::Append);
        const fs::path& renamed = c.errRenamed ? errName : logName;
        if (c.backup) fs::create_hard_link(renamed, dir / "backup");
        const LockHolder holder(renamed, {.lock = Lock::Writer, .exclusive = !c.backup});
        NameGivenOtherFiles other(renamed, std::chrono::milliseconds(2500), kTimes);
        Logs logs{log, err, logName};
        const auto began = std::chrono::steady_clock::now();
        try {
            c.write(logs);
            ADD_FAILURE() << "written";
            continue;
        } catch (const OutputFile::Error& e) {
            const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            const int given = other.given();
            const std::string said = e.what();
            EXPECT_EQ(said.rfind("cannot write " + renamed.string() + ": ", 0), 0u) << said;
            EXPECT_LT(given, kTimes) << "it waited until no more files were given the name: " << said;
            EXPECT_NE(said.find("its name was found given another file"), std::string::npos) << said;
            std::smatch waited;
            ASSERT_TRUE(std::regex_search(said, waited, std::regex(": waited ([0-9]+\\.[0-9]) s"))) << said;
            const double seconds = std::stod(waited[1]);
            EXPECT_GE(seconds, 5.0) << said;
            EXPECT_LT(seconds, 10.0) << said;
            EXPECT_LT(whole - seconds, 1.0) << "it waited " << whole << " s in all: " << said;
        }
    }
}

// What a writer run in a watched child process (see LlamadasVigiladas) told as it ended:
// "done", or the message of the failure it gave up with.
class WatchedWriter {
public:
    WatchedWriter(const std::function<void()>& write)
    {
        if (::pipe(said_) != 0) throw std::runtime_error("pipe");
        child_.emplace(
            [this, write] {
                ::close(said_[0]);
                std::string said = "done";
                try {
                    write();
                } catch (const OutputFile::Error& e) {
                    said = e.what();
                }
                return ::write(said_[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3;
            },
            true);
        ::close(said_[1]);
    }
    WatchedWriter(const WatchedWriter&) = delete;
    WatchedWriter& operator=(const WatchedWriter&) = delete;
    ~WatchedWriter() { ::close(said_[0]); }

    LlamadasVigiladas& calls() { return *child_; }
    // Once it has ended: what it said.
    std::string said()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int said_[2] = {-1, -1};
    std::optional<LlamadasVigiladas> child_;
};

// The whole wait a message gives ("waited N.N s"), or -1.
double secondsWaited(const std::string& said)
{
    std::smatch waited;
    return std::regex_search(said, waited, std::regex(": waited ([0-9]+\\.[0-9]) s")) ? std::stod(waited[1]) : -1;
}

// Files made ready or emptied together, or replaced together (see FilesReplacedTogether),
// while the name of one keeps being given another file between each look at it and the
// writers' lock on it: a program renames a file over the log at each try of that lock (seen
// by a watch of the writer's calls). One bound for the whole write, as when a lock holds it
// up: the writer gives up once its bound has passed, while files are still being given the
// name (for three bounds at most), says so and the whole time it waited; the other file
// keeps what it held.
TEST(OutputFileTest, FilesMadeReadyTogetherWaitWithinTheirBoundWhileANameIsGivenAnotherFileBeforeEachLock)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    using Clock = std::chrono::steady_clock;
    const auto together = [](const std::function<void(std::span<OutputFile* const>)>& write) {
        return [write](const fs::path& logName, const fs::path& errName) {
            OutputFile log(logName, OutputFile::Mode::Append);
            OutputFile err(errName, OutputFile::Mode::Append);
            OutputFile* both[] = {&log, &err};
            write(both);
        };
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&, const fs::path&)> write;
    } cases[] = {
        {"made ready together", together([](std::span<OutputFile* const> both) { OutputFile::readyTogether(both); })},
        {"emptied together",
         together([](std::span<OutputFile* const> both) { OutputFile::emptyTogether(both, "line\r\n"); })},
        {"made ready to be replaced together",
         [](const fs::path& logName, const fs::path& errName) {
             const fs::path names[] = {logName, errName};
             FilesReplacedTogether::ready(names);
         }},
        {"replaced together",
         [](const fs::path& logName, const fs::path& errName) {
             const auto line = [](const std::function<void(std::string_view)>& put) { put("line\r\n"); };
             const FilesReplacedTogether::File both[] = {{logName, 6, line}, {errName, 6, line}};
             FilesReplacedTogether::replace(both);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path logName = dir / "RPT20501234011.Log";
        const fs::path errName = dir / "RPT20501234011.Err";
        writeBytes(logName, "earlier\r\n");
        writeBytes(errName, "earlier\r\n");
        WatchedWriter writer([&] { c.write(logName, errName); });
        ASSERT_EQ(writer.calls().error(), "");
        std::optional<Clock::time_point> first;
        bool stillGiven = true;
        int given = 0;
        writer.calls().hasta([&](const LlamadasVigiladas::Llamada& call) {
            if (call.numero != SYS_fcntl || call.archivo != logName || !stillGiven) return false;
            const auto now = Clock::now();
            if (!first) first = now;
            stillGiven = now - *first < 3 * OutputFile::kOwnFileWait;
            if (stillGiven) {
                writeBytes(dir / ".other", "other\r\n");
                fs::rename(dir / ".other", logName);
                ++given;
            }
            return false;
        });
        const int status = writer.calls().estado();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string said = writer.said();
        EXPECT_TRUE(stillGiven) << "it waited until no more files were given the name: " << said;
        EXPECT_GE(given, 2) << said;
        EXPECT_EQ(said.rfind("cannot write " + logName.string() + ": its name was found given another file ", 0), 0u)
            << said;
        EXPECT_NE(said.find("; not emptied, nor " + errName.string() + ": each keeps what it held"), std::string::npos)
            << said;
        EXPECT_GE(secondsWaited(said), 5.0) << said;
        EXPECT_LT(secondsWaited(said), 10.0) << said;
        EXPECT_EQ(fileText(errName), "earlier\r\n");
    }
}

// A large report opened to be replaced while another writer of the programs, holding the
// writers' lock on it, visibly copies it aside (a temporary named as a writer names its
// copy, grown to the report's size once the opening waits): the opening's bound is that of
// the file at the name as it began (24 MiB: longer than kOwnFileWait, as copying it takes),
// so it waits on past its first look at the copy. Once the copy is put in place under the
// name and the lock let go, the report is emptied and written there.
TEST(OutputFileTest, AFileOpenedToBeReplacedWaitsForACopyMadeAsideWithinTheBoundOfTheFileAtItsName)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::uintmax_t kSize = std::uintmax_t{24} << 20;
    TempDir dir;
    const fs::path report = dir / "ZRB005.PRN";
    writeBytes(report, "earlier\r\n");
    fs::resize_file(report, kSize);
    std::optional<LockHolder> copier(std::in_place, report, LockHolder::How{.lock = LockHolder::Lock::Writer});
    const fs::path copy = dir / (".ZRB005.PRN." + here() + "-" + std::to_string(::getpid()) + "-0-1.tmp");
    writeBytes(copy, "earlier\r\n");
    WatchedWriter writer([&] {
        OutputFile out(report, OutputFile::Mode::Replace);
        out.write("new\r\n");
        out.close();
    });
    ASSERT_EQ(writer.calls().error(), "");
    // The writer's looks at the report's folder: the first as it begins to wait for the
    // lock, the next once it has waited kOwnFileWait. At its first try of the lock after
    // the first, the copy has reached the report's size; after the second, it is put in
    // place and the lock let go.
    int looks = 0;
    bool placed = false;
    writer.calls().hasta([&](const LlamadasVigiladas::Llamada& call) {
        if (call.numero == SYS_openat && call.archivo == dir.path()) {
            ++looks;
        } else if (call.numero == SYS_fcntl && call.archivo == report) {
            if (looks == 1 && fs::file_size(copy) < kSize) fs::resize_file(copy, kSize);
            if (looks == 2 && !placed) {
                fs::rename(copy, report);
                copier.reset();
                placed = true;
            }
        }
        return false;
    });
    const int status = writer.calls().estado();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(writer.said(), "done");
    EXPECT_TRUE(placed);
    EXPECT_TRUE(fileText(report) == "new\r\n") << fs::file_size(report) << " bytes at the report's name";
}

// Temporaries left by killed writers, with real processes: the next file written aside
// for the same name removes those whose writer no longer runs (also one whose process id
// another process has taken since), and nothing else. The INI rewrite writes aside too,
// and removes them also when it finds nothing to write.
TEST(OutputFileTest, TheNextWriterRemovesTheTemporariesOfKilledWriters)
{
    const std::vector<WriteKind> writers = {
        {"aside", [](const fs::path& f) { OutputFile::writeWhole(f, "new"); }},
        {"INI rewrite", [](const fs::path& f) { ASSERT_TRUE(IniFile(f).write("Options", "SystemDB", "new")); }},
        // A key that holds its value already: nothing is written, the temporaries go.
        {"INI unchanged", [](const fs::path& f) { ASSERT_TRUE(IniFile(f).write("Options", "SystemDB", "old")); }},
    };
    for (const WriteKind& writer : writers) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const fs::path f = dir / "QV000.INI";
        const fs::path other = dir / "a.TXT";
        writeBytes(f, "[Options]\r\nSystemDB=old\r\n");
        auto half = [](const fs::path& file) {
            return [file] {
                OutputFile out = OutputFile::aside(file);
                out.write("half");
                out.close();
                // Left behind at the kill: the object never ends.
                new OutputFile(std::move(out));
            };
        };
        Writer killed(half(f));
        Writer killedOther(half(other));
        Writer live(half(f));
        const std::vector<std::string> killedTemporary = temporariesOf(f, killed.pid());
        ASSERT_EQ(killedTemporary.size(), 1u);
        killed.kill();
        killedOther.kill();
        // A hard-link backup elsewhere names the killed writer's temporary too: it is
        // removed all the same, the backup's name keeps what it held.
        TempDir backup;
        fs::create_hard_link(dir / killedTemporary.front(), backup / killedTemporary.front());
        const std::vector<std::string> liveTemporary = temporariesOf(f, live.pid());
        ASSERT_EQ(liveTemporary.size(), 1u);
        // This process's id with another start time: a writer that ran under the same id.
        const std::string reused = ".QV000.INI." + here() + "-" + std::to_string(::getpid()) + "-1-0.tmp";
        writeBytes(dir / reused, "half");
        // Names that are not temporaries of a writer known to have ended: a writer of
        // another machine (or boot), of another PID namespace, or named in the earlier
        // form that does not say where it ran, whose id no process here has; and names
        // that are no temporaries of ours.
        const std::string ns = here().substr(33);
        const std::vector<std::string> foreign = {".QV000.INI.0123456789abcdef0123456789abcdef-" + ns + "-999999-1-0.tmp",
                                                  ".QV000.INI." + here().substr(0, 32) + "-1" + ns + "-999999-1-0.tmp",
                                                  ".QV000.INI.999999-1-0.tmp",
                                                  ".QV000.INI.notes.tmp",
                                                  ".QV000.INI." + here() + "-999999-1-zz.tmp",
                                                  ".QV000.INI.swp"};
        ASSERT_NE(::kill(999999, 0), 0);
        for (const std::string& name : foreign) writeBytes(dir / name, "foreign");
        const std::vector<std::string> before = namesIn(dir.path());
        ASSERT_EQ(before.size(), 11u);

        writer.write(f);

        std::vector<std::string> expected = foreign;
        expected.push_back(liveTemporary.front());
        expected.push_back("QV000.INI");
        for (const std::string& name : before)
            if (name.rfind(".a.TXT.", 0) == 0) expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> after = namesIn(dir.path());
        std::erase(after, "QV000.INI.lock"); // the INI rewrite's lock
        EXPECT_EQ(after, expected);
        EXPECT_EQ(fileText(backup / killedTemporary.front()), "half");
    }
}

// A report put in place under a new name (commitNew) whose writer was killed before its
// record was stored: the next registration keeps it or takes it away, as its record
// says; a live writer's report is left alone.
TEST(OutputFileTest, AReportPutInPlaceByAKilledWriterIsSettledByTheNext)
{
    TempDir dir;
    const fs::path aside = dir / "ZRB002.PRN";
    auto place = [&aside](const char* name) {
        return [&aside, name] {
            OutputFile out = OutputFile::aside(aside);
            out.write(name);
            if (!out.commitNew(aside.parent_path() / name)) ::_exit(1);
            new OutputFile(std::move(out));
        };
    };
    Writer withoutRecord(place("00000001.PRN"));
    Writer withRecord(place("00000002.PRN"));
    Writer live(place("00000003.PRN"));
    withoutRecord.kill();
    withRecord.kill();
    // A hard-link backup of the folder names every file twice more.
    TempDir backup;
    for (const std::string& name : namesIn(dir.path())) fs::create_hard_link(dir / name, backup / name);
    ASSERT_EQ(namesIn(dir.path()).size(), 6u);
    // A file put in place in the folder keeps its temporary for the settling: the next
    // file written aside leaves both.
    OutputFile::removeAbandoned(aside);
    ASSERT_EQ(namesIn(dir.path()).size(), 6u);

    std::vector<std::string> asked;
    OutputFile::settleAbandoned(aside, [&asked](const fs::path& placed) {
        asked.push_back(placed.filename().string());
        return placed.filename() != "00000002.PRN";
    });
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"00000001.PRN", "00000002.PRN"}));
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(temporariesOf(aside, live.pid()), std::vector<std::string>{names.front()});
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
              (std::vector<std::string>{"00000002.PRN", "00000003.PRN"}));
    EXPECT_EQ(fileText(dir / "00000002.PRN"), "00000002.PRN");
    EXPECT_EQ(namesIn(backup.path()).size(), 6u);
}

// What was written aside is read back through the file, whatever its name stands for by
// then.
TEST(OutputFileTest, WhatWasWrittenAsideIsReadBackThroughTheFile)
{
    TempDir dir;
    OutputFile out = OutputFile::aside(dir / "a.PRN");
    out.write("ours");
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    writeBytes(dir / "theirs", "theirs");
    fs::rename(dir / "theirs", dir / names.front());
    EXPECT_EQ(out.written(), "ours");
}

// The tests' users of one group: A, whose files stand in a shared folder, and B.
constexpr gid_t kGroup = 64000;
constexpr uid_t kUserA = 64001;
constexpr uid_t kUserB = 64002;

// Runs `work` as `user` of group kGroup (umask 022) in a process of its own: what it
// answered, or "error: " and what it threw.
std::string asUser(uid_t user, const std::function<std::string()>& work)
{
    return runAsUser({"", user, {kGroup}}, work);
}

// A host with fs.protected_regular at 0, 1 and 2, which refuses to open another user's
// existing file in a sticky folder with O_CREAT (world-writable; at 2 also
// group-writable), whatever the file allows: each opener of a file that may stand there
// already, run as B on A's file, opens it as its mode allows, and creates a missing one.
TEST(OutputFileTest, ProtectedRegularRefusesNothingAFileAllows)
{
    if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
        if (ProtectedRegular::required()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    struct Folder {
        const char* name;
        mode_t mode;
        mode_t fileMode; // of A's files there that the group may write
    };
    const Folder folders[] = {{"a world-writable sticky folder (1777)", 01777, 0666},
                              {"a group folder (3775: setgid, sticky)", 03775, 0664}};
    struct Opener {
        const char* name;
        const char* file;   // A's, holding "A\n"; nullptr: nothing stands at "new.txt"
        bool readOnly;      // A's file 0644 whatever the folder
        std::function<std::string(const fs::path& file)> run; // as B
        const char* holds;  // what the file holds after
    };
    const Opener openers[] = {
        {"appended to (the trace)", "Trace.txt", false,
         [](const fs::path& f) {
             OutputFile(f, OutputFile::Mode::Append).write("B\n");
             return std::string("done");
         },
         "A\nB\n"},
        {"emptied and written", "Mens.txt", false,
         [](const fs::path& f) {
             OutputFile(f, OutputFile::Mode::Replace).write("B\n");
             return std::string("done");
         },
         "B\n"},
        {"a lock file the user may only read (a program's single copy, an INI's writers)", "QV747.lock", true,
         [](const fs::path& f) {
             return FileLock::acquire(f, std::chrono::seconds(5)) ? std::string("done") : std::string("not held");
         },
         "A\n"},
        {"an INI's lock file, the INI the user's own", "QV000.INI.lock", true,
         [](const fs::path& f) {
             const fs::path ini = f.parent_path() / "QV000.INI";
             writeBytes(ini, "[Options]\r\n");
             const IniFile::WriteResult r = IniFile(ini).write("Options", "SysPath", "B");
             return r ? std::string("done") : "error: " + r.problem;
         },
         "A\n"},
        {"missing, created", nullptr, false,
         [](const fs::path& f) {
             OutputFile(f, OutputFile::Mode::Append).write("B\n");
             return std::string("done");
         },
         "B\n"},
    };
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const int level : {0, 1, 2}) {
        for (const Folder& folder : folders) {
            SCOPED_TRACE("fs.protected_regular = " + std::to_string(level) + ", " + folder.name);
            const fs::path shared = dir / ("shared-" + std::to_string(level) + "-" + std::to_string(folder.mode));
            fs::create_directory(shared);
            ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
            ASSERT_EQ(::chmod(shared.c_str(), folder.mode), 0);
            for (const Opener& o : openers) {
                if (!o.file) continue;
                writeBytes(shared / o.file, "A\n");
                ASSERT_EQ(::chown((shared / o.file).c_str(), kUserA, kGroup), 0);
                ASSERT_EQ(::chmod((shared / o.file).c_str(), o.readOnly ? 0644 : folder.fileMode), 0);
            }
            std::vector<std::string> said;
            {
                ProtectedRegular setting(level);
                for (const Opener& o : openers)
                    said.push_back(asUser(kUserB, [&] { return o.run(shared / (o.file ? o.file : "new.txt")); }));
                setting.restore();
            }
            for (std::size_t i = 0; i < std::size(openers); ++i) {
                const Opener& o = openers[i];
                SCOPED_TRACE(o.name);
                EXPECT_EQ(said[i], "done");
                const fs::path f = shared / (o.file ? o.file : "new.txt");
                EXPECT_EQ(fileText(f), o.holds);
                struct stat st {};
                ASSERT_EQ(::lstat(f.c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, o.file ? kUserA : kUserB);
            }
        }
    }
}

} // namespace
