// QV000.INI as the programs read it: any bytes as the file, its settings read as QV747 and
// the batch programs read them (SysPath, DBPath, DBName, SysUser) and as the installer
// reads SysPath, then SystemDB written as the start-up writes it (the folder read from the
// file and "QV000.MDW") and the file read again.

#include "CarpetaFuzz.h"
#include "IniFile.h"
#include "IntegradorFuzz.h"
#include "Instalador.h"
#include "LegacyText.h"
#include "ProgramState.h"
#include "ShellSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

const fs::path& carpeta()
{
    static const CarpetaFuzz dir("ini");
    return dir.path();
}

constexpr const char* kClaves[] = {"SysPath", "DBPath", "DBName", "SysUser"};

struct Claves {
    std::string valores[std::size(kClaves)];
    bool operator==(const Claves&) const = default;
};

// What the reader hands a program: text in UTF-8 that fits the profile buffer, one line.
void compruebaValor(const std::string& valor)
{
    if (!LegacyText::isValidUtf8(valor) || LegacyText::Len(valor) > static_cast<long>(IniFile::kBufferSize - 1)
        || valor.find_first_of("\r\n") != std::string::npos)
        std::abort();
}

Claves lee(const IniFile& ini)
{
    Claves claves;
    for (std::size_t i = 0; i < std::size(kClaves); ++i) {
        claves.valores[i] = ini.read(ShellSettings::kSeccion, kClaves[i]);
        compruebaValor(claves.valores[i]);
    }
    return claves;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path archivo = carpeta() / "QV000.INI";
    std::ofstream(archivo, std::ios::binary | std::ios::trunc) << bytes;
    const IniFile ini(archivo);
    if (!ini.unreadable().empty()) std::abort();

    const Claves antes = lee(ini);
    ProgramState estado;
    fs::current_path(carpeta()); // a relative SysPath is taken from there
    ShellSettings(ini).LeeIni(estado); // makes SysPath the current directory
    fs::current_path(carpeta());
    const std::string sysPath = Instalador::LeeSysPath(ini);
    if (!estado.gSysPath.empty() && estado.gSysPath.back() != '/') std::abort();
    if (!sysPath.empty() && sysPath.back() != '/') std::abort();

    const std::string systemDB = estado.gSysPath + "QV000.MDW";
    const IniFile::WriteResult escrita = ini.write(ShellSettings::kSeccion, "SystemDB", systemDB);
    if (!escrita) {
        // A refused write leaves the file as it was.
        if (bytesDe(archivo) != bytes) std::abort();
        return 0;
    }
    // Written: the key reads as the value (without the blanks the reader removes in front),
    // every other key as before.
    const std::string leido = ini.read(ShellSettings::kSeccion, "SystemDB");
    compruebaValor(leido);
    const std::string_view esperado = std::string_view(systemDB).substr(systemDB.find_first_not_of(" \t"));
    if (leido != LegacyText::Left(esperado, static_cast<long>(IniFile::kBufferSize - 1))) std::abort();
    if (lee(ini) != antes) std::abort();
    return 0;
}
