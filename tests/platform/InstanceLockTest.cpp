/*
 * Tests a lock that keeps a second copy of a named program from running. `acquireIn(dir, name)`
 * returns an empty optional when the lock is refused, and throws when the name or folder is bad.
 * `acquire(name)` chooses the folder from the environment and then locks the same way. A lock
 * belongs to the live object that holds it: moving it carries it along, destroying the holder
 * frees it, and a holder process that dies frees it too.
 */
#include "InstanceLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <system_error>

TEST(InstanceLock, SecondCopyIsRefusedWhileTheFirstLives)
{
    TempDir dir;
    // A refusal is an empty optional, not an exception, so ASSERT_TRUE checks that the lock was
    // granted before the test goes on to use `*first`.
    std::optional<InstanceLock> first = InstanceLock::acquireIn(dir.path(), "QV747");
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::acquireIn(dir.path(), "QV747"));
    // Locks are keyed by name, so a different name in the same folder is a separate lock.
    EXPECT_TRUE(InstanceLock::acquireIn(dir.path(), "act747")) << "another program is not a second copy";

    // Resetting the moved-from optional destroys an object whose lock has left it; the refusal on
    // the next line shows that destroying it does not free the lock `moved` now holds.
    InstanceLock moved = std::move(*first); // the lock goes with the object
    first.reset();
    EXPECT_FALSE(InstanceLock::acquireIn(dir.path(), "QV747"));

    { InstanceLock gone = std::move(moved); }
    // `gone` took the lock over from `moved` and freed it when its block ended, so the name can be
    // taken again.
    EXPECT_TRUE(InstanceLock::acquireIn(dir.path(), "QV747"));
}

TEST(InstanceLock, HolderThatDiesLeavesNoStaleLock)
{
    TempDir dir;
    // `toChild` keeps the child alive until the parent closes its write end; `fromChild` carries
    // one byte back, 'y' or 'n', telling whether the child got the lock.
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the lock until the parent closes the pipe, then dies without any cleanup.
        auto lock = InstanceLock::acquireIn(dir.path(), "QV747");
        const char held = lock ? 'y' : 'n';
        [[maybe_unused]] auto w = ::write(fromChild[1], &held, 1);
        char c;
        ::close(toChild[1]);
        // The read blocks until the parent closes `toChild[1]`; `_exit` then skips destructors, so
        // only the end of the process can free the lock.
        [[maybe_unused]] auto r = ::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    char held = 0;
    // Waiting for the child's report makes sure the child already holds the lock before the parent
    // tries for it.
    ASSERT_EQ(::read(fromChild[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(InstanceLock::acquireIn(dir.path(), "QV747")) << "another process holds it";

    ::close(toChild[1]);
    int status = 0;
    // Reaping the child makes sure it has ended before the lock is tried again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fromChild[0]);
    // The file outlives its holder, so a lock is judged by a live holder, not by the file being
    // there.
    EXPECT_TRUE(std::filesystem::exists(dir / "QV747.lock"));
    EXPECT_TRUE(InstanceLock::acquireIn(dir.path(), "QV747"));
}

TEST(InstanceLock, LivesInTheUsersRuntimeFolder)
{
    TempDir dir;
    // The environment is shared by the whole process, so the old value is restored at the end.
    // Only EXPECT is used before that point, which keeps the restore line reachable.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    {
        auto lock = InstanceLock::acquire("0747CNSINF");
        EXPECT_TRUE(lock);
        EXPECT_TRUE(std::filesystem::exists(dir / "0747CNSINF.lock"));
        // `acquire` and `acquireIn` on that folder reach the same file, so they conflict.
        EXPECT_FALSE(InstanceLock::acquireIn(dir.path(), "0747CNSINF"));
    }
    saved ? ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceLock, WithoutARuntimeFolderTheSharedTemporaryFolderNamesTheUser)
{
    TempDir dir;
    const auto saveVariable = [](const char* name) {
        const char* old = std::getenv(name);
        return old ? std::optional<std::string>(old) : std::nullopt;
    };
    const auto runtime = saveVariable("XDG_RUNTIME_DIR");
    const auto tmpdir = saveVariable("TMPDIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    {
        // With no runtime folder, the file goes in TMPDIR and its name ends in "-<uid>", so users
        // sharing that folder do not block each other.
        auto lock = InstanceLock::acquire("QV747");
        EXPECT_TRUE(lock);
        // Another user's copy in the same folder is not this user's second copy.
        EXPECT_TRUE(std::filesystem::exists(dir / ("QV747-" + std::to_string(::getuid()) + ".lock")));
        EXPECT_FALSE(InstanceLock::acquire("QV747"));
        // A name with another uid is a different file, so taking it does not clash with the lock
        // held here.
        EXPECT_TRUE(InstanceLock::acquireIn(dir.path(), "QV747-" + std::to_string(::getuid() + 1)));
    }
    runtime ? ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    tmpdir ? ::setenv("TMPDIR", tmpdir->c_str(), 1) : ::unsetenv("TMPDIR");
}

TEST(InstanceLock, BadNameOrFolderIsAnErrorNotASecondCopy)
{
    TempDir dir;
    // A name that would leave the folder raises invalid_argument and a missing folder raises
    // system_error, so neither is mistaken for a refusal.
    EXPECT_THROW(InstanceLock::acquireIn(dir.path(), "../QV747"), std::invalid_argument);
    EXPECT_THROW(InstanceLock::acquireIn(dir / "missing", "QV747"), std::system_error);
}
