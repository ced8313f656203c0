#pragma once

#include "Clock.h"
#include "Database.h"
#include "FilaImportada.h"
#include "MessageService.h"

#include <functional>
#include <string>
#include <string_view>

class FuncionesComunes;

// The check of one imported dependant row, field by field, against the parameter lists,
// the stored workers (ASEG) and the stored dependants (DEREHAB). Every check runs, in a
// fixed order; each one that fails adds one row to ERRIMPTD (6, the RUC, the worker's
// and the dependant's document type and number as the row holds them, 2, the code).
// A check whose condition cannot be worked out (an absent value read as a number or a
// date, a column the row lacks, a lookup that fails) counts as failed; a Null among a
// lookup's criteria matches no row, and a Null compared with a text equals none and
// differs from none. An insert that fails shows its message and still counts. Key columns are compared trimmed on both
// sides, as the loads compare them.
class ValidaDerechohabiente {
public:
    // Saves the imported row after the check set a refused document type to 0.
    using GuardaFila = std::function<void(const FilaImportada&)>;

    ValidaDerechohabiente(Database& db, MessageService& mensajes, const FuncionesComunes& funciones,
                          const Clock& reloj);

    // True when no error row was counted. pTipo "A" or "N" (exactly) adds the checks of
    // the kinship history.
    bool ValidaDatosDerechohabiente(std::string_view psRuc, FilaImportada& snpDerechohab, std::string_view pTipo,
                                    const GuardaFila& guarda = {});

    // The number of error rows counted by the last call.
    int errores() const { return errores_; }

private:
    Database& db_;
    MessageService& mensajes_;
    const FuncionesComunes& funciones_;
    const Clock& reloj_;
    int errores_ = 0;
};
