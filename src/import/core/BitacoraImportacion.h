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
// Windows-1252 with CR LF. A run that refuses lines replaces both with its lines, or
// neither when one of them cannot be replaced; a run that refuses nothing leaves them as
// they were.
// The logs are shared files: another run of the same taxpayer, on another desk, writes
// them too, and no run waits while it holds its database transaction, where every other
// desk's save would wait on it. So the logs are made ready before the transaction
// (prepara: may they be replaced?), with the private file the refused lines are set aside
// in meanwhile, which no one else waits on; once the transaction has ended (publica) both
// are replaced together (FilesReplacedTogether: each renamed over, or written in place where
// a new file would not keep what the log gave its users): each log is whole, an earlier
// run's or this one's (or mended so by the next run after a kill), and the two are of one
// run but for the moment between two renames, whatever another run does at the same time. A log found unfit before the transaction stops the run at its first refused line,
// as a log that could not be written always did. The error log's bytes are also kept:
// what the run wrote is never read again by its name (another user of the folder may have
// put another file there).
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

    // Before the run's transaction: the private file for the refused lines made, then both
    // logs looked at (a missing one is only looked for: it is made when lines are written)
    // as they will be replaced; this may wait for them. What keeps the logs from it is
    // told at the first refused line. Throws OutputFile::Error, with fallo() set, when the
    // private file cannot be made, or a log a killed run left half written cannot be
    // mended by this user (see FilesReplacedTogether::LeftHalfWritten): the run cannot go on.
    void prepara();
    // Takes one refused line (GraboLog), set aside for the logs. False when it cannot be:
    // the run stops there (see detencion()).
    bool graba(std::string_view linea, std::string_view codigo, std::string_view campoError, long numeroLinea);
    // The message of a run stopped by graba(), once what it saved is kept and publica()
    // has answered `escritos`: what kept the line from being taken, and, where the logs were
    // ready, the `guardadas` rows kept and what the logs hold.
    std::string detencion(long guardadas, bool escritos) const;
    // Once the run's transaction has ended: the lines set aside written aside whole and
    // put in place as both logs, or the logs left as they were when none was. False, with
    // fallo() set, when they cannot be: the logs are then as they were.
    bool publica();
    const std::string& fallo() const { return fallo_; }

    // The error log as this run wrote it (Windows-1252, CR LF).
    const std::string& textoErrores() const { return textoErrores_; }

    const std::filesystem::path& plano() const { return plano_; }
    const std::filesystem::path& errores() const { return errores_; }

private:
    // The message of a log that failed: what the failure says, that neither log was
    // emptied (unless the failure says already what became of them), `detalle` after it.
    std::string mensaje(const OutputFile::Error& error, const std::string& detalle) const;

    std::filesystem::path plano_;
    std::filesystem::path errores_;
    const ReferenciasImportacion& referencias_;
    // Why the logs could not be made ready (prepara), told at the first refused line.
    std::optional<OutputFile::Error> noPreparados_;
    // Why a refused line could not be set aside (graba), and that line as a message names it.
    std::optional<OutputFile::Error> noApartada_;
    std::string lineaNoApartada_;
    // The plain log's lines set aside; `hasta`: the bytes of the whole lines among them.
    std::optional<ScratchFile> aparte_;
    std::uintmax_t hasta_ = 0;
    long lineas_ = 0;
    long escritas_ = 0; // the lines the logs were given
    bool enParte_ = false; // given them only in part: the next run completes them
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
