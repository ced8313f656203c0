#pragma once

#include "Database.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One line of env747.txt: 13 fields, each ended by "|" (text after the thirteenth "|"
// is ignored). Field 1 is not used; fields 2-4 are texts taken without surrounding
// blanks; fields 5-7 are whole numbers 0-255 and fields 8-13 decimal numbers with "."
// as decimal point, blanks around a number allowed.
struct LineaEnvio {
    std::string tabla_o;
    std::string tabla_d;
    std::string tabla_ext;
    std::int64_t indice = 0;
    std::int64_t obliga = 0;
    std::int64_t c_tip_doc_d = 0;
    // c_doc_id_d, c_Formulario, c_periodo, c_estado, c_envio, c_semana: an integer when
    // the number is whole, else a real.
    std::array<DbValue, 6> numeros;

    static constexpr int kCampos = 13;

    // Reads one line. Throws ErrorInstalacion whose text says what is wrong with the
    // line (fewer than 13 fields, a field that is not a number or out of range).
    static LineaEnvio lee(std::string_view linea);
    // True when the line, without blanks, is empty: it ends the file.
    static bool esFinal(std::string_view linea);
};
