// A shared folder on a file system that stores ACLs without applying them (a FUSE mount
// such as bindfs; on a machine that cannot mount one, a folder the seam shows as a FUSE
// mount). A group folder (2777, setgid, group of A, B and C) holds the logs and the trace
// of D, who is outside the group (0664); a backup (cp -al) names them. A new file of B's in
// their place could keep D's write access only by a named ACL entry, which such a mount
// keeps but does not apply: so B's run gives them none. B's import is refused before any
// row, naming whose access a new file would cost; B's trace lines are passed over saying
// so; D may still open every file to read and write (opened as D, not read from the ACL),
// and D's own next runs write them.

#include "AclsNotAppliedFolder.h"
#include "FileText.h"
#include "ImportAsUser.h"
#include "ImportFixture.h"
#include "RepAsUser.h"
#include "SharedFileShapes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Fin = ResultadoImportacion::Fin;
using Kind = AclsNotAppliedFolder::Kind;

constexpr Access kReadWrite{true, true, true};

std::string kindName(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Bindfs ? "Bindfs" : "Seam";
}

class AclsNotApplied : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        if (const std::string why = usersUnavailable(); !why.empty()) GTEST_SKIP() << why;
        mount.emplace(GetParam());
        if (!mount->unavailable().empty()) GTEST_SKIP() << "no FUSE mount to try: " << mount->unavailable();
    }

    // The group folder (2777, setgid, of the accountants' group) on the mount, RPT/ and TMP/
    // in it.
    fs::path groupFolder(const std::string& name) const
    {
        const fs::path folder = *mount / name;
        for (const char* sub : {"RPT", "TMP"}) {
            fs::create_directories(folder / sub);
            EXPECT_EQ(::chmod((folder / sub).c_str(), 0777), 0);
        }
        EXPECT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 02777), 0);
        return folder;
    }
    // `text` as D's file at `file` (0664, of the folder's group).
    static void ofD(const fs::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
        EXPECT_EQ(::chown(file.c_str(), kUserD.uid, kAccountants), 0);
        EXPECT_EQ(::chmod(file.c_str(), 0664), 0);
    }
    // D may open each of `files` to read and write, by a process of D's own.
    static void dMayWrite(const std::vector<fs::path>& files)
    {
        for (const fs::path& f : files)
            EXPECT_EQ(describe(openedBy(f, kUserD)), describe(kReadWrite)) << "D's access to " << f << " ("
                                                                          << describe(fileStateOf(f)) << ")";
    }

    std::optional<AclsNotAppliedFolder> mount;
};

TEST_P(AclsNotApplied, ABackupOfAnOutsidersLogsCostsHerNoWriteAccess)
{
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    SampleDatabase sample{root / "db"};
    shareDatabase(sample);
    const fs::path folder = groupFolder("logs");
    const fs::path plain = folder / ("RPT" + std::string(kRucDeclarante) + ".Log");
    const fs::path errors = folder / ("RPT" + std::string(kRucDeclarante) + ".Err");
    const Annex earlier = annexOf(root.path(), "d", 0, 2);
    ofD(plain, earlier.plain);
    ofD(errors, earlier.errors);
    const fs::path backup = *mount / "backup";
    backUp({plain, errors}, backup);
    dMayWrite({plain, errors});

    const Annex ofB = annexOf(root.path(), "b", 2, 2);
    const ImportRun r = importAs(kUserB, sample, folder, ofB);
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.fin, Fin::Detenida) << "B's run was not refused; logs now " << describe(fileStateOf(plain)) << " and "
                                    << describe(fileStateOf(errors));
    EXPECT_EQ(r.transferidos, 1);
    ASSERT_EQ(r.mensajes.size(), 1u);
    const std::string& said = r.mensajes.front();
    for (const std::string& part : {std::string("uid 64004"), std::string("its owner"), std::string("ACL")})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\nin: " << said;
    dMayWrite({plain, errors});
    EXPECT_EQ(fileText(plain), earlier.plain);
    EXPECT_EQ(fileText(errors), earlier.errors);
    EXPECT_EQ(fileText(backup / plain.filename()), earlier.plain);

    const Annex ofD = annexOf(root.path(), "d2", 2, 2);
    EXPECT_EQ(notComplete(importAs(kUserD, sample, folder, ofD), ofD), "");
    EXPECT_EQ(fileText(plain), ofD.plain);
    EXPECT_EQ(fileText(errors), ofD.errors);
    EXPECT_EQ(fileText(backup / plain.filename()), earlier.plain);
    dMayWrite({plain, errors});
}

TEST_P(AclsNotApplied, ABackupOfAnOutsidersTraceCostsHerNoWriteAccess)
{
    if (const std::string why = RepAsUser::unusable(); !why.empty()) GTEST_SKIP() << why;
    RepAsUser programs;
    programs.addEnvironment(mount->environment());
    const std::string lines = programs.linesOfOneRun();
    const fs::path folder = groupFolder("trace");
    const fs::path trace = folder / "Trace.txt";
    const std::string earlier = "SELECT 'an earlier run' FROM CAB\r\n";
    ofD(trace, earlier);
    backUp({trace}, *mount / "backup-trace");
    dMayWrite({trace});
    programs.useSysPath(folder);

    const RepAsUser::Run r = programs.run(kUserB);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fileText(trace), earlier) << "B's lines reached the trace, now " << describe(fileStateOf(trace));
    for (const std::string& part :
        {std::string("No se escribi\xC3\xB3 la traza"), trace.string(), std::string("uid 64004"), std::string("ACL")})
        EXPECT_NE(r.output.find(part), std::string::npos) << part << "\nin: " << r.output;
    dMayWrite({trace});

    const RepAsUser::Run own = programs.run(kUserD);
    EXPECT_EQ(own.status, 0) << own.output;
    EXPECT_EQ(own.output, "");
    EXPECT_EQ(fileText(trace), earlier + lines);
    EXPECT_EQ(fileText(*mount / "backup-trace" / "Trace.txt"), earlier);
    dMayWrite({trace});
}

INSTANTIATE_TEST_SUITE_P(Mounts, AclsNotApplied, ::testing::Values(Kind::Bindfs, Kind::Seam), kindName);

// On a file system that applies ACLs, the kernel does not look at an ACL whose mask (the
// group bits) lets nothing through: the permission bits decide, and a user the ACL names
// gets what the others get. A's trace (0606, its ACL naming D r-- under an empty mask) in a
// folder of the test's (2777), which a backup names: D may write it (as the others may),
// but a new file of D's would keep A's access only by a named entry, which would have to
// widen the mask and so take from D and the others what they had. D's trace lines are
// passed over naming A's access, and every user opens the trace as before.
TEST(AclMaskedOut, ANamedEntryUnderAnEmptyMaskKeepsNoFormerOwnersAccess)
{
    if (const std::string why = usersUnavailable(); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = RepAsUser::unusable(); !why.empty()) GTEST_SKIP() << why;
    RepAsUser programs;
    if (!aclsKept(programs.root())) GTEST_SKIP() << "the test's file system keeps no ACLs";
    programs.linesOfOneRun();
    const fs::path folder = programs.root() / "masked";
    for (const char* sub : {"RPT", "TMP"}) {
        fs::create_directories(folder / sub);
        ASSERT_EQ(::chmod((folder / sub).c_str(), 0777), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
    const fs::path trace = folder / "Trace.txt";
    const std::string earlier = "SELECT 'an earlier run' FROM CAB\r\n";
    std::ofstream(trace, std::ios::binary) << earlier;
    ASSERT_EQ(::chown(trace.c_str(), kUserA.uid, kAccountants), 0);
    const std::string acl = encodeAcl({{AclEntry::Owner, 6}, {AclEntry::User, 4, kUserD.uid}, {AclEntry::OwningGroup, 6},
        {AclEntry::Mask, 0}, {AclEntry::Other, 6}});
    ASSERT_EQ(::setxattr(trace.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    backUp({trace}, programs.root() / "backup-masked");
    const std::vector<Access> before = openedByEach(trace);
    ASSERT_EQ(describe(before[3]), "rw") << "D's access to " << describe(fileStateOf(trace));
    programs.useSysPath(folder);

    const RepAsUser::Run r = programs.run(kUserD);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fileText(trace), earlier) << "D's lines reached the trace, now " << describe(fileStateOf(trace));
    for (const std::string& part : {std::string("No se escribi\xC3\xB3 la traza"), std::string("uid 64001"),
             std::string("mask")})
        EXPECT_NE(r.output.find(part), std::string::npos) << part << "\nin: " << r.output;
    const std::vector<Access> after = openedByEach(trace);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(describe(after[i]), describe(before[i]))
            << everyFolderUser()[i]->name << "'s access, opened by them, to " << describe(fileStateOf(trace));
}

} // namespace
