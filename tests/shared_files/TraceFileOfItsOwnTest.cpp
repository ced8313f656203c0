// Another user's Trace.txt with its set-group-id or sticky bit (02664, 01664), which a
// backup (cp -al) names too, in a group folder of the accountants: 0747REP, run as another
// member, gives it a file of its own, which keeps those bits with the rest of its mode.

#include "FileText.h"
#include "RepAsUser.h"
#include "SharedFileShapes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A's trace (group accountants) with a backup's link, in a group folder (2775) on a file
// system that keeps ACLs: C's run appends every line of its trace to a file of C's own
// and says nothing; the file keeps the trace's group and its whole mode, set-id and sticky
// bits included, every user keeps the access they had, and the backup keeps its bytes.
TEST(TraceSetIdBits, AFileOfItsOwnKeepsTheTracesSetIdAndStickyBits)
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
        const fs::path folder = programs.root() / (std::string("folder-") + shown);
        for (const char* sub : {"RPT", "TMP"}) {
            fs::create_directories(folder / sub);
            ASSERT_EQ(::chmod((folder / sub).c_str(), 0777), 0);
        }
        ASSERT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
        const fs::path trace = folder / "Trace.txt";
        std::ofstream(trace, std::ios::binary) << earlier;
        ASSERT_EQ(::chown(trace.c_str(), kUserA.uid, kAccountants), 0);
        ASSERT_EQ(::chmod(trace.c_str(), mode), 0);
        const fs::path backup = programs.root() / (std::string("backup-") + shown);
        backUp({trace}, backup);
        const FileState before = fileStateOf(trace);
        programs.useSysPath(folder);

        const RepAsUser::Run r = programs.run(kUserC);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(fileText(trace), earlier + lines);
        const FileState after = fileStateOf(trace);
        EXPECT_EQ(after.uid, kUserC.uid);
        EXPECT_EQ(after.gid, kAccountants);
        EXPECT_EQ(after.mode & 07000, mode & 07000);
        EXPECT_EQ(accessChanges(before, after), "");
        EXPECT_EQ(fileText(backup / "Trace.txt"), earlier);
    }
}

} // namespace
