#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"

#include <optional>
#include <string>
#include <vector>

// A stored box on its way back to the form: its number and the value its place on the
// form receives (ValorCargado: raw boxes as stored, numeric txtvalor boxes in display
// form, named controls as stored).
struct CasillaCargada {
    int numero = 0;
    std::string valor;
    bool operator==(const CasillaCargada&) const = default;
};

// The boxes of a saved declaration (DET) or, with `correl`, of a sent one (HDET), by
// Doc_id_d, Periodo and Formulario (no document-type condition), in the order stored.
// Rows that the form cannot take are left out: a CASILLA that is not a box number 1-999,
// a box the form does not know or shows nowhere, and a non-numeric value where a number
// is read.
std::vector<CasillaCargada> LeeCasillas(Database& db, const ClaveDeclaracion& clave,
                                        const std::optional<std::string>& correl = std::nullopt);
