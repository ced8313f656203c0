#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Field rules that every annex layout's check shares.

// The numeric value of a field as its byte column keeps it: the number the text leads
// with (0 when it leads with none, as an empty field), rounded half to even; nullopt
// when that value does not fit the column (below 0 or above 255).
std::optional<std::uint8_t> valorByte(std::string_view dato);

// Names: cut to the limit, "Ñ" replaced, then the utility object's name check.
bool tratamientoNombre(std::string& dato, long limite);

// The shape of an amount: how many points, whether a character is neither a digit
// (nor a control character, which the key filter lets pass) nor a point, and how many
// characters stand before the first point.
struct FormaMonto {
    int puntos = 0;
    bool caracterInvalido = false;
    long antesDelPunto = 0;
    long largo = 0;
};
FormaMonto formaMonto(std::string_view dato);
