#pragma once

#include "Clock.h"
#include "Database.h"
#include "IniFile.h"
#include "MessageService.h"

#include <filesystem>
#include <string>
#include <string_view>

// One run of 0747CNSINF, the pre-send check the integrator runs with the command line
// that names a declaration. It answers through two files in TMP/ named after
// Tip_doc_d, Doc_id_d (trimmed), Formulario, Periodo and Semana:
//   <base>.ERR  the inconsistency report: written on every run that gets past the
//               start, deleted again when the declaration is consistent;
//   <base>.TXT  the marker "0747 ERROR": rewritten on every inconsistent run, left
//               alone by a consistent one.
// Exit status: kConsistente, kInconsistente (report and marker written), or
// kFallo (a second copy, a base name that is not a plain file name, settings or
// connection, a declaration the database has no row of, a read that failed, TMP/ not
// writable, any other run failure), each with its message box. A declaration that does
// not exist, or that could not be read, leaves TMP/ as it was.
class ProgramaCNSINF {
public:
    // `busyTimeoutMs`: how long the connection waits for a lock another program holds.
    ProgramaCNSINF(IniFile ini, MessageService& mensajes, const Clock& reloj, int busyTimeoutMs = Database::kBusyTimeoutMs);

    int Main(std::string_view lineaComando);

    // Writes the marker file: the one line "0747 ERROR". On failure shows its box and
    // answers false.
    bool GrabaMarcaError(const std::filesystem::path& archivo);

    static constexpr int kConsistente = 0;
    static constexpr int kInconsistente = 1;
    static constexpr int kFallo = 2;
    static constexpr const char* kPrograma = "0747CNSINF";
    static constexpr const char* kTituloVerificar = "Error al verificar la información a enviar";

private:
    int corre(std::string_view lineaComando);

    IniFile ini_;
    MessageService& mensajes_;
    const Clock& reloj_;
    int busyTimeoutMs_;
};
