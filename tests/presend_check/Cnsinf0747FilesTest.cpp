// What the built 0747CNSINF leaves in TMP: its report and marker only whole, nothing
// written through what others put at their names, never waiting on a pipe there.

#include "BatchProgramRun.h"
#include "DeclaracionDePrueba.h"
#include "FileText.h"
#include "SampleIntegratorFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Cnsinf0747FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database db = carpeta_.open();
        declaracion_ = DeclaracionDePrueba::consistente();
        declaracion_.graba(db);
    }

    BatchProgramRun corre()
    {
        return BatchProgramRun::run("0747CNSINF", declaracion_.lineaComando(), carpeta_.sysPath(),
                                    carpeta_.windowsDir(), runtime_.path());
    }

    void inconsistente() { carpeta_.open().execute("UPDATE DET SET i_valor = '999' WHERE CASILLA = '356'"); }

    fs::path tmp() const { return carpeta_.sysPath() / "tmp"; }
    fs::path reporte() const { return tmp() / "062050123401107472011001.ERR"; }
    fs::path marca() const { return tmp() / "062050123401107472011001.TXT"; }

    SampleIntegratorFolder carpeta_;
    TempDir runtime_;
    DeclaracionDePrueba declaracion_;
};

// A full TMP folder, with a real process: files of at most 100 bytes, so the report's
// first three lines fit and its title does not. No part of a report is left, nor the
// report of the earlier run; the marker (12 bytes) is written whole.
TEST_F(Cnsinf0747FilesTest, AReportThatDoesNotFitIsNotLeft)
{
    inconsistente();
    ASSERT_EQ(corre().status, 1);
    ASSERT_TRUE(fs::exists(reporte()));

    const auto lleno = BatchProgramRun::runWithFileLimit("0747CNSINF", declaracion_.lineaComando(),
                                                         carpeta_.sysPath(), carpeta_.windowsDir(), runtime_.path(),
                                                         100, BatchProgramRun::FullDisk::WriteFails);
    EXPECT_EQ(lleno.status, 2) << lleno.output;
    EXPECT_FALSE(fs::exists(reporte()));
    EXPECT_EQ(fileText(marca()), "0747 ERROR\r\n");
}

TEST_F(Cnsinf0747FilesTest, NothingIsWrittenThroughWhatStandsAtAName)
{
    inconsistente();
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

            const auto r = corre();
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_NE(r.output.find(ruta.string()), std::string::npos) << r.output;
            EXPECT_EQ(fileText(victima), "victima");
            EXPECT_FALSE(fs::exists(otro / "nueva.txt"));
        }
    }
}

} // namespace
