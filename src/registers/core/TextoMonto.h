#pragma once

#include <optional>
#include <string>
#include <string_view>

// The texts of the dialogs' amount boxes. While a box has the focus it holds the plain
// number as typed; once left it shows the display form "###,###,###,##0.00".
namespace TextoMonto {

inline constexpr std::string_view kFormato = "###,###,###,##0.00";
inline constexpr std::string_view kCero = "0.00";

// A text that, blanks around it aside, reads as a decimal number: digits, optionally
// grouped by ",", at most one "." that may also stand first or last (".5" and "12."
// are numbers). Empty, blank, a lone ".", two points, signs or letters are not.
bool EsNumerico(std::string_view texto);

// The value of a numeric text, its commas ignored; nullopt for any other text.
std::optional<double> Valor(std::string_view texto);

// The value of a box's text for comparisons and remembered values: 0 for a text that
// is not numeric.
double ValorOCero(std::string_view texto);

// The display form of a numeric text, exact to the cent (halves away from zero);
// nullopt for a text that is not numeric.
std::optional<std::string> Formatea(std::string_view texto);

// A number written into a box by a computation: no separators, "." as decimal point,
// no trailing zeros, at most 15 significant digits (0, 300, 37.5, 370.365).
std::string Plano(double valor);

// The number that the leading digits of a text spell, blanks ignored, up to the first
// other character; 0 when no digit comes first ("08" and " 8" give 8).
int ValorDigitosIniciales(std::string_view texto);

} // namespace TextoMonto
