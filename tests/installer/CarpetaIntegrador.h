#pragma once

#include "Database.h"
#include "IniFile.h"
#include "SampleDatabase.h"
#include "TempDir.h"

#include <filesystem>
#include <string>

// A sample integrator folder in a temporary folder: the shared database built from the
// stand-in's schema and sample rows (SampleDatabase), tmp/env747.txt as the stand-in
// ships it, and QV000.INI in a Windows directory of its own pointing at them.
class CarpetaIntegrador {
public:
    CarpetaIntegrador();

    // The integrator's folder, ending with "/".
    std::string sysPath() const { return (dir_ / "zel").string() + "/"; }
    std::filesystem::path baseDatos() const { return dir_ / "zel" / kBaseDatos; }
    std::filesystem::path windir() const { return dir_ / "windows"; }
    std::filesystem::path env747() const { return dir_ / "zel" / "tmp" / "env747.txt"; }
    IniFile ini() const { return IniFile(windir() / "QV000.INI"); }

    // Rewrites [Options] SysPath and DBName of QV000.INI.
    void escribeIni(const std::string& sysPath, const std::string& dbName) const;
    // Replaces env747.txt (bytes as given).
    void escribeEnv(const std::string& contenido) const;
    Database abre() const { return Database::open(baseDatos()); }
    // Adds the stand-in's declarations still held in the previous generation's tables.
    void cargaDetalleAnterior() const;

    static constexpr const char* kBaseDatos = SampleDatabase::kFileName;

private:
    TempDir dir_;
};

// The whole text of a file.
std::string leeArchivo(const std::filesystem::path& archivo);
