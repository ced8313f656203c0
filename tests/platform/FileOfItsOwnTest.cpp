// A file with another name (a backup's hard link) given a file of its own by a user who
// does not own it, in folders several users share: every user keeps exactly the access they
// had, as the kernel answers a process of each, whatever the shape of the file's mode and
// ACL; where no new file can keep it, nothing is changed and the refusal says whose access
// it is. The `user.*` attributes go with the new file, as with every file replaced whole.

#include "AclsNotAppliedFolder.h"
#include "ChildProcess.h"
#include "FileText.h"
#include "FilesReplacedTogether.h"
#include "OutputFile.h"
#include "TempDir.h"
#include "TestUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr gid_t kGroup = 64000;      // the accountants' group
constexpr gid_t kOtherGroup = 64010; // another group, B's too
constexpr gid_t kNobodysGroup = 64030;
const TestUser kA{"A", 64001, {kGroup}};
const TestUser kB{"B", 64002, {kGroup, kOtherGroup}};
const TestUser kC{"C", 64003, {kGroup}};
const TestUser kD{"D", 64004, {kOtherGroup}};
const TestUser kE{"E", 64005, {64020}};
const std::vector<TestUser> kUsers{kA, kB, kC, kD, kE};

// Why these tests cannot run here: they act as other users and give files ACLs.
std::string unusable(const fs::path& folder)
{
    if (::geteuid() != 0) return "the tests act as other users, which needs the super-user";
    const fs::path probe = folder / "acl";
    std::ofstream(probe) << "";
    const bool acl = std::system(("setfacl -m u:64002:rw '" + probe.string() + "' 2>/dev/null").c_str()) == 0;
    fs::remove(probe);
    return acl ? std::string() : "no ACL can be set here (setfacl missing, or a file system without ACLs)";
}

// The `user.*` attributes of `file` and their values.
std::map<std::string, std::string> userAttributes(const fs::path& file)
{
    std::map<std::string, std::string> found;
    char names[4096];
    const ssize_t n = ::llistxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::string(names + at).size()) + 1) {
        const std::string name(names + at);
        if (!name.starts_with("user.")) continue;
        char value[256];
        const ssize_t size = ::lgetxattr(file.c_str(), name.c_str(), value, sizeof value);
        found[name] = size < 0 ? "?" : std::string(value, static_cast<std::size_t>(size));
    }
    return found;
}

// A trace's shape: its group, mode and ACL, and what B's line appended to it comes to.
struct Case {
    const char* name;
    gid_t group;
    mode_t mode;
    const char* acl;     // setfacl's entries, or nullptr
    const char* refused; // a part of the refusal; nullptr: written
    bool aclAfter = true; // the new file has an access ACL
    const char* aclKeeps = nullptr; // an entry (getfacl's) the new file's ACL still holds
};

// A's trace in a setgid folder every user may write (2777) under `root`, in each shape of
// `cases`, with a backup's hard link, and B's line appended to it (B in the accountants'
// group and in another): B's line written into a file of B's own, or refused, as the case
// says; either way every user opens the trace as before, and the backup keeps its bytes.
void appendToEachShape(const fs::path& root, const std::vector<Case>& cases)
{
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / ("shared" + std::to_string(n));
        const fs::path backup = root / ("backup" + std::to_string(n++));
        fs::create_directory(folder);
        fs::create_directory(backup);
        ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
        const fs::path trace = folder / "Trace.txt";
        std::ofstream(trace, std::ios::binary) << "A\r\n";
        ASSERT_EQ(::chown(trace.c_str(), kA.uid, c.group), 0);
        ASSERT_EQ(::chmod(trace.c_str(), c.mode), 0);
        if (c.acl) {
            ASSERT_EQ(std::system(("setfacl -m '" + std::string(c.acl) + "' '" + trace.string() + "'").c_str()), 0);
        }
        fs::create_hard_link(trace, backup / "Trace.txt");
        const std::string before = accessOfUsers(trace, kUsers);

        const std::string said = runAsUser(kB, [&] {
            OutputFile(trace, OutputFile::Mode::Append).write("B\r\n");
            return std::string("done");
        });
        EXPECT_EQ(accessOfUsers(trace, kUsers), before);
        EXPECT_EQ(fileText(backup / "Trace.txt"), "A\r\n");
        struct stat st {};
        ASSERT_EQ(::lstat(trace.c_str(), &st), 0);
        if (c.refused) {
            EXPECT_NE(said.find(c.refused), std::string::npos) << said;
            EXPECT_EQ(fileText(trace), "A\r\n");
            EXPECT_EQ(st.st_nlink, 2u);
        } else {
            EXPECT_EQ(said, "done");
            EXPECT_EQ(fileText(trace), "A\r\nB\r\n");
            EXPECT_EQ(std::pair(st.st_uid, st.st_gid), std::pair(kB.uid, c.group));
            EXPECT_EQ(::lgetxattr(trace.c_str(), "system.posix_acl_access", nullptr, 0) > 0, c.aclAfter);
            if (c.aclKeeps) {
                const auto r = ChildProcess::run("/usr/bin/getfacl", {"-n", "-c", trace.string()}, {});
                EXPECT_NE(r.output.find(c.aclKeeps), std::string::npos) << r.output;
            }
        }
    }
}

// Where the new file keeps each user's access, B's line is written into it (A, who had the
// owner bits, keeping them by an entry of its own: none where the new file gives A what A had
// whatever A's groups); where not, it is refused saying whose access no new file keeps.
TEST(FileOfItsOwnTest, EveryUserKeepsTheirAccessWhateverTheShapeOrNothingChanges)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (const std::string why = unusable(dir.path()); !why.empty()) GTEST_SKIP() << why;
    appendToEachShape(dir.path(), {
        {"0666: everyone may write alike, no entry is needed", kGroup, 0666, nullptr, nullptr, false},
        {"0664 of the group", kGroup, 0664, nullptr, nullptr},
        {"0600 shared with B by an entry", kGroup, 0600, "u:64002:rw", nullptr},
        {"0600 shared with B's other group by an entry", kGroup, 0600, "g:64010:rw", nullptr},
        {"0764, C's rwx entry under a mask of rw-: the wider mask gives C nothing more", kGroup, 0764,
         "u:64003:rwx,m::rw", nullptr},
        {"0664 with an entry of A's own that gives less than the owner bits", kGroup, 0664, "u:64001:r", nullptr},
        {"0660 of B's other group, which D shares", kOtherGroup, 0660, nullptr, nullptr},
        {"B reads by the group and writes by another group's entry", kGroup, 0640, "g:64010:w",
         "uid 64002 (this user) has r-- or -w- by two of their groups, which no owner's entry gives"},
        {"of a group none of B's", kNobodysGroup, 0666, nullptr, "its group gid 64030 is none of this user's"},
    });
}

// The same on a bindfs mount, which stores ACLs but checks an open by the permission bits
// alone: no named entry keeps A's access there, so B's line goes only where the bits give A
// what A had whatever A's groups, the stored ACL going with the new file but for its owner's
// entry.
TEST(FileOfItsOwnTest, OnAMountThatStoresACLsWithoutApplyingThemNoNamedEntryKeepsAnAccess)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (const std::string why = unusable(dir.path()); !why.empty()) GTEST_SKIP() << why;
    AclsNotAppliedFolder mount(AclsNotAppliedFolder::Kind::Bindfs);
    if (!mount.unavailable().empty()) GTEST_SKIP() << "no FUSE mount to try: " << mount.unavailable();
    const char* const stores = "the file system (a FUSE mount) stores ACLs without applying them";
    appendToEachShape(mount.path(), {
        {"0666: everyone may write alike, no entry is needed", kGroup, 0666, nullptr, nullptr, false},
        {"0666 naming C, stored", kGroup, 0666, "u:64003:r", nullptr, true, "user:64003:r--"},
        {"0664 of the group: A outside it would keep only r--", kGroup, 0664, nullptr, stores},
        {"0660 of B's other group", kOtherGroup, 0660, nullptr, stores},
        {"0600 shared with B by an entry: B writes by the group bits (the mask), A would need an entry", kGroup, 0600,
         "u:64002:rw", stores},
    });
}

// The `user.*` attributes of a file (where a Windows file server keeps its DOS attributes)
// stay with its name whenever the name is given a new file: the trace given a file of its
// own (B's run on A's trace with a backup's name), and the logs replaced by rename (B's own
// logs). The backup's name keeps them too.
TEST(FileOfItsOwnTest, ANewFileKeepsTheUserAttributes)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (const std::string why = unusable(dir.path()); !why.empty()) GTEST_SKIP() << why;
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const std::map<std::string, std::string> attributes{{"user.DOSATTRIB", std::string("\0\0\x05\0\x20", 5)},
                                                        {"user.note", "backed up"}};
    const auto make = [&](const fs::path& file, uid_t owner) {
        std::ofstream(file, std::ios::binary) << "old\r\n";
        ASSERT_EQ(::chown(file.c_str(), owner, kGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        for (const auto& [name, value] : attributes)
            ASSERT_EQ(::lsetxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
    };
    const fs::path trace = folder / "Trace.txt";
    const fs::path log = folder / "RPT20501234011.Log";
    const fs::path err = folder / "RPT20501234011.Err";
    make(trace, kA.uid);
    make(log, kB.uid);
    make(err, kB.uid);
    fs::create_directory(dir / "backup");
    fs::create_hard_link(trace, dir / "backup" / "Trace.txt");

    EXPECT_EQ(runAsUser(kB,
                     [&] {
                         OutputFile(trace, OutputFile::Mode::Append).write("B\r\n");
                         const FilesReplacedTogether::File pair[] = {
                             {log, 4, [](const auto& put) { put("new\n"); }},
                             {err, 4, [](const auto& put) { put("err\n"); }}};
                         FilesReplacedTogether::replace(pair);
                         return std::string("done");
                     }),
              "done");
    EXPECT_EQ(fileText(trace), "old\r\nB\r\n");
    EXPECT_EQ(fileText(log), "new\n");
    for (const fs::path& file : {trace, log, err, dir / "backup" / "Trace.txt"}) {
        SCOPED_TRACE(file.filename().string());
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(userAttributes(file), attributes);
    }
}

} // namespace
