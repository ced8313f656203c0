#include "SampleIntegratorFolder.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

SampleIntegratorFolder::SampleIntegratorFolder()
    : previousDirectory_(fs::current_path()), database_(root_.path() / "zel")
{
    fs::create_directories(env747().parent_path());
    fs::create_directories(windowsDir());
    writeEnv747(SampleDatabase::script("env747.txt"));
    // SysPath and DBPath both get the folder with its trailing "/".
    setOption("SysPath", sysPathText());
    setOption("DBPath", sysPathText());
    setOption("DBName", kDatabaseName);
    setOption("SysUser", kSysUser);
}

SampleIntegratorFolder::~SampleIntegratorFolder()
{
    std::error_code ignored;
    fs::current_path(previousDirectory_, ignored);
}

void SampleIntegratorFolder::setOption(const std::string& key, const std::string& value) const
{
    const IniFile file = ini();
    if (!file.write("Options", key, value)) throw std::runtime_error("cannot write " + key + " in " + file.path().string());
}

std::string SampleIntegratorFolder::writeIniThatARewriteWouldChange() const
{
    const std::string bytes = "[Options]\r\nSysPath=" + sysPathText() + "\r\nDBPath=" + sysPathText()
                              + "\r\nDBName=" + kDatabaseName + "\r\nSysUser=" + kSysUser
                              + "\r\nSystemDB=C:\\A\xF1o\\QV000.MDW\r\n[Otros]\r\nNombre=CAF\xC3\xA9\r\n";
    // Written as raw bytes through ofstream rather than IniFile, so the file holds exactly these
    // bytes. The check after close also catches a failed open or flush.
    std::ofstream out(windowsDir() / "QV000.INI", std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + (windowsDir() / "QV000.INI").string());
    return bytes;
}

void SampleIntegratorFolder::writeEnv747(const std::string& bytes) const
{
    std::ofstream out(env747(), std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + env747().string());
}

void SampleIntegratorFolder::loadLegacyDetail() const
{
    Database db = open();
    SampleDatabase::loadLegacyDetail(db);
}

void SampleIntegratorFolder::addSummaryDeclaration() const
{
    open().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, fec_pro, bcolibrad, nrocheque, cheque, "
                "efectivo, rectifica, Estado, cNumero) VALUES (6, '20501234011', '2011', '0747', '01/03/2012', ' ', "
                "' ', ' ', '15000', '1', 0, '000000');"
                "INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, cNumero) "
                "VALUES (6, '20501234011', '2011', '0747', '523', '15000', '01', '0'), "
                "(6, '20501234011', '2011', '0747', '524', '15000', '05', '0');");
}
