#pragma once

#include "OutputFile.h"
#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class ReferenciasImportacion;

// The two logs of an import run, one pair per taxpayer in the integrator's folder:
// "RPT<RUC>.Log" holds each refused line exactly as read, "RPT<RUC>.Err" its number
// (10 columns, right-aligned), 14 blanks and the message of its code. Both are
// Windows-1252 with CR LF. A run that refuses lines empties both and writes its lines
// into them, or neither when one of them cannot be emptied; a run that refuses nothing
// leaves them as they were.
// A log is a shared file: writing it may wait for another writer (see OutputFile), and
// no run waits while it holds its database transaction, where every other desk's save
// would wait on it. So the logs are made ready before the transaction (prepara: may
// they be emptied together?), the refused lines are set aside meanwhile, in a private
// file that no one else waits on, and written into the logs once the transaction has
// ended (publica). A log found unfit before the transaction stops the run at its first
// refused line, as a log that could not be written always did. The error log's bytes are
// also kept: what the run wrote is never read again by its name (another user of the
// folder may have put another file there).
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

    // Before the run's transaction: both logs opened (a missing one is only looked for:
    // it is made when lines are written) and made ready to be emptied together; this may
    // wait for them. What keeps them from it is told at the first refused line.
    void prepara();
    // Takes one refused line (GraboLog), set aside for the logs. False when it cannot be:
    // then fallo() holds the message to show (title "Error"), naming the file that failed
    // and the line.
    bool graba(std::string_view linea, std::string_view codigo, std::string_view campoError, long numeroLinea);
    // Once the run's transaction has ended: the logs emptied together and given the lines
    // set aside, or left as they were when none was. False, with fallo() set, when they
    // cannot be written. The files are closed.
    bool publica();
    const std::string& fallo() const { return fallo_; }

    // The error log as this run wrote it (Windows-1252, CR LF).
    const std::string& textoErrores() const { return textoErrores_; }

    const std::filesystem::path& plano() const { return plano_; }
    const std::filesystem::path& errores() const { return errores_; }

private:
    // The logs opened (those that exist, or all when `todos`).
    void abre(bool todos);
    // The message of a log that failed: what the failure says, that neither log was
    // emptied (unless `vaciados`), `detalle` after it.
    std::string mensaje(const OutputFile::Error& error, const std::string& detalle, bool vaciados = false) const;

    std::filesystem::path plano_;
    std::filesystem::path errores_;
    const ReferenciasImportacion& referencias_;
    OutputFile archivoPlano_;
    OutputFile archivoErrores_;
    // Why the logs could not be made ready (prepara), told at the first refused line.
    std::optional<OutputFile::Error> noPreparados_;
    // The plain log's lines set aside; `hasta`: the bytes of the whole lines among them.
    std::optional<ScratchFile> aparte_;
    std::uintmax_t hasta_ = 0;
    std::size_t lineaMasLarga_ = 0; // bytes, with its CR LF
    long lineas_ = 0;
    std::string primera_; // the first line set aside, as a message names it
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
