// Another user's Trace.txt, which a backup (cp -al) names too, in a group folder of the
// accountants: 0747REP, run as another member, gives it a file of its own, which keeps the
// trace's whole mode (its set-group-id or sticky bit too) and gives every user their access
// from the moment it takes the name.

#include "FileText.h"
#include "LlamadasVigiladas.h"
#include "RepAsUser.h"
#include "SharedFileShapes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A group folder (2775, of the accountants) `name` in the programs' folder, with RPT/ and
// TMP/, holding A's trace (group accountants, `mode`) with `earlier` in it, which a backup
// in `name`-backup names too: the trace.
fs::path groupFolderWithATrace(const RepAsUser& programs, const std::string& name, mode_t mode, const std::string& earlier)
{
    const fs::path folder = programs.root() / name;
    for (const char* sub : {"RPT", "TMP"}) {
        fs::create_directories(folder / sub);
        ::chmod((folder / sub).c_str(), 0777);
    }
    EXPECT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
    EXPECT_EQ(::chmod(folder.c_str(), 02775), 0);
    const fs::path trace = folder / "Trace.txt";
    std::ofstream(trace, std::ios::binary) << earlier;
    EXPECT_EQ(::chown(trace.c_str(), kUserA.uid, kAccountants), 0);
    EXPECT_EQ(::chmod(trace.c_str(), mode), 0);
    backUp({trace}, programs.root() / (name + "-backup"));
    programs.useSysPath(folder);
    return trace;
}

// A's trace (group accountants) with a backup's link, in a group folder (2775) on a file
// system that keeps ACLs, its mode 02664 or 01664: C's run appends every line of its trace to a file of C's own
// and says nothing; the file keeps the trace's group and its whole mode, set-id and sticky
// bits included, every user keeps the access they had, and the backup keeps its bytes.
TEST(TraceFileOfItsOwn, KeepsTheTracesSetIdAndStickyBits)
{
    std::string why = usersUnavailable();
    if (why.empty()) why = RepAsUser::unusable();
    if (!why.empty()) GTEST_SKIP() << why;
    RepAsUser programs;
    if (!aclsKept(programs.root())) GTEST_SKIP() << "the file system of " << programs.root() << " keeps no ACLs";
    const std::string lines = programs.linesOfOneRun();
    const std::string earlier = "SELECT 'A' FROM CAB\r\n";
    for (const mode_t mode : {mode_t{02664}, mode_t{01664}}) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "%04o", static_cast<unsigned>(mode));
        SCOPED_TRACE(std::string("A's trace ") + shown);
        const fs::path trace = groupFolderWithATrace(programs, std::string("folder-") + shown, mode, earlier);
        const FileState before = fileStateOf(trace);

        const RepAsUser::Run r = programs.run(kUserC);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(fileText(trace), earlier + lines);
        const FileState after = fileStateOf(trace);
        EXPECT_EQ(after.uid, kUserC.uid);
        EXPECT_EQ(after.gid, kAccountants);
        EXPECT_EQ(after.mode & 07000, mode & 07000);
        EXPECT_EQ(accessChanges(before, after), "");
        EXPECT_EQ(fileText(trace.parent_path().string() + "-backup/Trace.txt"), earlier);
    }
}

// A's trace (0664) as above: C's run gives it a file of C's own. Stopped as its rename over
// the trace returns, before the run does anything else, every user (A, B, C, D outside the
// group, a gone login) already opens the trace as they could before: the new file had its
// group, mode and ACL before it took the name. The run then ends with its lines appended.
TEST(TraceFileOfItsOwn, GivesEveryUserTheirAccessFromTheMomentItTakesTheName)
{
    std::string why = usersUnavailable();
    if (why.empty()) why = RepAsUser::unusable();
    if (why.empty()) why = LlamadasVigiladas::disponible();
    if (!why.empty()) GTEST_SKIP() << why;
    RepAsUser programs;
    if (!aclsKept(programs.root())) GTEST_SKIP() << "the file system of " << programs.root() << " keeps no ACLs";
    const std::string lines = programs.linesOfOneRun();
    const std::string earlier = "SELECT 'A' FROM CAB\r\n";
    const fs::path trace = groupFolderWithATrace(programs, "folder", 0664, earlier);
    const std::string before = accessOfEveryUser(trace);

    const fs::path output = programs.root() / "watched-run.txt";
    LlamadasVigiladas run([&] { return programs.becomeRun(kUserC, output); });
    ASSERT_EQ(run.error(), "");
    const auto renamesTheTrace = [&](const LlamadasVigiladas::Llamada& l) {
        const bool rename = l.numero == SYS_rename || l.numero == SYS_renameat || l.numero == SYS_renameat2;
        return rename && l.archivo == trace;
    };
    ASSERT_TRUE(run.hasta(renamesTheTrace))
        << "C's run renamed nothing over the trace (status " << run.estado() << "): " << fileText(output);
    ASSERT_TRUE(run.pasa()) << "the rename did not return";
    ASSERT_EQ(fileStateOf(trace).uid, kUserC.uid) << "the trace is not yet C's file";
    EXPECT_EQ(accessOfEveryUser(trace), before) << "as the rename over the trace returned";

    const int status = run.sigue();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << fileText(output);
    EXPECT_EQ(fileText(trace), earlier + lines);
    EXPECT_EQ(fileText(programs.root() / "folder-backup" / "Trace.txt"), earlier);
}

} // namespace
