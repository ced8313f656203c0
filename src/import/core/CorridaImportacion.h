#pragma once

#include "Database.h"
#include "MessageService.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class BitacoraImportacion;

// Where a run stands, for the dialog's progress bar and count labels. The range is the
// file's length in bytes; the value advances by the characters of every saved line.
struct ProgresoImportacion {
    std::int64_t valor = 0;
    std::int64_t maximo = 0;
    long transferidos = 0;
    long rechazados = 0;
    bool revision = false; // the pre-scan is reading the file: nothing is counted yet
};

struct ResultadoImportacion {
    enum class Fin {
        Completa,      // the end of the file was reached (logs that could not be written then: message shown)
        PrevioFallido, // the pre-scan refused the file: nothing read, nothing written
        Detenida,      // stopped early (a log or a private file that could not be written, a failure): message shown
    };
    Fin fin = Fin::Detenida;
    long transferidos = 0;
    long rechazados = 0;
    std::filesystem::path archivo; // the annex file as the run composed its path
    std::filesystem::path logErrores;
    // The error log as the run wrote it (when it refused lines), for its report.
    std::string errores;
};

using AvanceImportacion = std::function<void(const ProgresoImportacion&)>;

// The box of a run-time error that ends a run, by the legacy error number (0: none):
// 5 where to look, 53/3011/3024 file not found, 3051 file in use, other the number and
// description.
std::optional<MessageBoxRequest> cajaErrorTransferencia(long numero, const std::string& descripcion);

// The bookkeeping every import run shares: its one transaction, the counts and progress
// shown to the user, the refused lines' log, and how the run ends. A run that stops
// early keeps the rows it saved (they are committed) and reports its counts; a failure
// shows the box of its legacy error number. Nothing waits on a shared file while the
// transaction is open: the logs are made ready before it and written once it has ended
// (see BitacoraImportacion), and a message box is shown only after it.
// The transaction holds the rows of the connection's own TEMP work table only: it takes
// no lock on the shared database (neither to write nor to read), so it costs other desks
// nothing however long the run. Whatever a run reads of the shared database (rates,
// parameter lists, messages) it reads before empieza(), each read ending as it is done.
class CorridaImportacion {
public:
    CorridaImportacion(MessageService& mensajes, const AvanceImportacion& avance, ResultadoImportacion& resultado);

    // Makes the run's logs ready, then opens its transaction; `bytes`: the file's length,
    // the progress range. False, the message shown and nothing begun, when the private
    // file the refused lines go to cannot be made: the run ends there, before any row.
    bool empieza(Database& db, std::int64_t bytes, BitacoraImportacion& bitacora);
    // A line was saved: counted, and the progress advances by its characters.
    void guardada(std::string_view linea);
    // The same, given the line's length in characters.
    void guardada(std::int64_t caracteres);
    // A line was refused: counted and taken for the logs. False when it could not be: the
    // run has then stopped (saved rows kept, the lines refused before it logged, message
    // shown, result filled).
    bool rechazada(std::string_view linea, std::string_view codigo, std::string_view campoError, long numeroLinea);
    // Tells the progress to the caller (after every line).
    void avanza();
    // The end of the file: rows committed, then the logs written; the run complete (its
    // error report is offered), with a message that says what the logs hold when they
    // cannot be written.
    void termina();
    // A failure that ends the run (the exception being handled): saved rows kept, the
    // lines refused before it logged, the error's box shown.
    void falla(const std::exception& e);

private:
    void cuenta();
    // The rows saved committed; the transaction ends.
    void conservaGuardadas();
    // Once the transaction has ended: the refused lines written into the logs; false,
    // the message shown, when they cannot be.
    bool publica();

    MessageService& mensajes_;
    const AvanceImportacion& avance_;
    ResultadoImportacion& resultado_;
    ProgresoImportacion progreso_;
    std::optional<Transaction> tx_;
    BitacoraImportacion* bitacora_ = nullptr;
    bool guardadas_ = false;
};
