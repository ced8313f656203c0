#pragma once

#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// The data of the sent-declaration chooser (frmAbrirEnv). The order number itself is
// stored by the declaration form's save in sent view (GrabarForm).
class SelectorEnviadas {
public:
    // Grid columns by index; every row of Lista holds one value per column, in this order.
    enum Columna {
        kRuc = 0,        // doc_id_d
        kNombre = 1,     // CONT's Nombre
        kPeriodo = 2,    // periodo
        kFormulario = 3, // formulario
        kNorden = 4,     // norden
        kFecEnv = 5,     // fec_env as "dd/mm/yyyy"
        kControl = 6,    // control
        kCorrel = 7,     // correl
        kRectifica = 8,  // rectifica
        kColumnas = 9
    };
    using Fila = std::vector<DbValue>;

    // Every sending of the form (HCAB, any state) of the taxpayers the user may see (CLAVES
    // type "0": all; else those whose CONT row carries his name, ignoring case), joined
    // with CONT (both document type 6), ordered by number and period.
    static std::vector<Fila> Lista(Database& db, std::string_view usuario, std::string_view formulario);

    // A sending's date as the grids show it: "dd/mm/yyyy" from the stored date (ISO text
    // "yyyy-mm-dd", with or without a time); any other value as it stands.
    static DbValue FechaEnvio(const DbValue& almacenada);
};
