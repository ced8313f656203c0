#include "FileLock.h"

#include "LockHolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <system_error>

TEST(FileLock, ALinkFifoOrFolderAtItsNameIsRefusedNotFollowedOrWaitedOn)
{
    TempDir dir;
    std::ofstream(dir / "other") << "kept";
    std::filesystem::create_symlink(dir / "other", dir / "link.lock");
    ASSERT_EQ(::mkfifo((dir / "fifo.lock").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.lock");

    for (const char* name : {"link.lock", "fifo.lock", "folder.lock"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(FileLock::acquire(dir / name), std::system_error);
    }
    std::ifstream in(dir / "other");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");

    // A plain lock file is made and locked; another holder is told at once.
    FileLock held = FileLock::acquire(dir / "plain.lock");
    EXPECT_FALSE(FileLock::tryAcquire(dir / "plain.lock"));
}

TEST(FileLock, AWaitWithALimitEndsWhileAnotherProcessHoldsTheLock)
{
    using namespace std::chrono_literals;
    TempDir dir;
    {
        LockHolder holder(dir / "held.lock");
        EXPECT_FALSE(FileLock::acquire(dir / "held.lock", 100ms));
    }
    EXPECT_TRUE(FileLock::acquire(dir / "held.lock", 100ms)) << "free once its holder is gone";
}
