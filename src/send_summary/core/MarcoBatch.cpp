/*
 * Builds the frame shared by the batch programs. UnaSolaCopia runs first; LeeIni then fills the
 * shared ProgramState and the RPT and TMP folders. The folder getters answer empty paths until
 * LeeIni succeeds.
 */
#include "MarcoBatch.h"

#include "Paths.h"
#include "ShellSettings.h"

#include <system_error>

MarcoBatch::MarcoBatch(IniFile ini, MessageService& mensajes, int busyTimeoutMs)
    : ini_(std::move(ini)), mensajes_(mensajes), busyTimeoutMs_(busyTimeoutMs)
{
}

bool MarcoBatch::UnaSolaCopia(std::string_view programa)
{
    // The lock is kept in copia_, so it is held for as long as this MarcoBatch lives; an empty
    // optional means another copy holds it.
    copia_ = InstanceLock::acquire(programa);
    if (copia_) return true;
    mensajes_.show("La aplicación ya se encuentra en Ejecución", "Drovalen", MsgIcon::Information);
    return false;
}

bool MarcoBatch::LeeIni(bool escribeSystemDB)
{
    const ShellSettings settings(ini_, busyTimeoutMs_);
    settings.LeeIni(estado_);
    // Each check shows its own box and stops, so the folders stay unset when either check fails.
    if (auto box = settings.VerificaCarpeta(estado_)) {
        mensajes_.show(*box);
        return false;
    }
    if (auto box = settings.AbreBase(estado_, escribeSystemDB, &mensajes_)) {
        mensajes_.show(*box);
        return false;
    }
    gDirReportes_ = Paths::resolve(estado_.gSysPath + "RPT");
    gTmpDir_ = Paths::resolve(estado_.gSysPath + "TMP");
    return true;
}

bool MarcoBatch::VerificaArchivo(const std::filesystem::path& ruta)
{
    const std::filesystem::path resuelta = Paths::resolve(ruta);
    std::error_code ec;
    // The error_code overloads do not throw; a folder that cannot be examined counts as missing
    // and gives false.
    if (resuelta.has_parent_path() && !std::filesystem::is_directory(resuelta.parent_path(), ec)) return false;
    return std::filesystem::is_regular_file(resuelta, ec);
}

int MarcoBatch::ErrorDeEjecucion(const std::exception& error)
{
    mensajes_.show(std::string("Error ") + error.what(), kTituloEjecucion, MsgIcon::Critical);
    return kFalloEjecucion;
}
