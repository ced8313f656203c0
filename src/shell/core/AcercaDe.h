#pragma once

#include <string>
#include <string_view>

class Database;

// The values of the About box: the module's version and the update line with the date of
// the module's parameter rows (PARAM 856 of the form, Funcion 5-14, "dd/mm/yyyy").
struct AcercaDe {
    std::string version;
    std::string actualizacion;

    // `textoActualizacion` is the update line's own text ("Actualización al"), trimmed
    // and followed by one blank and the date (nothing after the blank when the row is
    // missing).
    static AcercaDe Carga(Database& db, std::string_view formulario,
                          std::string_view textoActualizacion = kTextoActualizacion);

    static constexpr const char* kVersion = "Versión 1.2";
    static constexpr const char* kTextoActualizacion = "Actualización al";
};
