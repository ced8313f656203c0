// The built 0747REP run as the integrator runs it: SysPath as the current directory,
// one 36-character argument, no display (its boxes go to the error stream).

#include "BatchProgramRun.h"
#include "FileText.h"
#include "InstanceLock.h"
#include "LegacyText.h"
#include "SampleIntegratorFolder.h"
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
    const auto r = corre("0620501234011    07472011001../../xx");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no da un nombre v\xC3\xA1lido"), std::string::npos) << r.output;
    EXPECT_EQ(archivosNuevos(), (std::vector<std::string>{"RPT/00000001.PRN", "Trace.txt"}));
    EXPECT_FALSE(fs::exists(carpeta_.root() / "x.TXT"));
}

TEST_F(Rep0747ProgramTest, AShortCommandLineIsRefusedBeforeAnyFileIsTouched)
{
    grabaDeclaracion();
    // Its fields would make the base name "00000001", the name of another report.
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                "VALUES ('ZRB001', '000001', '00000001.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    }
    LegacyText::writeTextLines(carpeta_.sysPath() / "RPT" / "00000001.PRN", {"otro reporte"});
    for (const std::string linea : {"0620501234011    00000001", "0620501234011    074720110011234567"}) {
        SCOPED_TRACE(linea);
        const auto r = corre(linea);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("caracteres y debe tener 36"), std::string::npos) << r.output;
        EXPECT_EQ(archivosNuevos(), std::vector<std::string>{"RPT/00000001.PRN"});
        EXPECT_EQ(fileText(carpeta_.sysPath() / "RPT" / "00000001.PRN"), "otro reporte\r\n");
        EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 1);
    }
}

TEST_F(Rep0747ProgramTest, UsedUpSpoolNumbersAreToldAndTheSummaryStillHandedOver)
{
    grabaDeclaracion();
    {
        Database db = carpeta_.open();
        db.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, tip_doc_d, Doc_id_d) "
                "VALUES ('ZRB001', '000001', '99999999.PRN', '2011-01-01 00:00:00', 'X', 6, '20501234011')");
    }
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string motivo = "Se omiti\xC3\xB3 el reporte ZRB002 del SPOOL: No se registr\xC3\xB3 el reporte ZRB002 en "
                               "el SPOOL: los nombres de archivo llegaron a 99999999.PRN";
    EXPECT_NE(r.output.find(motivo), std::string::npos) << r.output;
    EXPECT_NE(fileText(carpeta_.sysPath() / "Trace.txt").find("Se omiti\xF3 el reporte ZRB002 del SPOOL: No se registr\xF3"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 1);
}

TEST_F(Rep0747ProgramTest, AnAmountBeyondTheCurrencyRangeFailsTheRunAndWritesNothing)
{
    grabaDeclaracion();
    carpeta_.open().exec("UPDATE DET SET i_valor = '99999999999999999999' WHERE CASILLA = '523'");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("El importe de la casilla 523 (\"99999999999999999999\") no cabe en el rango de los "
                            "importes (Overflow)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("100,000,000,000,000,000,000"), std::string::npos);
    EXPECT_TRUE(archivosNuevos().empty());
    EXPECT_EQ(carpeta_.open().queryInt("SELECT count(*) FROM SPOOL"), 0);
}

TEST_F(Rep0747ProgramTest, ANameThatLooksLikeMarkUpIsHandedOverAsTyped)
{
    grabaDeclaracion();
    for (const std::string nombre : {"ACME <!SA", "ACME <!np!> S.A."}) {
        SCOPED_TRACE(nombre);
        carpeta_.open().execute("UPDATE CONT SET Nombre = ?1 WHERE Tip_doc_d = 6 AND Doc_id_d = '20501234011'", nombre);
        const auto r = corre(kLinea);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        const auto lineas = LegacyText::readTextLines(carpeta_.sysPath() / "tmp" / (kBase + ".TXT"));
        ASSERT_EQ(lineas.size(), 12u);
        EXPECT_EQ(lineas[1], "RAZON SOCIAL   : " + nombre);
    }
}

TEST_F(Rep0747ProgramTest, WithoutReportFolderTheRunFails)
{
    grabaDeclaracion();
    fs::remove_all(carpeta_.sysPath() / "RPT");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_FALSE(fs::exists(carpeta_.sysPath() / "tmp" / (kBase + ".TXT")));
}

TEST_F(Rep0747ProgramTest, ALockedDatabaseShowsOnlyTheConnectionMessage)
{
    grabaDeclaracion();
    Database bloqueo = carpeta_.open();
    bloqueo.exec("BEGIN EXCLUSIVE");
    const auto r = corre(kLinea);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(" 3051- Base esta bloqueda"), std::string::npos) << r.output;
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
