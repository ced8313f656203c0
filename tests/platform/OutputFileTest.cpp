#include "OutputFile.h"

#include "FileText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What others may leave at a name in a shared folder.
struct Obstacle {
    const char* name;
    std::function<void(const TempDir&, const fs::path&)> make;
};

const std::vector<Obstacle> kObstacles = {
    {"link to a file", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "victim", at); }},
    {"dangling link", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "nowhere", at); }},
    {"link to a folder", [](const TempDir& d, const fs::path& at) { fs::create_symlink(d / "folder", at); }},
    {"named pipe", [](const TempDir&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    {"folder", [](const TempDir&, const fs::path& at) { fs::create_directory(at); }},
};

struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
};

const std::vector<Writer> kWriters = {
    {"replace", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::Replace).write("new"); }},
    {"append", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::Append).write("new"); }},
    {"create new", [](const fs::path& f) { OutputFile(f, OutputFile::Mode::CreateNew).write("new"); }},
    {"aside", [](const fs::path& f) { OutputFile::writeWhole(f, "new"); }},
};

TEST(OutputFileTest, RefusesWhatIsNotARegularFileAndLeavesItsTargetUntouched)
{
    for (const Obstacle& obstacle : kObstacles) {
        for (const Writer& writer : kWriters) {
            SCOPED_TRACE(std::string(obstacle.name) + ", " + writer.name);
            TempDir dir;
            writeBytes(dir / "victim", "victim");
            fs::create_directory(dir / "folder");
            const fs::path at = dir / "0747201100112345678.TXT";
            obstacle.make(dir, at);
            const auto before = fs::symlink_status(at).type();

            try {
                writer.write(at);
                ADD_FAILURE() << "written";
            } catch (const OutputFile::Error& e) {
                EXPECT_NE(std::string(e.what()).find(at.string()), std::string::npos) << e.what();
                EXPECT_EQ(e.file(), at);
            }
            EXPECT_EQ(fs::symlink_status(at).type(), before);
            EXPECT_EQ(fileText(dir / "victim"), "victim");
            EXPECT_FALSE(fs::exists(dir / "nowhere"));
            EXPECT_TRUE(fs::is_empty(dir / "folder"));
            // Nothing else is left in the folder (no temporary).
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"0747201100112345678.TXT", "folder", "victim"}));
        }
    }
}

TEST(OutputFileTest, WritesRegularFilesByMode)
{
    TempDir dir;
    const fs::path f = dir / "Trace.txt";
    writeBytes(f, "old-");
    {
        OutputFile out(f, OutputFile::Mode::Append);
        out.write("more");
        out.close();
    }
    EXPECT_EQ(fileText(f), "old-more");
    {
        OutputFile out(f, OutputFile::Mode::Replace);
        out.write("x");
        out.close();
    }
    EXPECT_EQ(fileText(f), "x");
    EXPECT_THROW(OutputFile(f, OutputFile::Mode::CreateNew), OutputFile::Error);
    EXPECT_EQ(fileText(f), "x");
    try {
        OutputFile(dir / "missing" / "a.txt", OutputFile::Mode::Replace);
        ADD_FAILURE();
    } catch (const OutputFile::Error& e) {
        EXPECT_EQ(e.legacyNumber(), 76);
    }
}

TEST(OutputFileTest, AFileWrittenAsideShowsOnlyWhole)
{
    TempDir dir;
    const fs::path f = dir / "a.TXT";
    writeBytes(f, "old");
    {
        OutputFile out = OutputFile::aside(f);
        out.write("half");
        EXPECT_EQ(fileText(f), "old");
        // Not committed: the old file stays and the temporary goes.
    }
    EXPECT_EQ(fileText(f), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    OutputFile out = OutputFile::aside(f);
    out.write("whole");
    out.commit();
    EXPECT_EQ(fileText(f), "whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Under a new name only where nothing stands.
    OutputFile report = OutputFile::aside(dir / "report.PRN");
    report.write("report");
    EXPECT_FALSE(report.commitNew(f));
    EXPECT_EQ(fileText(f), "whole");
    EXPECT_TRUE(report.commitNew(dir / "00000002.PRN"));
    EXPECT_EQ(fileText(dir / "00000002.PRN"), "report");
    EXPECT_EQ(report.file(), dir / "00000002.PRN");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A full disk, in a real process: the child may write files of at most 100 bytes
// (RLIMIT_FSIZE, the signal ignored so that the write fails with EFBIG as on a full disk).
TEST(OutputFileTest, AWriteThatDoesNotFitIsAnError)
{
    TempDir dir;
    const fs::path f = dir / "a.TXT";
    for (bool aside : {false, true}) {
        SCOPED_TRACE(aside);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                OutputFile out = aside ? OutputFile::aside(f) : OutputFile(f, OutputFile::Mode::Replace);
                out.write(std::string(60, 'a'));
                out.write(std::string(60, 'b'));
                aside ? out.commit() : out.close();
            } catch (const OutputFile::Error& e) {
                ::_exit(e.legacyNumber() == 61 && std::string(e.what()).find(f.string()) != std::string::npos ? 3 : 4);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        // Written aside: nothing is left; written in place: what fitted.
        EXPECT_EQ(fs::exists(f), !aside);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), aside ? 0 : 1);
        fs::remove(f);
    }
}

} // namespace
