#include "FilesReplacedTogether.h"

#include "FileText.h"
#include "OutputFile.h"
#include "TempDir.h"
#include "TracedRun.h"
#include "WithoutLinks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Way = FilesReplacedTogether::Way;
using namespace std::chrono_literals;

namespace {

// Three users of one group, as accountants sharing a folder: each its own group (the same
// number) and the shared one beside it.
constexpr uid_t kA = 4101;
constexpr uid_t kB = 4102;
constexpr uid_t kC = 4103;
constexpr gid_t kShared = 4100;
constexpr gid_t kNobodysGroup = 4199;

// Makes the process `user` (nullopt: stays as it is), umask 022.
bool become(std::optional<uid_t> user)
{
    ::umask(022);
    if (!user) return true;
    const gid_t groups[] = { kShared };
    return ::setgroups(1, groups) == 0 && ::setgid(*user) == 0 && ::setuid(*user) == 0;
}

FilesReplacedTogether::Bytes text(std::string t)
{
    return [t](const std::function<void(std::string_view)>& put) { put(t); };
}

void replacePair(const fs::path& log, const fs::path& err, const std::string& plain)
{
    const FilesReplacedTogether::File pair[]
        = { { log, plain.size(), text(plain) }, { err, plain.size() + 1, text(plain + "E") } };
    FilesReplacedTogether::replace(pair);
}

// The kill tests run this test program again as a program of its own, under a watch of its
// system calls: it replaces a pair (or only makes it ready) as the user its environment
// names, and ends.
[[maybe_unused]] const bool kRunAsProgram = [] {
    const char* job = std::getenv("ZEL_PAIR_JOB");
    if (!job) return false;
    const char* user = std::getenv("ZEL_PAIR_USER");
    if (!become(user ? std::optional<uid_t>(static_cast<uid_t>(std::atol(user))) : std::nullopt)) ::_exit(3);
    try {
        const fs::path names[] = { std::getenv("ZEL_PAIR_LOG"), std::getenv("ZEL_PAIR_ERR") };
        if (std::string(job) == "ready")
            FilesReplacedTogether::ready(names);
        else
            replacePair(names[0], names[1], fileText(std::getenv("ZEL_PAIR_TEXT")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ::_exit(1);
    }
    ::_exit(0);
}();

struct Outcome {
    bool ran = false; // through, or else:
    std::string error; // what it threw
    std::string said; // what it answered
};

// Runs `work` in a process of its own as `user`: real processes, so that the tests run as
// other users of the folder while the test program stays the super-user.
Outcome asUser(std::optional<uid_t> user, const std::function<std::string()>& work)
{
    int answer[2];
    if (::pipe(answer) != 0) return { false, "pipe", {} };
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        std::string said = "x";
        if (!become(user))
            said = "ecannot become the user";
        else
            try {
                said = "o" + work();
            } catch (const std::exception& e) {
                said = std::string("e") + e.what();
            }
        const bool whole = ::write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(whole ? 0 : 1);
    }
    ::close(answer[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    if (said.empty()) return { false, "the process ended without an answer", {} };
    return said[0] == 'o' ? Outcome{ true, {}, said.substr(1) } : Outcome{ false, said.substr(1), {} };
}

std::string waysText(const std::vector<Way>& ways)
{
    std::string said;
    for (const Way w : ways) said += w == Way::Rename ? "rename " : "in place ";
    return said;
}

// What a file keeps for its users, and whether it is the same file.
struct Kept {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string acl; // the access ACL as stored, byte for byte ("" for none)
    nlink_t links = 0;
    ino_t inode = 0;
    bool operator==(const Kept&) const = default;
};

Kept keptOf(const fs::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return {};
    Kept k{ st.st_uid, st.st_gid, st.st_mode & 07777, {}, st.st_nlink, st.st_ino };
    char acl[512];
    const ssize_t n = ::lgetxattr(file.c_str(), "system.posix_acl_access", acl, sizeof acl);
    if (n > 0) k.acl.assign(acl, static_cast<std::size_t>(n));
    return k;
}

std::string describe(const Kept& k)
{
    char text[128];
    std::snprintf(text, sizeof text, "owner %u, group %u, mode %04o, %zu ACL bytes, %lu links", k.owner, k.group,
        static_cast<unsigned>(k.mode), k.acl.size(), static_cast<unsigned long>(k.links));
    return text;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const fs::path& file, const std::string& bytes, uid_t owner, gid_t group, mode_t mode)
{
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
}

void makeFolder(const fs::path& folder, uid_t owner, gid_t group, mode_t mode)
{
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

void setAcl(const fs::path& file, const std::string& entries)
{
    ASSERT_EQ(std::system(("setfacl -m '" + entries + "' '" + file.string() + "'").c_str()), 0) << entries;
}

// Why these tests cannot run here: they need the super-user (to act as three users) and a
// file system that keeps ACLs.
std::string unusable(const TempDir& dir)
{
    if (::geteuid() != 0) return "the tests act as other users, which needs the super-user";
    const fs::path probe = dir / "acl";
    std::ofstream(probe) << "";
    if (std::system(("setfacl -m u:4102:rw '" + probe.string() + "' 2>/dev/null").c_str()) != 0)
        return "no ACL can be set here (setfacl missing, or a file system without ACLs)";
    fs::remove(probe);
    return {};
}

// A folder others may walk through to the shared folders inside it.
fs::path sharedRoot(const TempDir& dir)
{
    ::chmod(dir.path().c_str(), 0755);
    return dir.path();
}

// Each way a run's logs are replaced, as each user of a shared folder meets them: the way
// the run takes (rename only where the new file keeps everything) is seen in what the files
// keep afterwards: a rename gives the name a new file (another inode), in place keeps the
// file; either way the owner, the group, the mode and the ACL (byte for byte; none where
// there was none, whatever default ACL the folder gives new files) stay, each file has one
// name, the logs hold the run's pair, and nothing is left beside them.
TEST(FilesReplacedTogetherTest, EachLogIsReplacedTheWayThatKeepsWhatEveryUserHad)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        uid_t logOwner;
        gid_t logGroup;
        mode_t logMode;
        const char* acl; // entries given to both logs, or nullptr
        uid_t runAs;
        Way way;
        // Entries of a default ACL given to the folder once the logs are in it (the logs
        // have none; a file made there later, as a new log is, takes one from it).
        const char* folderDefaultAcl = nullptr;
    };
    const Case cases[] = {
        { "own logs in a folder of the user's", kB, kB, 0755, kB, kB, 0644, nullptr, kB, Way::Rename },
        { "own logs without an ACL in a folder with a default ACL", kB, kB, 0755, kB, kB, 0644, nullptr, kB,
            Way::Rename, "u:4103:rw,g::rw" },
        { "own logs in a sticky group folder", kA, kShared, 03775, kB, kShared, 0664, nullptr, kB, Way::Rename },
        { "another user's logs in a sticky folder (1777)", 0, 0, 01777, kA, kA, 0666, nullptr, kB, Way::InPlace },
        { "another user's logs in a sticky group folder (3775)", kA, kShared, 03775, kA, kShared, 0664, nullptr, kC,
            Way::InPlace },
        { "logs with an ACL, by a user it lets write", kA, kShared, 0777, kA, kA, 0644, "u:4102:rw,u:4103:rw", kB,
            Way::InPlace },
        { "logs with an ACL, by their owner", kA, kShared, 0777, kA, kA, 0644, "u:4102:rw,u:4103:rw", kA, Way::Rename },
        { "writable logs in a folder that takes no new file from the user", kA, kA, 0755, kA, kA, 0666, nullptr, kB,
            Way::InPlace },
        { "own logs of a group none of the user's", kB, kB, 0755, kB, kNobodysGroup, 0664, nullptr, kB, Way::InPlace },
        { "own logs of another of the user's groups, in a folder that gives none", kB, kB, 0755, kB, kShared, 0664,
            nullptr, kB, Way::Rename },
        { "another user's logs of another group, by the super-user", kA, kA, 0755, kA, kShared, 0664, nullptr, 0,
            Way::Rename },
    };
    const fs::path root = sharedRoot(dir);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / ("rpt" + std::to_string(n++));
        makeFolder(folder, c.folderOwner, c.folderGroup, c.folderMode);
        const fs::path log = folder / "RPT20501234011.Log";
        const fs::path err = folder / "RPT20501234011.Err";
        writeFile(log, "old line\r\n", c.logOwner, c.logGroup, c.logMode);
        writeFile(err, "         1              old\r\n", c.logOwner, c.logGroup, c.logMode);
        if (c.acl) {
            setAcl(log, c.acl);
            setAcl(err, c.acl);
        }
        if (c.folderDefaultAcl) {
            ASSERT_EQ(std::system(("setfacl -d -m '" + std::string(c.folderDefaultAcl) + "' '" + folder.string() + "'")
                                      .c_str()),
                0);
        }
        const Kept logBefore = keptOf(log);
        const Kept errBefore = keptOf(err);

        const Outcome ready = asUser(c.runAs, [&] {
            const fs::path names[] = { log, err };
            return waysText(FilesReplacedTogether::ready(names));
        });
        ASSERT_TRUE(ready.ran) << ready.error;
        const std::string expected = c.way == Way::Rename ? "rename rename " : "in place in place ";
        EXPECT_EQ(ready.said, expected);
        const Outcome run = asUser(c.runAs, [&] {
            replacePair(log, err, "new line\r\n");
            return std::string();
        });
        ASSERT_TRUE(run.ran) << run.error;

        EXPECT_EQ(fileText(log), "new line\r\n");
        EXPECT_EQ(fileText(err), "new line\r\nE");
        for (const auto& [file, before] : { std::pair{ log, logBefore }, std::pair{ err, errBefore } }) {
            Kept after = keptOf(file);
            EXPECT_EQ(after.inode == before.inode, c.way == Way::InPlace) << file;
            after.inode = before.inode;
            EXPECT_EQ(after, before) << file << ": " << describe(after) << ", was " << describe(before);
        }
        std::vector<std::string> left = namesIn(folder);
        std::erase(left, ".RPT20501234011.Log.lock");
        EXPECT_EQ(left, (std::vector<std::string>{ "RPT20501234011.Err", "RPT20501234011.Log" }));
    }
}

// What neither way can write is refused before anything is changed, naming what keeps it
// from each way (the folder, the file's owner and mode, another name), and the other log as
// not emptied.
TEST(FilesReplacedTogetherTest, WhatNeitherWayCanWriteIsRefusedNamingItsCause)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        mode_t logMode;
        bool plainMissing;
        bool backup; // the error log with a second name, a backup's
        std::vector<std::string> said;
    };
    const Case cases[] = {
        { "another user's read-only log in a sticky folder", 0, 01777, 0644, false, false,
            { "RPT20501234011.Log: Permission denied: it can neither be replaced by a new file (it belongs to uid 4101",
                "nor may this user rename over it in the sticky folder",
                "nor written in place (this user may not read and write it (owner uid 4101, group gid 4101, mode "
                "0644)" } },
        { "a missing log in a folder that takes no new file from the user", kA, 0755, 0666, true, false,
            { "RPT20501234011.Log: the folder ",
                " takes no new file from this user (Permission denied), so it cannot be made" } },
        { "another user's log with a backup's name in a sticky folder", 0, 01777, 0666, false, true,
            { "RPT20501234011.Err: Permission denied: it can neither be replaced by a new file (it belongs to uid 4101",
                "nor written in place (it has another name (a hard link), which writing into it would change too)" } },
    };
    const fs::path root = sharedRoot(dir);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / ("rpt" + std::to_string(n++));
        makeFolder(folder, c.folderOwner, c.folderOwner, c.folderMode);
        const fs::path log = folder / "RPT20501234011.Log";
        const fs::path err = folder / "RPT20501234011.Err";
        if (!c.plainMissing) writeFile(log, "old\r\n", kA, kA, c.logMode);
        writeFile(err, "old err\r\n", kA, kA, c.logMode);
        if (c.backup) fs::create_hard_link(err, folder / "backup.Err");
        const std::vector<std::string> before = namesIn(folder);
        for (const bool onlyReady : { true, false }) {
            const Outcome run = asUser(kB, [&] {
                const fs::path names[] = { log, err };
                if (onlyReady) {
                    FilesReplacedTogether::ready(names);
                } else {
                    replacePair(log, err, "new\r\n");
                }
                return std::string();
            });
            ASSERT_FALSE(run.ran);
            for (const std::string& part : c.said) EXPECT_NE(run.error.find(part), std::string::npos) << run.error;
            const fs::path other = c.backup ? log : err;
            EXPECT_NE(
                run.error.find("not emptied, nor " + other.string() + ": each keeps what it held"), std::string::npos)
                << run.error;
            if (!c.plainMissing) {
                EXPECT_EQ(fileText(log), "old\r\n");
            }
            EXPECT_EQ(fileText(err), "old err\r\n");
            std::vector<std::string> after = namesIn(folder);
            std::erase(after, ".RPT20501234011.Log.lock");
            EXPECT_EQ(after, before);
        }
    }
}

// The writers' lock file made when no log exists takes the write bits a new log gets;
// once its owner finds the logs writable by more users, it widens its bits to theirs, so
// that every user who may write the logs takes turns under it. Another user leaves it.
TEST(FilesReplacedTogetherTest, TheLockFileTakesTheWriteBitsOfTheLogs)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    const fs::path folder = sharedRoot(dir) / "rpt";
    makeFolder(folder, 0, 0, 01777);
    const fs::path log = folder / "RPT20501234011.Log";
    const fs::path err = folder / "RPT20501234011.Err";
    const fs::path lock = folder / ".RPT20501234011.Log.lock";
    const auto run = [&](uid_t user) {
        const Outcome o = asUser(user, [&] {
            replacePair(log, err, "line of " + std::to_string(user) + "\r\n");
            return std::string();
        });
        EXPECT_TRUE(o.ran) << o.error;
    };
    run(kA);
    EXPECT_EQ(keptOf(lock).mode, 0200u);
    EXPECT_EQ(keptOf(log).mode, 0644u);
    ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
    ASSERT_EQ(::chown(err.c_str(), kA, kShared), 0);
    ASSERT_EQ(::chmod(err.c_str(), 0664), 0);
    run(kB); // in place, without the lock file, which it may not open
    EXPECT_EQ(keptOf(lock).mode, 0200u);
    EXPECT_EQ(fileText(log), "line of 4102\r\n");
    run(kA);
    EXPECT_EQ(keptOf(lock).mode, 0222u);
    EXPECT_EQ(keptOf(lock).owner, kA);
    EXPECT_EQ(keptOf(log).mode, 0666u);
    EXPECT_EQ(keptOf(err).mode, 0664u);
}

// A system call of the replacing program on one of the logs (`log` and `err`): a write, a
// save, an emptying or cutting, a reservation of room, or a rename onto it.
bool changesALog(const TracedRun::Call& call, const fs::path& log, const fs::path& err)
{
    const auto isLog = [&](const std::string& path) { return path == log.string() || path == err.string(); };
    switch (call.number) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_ftruncate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fallocate:
        return isLog(call.fileOf(call.args[0]));
    case SYS_rename:
        return isLog(call.text(call.args[1]));
    case SYS_renameat:
    case SYS_renameat2:
        return isLog(call.text(call.args[3]));
    default:
        return false;
    }
}

// Another user's two logs in a sticky folder, first holding `oldSize` bytes, and a run of
// this program as a user, doing a job on them (replacing them with `newSize` bytes of
// refused lines, or making them ready), killed as it enters a call that changes a log.
struct LogsKilled {
    LogsKilled(const TempDir& dir, std::size_t oldSize, std::size_t newSize)
        : folder(sharedRoot(dir) / "rpt"), log(folder / "RPT20501234011.Log"), err(folder / "RPT20501234011.Err"),
          newText(dir / "new.txt"), output(dir / "output.txt"), oldPlain(oldSize, 'o')
    {
        makeFolder(folder, 0, 0, 01777);
        while (newPlain.size() < newSize) newPlain += "refused line " + std::to_string(newPlain.size()) + "\r\n";
        std::ofstream(newText, std::ios::binary) << newPlain;
    }

    // The old pair afresh, the plain log `plainOwner`'s, the error log kA's; nothing else.
    void putOld(uid_t plainOwner) const
    {
        for (const auto& f : namesIn(folder)) fs::remove(folder / f);
        writeFile(log, oldPlain, plainOwner, kShared, 0666);
        writeFile(err, oldPlain + "E", kA, kShared, 0666);
    }

    // `job` run as `user` in a program of its own, killed as it enters its call number
    // `killAt` (from 0) that changes a log (`saves`: its saves to the disk counted too):
    // whether it was killed there (else it went through).
    bool killedAt(const char* job, uid_t user, std::size_t killAt, bool saves) const
    {
        TracedRun run(fs::read_symlink("/proc/self/exe"), {},
            { { "ZEL_PAIR_JOB", job }, { "ZEL_PAIR_USER", std::to_string(user) }, { "ZEL_PAIR_LOG", log.string() },
                { "ZEL_PAIR_ERR", err.string() }, { "ZEL_PAIR_TEXT", newText.string() } },
            folder.parent_path(), output, false,
            [killAt, saves, n = std::size_t{ 0 }, log = log, err = err](const TracedRun::Call& call) mutable {
                const bool save = call.number == SYS_fsync || call.number == SYS_fdatasync;
                if (!changesALog(call, log, err) || (save && !saves) || n++ < killAt) return TracedRun::Action::Go;
                return TracedRun::Action::Kill;
            });
        if (run.acted(60s)) {
            EXPECT_EQ(run.wait(60s), 128 + SIGKILL) << run.output();
            return true;
        }
        EXPECT_EQ(run.wait(60s), 0) << job << ": " << run.output();
        return false;
    }

    // The logs made ready by `user`, in this program.
    Outcome readyAs(uid_t user) const
    {
        return asUser(user, [&] {
            const fs::path names[] = { log, err };
            FilesReplacedTogether::ready(names);
            return std::string();
        });
    }

    fs::path folder, log, err, newText, output;
    std::string oldPlain, newPlain;
};

// A run killed at each step that changes a log, in place (the logs another user's in a
// sticky folder) and with one log renamed, the other in place: until the next run a reader
// may see a log cut or with the copy aside past its end; the next run of another user, a
// run that only makes the logs ready, finds what was left and completes it or puts back
// what the logs held: each log whole, the two one run's pair, as they were for their users.
// Kills before the step began leave the old pair; after, the new one; both are met.
TEST(FilesReplacedTogetherTest, ARunKilledWhileItWritesInPlaceIsCompletedOrUndoneByTheNextRunOfAnyUser)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    const LogsKilled logs(dir, 300'000, 700'000);
    const fs::path& folder = logs.folder;
    const fs::path& log = logs.log;
    const fs::path& err = logs.err;
    const std::string& oldPlain = logs.oldPlain;
    const std::string& newPlain = logs.newPlain;
    struct Case {
        const char* name;
        uid_t plainOwner; // the error log is kA's
    };
    for (const Case& c : { Case{ "both in place", kA }, Case{ "the plain log renamed", kB } }) {
        SCOPED_TRACE(c.name);
        bool sawOld = false;
        bool sawNew = false;
        for (std::size_t k = 0;; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k + 1));
            logs.putOld(c.plainOwner);
            const Kept errBefore = keptOf(err);
            const bool killed = logs.killedAt("replace", kB, k, true);
            if (::testing::Test::HasFailure()) return;
            if (!killed) {
                // Through every step: the run's own pair.
                EXPECT_EQ(fileText(log), newPlain);
                EXPECT_GT(k, 3u);
                std::cout << "[          ] " << c.name << ": killed at each of " << k << " steps\n";
                break;
            }
            const Outcome next = logs.readyAs(kC);
            ASSERT_TRUE(next.ran) << next.error;
            const std::string plain = fileText(log);
            const std::string errors = fileText(err);
            const bool isOld = plain == oldPlain && errors == oldPlain + "E";
            const bool isNew = plain == newPlain && errors == newPlain + "E";
            EXPECT_TRUE(isOld || isNew) << "the plain log " << plain.size() << " bytes, the error log "
                                        << errors.size();
            sawOld = sawOld || isOld;
            sawNew = sawNew || isNew;
            EXPECT_EQ(keptOf(err), errBefore) << describe(keptOf(err));
            EXPECT_EQ(keptOf(log).links, 1u);
            // Nothing left beside the logs but, where the plain log was to be renamed, the
            // temporary it was written in: the killed user's in a sticky folder, which its
            // own next run removes.
            std::vector<std::string> left = namesIn(folder);
            std::erase(left, ".RPT20501234011.Log.lock");
            if (c.plainOwner == kB)
                std::erase_if(left, [](const std::string& n) { return n.starts_with(".RPT20501234011.Log."); });
            EXPECT_EQ(left, (std::vector<std::string>{ "RPT20501234011.Err", "RPT20501234011.Log" }));
        }
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
    }
}

// A first run killed at each of its writes and cuts of the logs (both in place, and with the
// plain log renamed) leaves them to be mended; the run that mends them (another user's, one
// that only makes the logs ready) is itself killed at each of its steps that changes a log
// (a write, a save, a cut); the run after it (the logs' owner's) leaves what the mend would
// have left had it gone through: the old pair where the first run was killed before it began
// putting its logs in place, its new pair after; each log whole, both one run's. The mend is
// taken up again wherever it stopped, whichever log it had done first.
TEST(FilesReplacedTogetherTest, AMendKilledAtEachOfItsStepsIsFinishedByTheRunAfterIt)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    const LogsKilled logs(dir, 3'000, 9'000);
    const fs::path& log = logs.log;
    const fs::path& err = logs.err;
    const std::string& oldPlain = logs.oldPlain;
    const std::string& newPlain = logs.newPlain;
    // Writes `bytes` into the file at `file` as it is: opened without asking to make it,
    // which fs.protected_regular refuses in a sticky folder, the super-user too.
    const auto putBack = [](const fs::path& file, const std::string& bytes) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        const bool whole = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        return whole;
    };
    const auto sizes = [&] {
        return "the plain log " + std::to_string(fs::file_size(log)) + " bytes, the error log "
            + std::to_string(fs::file_size(err)) + " (old " + std::to_string(oldPlain.size()) + ", new "
            + std::to_string(newPlain.size()) + ")";
    };
    struct Case {
        const char* name;
        uid_t plainOwner; // the error log is kA's
    };
    for (const Case& c : { Case{ "both in place", kA }, Case{ "the plain log renamed", kB } }) {
        SCOPED_TRACE(c.name);
        bool sawOld = false;
        bool sawNew = false;
        std::size_t mendsKilled = 0;
        for (std::size_t first = 0;; ++first) {
            SCOPED_TRACE("the first run killed at its step " + std::to_string(first + 1));
            logs.putOld(c.plainOwner);
            // Not at its saves: a kill there leaves what a kill at its next step leaves.
            if (!logs.killedAt("replace", kB, first, false)) break;
            const std::string leftPlain = fileText(log);
            const std::string leftErrors = fileText(err);
            // What the mend leaves when it goes through: one run's pair.
            ASSERT_FALSE(logs.killedAt("ready", kC, SIZE_MAX, true));
            const std::string mendedPlain = fileText(log);
            const std::string mendedErrors = fileText(err);
            const bool isOld = mendedPlain == oldPlain && mendedErrors == oldPlain + "E";
            const bool isNew = mendedPlain == newPlain && mendedErrors == newPlain + "E";
            ASSERT_TRUE(isOld || isNew) << "mended whole: " << sizes();
            sawOld = sawOld || isOld;
            sawNew = sawNew || isNew;
            for (std::size_t second = 0;; ++second) {
                SCOPED_TRACE("the mend killed at its step " + std::to_string(second + 1));
                // The logs as the first run left them, written back into their files (a
                // renamed log's inode tells whether its step had begun).
                ASSERT_TRUE(putBack(log, leftPlain) && putBack(err, leftErrors)) << std::strerror(errno);
                if (!logs.killedAt("ready", kC, second, true)) break;
                ++mendsKilled;
                const Outcome next = logs.readyAs(kA);
                ASSERT_TRUE(next.ran) << next.error;
                EXPECT_TRUE(fileText(log) == mendedPlain && fileText(err) == mendedErrors)
                    << sizes() << "; the mend through left the " << (isNew ? "new" : "old") << " pair";
                EXPECT_EQ(keptOf(log).links, 1u);
                EXPECT_EQ(keptOf(err).links, 1u);
                if (::testing::Test::HasFailure()) return;
            }
        }
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
        std::cout << "[          ] " << c.name << ": the mend killed at " << mendsKilled << " steps in all\n";
        EXPECT_GT(mendsKilled, 8u);
    }
}

// A disk that fills (a file-size limit) while a run writes another user's logs in place:
// the plain log's copy aside is written, the error log's does not fit: the run gives up, the
// plain log cut back to what it held, and says that neither was emptied.
TEST(FilesReplacedTogetherTest, ADiskThatFillsWhileTheLogsAreWrittenInPlaceLeavesThemAsTheyWere)
{
    TempDir dir;
    if (const std::string why = unusable(dir); !why.empty()) GTEST_SKIP() << why;
    const fs::path folder = sharedRoot(dir) / "rpt";
    makeFolder(folder, 0, 0, 01777);
    const fs::path log = folder / "RPT20501234011.Log";
    const fs::path err = folder / "RPT20501234011.Err";
    const std::string old(50'000, 'o');
    const std::string oldErrors(160'000, 'e');
    writeFile(log, old, kA, kShared, 0666);
    writeFile(err, oldErrors, kA, kShared, 0666);
    const Kept before = keptOf(log);
    const Outcome run = asUser(kB, [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{ 250'000, 250'000 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        replacePair(log, err, std::string(100'000, 'n'));
        return std::string();
    });
    ASSERT_FALSE(run.ran) << run.said;
    EXPECT_NE(run.error.find(
                  err.string() + ": File too large; not emptied, nor " + log.string() + ": each keeps what it held"),
        std::string::npos)
        << run.error;
    EXPECT_EQ(fileText(log), old);
    EXPECT_EQ(fileText(err), oldErrors);
    EXPECT_EQ(keptOf(log), before);
}

// Makes the no-replace rename (renameat2 with RENAME_NOREPLACE) fail with `code` in this
// process from now on, as a file system without it (EINVAL, a network share) or a failing
// disk would.
bool failNoReplaceRenames(int code)
{
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, RENAME_NOREPLACE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(code) & SECCOMP_RET_DATA)),
    };
    const sock_fprog program{ static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The error log missing, the plain log there: the plain log is renamed over, the error log
// put in place by a rename that replaces nothing, which fails in a real process:
// - where the folder has none (EINVAL): a hard link stands in for it, and the hidden
//   temporary it was made from is removed: the log has one name, nothing is left beside;
// - failing after the plain log was put in place (EIO): the message says the plain log
//   was put in place and the error log was not.
TEST(FilesReplacedTogetherTest, ARenameThatReplacesNothingFailingLeavesNoSecondNameAndTellsWhatWasPutInPlace)
{
    TempDir dir;
    const fs::path log = dir / "RPT20501234011.Log";
    const fs::path err = dir / "RPT20501234011.Err";
    for (const int code : { EINVAL, EIO }) {
        SCOPED_TRACE(std::strerror(code));
        for (const auto& f : namesIn(dir.path())) fs::remove(dir / f);
        std::ofstream(log, std::ios::binary) << "old\r\n";
        const Outcome run = asUser(std::nullopt, [&] {
            if (!failNoReplaceRenames(code)) return std::string("seccomp refused");
            replacePair(log, err, "new\r\n");
            return std::string();
        });
        if (run.said == "seccomp refused") GTEST_SKIP() << "no system call can be made to fail here (seccomp)";
        EXPECT_EQ(fileText(log), "new\r\n");
        std::vector<std::string> names = namesIn(dir.path());
        std::erase(names, ".RPT20501234011.Log.lock");
        if (code == EINVAL) {
            ASSERT_TRUE(run.ran) << run.error;
            EXPECT_EQ(fileText(err), "new\r\nE");
            EXPECT_EQ(fs::hard_link_count(err), 1u);
            EXPECT_EQ(names, (std::vector<std::string>{ "RPT20501234011.Err", "RPT20501234011.Log" }));
        } else {
            ASSERT_FALSE(run.ran);
            EXPECT_NE(run.error.find("cannot write " + err.string() + ": Input/output error"), std::string::npos)
                << run.error;
            EXPECT_NE(run.error.find("put in place, though: " + log.string() + "; not put in place: " + err.string()),
                std::string::npos)
                << run.error;
            EXPECT_EQ(run.error.find("not emptied"), std::string::npos) << run.error;
            EXPECT_EQ(names, std::vector<std::string>{ "RPT20501234011.Log" });
        }
    }
}

// A folder with neither that rename nor hard links (a FUSE mount: exFAT or FAT, a desktop's
// mount of a Windows share; link() answers EPERM there): a new file still reaches a name
// nothing stands at, over an empty file of the writer's own, and never one where a file
// stands: a report put in place by commitNew() (refused at a name another report has), the
// missing error log of a pair. Each has that one name, and nothing is left beside.
TEST(FilesReplacedTogetherTest, AFolderWithoutHardLinksTakesEveryNewFileAndReplacesNone)
{
    TempDir dir;
    const fs::path log = dir / "RPT20501234011.Log";
    const fs::path err = dir / "RPT20501234011.Err";
    std::ofstream(log, std::ios::binary) << "old\r\n";
    std::ofstream(dir / "00000001.PRN", std::ios::binary) << "theirs";
    const Outcome run = asUser(std::nullopt, [&] {
        if (const std::string why = withoutLinks(); !why.empty()) return "seccomp refused: " + why;
        OutputFile report = OutputFile::aside(dir / "ZRB002.PRN");
        report.write("ours");
        std::string said = report.commitNew(dir / "00000001.PRN") ? "placed over theirs" : "refused";
        said += report.commitNew(dir / "00000002.PRN") ? ", placed" : ", refused";
        report.settle();
        replacePair(log, err, "new\r\n");
        return said;
    });
    if (run.said.starts_with("seccomp refused")) GTEST_SKIP() << run.said;
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.said, "refused, placed");
    EXPECT_EQ(fileText(dir / "00000001.PRN"), "theirs");
    EXPECT_EQ(fileText(dir / "00000002.PRN"), "ours");
    EXPECT_EQ(fileText(log), "new\r\n");
    EXPECT_EQ(fileText(err), "new\r\nE");
    for (const fs::path& f : { dir / "00000002.PRN", err }) EXPECT_EQ(fs::hard_link_count(f), 1u) << f;
    std::vector<std::string> names = namesIn(dir.path());
    std::erase(names, ".RPT20501234011.Log.lock");
    EXPECT_EQ(names,
        (std::vector<std::string>{ "00000001.PRN", "00000002.PRN", "RPT20501234011.Err", "RPT20501234011.Log" }));
}

} // namespace
