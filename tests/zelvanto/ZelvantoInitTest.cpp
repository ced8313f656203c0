// `zelvanto init`: the sample integrator folder, its database and QV000.INI.

#include "ChildProcess.h"
#include "Database.h"
#include "FileText.h"
#include "IniFile.h"
#include "LegacyText.h"
#include "LockHolder.h"
#include "SampleDatabase.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The real built executable, run as a child process so each test checks what a user running
// `zelvanto init` would get.
const fs::path kZelvanto = fs::path(ZEL_BINARY_DIR) / "bin" / "zelvanto";

// A Windows directory of its own for each test, so QV000.INI never lands in the user's.
class ZelvantoInit : public ::testing::Test {
protected:
    // Declared before windows and folder because members are initialised in declaration order, and
    // both paths are built from temp.
    TempDir temp;
    fs::path windows = temp / "windows";
    fs::path folder = temp / "integrador";

    // Takes the arguments by value, so putting "init" in front never touches the caller's vector.
    // WINDIR points at this test's own directory, which is where the program writes QV000.INI.
    ChildProcess::Result init(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "init");
        return ChildProcess::run(kZelvanto, arguments, {{"WINDIR", windows.string()}});
    }
    // Opens QV000.INI again on every call, so each read sees what the last child process wrote,
    // always from the [Options] section.
    std::string setting(const char* key) const
    {
        return IniFile(windows / "QV000.INI").read("Options", key);
    }
};

TEST_F(ZelvantoInit, WritesFolderDatabaseAndSettings)
{
    // Only the target folder is given; the folder does not exist yet, so init has to create it.
    const auto result = init({folder.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // RPT and TMP must both exist; env747.txt in TMP must match the copy under tools/zelvanto byte
    // for byte.
    EXPECT_TRUE(fs::is_directory(folder / "RPT"));
    EXPECT_TRUE(fs::is_directory(folder / "TMP"));
    EXPECT_EQ(fileText(folder / "TMP" / "env747.txt"),
              fileText(fs::path(ZEL_SOURCE_DIR) / "tools" / "zelvanto" / "env747.txt"));

    // SysPath and DBPath are prefixes to which names are appended: the absolute folder
    // with its trailing "/".
    const std::string prefix = fs::absolute(folder).string() + "/";
    EXPECT_EQ(setting("SysPath"), prefix);
    EXPECT_EQ(setting("DBPath"), prefix);
    EXPECT_EQ(setting("DBName"), "zel.db");
    // ASSERT rather than EXPECT, because the CLAVES lookup below uses this value as its key.
    ASSERT_FALSE(setting("SysUser").empty());

    // The path is built by joining the two settings, as a reader of them would: for example
    // "/tmp/x/integrador/" plus "zel.db". This only works if DBPath ends in exactly one "/".
    Database db = Database::open(setting("DBPath") + setting("DBName"));
    for (const char* table : {"CONT", "CLAVES", "PARAM", "ERROR", "SPOOL", "REPORTES", "ENVIO_T", "CAB", "DET",
                              "HCAB", "HDET", "COEF", "COEF_RTA", "HCOEF", "HCOEF_RTA", "F747ZORBATEM",
                              "HF747ZORBATEM", "ASEG", "COMP", "DEREHAB", "IMPTRAB", "IMPDER", "ERRIMPTD",
                              "F0746_RUC", "xCab"})
        EXPECT_TRUE(db.tableExists(table)) << table;
    // The module's own tables are the installer's to create.
    EXPECT_FALSE(db.tableExists("F747ZORBATE2"));
    EXPECT_FALSE(db.tableExists("HF747ZORBATE2"));
    // The user of the settings sees every taxpayer.
    EXPECT_EQ(db.queryText("SELECT Tipo FROM CLAVES WHERE Usuario = ?", setting("SysUser")), "0");
    // The sample data has taxpayers but no declaration.
    EXPECT_GT(db.queryInt("SELECT count(*) FROM CONT"), 0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB"), 0);
}

// The document types as the readers take them from PARAM 044, by position.
TEST_F(ZelvantoInit, DocumentTypesHoldTheirFieldsAtTheReadPositions)
{
    // ASSERT, because every check below reads the database that this run creates.
    ASSERT_EQ(init({folder.string()}).exitCode, 0);
    Database db = Database::open(folder / "zel.db");

    // Positions are 1-based and inclusive, as LegacyText::Mid takes them. For example, name at
    // 1-30 is Mid(f, 1, 30), and the last flag at 130 is the final character of a 130-character
    // record.
    struct Expected {
        const char* code;
        const char* name;        // 1-30
        const char* shortName;   // 32-43
        const char* length;      // 46-47
        const char* order;       // 56-57
        char dependant;          // 50
        char withheld;           // 78
        char voucher;            // 79
        char representative;     // 82
        char digitsOnly;         // 128
        char exactLength;        // 130
    };
    // Six codes: 2, 3, 4, 6, 7 and 11. Code 1 is checked separately below as absent.
    const Expected cases[] = {
        {"2", "CARNET DE LAS FUERZAS ARMADAS", "CARNET FF.AA", "12", "06", '1', '1', '0', '1', '5', '0'},
        {"3", "CARNET DE LA POLICIA", "CARNET POLIC", "12", "07", '1', '1', '0', '1', '5', '0'},
        {"4", "CARNET DE EXTRANJERIA", "CARNET EXT.", "12", "04", '1', '1', '1', '1', '0', '0'},
        {"6", "REG. UNICO DE CONTRIBUYENTES", "RUC", "11", "01", '0', '1', '1', '0', '5', '1'},
        {"7", "PASAPORTE", "PASAPORTE", "12", "05", '1', '1', '1', '1', '0', '0'},
        {"11", "PARTIDA DE NACIMIENTO", "PART. NACIM.", "15", "08", '1', '0', '0', '0', '0', '0'},
    };
    for (const Expected& e : cases) {
        // Labels every failure in this iteration with the document code, so a wrong field can be
        // traced to its row.
        SCOPED_TRACE(e.code);
        const auto record = db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = ?", e.code);
        // ASSERT, so *record is never dereferenced when the PARAM row is missing.
        ASSERT_TRUE(record);
        const std::string& f = *record;
        EXPECT_EQ(LegacyText::Len(f), 130);
        // Only the two names are trimmed, because they are padded to their width. Number fields
        // are compared untrimmed, so a leading zero such as "06" in order must be stored as
        // written.
        EXPECT_EQ(LegacyText::Trim(LegacyText::Mid(f, 1, 30)), e.name);
        EXPECT_EQ(LegacyText::Trim(LegacyText::Mid(f, 32, 12)), e.shortName);
        EXPECT_EQ(LegacyText::Mid(f, 46, 2), e.length);
        EXPECT_EQ(LegacyText::Mid(f, 56, 2), e.order);
        EXPECT_EQ(LegacyText::Mid(f, 50, 1), std::string(1, e.dependant));
        EXPECT_EQ(LegacyText::Mid(f, 78, 1), std::string(1, e.withheld));
        EXPECT_EQ(LegacyText::Mid(f, 79, 1), std::string(1, e.voucher));
        EXPECT_EQ(LegacyText::Mid(f, 82, 1), std::string(1, e.representative));
        EXPECT_EQ(LegacyText::Mid(f, 128, 1), std::string(1, e.digitsOnly));
        EXPECT_EQ(LegacyText::Mid(f, 130, 1), std::string(1, e.exactLength));
    }
    // Type 1 (DNI) is written by the installer, not by the integrator's sample.
    EXPECT_FALSE(db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '1'"));
}

TEST_F(ZelvantoInit, RefusesAFolderThatIsNotEmptyUnlessForced)
{
    // The folder exists and holds a file that is not the program's, which is the case init must
    // refuse without --force.
    fs::create_directories(folder);
    { std::ofstream(folder / "notas.txt") << "keep me"; }

    const auto refused = init({folder.string()});
    // Exit code 1 and a "not empty" message. Neither the database nor QV000.INI may be written
    // when init refuses.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("not empty"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(folder / "zel.db"));
    EXPECT_FALSE(fs::exists(windows / "QV000.INI"));

    // Forced, it writes the database and leaves the other files alone.
    ASSERT_EQ(init({folder.string(), "--force"}).exitCode, 0);
    // Forcing must leave files it did not create untouched.
    EXPECT_EQ(fileText(folder / "notas.txt"), "keep me");
    EXPECT_NO_THROW(Database::open(folder / "zel.db"));

    // Forced again over a database holding rows of its own: the database is built anew.
    {
        Database db = Database::open(folder / "zel.db");
        // A row that the sample never holds, with period 2011, so its absence later proves that
        // the database was rebuilt rather than kept.
        db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES (6, ?, '2011', '0747', 0)",
                   "20501234011");
    }
    // With --legacy-detail as well as --force, the rebuilt database must hold rows in
    // F747ZORBATEM.
    ASSERT_EQ(init({folder.string(), "--force", "--legacy-detail"}).exitCode, 0);
    Database db = Database::open(folder / "zel.db");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB WHERE Periodo = '2011'"), 0);
    EXPECT_GT(db.queryInt("SELECT count(*) FROM F747ZORBATEM"), 0);
}

TEST_F(ZelvantoInit, AcceptsAnEmptyExistingFolderAndKeepsOtherSettings)
{
    fs::create_directories(folder);
    fs::create_directories(windows);
    { std::ofstream(windows / "QV000.INI") << "[Options]\r\nSystemDB=C:\\OLD\\QV000.MDW\r\n[Otros]\r\nClave=1\r\n"; }

    // The folder is given with a trailing "/", and SysPath must still end in exactly one "/".
    const auto result = init({folder.string() + "/"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(setting("SysPath"), fs::absolute(folder).string() + "/");
    EXPECT_EQ(setting("SystemDB"), "C:\\OLD\\QV000.MDW");
    EXPECT_EQ(IniFile(windows / "QV000.INI").read("Otros", "Clave"), "1");
}

// The settings are what the command is for: when a program stopped or hung while it
// holds their lock, the command gives up after a while and says so.
TEST_F(ZelvantoInit, FailsNamingTheSettingsWhenTheirLockIsHeldForEver)
{
    fs::create_directories(windows);
    const std::string before = "[Options]\r\nSysPath=/antes/\r\n";
    { std::ofstream(windows / "QV000.INI", std::ios::binary) << before; }
    // Holds QV000.INI.lock for the whole test, so init can never take the lock.
    LockHolder holder(windows / "QV000.INI.lock");

    const auto result = init({folder.string()});
    // An empty exitCode means the child never ended, so the later dereference is guarded by this
    // ASSERT.
    ASSERT_TRUE(result.exitCode) << "did not end";
    EXPECT_EQ(*result.exitCode, 1);
    // The whole output must be exactly this one line, naming the INI, the lock file and the
    // 5-second wait.
    EXPECT_EQ(result.output, "zelvanto init: cannot write " + (windows / "QV000.INI").string() +
                                 ": another program has held its lock " + (windows / "QV000.INI.lock").string() +
                                 " for 5 seconds\n");
    // The INI was written in binary mode so its CRLF bytes survive, and it must come back
    // unchanged.
    EXPECT_EQ(fileText(windows / "QV000.INI"), before);
}

TEST_F(ZelvantoInit, RejectsUsageErrors)
{
    // Exit code 2 marks a usage error: a missing folder or an unknown command. Neither may create
    // QV000.INI.
    EXPECT_EQ(init({}).exitCode, 2);
    EXPECT_EQ(ChildProcess::run(kZelvanto, {"unknown"}, {{"WINDIR", windows.string()}}).exitCode, 2);
    EXPECT_FALSE(fs::exists(windows / "QV000.INI"));
}

} // namespace
