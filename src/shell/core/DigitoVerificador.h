#pragma once

#include <string>
#include <string_view>

// Check digits of the order number that a sent declaration receives.

// The first 17 characters of texto, trimmed, followed by their modulus-11 digit
// (weights 2..7 from the rightmost character leftwards; a non-digit counts 0;
// 11 - sum mod 11, with 11 -> 1 and 10 -> 0). The empty text for a blank texto.
std::string DigitoVerificador(std::string_view texto);

// The two check digits of an order number: the digit of the 8-digit control number,
// then the digit of control & order & that first digit.
std::string CalculaVerificador(std::string_view control, std::string_view norden);

// CalculaVerificador(control, norden) equals verificador exactly.
bool ValidaVerificador(std::string_view control, std::string_view norden, std::string_view verificador);
