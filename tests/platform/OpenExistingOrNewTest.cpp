#include "OpenExistingOrNew.h"

#include "../import/LlamadasVigiladas.h"
#include "FileText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Another program making or removing the file between the two opens of a call: at each
// open of the file (its flags, and how many opens of the kind came before it) the test,
// while the caller is stopped there, does what `between` says. The call opens the file
// that stands at the name, or makes it as new, within its bound of turns.
TEST(OpenExistingOrNewTest, ANameTakenOrFreedBetweenTheTwoOpensIsTriedAgainWithinItsBound)
{
    if (const std::string why = LlamadasVigiladas::disponible(); !why.empty()) GTEST_SKIP() << why;
    // What the caller's process answers: how the call ended.
    enum Ended { Opened = 10, Created = 11, Exists = 12, Other = 13 };
    struct Case {
        const char* name;
        // At an open: O_EXCL when it is the one that creates, `before` the opens of that kind
        // before it. Makes or removes `file`.
        std::function<void(const fs::path& file, bool exclusive, int before)> between;
        Ended ended;
        const char* holds; // the file after the caller wrote "mine" at its end
        int exclusiveOpens;
    };
    const auto make = [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "other-"; };
    const Case cases[] = {
        {"made by another program before the file is created",
         [&](const fs::path& f, bool exclusive, int before) {
             if (exclusive && before == 0) make(f);
         },
         Opened, "other-mine", 1},
        {"made, and removed again before it is opened",
         [&](const fs::path& f, bool exclusive, int before) {
             if (exclusive && before == 0) make(f);
             if (!exclusive && before == 1) fs::remove(f);
         },
         Created, "mine", 2},
        {"made before each creation and removed before each open",
         [&](const fs::path& f, bool exclusive, int before) {
             if (exclusive) make(f);
             if (!exclusive && before > 0) fs::remove(f);
         },
         Exists, "other-", kOpenExistingOrNewTurns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "Trace.txt";
        LlamadasVigiladas caller([&] {
            bool created = false;
            const int fd = openExistingOrNew(file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644, &created);
            if (fd < 0) return errno == EEXIST ? Exists : Other;
            const bool written = ::write(fd, "mine", 4) == 4;
            ::close(fd);
            return !written ? Other : created ? Created : Opened;
        });
        ASSERT_EQ(caller.error(), "");
        caller.veAperturas();
        int opens[2] = {0, 0}; // plain, exclusive
        LlamadasVigiladas::Llamada at;
        while (caller.hasta([&](const LlamadasVigiladas::Llamada& l) {
            at = l;
            return l.archivo == file;
        })) {
            const bool exclusive = (at.banderas & O_EXCL) != 0;
            c.between(file, exclusive, opens[exclusive]++);
        }
        ASSERT_EQ(caller.error(), "");
        ASSERT_TRUE(WIFEXITED(caller.estado())) << caller.estado();
        EXPECT_EQ(WEXITSTATUS(caller.estado()), c.ended);
        EXPECT_EQ(fileText(file), c.holds);
        EXPECT_EQ(opens[1], c.exclusiveOpens);
    }
}

} // namespace
