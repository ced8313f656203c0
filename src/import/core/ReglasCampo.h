#pragma once

#include <string>
#include <string_view>

// Field rules that every annex layout's check shares.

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
