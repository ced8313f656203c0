#pragma once

#include "DescripcionRegistro.h"
#include "ValidacionFila.h"

#include <cstdint>
#include <functional>
#include <optional>

class Database;
class FuncionesComunes;
class MessageService;
struct ProgramState;

// How a save ended. Only Grabado changed the work table.
enum class ResultadoGrabacion {
    Grabado,            // the row is in the work table
    Cancelado,          // "No" to the duplicate-name question
    DocumentoDuplicado, // the document is already in the register
    FilaInexistente,    // the row being modified is no longer there
    Rechazado,          // the database refused the row (reported, nothing written)
};

struct ContextoGrabacion {
    Database& db;
    FuncionesComunes& funciones;
    MessageService& mensajes;
    ProgramState& state; // gTotRegistros is counted again after every completed save
};

// Graba: writes the dialog's row into the work table x0747_tmp1.
// New mode (fila nullopt): refuses a document already in the register, asks before a
// second person not domiciled of the same name, and appends the row. Modify mode: the
// row of that identity (rowid) gets the register's amount columns; a row that no
// longer exists (or belongs to another register) is reported and nothing is written.
// After a completed save `refresca` shows the change in the register's grid, the
// "saved" notice is shown and gTotRegistros counts the whole work table. A row the
// database refuses is reported in one critical box that names the dialog's box whose
// value was refused (kNoGrabada and the database's reason in Spanish); the work table
// stays as it was.
ResultadoGrabacion Graba(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                         std::optional<std::int64_t> fila, ContextoGrabacion& contexto,
                         const std::function<void()>& refresca);

// Texts of the save's boxes.
inline constexpr const char* kNombreRepetido =
    "Ya ha  sido ingresado este nombre o razón social. ¿Desea continuar?";
inline constexpr const char* kDocumentoRepetido = "Ya ha ingresado este tipo y número de documento.";
inline constexpr const char* kGrabado = "La información fue grabada satisfactoriamente";
inline constexpr const char* kNoGrabada = "La retención no fue grabada.";
inline constexpr const char* kFilaInexistente =
    "La retención que desea modificar ya no existe en el registro. No se grabó ningún cambio.";
