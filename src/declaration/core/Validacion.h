#pragma once

#include "Clock.h"
#include "DatosFormulario.h"
#include "Database.h"
#include "DeclaracionAlmacenada.h"
#include "MessageService.h"
#include "ProgramState.h"

#include <string>
#include <string_view>

// The validation rules of the declaration form. Message boxes go through the message
// service, titled with the form's caption (kTituloFrm746); what the form must do next
// (tab to select, control to focus) comes back in the answer.

// Where the form puts the user after a failed rule: the tab of SSTab1 to select (-1 none)
// and the control to focus by object name ("" none; "txtvalor(226)" for a box).
struct Foco {
    int tab = -1;
    std::string control;
    bool operator==(const Foco&) const = default;
};

// The exercise typed in mkeperiodo is valid: four digits 0-9 and nothing else (no "_",
// no blank, no other number character), not below 2004 and not after the current year.
bool ValidaPeriodo(std::string_view mkeperiodo, const Clock& reloj);

// Interactive check of the telephone, then of the exercise, when the user changes tab.
// The first rule that fails is shown (critical); the answer says where to go (tab 0 and
// txtTelefono, or tab 0 and the "&Salir" button cmdGeneral(2)); nullopt when all pass.
std::optional<Foco> ValidaContForm1(MessageService& mensajes, const DatosFormulario& datos, const Clock& reloj);

// Validation of the identification data. modo "0" lists each failure as a line of
// `lineas`; any other mode is interactive: the first failure is shown and ends the check.
// A new declaration (gOperacion 1) is first looked up in CAB: when it exists, "¡El
// formulario que desea ingresar ya existe, ...!" is shown in both modes (no line) and
// the answer is false; when it does not, gRuc and gPeriodo take the chosen taxpayer and
// exercise. Then I1 (RUC), I2 (taxpayer chosen), I3 (name) and I4 (concepts when
// rectifying).
inline constexpr const char* kFormularioYaExiste =
    "¡El formulario que desea ingresar ya existe, elija la opción Modificar formularios o corrija el periodo!";
struct ResultadoValIdent {
    bool valido = true;
    Foco foco;
};
ResultadoValIdent ValIdent(Database& db, MessageService& mensajes, ProgramState& estado,
                           const DatosFormulario& datos, std::string_view modo, std::vector<std::string>* lineas);

// Every rule. tipo "0" (the "&Validar" button): each failure is one line of Mens.txt
// (gSysPath & "Mens.txt", Windows-1252, CR LF, created afresh; gRutaReporte names it),
// the two advisories on the amount to pay are shown, and at the end, with no failure,
// "La información de la declaración no presenta inconsistencias." (title "Mensaje");
// with failures the form opens the inconsistency window when `mostrarInconsistencias`
// (at least one line written). tipo "2" (the save): silent, stops at the first failure.
// The document-number rules D1-D5 show their box in both modes and end the check (tab 6,
// focus on the box), the lines written so far staying in Mens.txt.
//
// Last, with a valid exercise, the rules of the send (ReglasEnvio) judge the declaration
// as the save stores it: `almacenada` when the save gives what it stored, else what it
// would store for these values and the work table (DeclaracionQueSeGraba). Each message
// of those rules is a failure with the pre-send check's own text, and so is what keeps
// them from judging (a sum that does not fit, an amount that is not one): a declaration
// this check passes is one the pre-send check accepts.
struct ResultadoValidaTodo {
    bool valido = true;
    bool lineasEscritas = false;
    bool mostrarInconsistencias = false;
    Foco foco;
};
ResultadoValidaTodo ValidaTodo(Database& db, MessageService& mensajes, ProgramState& estado,
                               const DatosFormulario& datos, std::string_view tipo, const Clock& reloj,
                               const DeclaracionAlmacenada* almacenada = nullptr);

// The advisories on the amount to pay (boxes 523 and 524 as whole numbers), in order:
// the excess when 524 > 523 (unless 523 < 0 and 524 = 0), the payment order when 524 < 523.
std::vector<std::string> AvisosImporte(const DatosFormulario& datos);
