#pragma once

#include "DatosFormulario.h"
#include "Database.h"
#include "DeclaracionAlmacenada.h"
#include "ProgramState.h"

#include <array>
#include <string>
#include <vector>

// What the save of the declaration form stores, told before it is stored: the form's
// check judges the declaration the save would store by the same rules as the pre-send
// check (ReglasEnvio), and the save writes the same boxes.

// The RUC the save stores the declaration under: the chosen taxpayer's for a new
// declaration (gOperacion 1), the one shown for an existing one.
std::string RucQueSeGraba(const ProgramState& estado, const DatosFormulario& datos);

// One box the save writes, in the order it writes them (a box written twice keeps the
// second value): its number, the value as typed and the caption that names it in a
// refusal ("" none).
struct CasillaQueSeGraba {
    std::string casilla;
    std::string valor;
    std::string rotulo;
};

// Every box the save writes for the form's values, stored under `ruc` and the exercise
// `periodo`, with `cuentas` rows in each register of the work table
// (CuentaRegistros): the boxes of ListaCasillas, 028, 015 and 012 for a cheque, 599, 662
// (the rows copied), 002, 005, 007, 721, 722, 815, 814, 817, 818, 871, the counts of
// 592-595 that CasillasConteoQueSeGraban names, and 524 again from `importe`.
std::vector<CasillaQueSeGraba> CasillasQueSeGraban(Database& db, const DatosFormulario& datos, const std::string& ruc,
                                                   const std::string& periodo, const std::string& formulario,
                                                   const std::array<int, 4>& cuentas);

// The declaration the save would store for the form's values and the work table (the
// values as ComoSeGraba gives them, once the person agreed to what is not stored), as the
// rules of the send see it, read without writing anything.
DeclaracionAlmacenada DeclaracionQueSeGraba(Database& db, const ProgramState& estado, const DatosFormulario& datos);

// The name the rules of the send give the declaration in their messages, as the pre-send
// check names it when the integrator runs it for the exercise (period "201000"), so that
// the form lists the check's own text.
std::string NombreDeclaracionQueSeGraba(const ProgramState& estado, const DatosFormulario& datos);
