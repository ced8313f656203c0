#pragma once

#include "Database.h"
#include "ImportacionAnexo.h"
#include "MessageService.h"

#include <exception>
#include <optional>
#include <string_view>

class BitacoraImportacion;

// The bookkeeping every import run shares: its one transaction, the counts and progress
// shown to the user, the refused lines' log, and how the run ends. A run that stops
// early keeps the rows it saved (they are committed) and reports its counts; a failure
// shows the box of its legacy error number.
class CorridaImportacion {
public:
    CorridaImportacion(MessageService& mensajes, const ImportacionAnexo::Avance& avance, ResultadoImportacion& resultado);

    // Opens the run's transaction; `bytes`: the file's length, the progress range.
    void empieza(Database& db, std::int64_t bytes);
    // A line was saved: counted, and the progress advances by its characters.
    void guardada(std::string_view linea);
    // The same, given the line's length in characters.
    void guardada(std::int64_t caracteres);
    // A line was refused: counted and logged. False when the log could not be written:
    // the run has then stopped (message shown, saved rows kept, result filled).
    bool rechazada(BitacoraImportacion& bitacora, std::string_view linea, std::string_view codigo,
                   std::string_view campoError, long numeroLinea);
    // Tells the progress to the caller (after every line).
    void avanza();
    // The end of the file: logs closed, rows committed, the run complete.
    void termina(BitacoraImportacion& bitacora);
    // A failure that ends the run (the exception being handled): saved rows kept, the
    // error's box shown.
    void falla(const std::exception& e);

private:
    void cuenta();
    void conservaGuardadas();

    MessageService& mensajes_;
    const ImportacionAnexo::Avance& avance_;
    ResultadoImportacion& resultado_;
    ProgresoImportacion progreso_;
    std::optional<Transaction> tx_;
    bool guardadas_ = false;
};
