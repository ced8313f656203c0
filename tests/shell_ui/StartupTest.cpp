// Start-up of QV747: integrator check, second copy, settings and connection.
#include "ShellFixture.h"

#include "BarradeEstadoZEL.h"
#include "FakeWindows.h"
#include "FileText.h"
#include "LegacyText.h"
#include "MDIFrm.h"
#include "Main.h"
#include "ScriptedMessageService.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The box Main must show when none of the window titles handed to the finder counts as the
// integrator; the tests compare it, field by field, with the request the scripted service
// receives.
MessageBoxRequest sinIntegrador()
{
    return {"Debe ejecutar este módulo desde el Integrador del ZEL", "Error al ejecutar el módulo", MsgIcon::Critical,
            MsgButtons::OK, 1};
}

// Expected both when acquireLock reports nothing at all and when a real lock under the same root
// and name is already held by another InstanceLock.
MessageBoxRequest segundaCopia()
{
    return {"La Aplicación ya se encuentra en ejecución", "Brenquilo", MsgIcon::Information, MsgButtons::OK, 1};
}

// Records, with each box, whether the main window was on screen behind it.
class WatchingMessages final : public MessageService {
public:
    using MessageService::show;
    // The check runs before the request reaches the scripted service, so each entry tells what was
    // on screen while the box was being asked for; the scripted service still checks the
    // expectation and gives the answer.
    int show(const MessageBoxRequest& request) override
    {
        bool visible = false;
        // Any visible top-level MDIFrm counts; a hidden one, or a top-level widget of another
        // class, leaves the entry false.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<MDIFrm*>(top) && top->isVisible()) visible = true;
        // One entry per box, in the order the boxes came, so index 0 belongs to the first box.
        mainWindowVisible.push_back(visible);
        return scripted.show(request);
    }
    // Tests put their expected boxes here with expectBox, and read shown(), failures() and
    // pending() from it.
    ScriptedMessageService scripted;
    std::vector<bool> mainWindowVisible;
};

// Each test gets its own sample folder, program state, recorded screens and watched messages, and
// start wires them all into Main.
class StartupTest : public ::testing::Test {
protected:
    // With lockFree false, acquireLock reports no lock, as if another copy held it, without
    // touching the folder.
    Startup start(const std::vector<std::string>& windows, bool lockFree = true)
    {
        FakeWindows finder(windows);
        return Main(StartupServices{
            .finder = finder,
            .acquireLock =
                [this, lockFree]() -> std::optional<InstanceLock> {
                    // Counted before anything else, so a test can show that the lock was never
                    // asked for when an earlier check already ended the start.
                    ++lockRequests;
                    if (!lockFree) return std::nullopt;
                    // A real lock in the sample folder, so a lock held elsewhere under the same
                    // root and name also refuses this one.
                    return InstanceLock::acquireIn(setup.root(), "QV747");
                },
            .messages = messages,
            .screens = screens,
            .state = state,
            // A short busy timeout: the locked-database case answers at once.
            .settings = ShellSettings(setup.ini(), 20),
            .endProgram = [this](int code) { endedWith = code; },
        });
    }

    SampleIntegratorFolder setup;
    ProgramState state;
    // Reads state by reference when it records a request; state is declared before it, so it is
    // built first.
    RecordingScreens screens{state};
    WatchingMessages messages;
    int lockRequests = 0;
    // Stays empty unless Main calls endProgram.
    std::optional<int> endedWith;
};

TEST_F(StartupTest, WithoutTheIntegratorOnlyItsMessageIsShownAndTheProgramEnds)
{
    // Look-alike titles are no integrator; with no free instance either, only the
    // integrator's message comes.
    messages.scripted.expectBox(sinIntegrador());
    // Titles that differ from "Zelvanto" by case, by a blank at either end or by a suffix must not
    // count; lockFree is false only to prove that the lock refusal never gets as far as its own
    // box.
    Startup startup = start({"zelvanto", "Zelvanto ", " Zelvanto", "Zelvanto - otro"}, /*lockFree=*/false);

    EXPECT_FALSE(startup.runEventLoop());
    EXPECT_NE(startup.exitCode, 0);
    EXPECT_EQ(lockRequests, 0);
    EXPECT_EQ(messages.scripted.shown().size(), 1u);
    // gtest builds the streamed message only when the expectation fails, that is when failures()
    // is not empty, so front() is never taken on an empty list.
    EXPECT_TRUE(messages.scripted.failures().empty()) << messages.scripted.failures().front();
    // An empty gSysPath shows that the settings were never read.
    EXPECT_TRUE(state.gSysPath.empty()) << "the settings are not read";
    EXPECT_FALSE(state.gDB.has_value());
}

TEST_F(StartupTest, ASecondCopyIsRefusedWithItsMessage)
{
    messages.scripted.expectBox(segundaCopia());
    // The integrator title may appear anywhere in the list; here it comes second.
    Startup startup = start({"Otra ventana", "Zelvanto"}, /*lockFree=*/false);

    EXPECT_FALSE(startup.runEventLoop());
    EXPECT_NE(startup.exitCode, 0);
    EXPECT_EQ(messages.scripted.shown().size(), 1u);
    EXPECT_TRUE(messages.scripted.failures().empty()) << messages.scripted.failures().front();
    EXPECT_FALSE(state.gDB.has_value());
}

TEST_F(StartupTest, TheInstanceLockOfARunningCopyRefusesTheNextOne)
{
    // Held under the same root and name that start's acquireLock uses, so the next start cannot
    // take it.
    std::optional<InstanceLock> running = InstanceLock::acquireIn(setup.root(), "QV747");
    ASSERT_TRUE(running);
    messages.scripted.expectBox(segundaCopia());
    Startup startup = start({"Zelvanto"});
    EXPECT_FALSE(startup.runEventLoop());
    EXPECT_TRUE(messages.scripted.failures().empty()) << messages.scripted.failures().front();

    // Once the running copy is gone the program starts.
    running.reset();
    Startup next = start({"Zelvanto"});
    EXPECT_TRUE(next.runEventLoop());
}

TEST_F(StartupTest, StartsWithTheSettingsTheConnectionAndTheStatusBar)
{
    // Blanks around the values are removed.
    setup.setOption("SysPath", "  " + setup.sysPathText() + "  ");
    setup.setOption("SysUser", "  JPEREZ ");
    Startup startup = start({"Zelvanto"});

    ASSERT_TRUE(startup.runEventLoop());
    EXPECT_EQ(startup.exitCode, 0);
    EXPECT_TRUE(startup.lock.has_value());
    EXPECT_TRUE(messages.scripted.shown().empty());

    EXPECT_EQ(state.gSysPath, setup.sysPathText());
    // The database and report paths are sysPathText with a name appended, so they depend on the
    // separator at the end of sysPathText.
    EXPECT_EQ(state.gBaseDatos, setup.sysPathText() + "zel.db");
    EXPECT_EQ(state.gRptDir, setup.sysPathText() + "RPT");
    EXPECT_EQ(state.gUsuario, "JPEREZ");
    // A successful start also changes the process's working folder to SysPath.
    EXPECT_EQ(fs::current_path(), setup.sysPath());
    ASSERT_TRUE(state.gDB.has_value());
    EXPECT_TRUE(state.gDB->tableExists("PARAM"));
    EXPECT_EQ(state.gFormulario, "0747");
    ASSERT_TRUE(state.gFunciones);
    // SystemDB is rewritten from SysPath on start, while DBName, checked next, keeps its value.
    EXPECT_EQ(setup.ini().read("Options", "SystemDB"), setup.sysPathText() + "QV000.MDW");
    // The other settings are kept as they were.
    EXPECT_EQ(setup.ini().read("Options", "DBName"), "zel.db");

    MDIFrm& window = *startup.mainWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "0747 Zoduza y Zorbatemilos - v 1.2");
    // The main window must offer neither a minimise nor a maximise button.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    // The status bar is found by its object name, and its properties show what the start filled
    // in: only formulario and esruc are set.
    BarradeEstadoZEL* bar = window.findChild<BarradeEstadoZEL*>("BarradeEstadoZEL1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("formulario").toString(), "0747");
    EXPECT_EQ(bar->property("esruc").toInt(), 1);
    EXPECT_EQ(bar->property("numdoc").toString(), "");
    EXPECT_EQ(bar->property("razonsocial").toString(), "");
    EXPECT_EQ(bar->property("periodo_ejercicio").toString(), "");
    EXPECT_EQ(bar->property("semana").toString(), "");
}

TEST_F(StartupTest, FolderValuesWithoutTheirFinalSeparatorStillNameTheFilesInside)
{
    // Both folders are given without their final separator; the checks expect the same values as
    // when they end with one, so the start supplies the separator itself.
    setup.setOption("SysPath", setup.sysPath().string());
    setup.setOption("DBPath", setup.sysPath().string());
    Startup startup = start({"Zelvanto"});
    ASSERT_TRUE(startup.runEventLoop());
    EXPECT_EQ(state.gSysPath, setup.sysPathText());
    EXPECT_EQ(state.gBaseDatos, setup.sysPathText() + "zel.db");
    EXPECT_EQ(state.gRptDir, setup.sysPathText() + "RPT");
}

TEST_F(StartupTest, ALockedDatabaseGivesTheConnectionBoxBehindWhichTheWindowIsVisible)
{
    Database holder = setup.open();
    // An exclusive transaction followed by a write holds the database's lock, so the program's
    // connection waits out the short busy timeout given in start and fails.
    holder.exec("BEGIN EXCLUSIVE");
    holder.exec("UPDATE PARAM SET Funcion = Funcion WHERE Numero = '004'");
    // A stale value, so that the check below shows SystemDB was written again even though the
    // connection then failed.
    setup.setOption("SystemDB", "old value");

    messages.scripted.expectBox({" 3051- Base esta bloqueda", "Error de Conección", MsgIcon::None, MsgButtons::OK, 1});
    Startup startup = start({"Zelvanto"});

    EXPECT_FALSE(startup.runEventLoop());
    EXPECT_NE(startup.exitCode, 0);
    EXPECT_TRUE(messages.scripted.failures().empty()) << messages.scripted.failures().front();
    ASSERT_EQ(messages.mainWindowVisible.size(), 1u);
    // The connection box must come with the main window already on screen behind it.
    EXPECT_TRUE(messages.mainWindowVisible[0]);
    EXPECT_FALSE(state.gDB.has_value());
    // SystemDB is written on every start, also when the connection then fails.
    EXPECT_EQ(setup.ini().read("Options", "SystemDB"), setup.sysPathText() + "QV000.MDW");
    // Ends the transaction and releases the lock that the holder took.
    holder.exec("ROLLBACK");
}

// A Windows-1252 QV000.INI that the SystemDB rewrite would make read otherwise is left as
// it was; one box says so, naming the file, and the start goes on.
TEST_F(StartupTest, ASystemDbRewriteLeftUndoneToKeepTheSettingsAsTheyReadIsSaidOnce)
{
    // antes keeps the file's text, to show at the end that not a byte of it changed.
    const std::string antes = setup.writeIniThatARewriteWouldChange();
    const fs::path ini = setup.windowsDir() / "QV000.INI";
    messages.scripted.expectBox({"No se escribió la clave SystemDB en " + ini.string()
                                     + ": el archivo está en Windows-1252 y, escrita la clave, sus otros valores se "
                                       "leerían de otra forma. Se continúa sin ella; guarde el archivo en UTF-8 para "
                                       "que se pueda escribir.",
                                 "Error al ejecutar el módulo", MsgIcon::Exclamation, MsgButtons::OK, 1});
    Startup startup = start({"Zelvanto"});
    ASSERT_TRUE(startup.runEventLoop());
    EXPECT_TRUE(messages.scripted.failures().empty()) << messages.scripted.failures().front();
    // pending() of zero shows that the expected box was actually used, not merely never
    // contradicted.
    EXPECT_EQ(messages.scripted.pending(), 0u);
    EXPECT_EQ(messages.scripted.shown().size(), 1u);
    EXPECT_TRUE(state.gDB.has_value());
    // The other settings were still read from the untouched file.
    EXPECT_EQ(state.gUsuario, "JPEREZ");
    EXPECT_EQ(fileText(ini), antes);
}

TEST_F(StartupTest, BadSettingsEndTheProgramWithOneCriticalBox)
{
    struct Case {
        const char* name;
        std::function<void(SampleIntegratorFolder&)> spoil;
        const char* title;
        // When text is left empty, find("") returns 0, so the text check below passes for any box.
        std::string text = {}; // a part of the box's text, when it matters
    };
    const Case cases[] = {
        {"QV000.INI is a named pipe",
         [](SampleIntegratorFolder& s) {
             std::filesystem::remove(s.windowsDir() / "QV000.INI");
             // Replaces QV000.INI with a named pipe of the same name, which the settings reader
             // must refuse as a file that is not a regular one.
             ASSERT_EQ(::mkfifo((s.windowsDir() / "QV000.INI").c_str(), 0600), 0);
         },
         "Error al ejecutar el módulo", "it is not a regular file"},
        {"no SysPath", [](SampleIntegratorFolder& s) { s.setOption("SysPath", ""); }, "Error al ejecutar el módulo"},
        {"SysPath names no folder",
         [](SampleIntegratorFolder& s) { s.setOption("SysPath", (s.root() / "missing").string() + "/"); },
         "Error al ejecutar el módulo"},
        {"SysPath names a file",
         [](SampleIntegratorFolder& s) { s.setOption("SysPath", s.databaseFile().string()); },
         "Error al ejecutar el módulo"},
        {"database file missing", [](SampleIntegratorFolder& s) { s.setOption("DBName", "otra.db"); },
         "Error de Conección"},
        {"no DBName", [](SampleIntegratorFolder& s) { s.setOption("DBName", ""); }, "Error de Conección"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own folder, state, screens and messages, so that no spoiled setting
        // reaches the next case.
        SampleIntegratorFolder local;
        c.spoil(local);
        ProgramState localState;
        RecordingScreens localScreens(localState);
        ScriptedMessageService localMessages;
        localMessages.expect(std::nullopt);
        FakeWindows finder({"Zelvanto"});
        Startup startup = Main(StartupServices{
            .finder = finder,
            .acquireLock = [&] { return InstanceLock::acquireIn(local.root(), "QV747"); },
            .messages = localMessages,
            .screens = localScreens,
            .state = localState,
            .settings = ShellSettings(local.ini()),
            .endProgram = [](int) {},
        });
        EXPECT_FALSE(startup.runEventLoop());
        EXPECT_NE(startup.exitCode, 0);
        // Every bad setting gives exactly one box, always Critical; only its title and, for the
        // pipe, its text differ between the cases.
        ASSERT_EQ(localMessages.shown().size(), 1u);
        EXPECT_EQ(localMessages.shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(localMessages.shown()[0].title, c.title);
        EXPECT_NE(localMessages.shown()[0].text.find(c.text), std::string::npos) << localMessages.shown()[0].text;
        EXPECT_FALSE(localState.gDB.has_value());
    }
}

TEST(ShellSettingsTest, ConnectionErrorsOtherThanTheLockShowTextAndNumber)
{
    // Code 5 together with kLockedOrCannotOpen gives the fixed " 3051-" box; the library's message
    // does not appear in it.
    const DbError locked(5, DbError::kLockedOrCannotOpen, "database is locked");
    EXPECT_EQ(ShellSettings::ErrorDeConeccion(locked),
              (MessageBoxRequest{" 3051- Base esta bloqueda", "Error de Conección", MsgIcon::None, MsgButtons::OK, 1}));
    DbError other(11, 0, "database disk image is malformed");
    other.setFile("/zel/zel.db");
    // Any other error names the file, adds the advice, and puts the error number on the last line
    // after a blank: 11 becomes "\n 11".
    EXPECT_EQ(ShellSettings::ErrorDeConeccion(other).text,
              "El archivo /zel/zel.db no es una base de datos o está dañado.\nAvise al administrador del sistema.\n 11");
}

TEST(ShellSettingsTest, AFileThatIsNotTheIntegratorsDatabaseIsNamedAndNotTakenForALock)
{
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    // Neither case is a lock, yet both boxes keep the " 3051- " start; what differs is the reason,
    // and the file's path is named in both.
    const Case cases[] = {
        {"text file", "this is not a database file, it is only text; and some more text here",
         "no es una base de datos o está dañado"},
        {"empty file", "", "no es la base de datos del Integrador del ZEL: no tiene las tablas PARAM, CONT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleIntegratorFolder setup;
        const fs::path garbage = setup.sysPath() / "basura.db";
        LegacyText::writeTextFile(garbage, c.content);
        setup.setOption("DBName", "basura.db");
        ProgramState state;
        const ShellSettings settings(setup.ini());
        settings.LeeIni(state);
        // VerificaCarpeta must report false for this folder before AbreBase is tried.
        ASSERT_FALSE(settings.VerificaCarpeta(state));
        const auto box = settings.AbreBase(state);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text.starts_with(" 3051- ")) << box->text;
        EXPECT_NE(box->text.find(c.expected), std::string::npos) << box->text;
        EXPECT_NE(box->text.find(garbage.string()), std::string::npos) << box->text;
        EXPECT_EQ(box->title, "Error de Conección");
        EXPECT_FALSE(state.gDB.has_value());
        // Opening must not write to the file: the text file keeps its length, and the empty file
        // stays at 0 bytes.
        EXPECT_EQ(fs::file_size(garbage), c.content.size()) << "nothing is written into it";
    }
}

TEST(ShellSettingsTest, LongValuesAreCutByTheProfileBuffer)
{
    SampleIntegratorFolder setup;
    // A 300-character user name is read back as 254 characters, so the read is capped by the
    // buffer's size and not by the value's.
    setup.setOption("SysUser", std::string(300, 'U'));
    ProgramState state;
    ShellSettings(setup.ini()).LeeIni(state);
    EXPECT_EQ(state.gUsuario.size(), 254u);
}

} // namespace
