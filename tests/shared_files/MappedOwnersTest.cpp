// A folder on a mount that maps its files' owners (bindfs --force-user, as a desktop or a
// container shares a folder): every file shows as one user's, a new file of another user's
// too. Where a run is refused for it, its message says that, not a cause it did not meet.

#include "ChildProcess.h"
#include "OutputFile.h"
#include "SharedFolderUsers.h"
#include "TempDir.h"
#include "TestUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `folder` shown at `at` with every file as `owner`'s (bindfs --force-user), open to every
// user; unmounted when the object goes.
struct ForcedOwner {
    ForcedOwner(const fs::path& folder, const fs::path& at, uid_t owner) : at(at)
    {
        if (ChildProcess::onPath("bindfs").empty()) {
            why = "bindfs is not installed (scripts/setup.sh installs it)";
            return;
        }
        fs::create_directories(at);
        const auto r = ChildProcess::run(ChildProcess::onPath("bindfs"),
            {"-o", "allow_other", "--force-user=" + std::to_string(owner), folder.string(), at.string()}, {}, 60s);
        if (r.exitCode != 0) why = "bindfs refused: " + r.output;
    }
    ~ForcedOwner()
    {
        if (why.empty()) ChildProcess::run(ChildProcess::onPath("umount"), {at.string()}, {}, 60s);
    }
    fs::path at;
    std::string why;
};

// What `user`'s write of a line into `file` ends with, in a child process: "" written,
// else the message of its refusal.
std::string writeAs(const FolderUser& user, const fs::path& file)
{
    return runAsUser({user.name, user.uid, user.groups}, [&] {
        OutputFile out(file, OutputFile::Mode::Append);
        out.write("linea\r\n");
        out.close();
        return std::string();
    });
}

// B's trace (0666: every user may write it alike, so a new file keeps every user's access
// with no ACL entry, which a FUSE mount would not apply) with a backup's second name, in a
// setgid folder of the accountants, shown with every file as B's. A's line would need a file
// of A's own for the trace, which the mount shows as B's: refused, saying so.
TEST(MappedOwners, ARefusalSaysTheMountShowsANewFileAsAnotherUsers)
{
    if (const std::string why = usersUnavailable(); !why.empty()) GTEST_SKIP() << why;
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const fs::path folder = root / "zel";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const fs::path trace = folder / "Trace.txt";
    std::ofstream(trace, std::ios::binary) << "antes\r\n";
    ASSERT_EQ(::chown(trace.c_str(), kUserB.uid, kAccountants), 0);
    ASSERT_EQ(::chmod(trace.c_str(), 0666), 0);
    fs::create_hard_link(trace, root / "backup-Trace.txt");

    const ForcedOwner mount(folder, root / "mounted", kUserB.uid);
    if (!mount.why.empty()) GTEST_SKIP() << "no bindfs mount here: " << mount.why;
    const std::string said = writeAs(kUserA, mount.at / "Trace.txt");
    EXPECT_NE(said.find("the file system shows a new file of "), std::string::npos) << said;
    EXPECT_NE(said.find("(a mount that maps its files' owners)"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be given its group"), std::string::npos) << said;
    // Nothing written anywhere: the backup keeps its bytes.
    std::ifstream backup(root / "backup-Trace.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), "antes\r\n");
}

} // namespace
