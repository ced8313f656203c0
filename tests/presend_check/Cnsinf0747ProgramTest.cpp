// The built 0747CNSINF run as the integrator runs it: SysPath as the current directory,
// one 36-character argument, no display (its boxes go to the error stream).

#include "BatchProgramRun.h"
#include "BatchRunScope.h"
#include "Clock.h"
#include "DeclaracionDePrueba.h"
#include "FileText.h"
#include "InstanceLock.h"
#include "LockHolder.h"
#include "ProgramaCNSINF.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"
#include "TracedRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class Cnsinf0747ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database db = carpeta_.open();
        declaracion_ = DeclaracionDePrueba::consistente();
        declaracion_.graba(db);
    }

    BatchProgramRun corre(const std::string& lineaComando)
    {
        return BatchProgramRun::run("0747CNSINF", lineaComando, carpeta_.sysPath(), carpeta_.windowsDir(), runtime_.path());
    }

    void cambiaCasilla(const char* casilla, const char* valor)
    {
        Database db = carpeta_.open();
        db.execute("UPDATE DET SET i_valor = ?1 WHERE CASILLA = ?2", valor, casilla);
    }

    // A run of its own (its own runtime folder, so that it is not refused as a second copy)
    // stopped as it begins writing its report aside: its rules ran, an earlier report at
    // its name is gone.
    std::unique_ptr<TracedRun> detenidaAlEscribirSuReporte(const TempDir& runtime) const
    {
        const std::string temporal = "/." + reporte().filename().string() + ".";
        return std::make_unique<TracedRun>(
            fs::path(ZEL_BINARY_DIR) / "bin" / "0747CNSINF", std::vector<std::string>{declaracion_.lineaComando()},
            TracedRun::Environment{{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"WINDIR", carpeta_.windowsDir().string()},
                                   {"XDG_RUNTIME_DIR", runtime.path().string()}},
            carpeta_.sysPath(), runtime / "output.txt", false, [temporal](const TracedRun::Call& call) {
                return call.writesInto(temporal) ? TracedRun::Action::Stop : TracedRun::Action::Go;
            });
    }

    fs::path tmp() const { return carpeta_.sysPath() / "tmp"; }
    // Tip_doc_d, the trimmed number, Formulario, Periodo and Semana: 24 characters.
    fs::path reporte() const { return tmp() / "062050123401107472011001.ERR"; }
    fs::path marca() const { return tmp() / "062050123401107472011001.TXT"; }

    SampleIntegratorFolder carpeta_;
    TempDir runtime_;
    DeclaracionDePrueba declaracion_;
};

// A full TMP folder, with a real process: files of at most 100 bytes, so the report's
// first three lines fit and its title does not. No part of a report is left, nor the
// report of the earlier run; the marker (12 bytes) is written whole.
TEST_F(Cnsinf0747ProgramTest, AReportThatDoesNotFitIsNotLeft)
{
    cambiaCasilla("356", "999");
    ASSERT_EQ(corre(declaracion_.lineaComando()).status, 1);
    ASSERT_TRUE(fs::exists(reporte()));

    const auto lleno = BatchProgramRun::runWithFileLimit("0747CNSINF", declaracion_.lineaComando(),
                                                         carpeta_.sysPath(), carpeta_.windowsDir(), runtime_.path(),
                                                         100, BatchProgramRun::FullDisk::WriteFails);
    EXPECT_EQ(lleno.status, 2) << lleno.output;
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

// Two users check the same declaration: A's run is stopped just after it began writing
// its report aside; B's run meanwhile writes its report and marker. A's temporary is then
// removed (as by hand) and A continued: A fails, says what happened to its temporary, and
// removes nothing it did not write: B's report stays.
TEST_F(Cnsinf0747ProgramTest, AFailingRunLeavesTheReportAnotherRunPutInPlaceMeanwhile)
{
    cambiaCasilla("356", "999");
    TempDir runtimeA;
    const auto corridaA = detenidaAlEscribirSuReporte(runtimeA);
    TracedRun& a = *corridaA;
    ASSERT_TRUE(a.acted(std::chrono::seconds(30))) << a.output();
    const pid_t pid = a.programPid(std::chrono::seconds(1));

    const auto b = corre(declaracion_.lineaComando());
    ASSERT_EQ(b.status, 1) << b.output;
    const std::string deB = fileText(reporte());

    std::vector<fs::path> temporales;
    for (const auto& e : fs::directory_iterator(tmp()))
        if (e.path().filename().string().starts_with("." + reporte().filename().string() + "."))
            temporales.push_back(e.path());
    ASSERT_EQ(temporales.size(), 1u);
    fs::remove(temporales.front());
    ::kill(pid, SIGCONT);

    EXPECT_EQ(a.wait(std::chrono::seconds(60)), 2) << a.output();
    EXPECT_NE(a.output().find(temporales.front().string()), std::string::npos) << a.output();
    EXPECT_NE(a.output().find("was removed by another program"), std::string::npos) << a.output();
    // The message does not send the user to a report that is not there.
    EXPECT_EQ(a.output().find("Revisar el archivo"), std::string::npos) << a.output();
    EXPECT_NE(a.output().find("Su reporte " + reporte().string() + " no se pudo escribir"), std::string::npos)
        << a.output();
    EXPECT_EQ(fileText(reporte()), deB);
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

// Two users check the same declaration: A's run finds it consistent and is stopped just
// after it began writing its report aside. The declaration is then changed, and B's run
// finds it inconsistent and puts its report and marker in place. A, continued, ends
// consistent and removes nothing: B's report stays for B's user to read.
TEST_F(Cnsinf0747ProgramTest, AConsistentRunLeavesTheReportAnInconsistentRunPutInPlaceMeanwhile)
{
    TempDir runtimeA;
    const auto a = detenidaAlEscribirSuReporte(runtimeA);
    ASSERT_TRUE(a->acted(std::chrono::seconds(30))) << a->output();
    const pid_t pid = a->programPid(std::chrono::seconds(1));

    cambiaCasilla("356", "999");
    const auto b = corre(declaracion_.lineaComando());
    ASSERT_EQ(b.status, 1) << b.output;
    const std::string deB = fileText(reporte());
    ASSERT_NE(deB.find("casilla 356"), std::string::npos) << deB;
    ::kill(pid, SIGCONT);

    EXPECT_EQ(a->wait(std::chrono::seconds(60)), 0) << a->output();
    EXPECT_EQ(a->output(), "");
    ASSERT_TRUE(fs::exists(reporte()));
    EXPECT_EQ(fileText(reporte()), deB);
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

// What stands at the name of the lock beside QV000.INI is not a lock file: the SystemDB
// rewrite is skipped, and said; the check is made all the same.
TEST_F(Cnsinf0747ProgramTest, ALockNameThatHoldsNoFileSkipsSystemDbWithAMessage)
{
    cambiaCasilla("356", "999");
    const fs::path bloqueo = carpeta_.windowsDir() / "QV000.INI.lock";
    const std::vector<std::pair<const char*, std::function<void()>>> casos = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(bloqueo.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(bloqueo); }},
        {"link", [&] { fs::create_symlink(carpeta_.root() / "otro.lock", bloqueo); }},
    };
    for (const auto& [nombre, pon] : casos) {
        SCOPED_TRACE(nombre);
        fs::remove_all(bloqueo);
        pon();
        const auto r = corre(declaracion_.lineaComando());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("No se escribi\xC3\xB3 la clave SystemDB"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(bloqueo.string()), std::string::npos) << r.output;
        EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), "");
        EXPECT_TRUE(fs::exists(reporte()));
        EXPECT_FALSE(fs::exists(carpeta_.root() / "otro.lock"));
    }
}

// A Windows-1252 QV000.INI that the SystemDB rewrite would make read otherwise is left as
// it was, said once on the error stream naming the file; the check is made all the same.
TEST_F(Cnsinf0747ProgramTest, ASystemDbRewriteLeftUndoneToKeepTheSettingsAsTheyReadIsSaidOnce)
{
    const std::string antes = carpeta_.writeIniThatARewriteWouldChange();
    const fs::path ini = carpeta_.windowsDir() / "QV000.INI";
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string aviso = "No se escribi\xC3\xB3 la clave SystemDB en " + ini.string() + ": el archivo est\xC3\xA1 en "
                              "Windows-1252";
    const auto primero = r.output.find(aviso);
    EXPECT_NE(primero, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(aviso, primero + 1), std::string::npos) << r.output;
    EXPECT_EQ(fileText(ini), antes);
    EXPECT_FALSE(fs::exists(marca()));
}

TEST_F(Cnsinf0747ProgramTest, NothingIsWrittenThroughWhatStandsAtAName)
{
    cambiaCasilla("356", "999");
    TempDir otro;
    for (const fs::path& ruta : {reporte(), marca()}) {
        for (bool tuberia : {false, true}) {
            SCOPED_TRACE(ruta.filename().string() + (tuberia ? " pipe" : " link"));
            const fs::path victima = otro / "victima.txt";
            std::ofstream(victima, std::ios::binary) << "victima";
            fs::remove(reporte());
            fs::remove(marca());
            if (tuberia)
                ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
            else
                fs::create_symlink(otro / "nueva.txt", ruta);

            const auto r = corre(declaracion_.lineaComando());
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_NE(r.output.find(ruta.string()), std::string::npos) << r.output;
            EXPECT_EQ(fileText(victima), "victima");
            EXPECT_FALSE(fs::exists(otro / "nueva.txt"));
        }
    }
}

TEST_F(Cnsinf0747ProgramTest, ConsistentAfterInconsistentDeletesTheReportAndKeepsTheMarker)
{
    cambiaCasilla("356", "999");
    const auto primera = corre(declaracion_.lineaComando());
    EXPECT_EQ(primera.status, 1) << primera.output;
    EXPECT_NE(primera.output.find("Existen datos inconsistentes en la informaci\xC3\xB3n a enviar. Revisar el archivo "
                                  + reporte().string()),
              std::string::npos)
        << primera.output;
    EXPECT_TRUE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");

    cambiaCasilla("356", "1000");
    const auto segunda = corre(declaracion_.lineaComando());
    EXPECT_EQ(segunda.status, 0) << segunda.output;
    EXPECT_EQ(segunda.output, "");
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

TEST_F(Cnsinf0747ProgramTest, InconsistentTwiceKeepsOnlyTheSecondRunsReport)
{
    cambiaCasilla("356", "999");
    EXPECT_EQ(corre(declaracion_.lineaComando()).status, 1);
    cambiaCasilla("356", "1000");
    cambiaCasilla("359", "1");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string texto = fileText(reporte());
    EXPECT_EQ(texto.find("casilla 356"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\n001) El valor de la casilla 359"), std::string::npos) << texto;
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

TEST_F(Cnsinf0747ProgramTest, WritesSystemDbAndAnswersWithTheExitStatus)
{
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), carpeta_.sysPathText() + "QV000.MDW");
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_FALSE(fs::exists(marca()));
}

// A program stopped or hung while it holds the lock of QV000.INI: the check is made all
// the same, without the optional rewrite of SystemDB, and the file is left as it was.
TEST_F(Cnsinf0747ProgramTest, ALockOnTheSettingsHeldForEverDoesNotStopTheCheck)
{
    const fs::path ini = carpeta_.windowsDir() / "QV000.INI";
    const std::string antes = fileText(ini);
    cambiaCasilla("356", "999");
    {
        LockHolder bloqueo(carpeta_.windowsDir() / "QV000.INI.lock");
        const auto r = corre(declaracion_.lineaComando());
        ASSERT_NE(r.status, -1) << "the run did not end";
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(fs::exists(reporte()));
        EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
        EXPECT_EQ(fileText(ini), antes);
    }
    EXPECT_EQ(corre(declaracion_.lineaComando()).status, 1);
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), carpeta_.sysPathText() + "QV000.MDW")
        << "written by the run after";
}

// The program's core in this process, so that the lock outlasts a short patience
// instead of the program's five seconds.
TEST_F(Cnsinf0747ProgramTest, ALockedDatabaseShowsOnlyTheConnectionMessage)
{
    Database bloqueo = carpeta_.open();
    bloqueo.exec("BEGIN EXCLUSIVE");
    ScriptedMessageService mensajes;
    mensajes.expectBox({" 3051- Base esta bloqueda", "Error de Conecci\xC3\xB3n", MsgIcon::None, MsgButtons::OK, 1});
    const FixedClock reloj{LocalDateTime{2026, 12, 14, 7, 5, 9}};
    {
        const BatchRunScope run(runtime_.path());
        EXPECT_EQ(ProgramaCNSINF(carpeta_.ini(), mensajes, reloj, 20).Main(declaracion_.lineaComando()),
                  ProgramaCNSINF::kFallo);
    }
    EXPECT_TRUE(mensajes.failures().empty());
    EXPECT_EQ(mensajes.pending(), 0u);
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_FALSE(fs::exists(marca()));
}

TEST_F(Cnsinf0747ProgramTest, AnUnsafeNameTouchesNothing)
{
    const std::string lineas[] = {
        "06../../20501230747201100100000001",
        "0620501234011/  0747201100100000001",
        "06C:2050123401  0747201100100000001",
        std::string("0620501234011\t  0747201100100000001"),
        "",
    };
    for (const std::string& linea : lineas) {
        SCOPED_TRACE(linea);
        const auto r = corre(linea);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("no da un nombre v\xC3\xA1lido"), std::string::npos) << r.output;
    }
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), "");
    for (const auto& entrada : fs::recursive_directory_iterator(carpeta_.root()))
        if (entrada.is_regular_file())
            EXPECT_TRUE(entrada.path().filename() == "env747.txt" || entrada.path().filename() == "zel.db"
                        || entrada.path().filename() == "QV000.INI" || entrada.path().filename() == "QV000.INI.lock")
                << entrada.path();
}

TEST_F(Cnsinf0747ProgramTest, ACheckThatCannotBeMadeIsAFailureNotAFinding)
{
    // A marker left by an earlier inconsistent run stays as it was.
    cambiaCasilla("356", "999");
    ASSERT_EQ(corre(declaracion_.lineaComando()).status, 1);
    cambiaCasilla("356", "1000");
    fs::remove(reporte());

    struct Caso {
        const char* nombre;
        std::string linea;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"a line naming only the document type", "06",
         "No existe la declaraci\xC3\xB3n de tipo de documento \"06\", n\xC3\xBAmero \"\""},
        {"a declaration the database has no row of", "0620501234011    0747201000100000001",
         "No existe la declaraci\xC3\xB3n de tipo de documento \"06\", n\xC3\xBAmero \"20501234011\", formulario "
         "\"0747\" y periodo \"201000\""},
        {"the register table dropped", "drop", "F747ZORBATE2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::string linea = caso.linea;
        if (linea == "drop") {
            carpeta_.open().exec("DROP TABLE F747ZORBATE2");
            linea = declaracion_.lineaComando();
        }
        const auto r = corre(linea);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(caso.mensaje), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("No se verific\xC3\xB3 la informaci\xC3\xB3n a enviar."), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Existen datos inconsistentes"), std::string::npos) << r.output;
        std::vector<std::string> enTmp;
        for (const auto& entrada : fs::directory_iterator(tmp())) enTmp.push_back(entrada.path().filename().string());
        std::sort(enTmp.begin(), enTmp.end());
        EXPECT_EQ(enTmp, (std::vector<std::string>{marca().filename().string(), "env747.txt"}));
        EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
    }
}

TEST_F(Cnsinf0747ProgramTest, WithoutTmpFolderTheRunFails)
{
    fs::remove_all(tmp());
    cambiaCasilla("356", "999");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("No se pudo escribir el reporte de inconsistencias"), std::string::npos) << r.output;
}

TEST_F(Cnsinf0747ProgramTest, ASumThatDoesNotFitFailsTheRunWithItsMessage)
{
    // 100 third-category retentions of 999,999,999,999,999: their sum does not fit.
    DeclaracionDePrueba grande = declaracion_;
    grande.casillas.clear();
    grande.filas.assign(100, DeclaracionDePrueba::Fila{7, 0, 1, "1", "999999999999999", "0"});
    {
        Database db = carpeta_.open();
        grande.graba(db);
    }
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("El total de la retenci\xC3\xB3n de tercera categor\xC3\xAD" "a excede el mayor importe"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(marca()));
}

TEST_F(Cnsinf0747ProgramTest, ASecondCopyIsRefused)
{
    auto otraCopia = InstanceLock::acquireIn(runtime_.path(), "0747CNSINF");
    ASSERT_TRUE(otraCopia);
    cambiaCasilla("356", "999");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("La aplicaci\xC3\xB3n ya se encuentra en Ejecuci\xC3\xB3n"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(reporte()));
}

} // namespace
