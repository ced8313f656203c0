#pragma once

#include "Clock.h"
#include "DatosFormulario.h"
#include "Database.h"
#include "HuellaDeclaracion.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "Validacion.h"

#include <string>
#include <utility>
#include <vector>

// The save of the declaration form ("&Grabar", and "&Salir" when the user wants the
// changes saved). It takes the form's values and answers whether the save completed; the
// form then clears `Modificado`, calls CargaIdent (gOperacion is 2 afterwards) and
// closes when it was closing. When it did not complete the form stays as it is, modified,
// and puts the user where `foco` says.
//
// Common start: an invalid exercise stops with "El Ejercicio no es Válido." (tab 0,
// focus mkeperiodo).
//
// Sent view (gRegistraOrden): the order number must be exactly 8 digits ("     El número
// de orden no es válido") and the check digits exactly 2 digits matching ValidaVerificador
// (gControl, order) ("     El digito Verificador es incorrecto"), focus txtverifica. Then
// HCAB.norden of the sent declaration (gRuc, gPeriodo, gFormulario, gCorrel) is updated
// with a fresh control number in one transaction; when no row is found (another desk
// deleted the sending) a critical box says that nothing was stored, and the save does not
// complete. When the stored number is no longer the one in `conocida.orden` (another
// desk stored its own since this form read it) and differs from the typed one, the save
// writes nothing and asks PreguntaOtroNumeroOrden, Yes/No with No as the default: No ends
// the save (not completed, nothing to focus), Yes stores the typed number (asking again
// if it changed once more). A completed save leaves the typed number in `conocida.orden`.
//
// Working road: ValIdent("1") (it shows its own message); when the save would not store
// everything the form holds (LoQueNoSeGraba: rows of a register it does not copy, the
// third-category totals that go with them) it asks PreguntaSinGrabar, Yes/No with No as
// the default: No ends the save (not completed, nothing written, nothing to focus), Yes
// saves the form's values as ComoSeGraba gives them (and answers the boxes it stored
// otherwise, `casillasGrabadas`). The date of the save is taken;
// then, in one BEGIN IMMEDIATE transaction, first what another desk may have done since
// this form read the declaration (`conocida`): a new declaration (gOperacion 1) that
// exists by now is refused with ValIdent's "¡El formulario que desea ingresar ya
// existe, ...!" (tab 0, focus mkeperiodo); a declaration saved or deleted by another
// since (HuellaSiCambio) makes the save write nothing and ask, Yes/No with No as the
// default, kOtroGrabo or kOtroElimino: No ends the save (not completed, nothing to
// focus), Yes takes what is stored now as known and saves again from the start of the
// transaction (asking again if it changed once more). Then the CAB header (added or
// edited: fec_pro, payment columns, rectifica, cNumero), the declaration's DET rows
// deleted and the boxes written in the fixed order
// (ListaCasillas, 028, 015 and 012 for a cheque, 599, 662, 002, 005, 007, 721, 722, 815,
// 814, 817, 818, 871), the registers copied into F747ZORBATE2 (GrabaRegistros), the counts
// of 592-595 that CasillasConteoQueSeGraban names, box 524 again from `importe`, and
// Estado 0 or 9 from ValidaTodo("2"), which also judges, by the pre-send check's rules,
// the boxes and rows just written (gathered as they were written, never read back): so
// Estado 0 means the send will accept the declaration. Box 662 holds the number of
// register rows copied.
// Any failure rolls everything back and one critical box says what failed; the previous
// declaration stays as it was. A completed save leaves in `conocida` the declaration as it
// stored it. After the commit the advisories on the amount to pay, a document-number box
// of the check and the final message are shown.
struct ResultadoGrabar {
    bool completado = false;
    Foco foco;
    // A completed save that stored boxes otherwise than the form showed them (the
    // third-category totals left out with their rows, the debt computed without them):
    // each box with its stored value ("" empty), for the form to show what was stored.
    std::vector<std::pair<int, std::string>> casillasGrabadas = {};
};

struct ContextoFormulario {
    Database& db;
    MessageService& mensajes;
    ProgramState& estado;
    const Clock& reloj;
    // The declaration as this form last read or saved it on this connection (its
    // opening, or its last completed save); empty for a new declaration.
    HuellaDeclaracion& conocida;
};

// The questions of a save that finds the declaration changed or deleted by another desk
// since this form read it.
inline constexpr const char* kOtroGrabo =
    "Otro usuario o programa grabó esta declaración después de que fue abierta en esta pantalla.\n"
    "¿Desea reemplazar lo que grabó con la información de esta pantalla?";
inline constexpr const char* kOtroElimino =
    "Otro usuario o programa eliminó esta declaración después de que fue abierta en esta pantalla.\n"
    "¿Desea grabarla nuevamente con la información de esta pantalla?";

// The question of an order-number save that finds another number (`ahora`, HCAB.norden
// as stored now) stored by another desk since this form read it: it names that number.
std::string PreguntaOtroNumeroOrden(const std::optional<std::string>& ahora);

ResultadoGrabar GrabarForm(ContextoFormulario ctx, const DatosFormulario& datos);

// The CAB payment columns bcolibrad, nrocheque, cheque, efectivo for the payment control's
// values: cheque "C" -> bank, cheque number, amount, ""; cash "E" -> " ", " ", " ", amount;
// none -> " " in all four. The amount is `importe` in the pattern "###########0".
std::array<std::string, 4> ColumnasPago(const DatosFormulario& datos);
