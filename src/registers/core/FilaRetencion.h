#pragma once

#include "Database.h"
#include "DescripcionRegistro.h"
#include "ValidacionFila.h"

#include <string>
#include <utility>
#include <vector>

// One row of the work table x0747_tmp1 as a dialog writes it: the columns it sets, in
// the order it sets them. A column the register does not write is absent: NULL in a
// new row.
struct FilaRetencion {
    int tipRetencion = 0;
    int tipDoc = 0;        // the row key's document type (0 for a person not domiciled)
    std::string numDoc;    // and number (generated for a person not domiciled)
    std::string nombre;    // the trimmed name the duplicate-name check compares
    std::vector<std::pair<std::string, DbValue>> columnas;

    // The value of a column, nullopt when the row does not set it.
    std::optional<DbValue> valor(const std::string& columna) const;
};

// The row of a new person from the dialog's entries (`GeneraNumDoc` numbers a person
// who is not domiciled; descriptions come from the parameter lists).
FilaRetencion ArmaFilaNueva(Database& db, const DescripcionRegistro& descripcion, const EntradaDialogo& entrada);

// What a modification writes: only the amount columns of the register (the withholding
// as the dialog recomputed it); the person's document, name and types stay as stored.
std::vector<std::pair<std::string, DbValue>> MontosFila(const DescripcionRegistro& descripcion,
                                                       const EntradaDialogo& entrada);

// The row key of the entries: document type and number, as the duplicate check compares
// them.
std::pair<int, std::string> ClaveDocumento(const EntradaDialogo& entrada);
// The second-category income code of the entries (0 with neither list shown).
int CodigoRenta(const EntradaDialogo& entrada);
// The name of the entries: the business name, or the surnames and given names joined.
std::string NombreCompleto(const EntradaDialogo& entrada);
