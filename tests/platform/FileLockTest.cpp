#include "FileLock.h"

#include "LockHolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The writers' lock by how the descriptor was opened: a shared one on a file open for
// reading too lets other shared ones in, one on a file open for writing only is taken
// exclusively; an exclusive one on a file open for reading only cannot be had at all.
// Two open file descriptions of this process meet as two holders would.
TEST(FileLock, TheWritersLockFollowsHowTheFileWasOpened)
{
    TempDir dir;
    const std::filesystem::path file = dir / "RPT20501234011.Log";
    std::ofstream(file) << "earlier\r\n";
    struct Case {
        const char* name;
        int flags;
        FileLock::Kind kind;
        bool sharedStillTaken;
        bool exclusiveStillTaken;
    };
    const Case cases[] = {
        {"shared, read and write", O_RDWR, FileLock::Kind::Shared, true, false},
        {"shared, write only", O_WRONLY, FileLock::Kind::Shared, false, false},
        {"exclusive, read and write", O_RDWR, FileLock::Kind::Exclusive, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int held = ::open(file.c_str(), c.flags | O_CLOEXEC);
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(FileLock::tryHold(held, c.kind, file));
        EXPECT_EQ(FileLock::tryHold(other, FileLock::Kind::Shared, file), c.sharedStillTaken);
        FileLock::release(other);
        EXPECT_EQ(FileLock::tryHold(other, FileLock::Kind::Exclusive, file), c.exclusiveStillTaken);
        FileLock::release(other);
        FileLock::release(held);
        EXPECT_TRUE(FileLock::tryHold(other, FileLock::Kind::Exclusive, file));
        ::close(held);
        ::close(other);
    }
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(FileLock::tryHold(reader, FileLock::Kind::Shared, file));
    EXPECT_THROW(FileLock::tryHold(reader, FileLock::Kind::Exclusive, file), std::system_error);
    ::close(reader);
}
