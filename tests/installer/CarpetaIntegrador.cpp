/*
 * Builds a throwaway integrator folder on disk. The constructor creates the zel/tmp and windows
 * directories, builds the sample database, writes the sample env747.txt and then points QV000.INI
 * at the folder and database. Later calls can rewrite those settings or the send file, open the
 * database, or load the previous generation's sample rows into it.
 */
#include "CarpetaIntegrador.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string leeArchivo(const fs::path& archivo)
{
    std::ifstream in(archivo, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + archivo.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

CarpetaIntegrador::CarpetaIntegrador()
{
    fs::create_directories(dir_ / "zel" / "tmp");
    fs::create_directories(windir());
    SampleDatabase::build(baseDatos());
    escribeEnv(SampleDatabase::script("env747.txt"));
    escribeIni(sysPath(), kBaseDatos);
}

void CarpetaIntegrador::escribeIni(const std::string& sysPath, const std::string& dbName) const
{
    const IniFile archivo = ini();
    // SysPath is written first and DBName only if that succeeded; either failure throws with the
    // INI file's path.
    if (!archivo.write("Options", "SysPath", sysPath) || !archivo.write("Options", "DBName", dbName))
        throw std::runtime_error("cannot write " + archivo.path().string());
}

void CarpetaIntegrador::escribeEnv(const std::string& contenido) const
{
    std::ofstream out(env747(), std::ios::binary | std::ios::trunc);
    out << contenido;
}

void CarpetaIntegrador::cargaDetalleAnterior() const
{
    Database db = abre();
    SampleDatabase::loadLegacyDetail(db);
}
