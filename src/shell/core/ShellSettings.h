#pragma once

#include "Database.h"
#include "IniFile.h"
#include "MessageService.h"

#include <optional>
#include <string_view>
#include <string>

struct ProgramState;

// QV747's settings and its connection to the shared database: what the main window's
// load runs before anything else. Each step that must end the program answers the box
// to show; nullopt means it went through.
class ShellSettings {
public:
    explicit ShellSettings(IniFile ini, int busyTimeoutMs = Database::kBusyTimeoutMs)
        : ini_(std::move(ini)), busyTimeoutMs_(busyTimeoutMs)
    {
    }

    const IniFile& ini() const { return ini_; }

    // Reads [Options] SysPath, DBPath, DBName and SysUser, trimmed, into gSysPath,
    // gBaseDatos (DBPath followed by DBName), gRptDir (gSysPath & "RPT") and gUsuario,
    // and makes gSysPath the current directory. A folder value that lacks its final "/"
    // gets one, so that names appended to it stay inside it. Reports nothing itself.
    void LeeIni(ProgramState& state) const;

    // The integrator's folder must exist: a critical box when SysPath is empty or names
    // no folder.
    std::optional<MessageBoxRequest> VerificaCarpeta(const ProgramState& state) const;

    // Writes SystemDB (gSysPath & "QV000.MDW") into QV000.INI, whatever follows (unless
    // `escribeSystemDB` is false: the send summary program writes nothing there); then
    // opens gBaseDatos into gDB, checking that it holds the integrator's tables the
    // program reads (kTablasIntegrador) before anything is written into it. A database
    // file that does not exist gives a critical box naming it; any failure of the
    // opening gives the "Error de Conección" box. A SystemDB write skipped because the
    // lock file's name beside QV000.INI holds no regular file (IniFile::WriteResult::
    // lockUnusable), or because the rewritten file would read otherwise (readsOtherwise,
    // the box naming the file), is said through `avisos` (an exclamation box), and the
    // start goes on.
    std::optional<MessageBoxRequest> AbreBase(ProgramState& state, bool escribeSystemDB = true,
                                              MessageService* avisos = nullptr) const;

    // The connection failure box: " 3051- Base esta bloqueda" for a database held by
    // another program; for the other failures numbered 3051, " 3051- " and what is wrong
    // with the file (not a database or damaged, read-only, not the integrator's); else
    // the error's text, a line feed and its number.
    static MessageBoxRequest ErrorDeConeccion(const DbError& error);

    static constexpr const char* kSeccion = "Options";
    static constexpr const char* kTituloConeccion = "Error de Conección";

    static constexpr std::string_view kTablasIntegrador[] = {"PARAM", "CONT", "CAB", "HCAB", "DET", "SPOOL"};

private:
    IniFile ini_;
    int busyTimeoutMs_;
};
