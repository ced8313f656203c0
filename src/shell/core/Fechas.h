#pragma once

#include "Clock.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

// A calendar date as the entry boxes and import files write it, "dd/mm/yyyy".
struct Fecha {
    int anio = 0;
    int mes = 0;
    int dia = 0;

    auto operator<=>(const Fecha&) const = default;

    // "dd/mm/yyyy" (blanks around ignored, a day or month of one digit accepted, the
    // year of four digits); nullopt when the text is not a valid calendar date.
    static std::optional<Fecha> lee(std::string_view texto);
    static Fecha de(const LocalDateTime& momento) { return Fecha{momento.year, momento.month, momento.day}; }
    std::string ddmmyyyy() const;
};

// True when the "dd/mm/yyyy" date is not after today (year, month and day); False
// when it is after today or is not a valid date.
bool FechaNoPosterior(std::string_view fecha, const Clock& reloj);
