#include "ShellSettings.h"

#include "ConexionBase.h"
#include "DbErrorText.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ProgramState.h"

#include <filesystem>
#include <system_error>

namespace {

// A folder as the system appends names to it: ending with the separator.
std::string asFolder(std::string value)
{
    if (!value.empty() && value.back() != '/') value += '/';
    return value;
}

} // namespace

void ShellSettings::LeeIni(ProgramState& state) const
{
    const std::string sysPath = LegacyText::Trim(ini_.read(kSeccion, "SysPath"));
    const std::string dbPath = LegacyText::Trim(ini_.read(kSeccion, "DBPath"));
    const std::string dbName = LegacyText::Trim(ini_.read(kSeccion, "DBName"));
    const std::string sysUser = LegacyText::Trim(ini_.read(kSeccion, "SysUser"));

    state.gSysPath = asFolder(sysPath);
    std::error_code ignored; // a folder that cannot be entered is reported by VerificaCarpeta
    if (!state.gSysPath.empty()) std::filesystem::current_path(state.gSysPath, ignored);
    state.gBaseDatos = asFolder(dbPath) + dbName;
    state.gRptDir = state.gSysPath + "RPT";
    state.gUsuario = sysUser;
}

std::optional<MessageBoxRequest> ShellSettings::VerificaCarpeta(const ProgramState& state) const
{
    // A settings file that cannot be read reads as empty: say so rather than blame SysPath.
    if (const std::string problem = ini_.unreadable(); !problem.empty())
        return MessageBoxRequest{"No se puede leer la configuración del Integrador del ZEL: " + problem,
                                 "Error al ejecutar el módulo", MsgIcon::Critical, MsgButtons::OK, 1};
    const std::string where = " (" + ini_.path().string() + ", sección [Options])";
    if (state.gSysPath.empty())
        return MessageBoxRequest{"No se ha indicado la carpeta del Integrador del ZEL (SysPath)" + where,
                                 "Error al ejecutar el módulo", MsgIcon::Critical, MsgButtons::OK, 1};
    std::error_code error;
    if (!std::filesystem::is_directory(state.gSysPath, error))
        return MessageBoxRequest{"No existe la carpeta del Integrador del ZEL: " + state.gSysPath +
                                     "\nRevise el valor SysPath" + where,
                                 "Error al ejecutar el módulo", MsgIcon::Critical, MsgButtons::OK, 1};
    return std::nullopt;
}

std::optional<MessageBoxRequest> ShellSettings::AbreBase(ProgramState& state, bool escribeSystemDB,
                                                         MessageService* avisos) const
{
    // Rewritten on every start, before the connection; a file that cannot be written
    // does not stop the start-up, nor does a lock on it that another program keeps: the
    // start goes on without the key after IniFile::kLockWait. A lock file's name that
    // holds no regular file, or a Windows-1252 file that the new line would make read as
    // UTF-8, would skip the key on every start until someone changes it: that is said.
    if (escribeSystemDB) {
        const IniFile::WriteResult escrita = ini_.write(kSeccion, "SystemDB", state.gSysPath + "QV000.MDW");
        if (!escrita && avisos) {
            if (escrita.lockUnusable)
                avisos->show("No se escribió la clave SystemDB: " + escrita.problem
                                 + ". Se continúa sin ella; retire lo que ocupa el nombre del archivo de bloqueo.",
                             "Error al ejecutar el módulo", MsgIcon::Exclamation);
            else if (escrita.readsOtherwise)
                avisos->show("No se escribió la clave SystemDB en " + ini_.path().string()
                                 + ": el archivo está en Windows-1252 y, escrita la clave, sus otros valores se "
                                   "leerían de otra forma. Se continúa sin ella; guarde el archivo en UTF-8 para "
                                   "que se pueda escribir.",
                             "Error al ejecutar el módulo", MsgIcon::Exclamation);
        }
    }

    const std::filesystem::path file = Paths::resolve(state.gBaseDatos);
    std::error_code error;
    if (state.gBaseDatos.empty() || !std::filesystem::is_regular_file(file, error))
        return MessageBoxRequest{"No existe la base de datos del Integrador del ZEL: " + state.gBaseDatos +
                                     "\nRevise los valores DBPath y DBName (" + ini_.path().string() +
                                     ", sección [Options])",
                                 kTituloConeccion, MsgIcon::Critical, MsgButtons::OK, 1};
    try {
        state.gDB.emplace(ConexionBase::Abre(file, kTablasIntegrador, busyTimeoutMs_));
    } catch (const DbError& e) {
        state.gDB.reset();
        return ErrorDeConeccion(e);
    }
    return std::nullopt;
}

MessageBoxRequest ShellSettings::ErrorDeConeccion(const DbError& error)
{
    std::string text;
    if (error.legacyNumber() == DbError::kLockedOrCannotOpen) {
        text = ConexionBase::Texto3051(error, "- Base esta bloqueda");
    } else {
        text = userTextOf(error) + "\n" + " " + std::to_string(shownNumberOf(error));
    }
    return MessageBoxRequest{text, kTituloConeccion, MsgIcon::None, MsgButtons::OK, 1};
}
