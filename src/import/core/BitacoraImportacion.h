#pragma once

#include "OutputFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ReferenciasImportacion;

// The two logs of an import run, one pair per taxpayer in the integrator's folder:
// "RPT<RUC>.Log" holds each refused line exactly as read, "RPT<RUC>.Err" its number
// (10 columns, right-aligned), 14 blanks and the message of its code. Both are
// Windows-1252 with CR LF. The first refused line of a run empties both, or neither when
// one of them cannot be emptied (the run stops then); a run that refuses nothing leaves
// them as they were. The files stay open for the run and every
// line is flushed, so a reader sees whole lines. The error log's bytes are also kept:
// what the run wrote is never read again by its name (another user of the folder may
// have put another file there).
class BitacoraImportacion {
public:
    // Paths as the system names them: gRptDir (SysPath & "RPT", no separator) & RUC &
    // ".Log"/".Err", resolved case-insensitively (an existing "RPT<RUC>.err" is the
    // error log). LegacyError 52 when the RUC would not make a plain file name.
    static std::filesystem::path rutaPlano(std::string_view rptDir, std::string_view ruc);
    static std::filesystem::path rutaErrores(std::string_view rptDir, std::string_view ruc);

    BitacoraImportacion(std::filesystem::path plano, std::filesystem::path errores,
                        const ReferenciasImportacion& referencias);
    BitacoraImportacion(const BitacoraImportacion&) = delete;
    BitacoraImportacion& operator=(const BitacoraImportacion&) = delete;
    ~BitacoraImportacion();

    // Writes one refused line (GraboLog). False when a log could not be written: then
    // fallo() holds the message to show (title "Error"), naming the file that failed.
    bool graba(std::string_view linea, std::string_view codigo, std::string_view campoError, long numeroLinea);
    const std::string& fallo() const { return fallo_; }
    // Closes both files.
    void cierra();

    // The error log as this run wrote it (Windows-1252, CR LF).
    const std::string& textoErrores() const { return textoErrores_; }

    const std::filesystem::path& plano() const { return plano_; }
    const std::filesystem::path& errores() const { return errores_; }

private:
    // Makes a step on a log: false, with fallo() set (naming the log that failed), when it
    // fails.
    bool paso(const std::function<void()>& accion);
    // The run's first refused line: opens both logs, then empties them together (both or
    // neither); `pendiente` is what the run writes into them next.
    bool abre(std::string_view pendiente);
    bool escribe(OutputFile& archivo, std::string_view bytes, std::string* copia = nullptr);

    std::filesystem::path plano_;
    std::filesystem::path errores_;
    const ReferenciasImportacion& referencias_;
    OutputFile archivoPlano_;
    OutputFile archivoErrores_;
    bool iniciado_ = false;
    std::string fallo_;
    std::string textoErrores_;
};

// The message the error log writes for a refusal code: the fixed texts first, then the
// ERROR row of the code, else "Otro Error : ...". For "0370" `campoError` names the amount.
std::string mensajeImportacion(std::string_view codigo, std::string_view campoError,
                               const ReferenciasImportacion& referencias);

// The line number in the error log's 10 columns: right-aligned; a number of 10 or more
// characters (trimmed) is written as the first 10 characters of the text as passed.
std::string numeroLineaLog(std::string_view orden);
