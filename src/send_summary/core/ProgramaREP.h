#pragma once

#include "Clock.h"
#include "Database.h"
#include "IniFile.h"
#include "MessageService.h"

#include <string_view>

// One run of 0747REP, the send summary the integrator asks for with the command line
// that names a declaration: the summary (ResumenEnvio), its plain text rendered as
// RPT/<base>.txt (ImprimeArchivo), and that rendering handed over as TMP/<base>.TXT for
// the integrator. What is rendered and handed over is what the run wrote, never a file
// of RPT read again by its name (another user may have put another file there).
// A Trace.txt that cannot be written is said in a message; the run goes on.
// Exit status: kEntregado (the copy in TMP made), kSinCopia (no declaration, a command
// line shorter than its 36 characters, or a base name that is not a plain file name),
// kFallo (a second copy, settings or connection, an amount beyond the currency range or
// box rows that could not be read, a report or text file that could not be written
// whole, a plain-text summary whose rendering an error ended, a copy that failed). A spool report passed over is said in a message; the run goes on.
// A copy left in TMP by an earlier run is removed once settings and connection are
// read, so after a run TMP/<base>.TXT is there only when this run handed it over (exit
// 0); it is written aside and appears whole.
class ProgramaREP {
public:
    // `busyTimeoutMs`: how long the connection waits for a lock another program holds.
    ProgramaREP(IniFile ini, MessageService& mensajes, const Clock& reloj, int busyTimeoutMs = Database::kBusyTimeoutMs);

    int Main(std::string_view lineaComando);

    static constexpr int kEntregado = 0;
    static constexpr int kSinCopia = 1;
    static constexpr int kFallo = 2;
    static constexpr const char* kPrograma = "0747REP";
    static constexpr long kLargoLinea = 36;
    static constexpr const char* kTituloImprimir = "Error al Imprimir";

private:
    IniFile ini_;
    MessageService& mensajes_;
    const Clock& reloj_;
    int busyTimeoutMs_;
};
