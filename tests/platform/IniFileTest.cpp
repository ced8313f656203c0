#include "IniFile.h"

#include "ChildProcess.h"
#include "LockHolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets (or removes, for nullopt) an environment variable for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs `work` in a process of its own, as another program would, and waits for it to
// end: what it answered, or nullopt when it was still running after a minute (it is then
// killed).
std::optional<std::string> inChild(const std::function<std::string()>& work)
{
    int answer[2];
    if (::pipe(answer) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        const std::string text = work();
        const bool sent = ::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(answer[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(answer[0]);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(answer[0]);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// QV000.INI as the integrator leaves it: Windows-1252, CR LF, comments, two sections.
const std::string kIntegratorIni = "; Configuraci\xF3n del integrador\r\n"
                                   "Huerfana=antes de toda secci\xF3n\r\n"
                                   "[Options]\r\n"
                                   "SysPath=/opt/zel/\r\n"
                                   "  DBPath = /srv/datos/ \r\n"
                                   "DBName=QV000.DB\r\n"
                                   "Citado = \"/srv/zel/\" \r\n"
                                   "Simple='/srv/zel/'\r\n"
                                   "Tabulado=\t/srv/zel/\t\r\n"
                                   "Medio=\"a\"b\"\r\n"
                                   "Suelto=\"/srv\r\n"
                                   "Blancos=\"  x  \"\r\n"
                                   ";SysUser=comentado\r\n"
                                   "SysUser=PE\xD1" "A\r\n"
                                   "Formula=a=b\r\n"
                                   "\r\n"
                                   "[Otros]\r\n"
                                   "SysUser=otro\r\n";

class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "QV000.INI";
    IniFile ini{file};
};

} // namespace

TEST_F(IniFileTest, ReadsAsTheProfileReaderDoes)
{
    writeBytes(file, kIntegratorIni);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Options", "SysPath", "/opt/zel/"},
        {"OPTIONS", "syspath", "/opt/zel/"},     // names ignore case
        {"Options", "DBPath", "/srv/datos/"},    // blanks around removed
        {"Options", "Citado", "/srv/zel/"},      // one pair of quotes removed
        {"Options", "Simple", "/srv/zel/"},
        {"Options", "Tabulado", "/srv/zel/"},    // tabs are blanks too
        {"Options", "Medio", "a\"b"},
        {"Options", "Suelto", "\"/srv"},         // a lone quote stays
        {"Options", "Blancos", "  x  "},         // blanks inside the quotes stay
        {"Options", "SysUser", "PEÑA"},          // Windows-1252 read as such
        {"Options", "Formula", "a=b"},           // the first "=" ends the key
        {"Otros", "SysUser", "otro"},
        {"Options", "SystemDB", ""},             // missing key
        {"Nada", "SysPath", ""},                 // missing section
        {"Options", ";SysUser", ""},             // comments are not keys
        {"", "Huerfana", ""},                    // keys before every section belong to none
        {"Options", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.read(c.section, c.key), c.value) << c.section << "/" << c.key;

    EXPECT_EQ(IniFile(dir / "missing.ini").read("Options", "SysPath"), "");
}

TEST_F(IniFileTest, ReadsUtf8FilesAndEveryLineEnding)
{
    for (const std::string& text : {std::string("[Options]\nSysUser=PEÑA\nDBName=X.DB\n"),
                                    std::string("\xEF\xBB\xBF[Options]\r\nSysUser=PEÑA\r\nDBName=X.DB"),
                                    std::string("[Options]\rSysUser=PE\xD1" "A\rDBName=X.DB\r")}) {
        writeBytes(file, text);
        EXPECT_EQ(ini.read("Options", "SysUser"), "PEÑA");
        EXPECT_EQ(ini.read("Options", "DBName"), "X.DB");
    }
}

TEST_F(IniFileTest, LongValueIsCutTo254Characters)
{
    std::string ascii(300, 'x');
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "ñ";
    writeBytes(file, "[Options]\r\nSysPath=" + ascii + "\r\nSysUser=" + accented + "\r\nDBName=" + ascii.substr(0, 254) + "\r\n");

    EXPECT_EQ(ini.read("Options", "SysPath"), ascii.substr(0, 254));
    EXPECT_EQ(ini.read("Options", "DBName"), ascii.substr(0, 254));
    EXPECT_EQ(ini.read("Options", "SysUser"), accented.substr(0, 2 * 254)) << "characters are counted, not bytes";
}

TEST_F(IniFileTest, WritingAKeyKeepsEveryOtherLine)
{
    writeBytes(file, kIntegratorIni);

    ASSERT_TRUE(ini.write("options", "DBNAME", "OTRA.DB"));    // existing key, spelled as in the file
    ASSERT_TRUE(ini.write("Options", "SystemDB", "/opt/zel/QV000.MDW")); // new key: end of its section
    ASSERT_TRUE(ini.write("Nueva", "Clave", "Año"));            // new section at the end
    ASSERT_TRUE(ini.write("Options", "DBPath", ""));

    EXPECT_EQ(readBytes(file), "; Configuraci\xF3n del integrador\r\n"
                               "Huerfana=antes de toda secci\xF3n\r\n"
                               "[Options]\r\n"
                               "SysPath=/opt/zel/\r\n"
                               "  DBPath =\r\n"
                               "DBName=OTRA.DB\r\n"
                               "Citado = \"/srv/zel/\" \r\n"
                               "Simple='/srv/zel/'\r\n"
                               "Tabulado=\t/srv/zel/\t\r\n"
                               "Medio=\"a\"b\"\r\n"
                               "Suelto=\"/srv\r\n"
                               "Blancos=\"  x  \"\r\n"
                               ";SysUser=comentado\r\n"
                               "SysUser=PE\xD1" "A\r\n"
                               "Formula=a=b\r\n"
                               "SystemDB=/opt/zel/QV000.MDW\r\n"
                               "\r\n"
                               "[Otros]\r\n"
                               "SysUser=otro\r\n"
                               "[Nueva]\r\n"
                               "Clave=A\xF1o\r\n");
    EXPECT_EQ(ini.read("Nueva", "Clave"), "Año");
    EXPECT_EQ(ini.read("Options", "SystemDB"), "/opt/zel/QV000.MDW");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QV000.INI", "QV000.INI.lock"})) << "no temporary file is left behind";
}

TEST_F(IniFileTest, WritingKeepsTheFilesEncodingAndEveryOtherByte)
{
    struct Case {
        const char* what;
        std::string before;
        const char* value;
        std::string after; // "" when the write is refused: the file stays as it was
    };
    const std::string utf8 = "; integrador\n[Options]\nSysPath=/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/\nSystemDB=x\n[Otros]\nNombre=\xC5\x81\n";
    const std::string bom = "\xEF\xBB\xBF[Options]\r\nSysUser=Pe\xC3\xB1" "a\r\nSystemDB=x";
    const std::string cp1252 = "[Options]\r\nSysUser=PE\xD1" "A\r\nSystemDB=x\r\n";
    const std::string ascii = "[Options]\nSystemDB=x\n";
    const std::vector<Case> cases = {
        {"UTF-8 stays UTF-8 and keeps LF", utf8, "/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/QV000.MDW",
         "; integrador\n[Options]\nSysPath=/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/\nSystemDB=/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/QV000.MDW\n"
         "[Otros]\nNombre=\xC5\x81\n"},
        {"a BOM stays, a last line without its end stays so", bom, "A\xC3\xB1o",
         "\xEF\xBB\xBF[Options]\r\nSysUser=Pe\xC3\xB1" "a\r\nSystemDB=A\xC3\xB1o"},
        {"Windows-1252 stays Windows-1252", cp1252, "A\xC3\xB1o", "[Options]\r\nSysUser=PE\xD1" "A\r\nSystemDB=A\xF1o\r\n"},
        {"Windows-1252 cannot hold \xC5\x81", cp1252, "/srv/\xC5\x81/", ""},
        {"plain ASCII takes Windows-1252 when the text fits", ascii, "A\xC3\xB1o", "[Options]\nSystemDB=A\xF1o\n"},
        {"and UTF-8 when it does not", ascii, "\xC5\x81", "[Options]\nSystemDB=\xC5\x81\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, c.before);
        EXPECT_EQ(static_cast<bool>(ini.write("Options", "SystemDB", c.value)), !c.after.empty());
        EXPECT_EQ(readBytes(file), c.after.empty() ? c.before : c.after);
    }

    // A new key after a last line without its end: that line gets the file's line end.
    writeBytes(file, "[Options]\nSysUser=\xC5\x81");
    ASSERT_TRUE(ini.write("Options", "SystemDB", "x"));
    EXPECT_EQ(readBytes(file), "[Options]\nSysUser=\xC5\x81\nSystemDB=x\n");
}

// The reader takes a file whose bytes are all valid UTF-8 for UTF-8, and Windows-1252 bytes
// may happen to be ("\xC3\xA9" is "Ã©" there, "é" in UTF-8). A write never leaves a file
// that reads otherwise than meant: neither another key nor the one written.
TEST_F(IniFileTest, AWriteNeverChangesHowTheFileReads)
{
    struct Case {
        const char* what;
        std::string before;
        const char* value;
        std::string after; // "" when the write is refused: the file stays as it was
    };
    const std::vector<Case> cases = {
        // The only bytes that kept the file from reading as UTF-8 were those of the line replaced.
        {"Windows-1252 whose other lines would read as UTF-8",
         "[Options]\r\nSystemDB=C:\\A\xF1o\\QV000.MDW\r\nSysUser=CAF\xC3\xA9\r\n", "/srv/zel/QV000.MDW", ""},
        // As the fuzzer found it: a stray text after the section, bytes no text has, a NUL.
        {"the fuzzer's file", std::string("[Options]sr\r\nSystemDB=C:\\r\xFF\xFF\nSysUser=JOt\xC3\x89o\0`r", 46),
         "/srv/zel/QV000.MDW", ""},
        // Nothing else to read otherwise: the new text goes in UTF-8.
        {"plain ASCII and a text whose Windows-1252 bytes are valid UTF-8", "[Options]\nSysUser=ANA\n",
         "/srv/CAF\xC3\x83\xC2\xA9/QV000.MDW", "[Options]\nSysUser=ANA\nSystemDB=/srv/CAF\xC3\x83\xC2\xA9/QV000.MDW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, c.before);
        const std::string sysUser = ini.read("Options", "SysUser");
        const std::string systemDB = ini.read("Options", "SystemDB");
        const IniFile::WriteResult r = ini.write("Options", "SystemDB", c.value);
        EXPECT_EQ(static_cast<bool>(r), !c.after.empty());
        EXPECT_EQ(r.readsOtherwise, c.after.empty()) << r.problem;
        EXPECT_EQ(readBytes(file), c.after.empty() ? c.before : c.after);
        EXPECT_EQ(ini.read("Options", "SysUser"), sysUser);
        EXPECT_EQ(ini.read("Options", "SystemDB"), c.after.empty() ? systemDB : c.value);
    }
}

TEST_F(IniFileTest, AReadOnlyFileIsLeftAlone)
{
    // The permission bits decide, so the check holds for the super-user too.
    writeBytes(file, kIntegratorIni);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_FALSE(ini.write("Options", "SystemDB", "/opt/zel/QV000.MDW"));
    EXPECT_EQ(readBytes(file), kIntegratorIni);
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

TEST_F(IniFileTest, WritingCreatesTheFileAndItsFolder)
{
    const IniFile fresh(dir / "windows" / "QV000.INI");
    ASSERT_TRUE(fresh.write("Options", "SystemDB", "/opt/zel/QV000.MDW"));
    EXPECT_EQ(readBytes(fresh.path()), "[Options]\r\nSystemDB=/opt/zel/QV000.MDW\r\n");
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    writeBytes(file, kIntegratorIni);
    EXPECT_FALSE(ini.write("Options", "SysUser", "x\r\n[Options]\r\nSysPath=/tmp/")); // would add lines
    EXPECT_FALSE(ini.write("Options", "", "x"));
    EXPECT_FALSE(ini.write("Op]tions", "Clave", "x"));
    EXPECT_FALSE(ini.write("Options", "Cla=ve", "x"));
    EXPECT_EQ(readBytes(file), kIntegratorIni);

    writeBytes(dir / "afile", "");
    EXPECT_FALSE(IniFile(dir / "afile" / "QV000.INI").write("Options", "SystemDB", "x")); // folder cannot exist
}

TEST_F(IniFileTest, AKeyThatAlreadyHoldsTheValueIsNotWritten)
{
    writeBytes(file, kIntegratorIni);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);

    EXPECT_TRUE(ini.write("OPTIONS", "dbname", "QV000.DB"));
    EXPECT_TRUE(ini.write("Options", "Citado", "/srv/zel/")) << "it reads as the value";
    EXPECT_FALSE(ini.write("Options", "DBName", "OTRA.DB")) << "a change still needs a writable file";

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_EQ(readBytes(file), kIntegratorIni);
    EXPECT_FALSE(std::filesystem::exists(dir / "QV000.INI.lock"));
}

TEST_F(IniFileTest, TwoProcessesRewritingTheFileLoseNoChange)
{
    // Each process writes its own keys, one new key per rewrite: a rewrite made from a
    // file read before the other process's last rename would drop that process's key.
    writeBytes(file, kIntegratorIni);
    constexpr int kWrites = 100;
    const std::vector<std::string> writers{"Uno", "Dos"};
    std::vector<pid_t> children;
    for (const std::string& writer : writers) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) ok = ini.write("Options", writer + std::to_string(i), std::to_string(i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write answered true";
    }

    int lost = 0;
    for (const std::string& writer : writers)
        for (int i = 0; i < kWrites; ++i) lost += ini.read("Options", writer + std::to_string(i)) != std::to_string(i);
    EXPECT_EQ(lost, 0) << "of " << 2 * kWrites << " changes";
    EXPECT_EQ(ini.read("Options", "DBName"), "QV000.DB");
}

TEST_F(IniFileTest, AWriteGivesUpWhenTheLockIsHeldForEver)
{
    // A program stopped or hung while it holds the lock: the write answers false, naming
    // the file and its lock, and leaves the file as it was.
    writeBytes(file, kIntegratorIni);
    {
        LockHolder holder(dir / "QV000.INI.lock");
        const auto answer = inChild([&] {
            const IniFile::WriteResult result = ini.write("Options", "SystemDB", "/opt/zel/QV000.MDW");
            return result ? std::string("written") : result.problem;
        });
        ASSERT_TRUE(answer) << "the write did not end";
        EXPECT_EQ(*answer, "cannot write " + file.string() + ": another program has held its lock " +
                               (dir / "QV000.INI.lock").string() + " for 5 seconds");
        EXPECT_EQ(readBytes(file), kIntegratorIni);
    }
    EXPECT_TRUE(ini.write("Options", "SystemDB", "/opt/zel/QV000.MDW")) << "once the holder is gone";
}

TEST_F(IniFileTest, WhatIsNotARegularFileIsNeitherReadNorWaitedOn)
{
    // A named pipe would hold the reader up until a writer comes.
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file);
        c.make();
        const auto answer = inChild([&] {
            return ini.read("Options", "SysPath") + "|" + ini.unreadable() + "|" +
                   ini.write("Options", "SystemDB", "x").problem;
        });
        ASSERT_TRUE(answer) << "did not end";
        const std::string refused = file.string() + ": it is not a regular file";
        EXPECT_EQ(*answer, "|cannot read " + refused + "|cannot read " + refused);
    }
    std::filesystem::remove_all(file);
    EXPECT_EQ(ini.unreadable(), "") << "a missing file reads as empty";
}

TEST_F(IniFileTest, ARewriteByAnotherProgramMeanwhileIsKept)
{
    // Another program that does not take our lock puts its version in place between our
    // read and our rename: the change is made again on its version.
    writeBytes(file, kIntegratorIni);
    const std::string theirs = kIntegratorIni + "[Suya]\r\nClave=de otro programa\r\n";
    writeBytes(dir / "theirs", theirs);
    int calls = 0;
    ini.setBeforeReplace([&] {
        if (calls++ == 0) {
            const auto moved = ChildProcess::run("/bin/mv", {(dir / "theirs").string(), file.string()}, {});
            ASSERT_EQ(moved.exitCode, 0) << moved.output;
        }
    });
    ASSERT_TRUE(ini.write("Options", "SystemDB", "/opt/zel/QV000.MDW"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ini.read("Suya", "Clave"), "de otro programa");
    EXPECT_EQ(ini.read("Options", "SystemDB"), "/opt/zel/QV000.MDW");
    EXPECT_EQ(readBytes(file).size(), theirs.size() + std::string("SystemDB=/opt/zel/QV000.MDW\r\n").size());
}

TEST_F(IniFileTest, ARewriteKeepsThePermissionBits)
{
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {0600, 0664, 0640}) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
        writeBytes(file, kIntegratorIni);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_TRUE(ini.write("Options", "SystemDB", std::to_string(mode)));
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode & 07777, mode);
    }
    ::umask(mask);
}

TEST(IniFileLocation, WindowsDirectoryComesFromTheEnvironment)
{
    EnvironmentVariable home("HOME", "/home/juan");
    {
        EnvironmentVariable windir("WINDIR", "/srv/windows");
        EnvironmentVariable config("XDG_CONFIG_HOME", "/home/juan/cfg");
        EXPECT_EQ(IniFile::windowsDirectory(), "/srv/windows");
    }
    {
        EnvironmentVariable windir("WINDIR", std::nullopt);
        EnvironmentVariable config("XDG_CONFIG_HOME", "/home/juan/cfg");
        EXPECT_EQ(IniFile::windowsDirectory(), "/home/juan/cfg/zel");
    }
    {
        EnvironmentVariable windir("WINDIR", "");
        EnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(IniFile::windowsDirectory(), "/home/juan/.config/zel");
    }
}

TEST(IniFileLocation, Qv000IsFoundWhateverTheCaseOfItsName)
{
    TempDir dir;
    EnvironmentVariable windir("WINDIR", dir.path().string());
    EXPECT_EQ(IniFile::qv000().path(), dir / "QV000.INI");
    writeBytes(dir / "qv000.ini", "[Options]\nSysUser=JUAN\n");
    EXPECT_EQ(IniFile::qv000().path(), dir / "qv000.ini");
    EXPECT_EQ(IniFile::qv000().read("Options", "SysUser"), "JUAN");
}
