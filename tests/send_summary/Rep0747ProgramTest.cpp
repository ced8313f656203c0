// The built 0747REP run as the integrator runs it: SysPath as the current directory,
// one 36-character argument, no display (its boxes go to the error stream).

#include "BatchProgramRun.h"
#include "BatchRunScope.h"
#include "Clock.h"
#include "FileText.h"
#include "InstanceLock.h"
#include "ProgramaREP.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kLinea = "0620501234011    0747201100112345678";
const std::string kBase = "0747201100112345678";

class Rep0747ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(carpeta_.sysPath() / "RPT");
    }

    void grabaDeclaracion()
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, fec_pro, bcolibrad, nrocheque, cheque, "
                "efectivo, rectifica, Estado, cNumero) VALUES (6, '20501234011', '2011', '0747', '01/03/2012', ' ', "
                "' ', ' ', '15000', '1', 0, '000000');"
                "INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, cNumero) "
                "VALUES (6, '20501234011', '2011', '0747', '523', '15000', '01', '0'), "
                "(6, '20501234011', '2011', '0747', '524', '15000', '05', '0');");
    }

    BatchProgramRun corre(const std::string& lineaComando)
    {
        return BatchProgramRun::run("0747REP", lineaComando, carpeta_.sysPath(), carpeta_.windowsDir(), runtime_.path());
    }

    // The files of the integrator's folder besides the database and env747.txt.
    std::vector<std::string> archivosNuevos() const
    {
        std::vector<std::string> nuevos;
        for (const auto& e : fs::recursive_directory_iterator(carpeta_.sysPath()))
            if (e.is_regular_file() && e.path().filename() != "zel.db" && e.path().filename() != "env747.txt")
                nuevos.push_back(fs::relative(e.path(), carpeta_.sysPath()).string());
        std::sort(nuevos.begin(), nuevos.end());
        return nuevos;
    }

    SampleIntegratorFolder carpeta_;
    TempDir runtime_;
};

TEST_F(Rep0747ProgramTest, HandsTheSummaryOverInTmp)
{
    grabaDeclaracion();
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // The date of generation is today's: compared as a pattern.
    const std::string texto = fileText(carpeta_.sysPath() / "tmp" / (kBase + ".TXT"));
    const std::string esperado = "DOCUMENTO      : RUC  20501234011\r\n"
                                 "RAZON SOCIAL   : ADMINISTRADORA DE FONDOS ZORBA S.A.\r\n"
                                 "FORMULARIO     : 0747-ZEL Fond.y Zrb.\r\n"
                                 "PERIODO        : 2011\r\n"
                                 "FORMA DE PAGO  : EFECTIVO\r\n"
                                 "RECTIFICATORIA : SI\r\n"
                                 " \r\n"
                                 "TRIBUTO    IMP.RESULT.     MONTO PAGO\r\n"
                                 "R_3ra            15,000          15,000\r\n"
                                 "TOTAL            15,000          15,000\r\n"
                                 " \r\n"
                                 "NC 12345678  Fec.Generaci\xF3n: dd/mm/yyyy\r\n";
    EXPECT_EQ(std::regex_replace(texto, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4}"), "dd/mm/yyyy"), esperado);
    EXPECT_EQ(archivosNuevos(), (std::vector<std::string>{"RPT/00000001.PRN", "RPT/" + kBase + ".PRN",
                                                          "RPT/" + kBase + ".txt", "Trace.txt", "tmp/" + kBase + ".TXT"}));
    EXPECT_EQ(carpeta_.ini().read("Options", "SystemDB"), "");
}

TEST_F(Rep0747ProgramTest, WithoutDeclarationNoCopyIsMade)
{
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL WHERE CodRep = 'ZRB002'"), 1);
    EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / "00000001.PRN"), "");
    EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / (kBase + ".PRN")), "");
    EXPECT_FALSE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
}

TEST_F(Rep0747ProgramTest, ARefusedBaseNameWritesNothingOutsideItsFolders)
{
    grabaDeclaracion();
    const auto r = corre("0620501234011    0747201100../../x");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no da un nombre v\xC3\xA1lido"), std::string::npos) << r.output;
    EXPECT_EQ(archivosNuevos(), (std::vector<std::string>{"RPT/00000001.PRN", "Trace.txt"}));
    EXPECT_FALSE(fs::exists(carpeta_.root() / "x.TXT"));
}

TEST_F(Rep0747ProgramTest, WithoutReportFolderTheRunFails)
{
    grabaDeclaracion();
    fs::remove_all(carpeta_.sysPath() / "RPT");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_FALSE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
}

// The program's core in this process, so that the lock outlasts a short patience
// instead of the program's five seconds.
TEST_F(Rep0747ProgramTest, ALockedDatabaseShowsOnlyTheConnectionMessage)
{
    grabaDeclaracion();
    Database bloqueo = carpeta_.open();
    bloqueo.exec("BEGIN EXCLUSIVE");
    ScriptedMessageService mensajes;
    mensajes.expectBox({" 3051- Base esta bloqueda", "Error de Conecci\xC3\xB3n", MsgIcon::None, MsgButtons::OK, 1});
    const FixedClock reloj{LocalDateTime{2026, 12, 14, 7, 5, 9}};
    {
        const BatchRunScope run(runtime_.path());
        EXPECT_EQ(ProgramaREP(carpeta_.ini(), mensajes, reloj, 20).Main(kLinea), ProgramaREP::kFallo);
    }
    EXPECT_TRUE(mensajes.failures().empty());
    EXPECT_EQ(mensajes.pending(), 0u);
    EXPECT_TRUE(archivosNuevos().empty());
}

TEST_F(Rep0747ProgramTest, ASecondCopyIsRefused)
{
    grabaDeclaracion();
    auto otraCopia = InstanceLock::acquireIn(runtime_.path(), "0747REP");
    ASSERT_TRUE(otraCopia);
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("La aplicaci\xC3\xB3n ya se encuentra en Ejecuci\xC3\xB3n"), std::string::npos) << r.output;
    EXPECT_TRUE(archivosNuevos().empty());
}

} // namespace
