#pragma once

#include "Database.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "MessageService.h"
#include "ProgramState.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The frame both batch programs (0747REP, 0747CNSINF) share: one copy at a time, the
// settings of QV000.INI, the current directory and the connection to the shared
// database, the report and hand-over folders, and the exit statuses of a failure.
// Settings and connection are QV747's own (ShellSettings), so the three programs read
// and open the same way; the batch programs add the folders they write into.
class MarcoBatch {
public:
    // `busyTimeoutMs`: how long the connection waits for a lock another program holds
    // (tests of a locked database use a short one).
    MarcoBatch(IniFile ini, MessageService& mensajes, int busyTimeoutMs = Database::kBusyTimeoutMs);

    // Takes the program's single-copy lock. When another copy runs, shows "La aplicación
    // ya se encuentra en Ejecución" (title "Drovalen", information) and answers false:
    // the program ends without reading or writing anything.
    bool UnaSolaCopia(std::string_view programa);

    // Reads SysPath, DBPath, DBName and SysUser, makes SysPath the current directory,
    // writes SystemDB into QV000.INI when `escribeSystemDB` (0747CNSINF does, 0747REP
    // does not), opens the database and sets the folders RPT/ and TMP/ under SysPath.
    // A missing integrator folder or a connection that fails shows its box ("Error de
    // Conección" for the database) and answers false: the program ends, nothing written.
    bool LeeIni(bool escribeSystemDB);

    ProgramState& estado() { return estado_; }
    Database& db() { return estado_.db(); }
    MessageService& mensajes() { return mensajes_; }
    const IniFile& ini() const { return ini_; }

    // SysPath & "RPT/" and SysPath & "TMP/", resolved as the file system has them
    // ("tmp" finds "TMP"). Set by LeeIni.
    const std::filesystem::path& gDirReportes() const { return gDirReportes_; }
    const std::filesystem::path& gTmpDir() const { return gTmpDir_; }

    // True when the folder of `ruta` exists and `ruta` is a file in it (names compared
    // ignoring case, as the original file system did). A bare name looks in the current
    // directory. Never shows anything.
    static bool VerificaArchivo(const std::filesystem::path& ruta);

    // A failure nothing in the run handles: shown as "Error " & what failed, title
    // "Error de Ejecución", critical; answers kFalloEjecucion for the exit status.
    int ErrorDeEjecucion(const std::exception& error);

    // Exit status of a start-up or run failure (both programs).
    static constexpr int kFalloEjecucion = 2;
    static constexpr const char* kTituloEjecucion = "Error de Ejecución";

private:
    IniFile ini_;
    MessageService& mensajes_;
    int busyTimeoutMs_;
    ProgramState estado_;
    std::optional<InstanceLock> copia_;
    std::filesystem::path gDirReportes_;
    std::filesystem::path gTmpDir_;
};
