// The import's logs in a folder on a file system with neither hard links nor a rename that
// does not replace (a FUSE mount: exFAT or FAT, a desktop's mount of a Windows share): each
// user's run, a process of its own, leaves its refused lines in both logs, made new in a
// folder without them and replaced or written again by the next runs, as anywhere else.

#include "ExfatThroughFuse.h"
#include "FileText.h"
#include "ImportAsUser.h"
#include "ImportFixture.h"
#include "SharedFileShapes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class FolderWithoutHardLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = usersUnavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        shareDatabase(sample);
    }

    // Runs of A, A again and B, each of its own lines, into `folder` (without logs), each
    // process as on a file system without hard links when `linkless`. A's logs are opened
    // to the group before B's run, as an office's umask 002 would make them.
    void runsInto(const fs::path& folder, bool linkless)
    {
        const fs::path plain = folder / ("RPT" + std::string(kRucDeclarante) + ".Log");
        const fs::path errors = folder / ("RPT" + std::string(kRucDeclarante) + ".Err");
        int n = 0;
        for (const FolderUser* user : {&kUserA, &kUserA, &kUserB}) {
            SCOPED_TRACE(std::string("run ") + std::to_string(++n) + ", of " + user->name);
            if (user == &kUserB)
                for (const fs::path& log : {plain, errors})
                    fs::permissions(log, fs::perms::group_write, fs::perm_options::add);
            const Annex own = annexOf(root.path(), "own" + std::to_string(n), 2, 2);
            EXPECT_EQ(notComplete(importAs(*user, sample, folder, own, std::chrono::seconds(30), linkless), own), "");
            EXPECT_EQ(fileText(plain), own.plain);
            EXPECT_EQ(fileText(errors), own.errors);
        }
        // No temporary is left: the logs and their lock file only.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{plain.filename().string(), errors.filename().string(),
                             "." + plain.filename().string() + ".lock"}));
    }

    TempDir root;
    SampleDatabase sample{root.path() / "db"};
};

// Everywhere: link() answers EPERM and renameat2(RENAME_NOREPLACE) EINVAL to the runs (a
// seccomp filter), in a setgid folder of the accountants open to its group.
TEST_F(FolderWithoutHardLinks, AsTheSystemCallsAnswerOnAFuseMount)
{
    const fs::path folder = root / "zel";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kAccountants), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    runsInto(folder, true);
}

// A real one where the machine can mount it.
TEST_F(FolderWithoutHardLinks, ExfatThroughFuse)
{
    const ExfatThroughFuse exfat(root / "exfat.img", root / "exfat");
    if (!exfat.unusable().empty()) GTEST_SKIP() << "no exFAT through FUSE here: " << exfat.unusable();
    runsInto(exfat.path(), false);
}

} // namespace
