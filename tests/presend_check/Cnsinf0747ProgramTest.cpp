// The built 0747CNSINF run as the integrator runs it: SysPath as the current directory,
// one 36-character argument, no display (its boxes go to the error stream).

#include "ChildProcess.h"
#include "DeclaracionDePrueba.h"
#include "FileText.h"
#include "InstanceLock.h"
#include "SampleIntegratorFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

    struct Corrida {
        int estado = -1;
        std::string salida;
    };

    Corrida corre(const std::string& lineaComando)
    {
        const fs::path programa = fs::path(ZEL_BINARY_DIR) / "bin" / "0747CNSINF";
        ChildProcess proceso(programa, {lineaComando},
                             {{"DISPLAY", std::nullopt},
                              {"WAYLAND_DISPLAY", std::nullopt},
                              {"WINDIR", carpeta_.windowsDir().string()},
                              {"XDG_RUNTIME_DIR", runtime_.path().string()}},
                             runtime_ / "salida.txt", carpeta_.sysPath());
        const auto estado = proceso.wait(std::chrono::seconds(60));
        return {estado.value_or(-1), proceso.output()};
    }

    void cambiaCasilla(const char* casilla, const char* valor)
    {
        Database db = carpeta_.open();
        db.execute("UPDATE DET SET i_valor = ?1 WHERE CASILLA = ?2", valor, casilla);
    }

    fs::path tmp() const { return carpeta_.sysPath() / "tmp"; }
    // Tip_doc_d, the trimmed number, Formulario, Periodo and Semana: 24 characters.
    fs::path reporte() const { return tmp() / "062050123401107472011001.ERR"; }
    fs::path marca() const { return tmp() / "062050123401107472011001.TXT"; }

    SampleIntegratorFolder carpeta_;
    TempDir runtime_;
    DeclaracionDePrueba declaracion_;
};

TEST_F(Cnsinf0747ProgramTest, ConsistentAfterInconsistentDeletesTheReportAndKeepsTheMarker)
{
    cambiaCasilla("356", "999");
    const auto primera = corre(declaracion_.lineaComando());
    EXPECT_EQ(primera.estado, 1) << primera.salida;
    EXPECT_NE(primera.salida.find("Existen datos inconsistentes en la informaci\xC3\xB3n a enviar. Revisar el archivo "
                                  + reporte().string()),
              std::string::npos)
        << primera.salida;
    EXPECT_TRUE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");

    cambiaCasilla("356", "1000");
    const auto segunda = corre(declaracion_.lineaComando());
    EXPECT_EQ(segunda.estado, 0) << segunda.salida;
    EXPECT_EQ(segunda.salida, "");
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

TEST_F(Cnsinf0747ProgramTest, InconsistentTwiceKeepsOnlyTheSecondRunsReport)
{
    cambiaCasilla("356", "999");
    EXPECT_EQ(corre(declaracion_.lineaComando()).estado, 1);
    cambiaCasilla("356", "1000");
    cambiaCasilla("359", "1");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.estado, 1) << r.salida;
    const std::string texto = fileText(reporte());
    EXPECT_EQ(texto.find("casilla 356"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\n001) El valor de la casilla 359"), std::string::npos) << texto;
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

TEST_F(Cnsinf0747ProgramTest, WritesSystemDbAndAnswersWithTheExitStatus)
{
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.estado, 0) << r.salida;
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), carpeta_.sysPathText() + "QV000.MDW");
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_FALSE(fs::exists(marca()));
}

TEST_F(Cnsinf0747ProgramTest, ALockedDatabaseShowsOnlyTheConnectionMessage)
{
    Database bloqueo = carpeta_.open();
    bloqueo.exec("BEGIN EXCLUSIVE");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.estado, 2) << r.salida;
    EXPECT_NE(r.salida.find(" 3051- Base esta bloqueda"), std::string::npos) << r.salida;
    EXPECT_NE(r.salida.find("Error de Conecci\xC3\xB3n"), std::string::npos) << r.salida;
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
        EXPECT_EQ(r.estado, 2) << r.salida;
        EXPECT_NE(r.salida.find("no da un nombre v\xC3\xA1lido"), std::string::npos) << r.salida;
    }
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), "");
    for (const auto& entrada : fs::recursive_directory_iterator(carpeta_.root()))
        if (entrada.is_regular_file())
            EXPECT_TRUE(entrada.path().filename() == "env747.txt" || entrada.path().filename() == "zel.db"
                        || entrada.path().filename() == "QV000.INI")
                << entrada.path();
}

TEST_F(Cnsinf0747ProgramTest, WithoutTmpFolderTheRunFails)
{
    fs::remove_all(tmp());
    cambiaCasilla("356", "999");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.estado, 2) << r.salida;
    EXPECT_NE(r.salida.find("No se pudo escribir el reporte de inconsistencias"), std::string::npos) << r.salida;
}

TEST_F(Cnsinf0747ProgramTest, ASecondCopyIsRefused)
{
    auto otraCopia = InstanceLock::acquireIn(runtime_.path(), "0747CNSINF");
    ASSERT_TRUE(otraCopia);
    cambiaCasilla("356", "999");
    const auto r = corre(declaracion_.lineaComando());
    EXPECT_EQ(r.estado, 2) << r.salida;
    EXPECT_NE(r.salida.find("La aplicaci\xC3\xB3n ya se encuentra en Ejecuci\xC3\xB3n"), std::string::npos) << r.salida;
    EXPECT_FALSE(fs::exists(reporte()));
}

} // namespace
