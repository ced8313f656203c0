// A Trace.txt that another user may write but not read, in the folders accountants share,
// on hosts with fs.protected_regular at 0, 1 and 2 (which refuse an open that asks to create
// another user's file in a sticky folder, whatever the file allows). 0747REP is run as that
// user.

#include "FileText.h"
#include "ProtectedRegular.h"
#include "RepAsUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A's trace (of the accountants' group) that B may write but not read: 0622 in a
// world-writable sticky folder (1777), 0620 in a group folder (3775: setgid, sticky). At
// every fs.protected_regular, B's run appends every line of its trace and says nothing,
// and the trace stays A's, with its group and mode.
TEST(WriteOnlyTrace, ProtectedRegularRefusesNoLineOfATraceTheUserMayWriteButNotRead)
{
    std::string why = ProtectedRegular::unavailable();
    if (why.empty()) why = usersUnavailable();
    if (why.empty()) why = RepAsUser::unusable();
    if (!why.empty()) {
        if (ProtectedRegular::required()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    RepAsUser programs;
    const std::string lines = programs.linesOfOneRun();
    struct Case {
        const char* what;
        mode_t folder;
        mode_t trace;
    };
    const Case cases[] = {{"a world-writable sticky folder (1777), A's trace 0622", 01777, 0622},
        {"a group folder (3775), A's trace 0620", 03775, 0620}};
    const std::string earlier = "SELECT 'A' FROM CAB\r\n";
    int n = 0;
    for (const int level : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("fs.protected_regular = " + std::to_string(level) + ", " + c.what);
            const fs::path folder = programs.root() / ("folder-" + std::to_string(++n));
            for (const char* sub : {"RPT", "TMP"}) {
                fs::create_directories(folder / sub);
                ASSERT_EQ(::chmod((folder / sub).c_str(), 0777), 0);
            }
            ASSERT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
            const fs::path trace = folder / "Trace.txt";
            std::ofstream(trace, std::ios::binary) << earlier;
            ASSERT_EQ(::chown(trace.c_str(), kUserA.uid, kAccountants), 0);
            ASSERT_EQ(::chmod(trace.c_str(), c.trace), 0);
            programs.useSysPath(folder);

            RepAsUser::Run r;
            {
                ProtectedRegular setting(level);
                r = programs.run(kUserB);
                setting.restore();
            }
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.output, "");
            EXPECT_EQ(fileText(trace), earlier + lines);
            const FileState after = fileStateOf(trace);
            EXPECT_EQ(after.uid, kUserA.uid);
            EXPECT_EQ(after.gid, kAccountants);
            EXPECT_EQ(after.mode, c.trace);
        }
    }
}

} // namespace
