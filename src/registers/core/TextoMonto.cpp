/*
 * Reads and writes the texts of the amount boxes. Every public function except the last two goes
 * through the private scan limpio, so the numeric test, the value reads and the display formatting
 * all agree on what counts as a number.
 */
#include "TextoMonto.h"

#include "LegacyNumber.h"
#include "LegacyText.h"

namespace TextoMonto {

namespace {

// The text without blanks around it and without its commas, when it has the shape of a
// number.
std::optional<std::string> limpio(std::string_view texto)
{
    const std::string recortado = LegacyText::Trim(texto);
    std::string sinComas;
    bool digito = false;
    int puntos = 0;
    // Each character is checked once: digits and a single point are kept, and a comma is dropped
    // only while no point has been seen. Anything else rejects the whole text, so "1,234.5" gives
    // "1234.5" and "1.2,3" gives nullopt.
    for (char c : recortado) {
        if (LegacyText::isDigit(static_cast<unsigned char>(c))) {
            digito = true;
            sinComas += c;
        } else if (c == '.') {
            if (++puntos > 1) return std::nullopt;
            sinComas += c;
        } else if (c == ',') {
            if (puntos > 0) return std::nullopt; // separators only group integer digits
        } else {
            return std::nullopt;
        }
    }
    // A text made only of points and commas, such as "." or ",", has no digit and is not a number.
    if (!digito) return std::nullopt;
    return sinComas;
}

} // namespace

bool EsNumerico(std::string_view texto) { return limpio(texto).has_value(); }

std::optional<double> Valor(std::string_view texto)
{
    const auto numero = limpio(texto);
    if (!numero) return std::nullopt;
    return LegacyNumber::plainNumber(*numero);
}

double ValorOCero(std::string_view texto) { return Valor(texto).value_or(0.0); }

std::optional<std::string> Formatea(std::string_view texto)
{
    const auto numero = limpio(texto);
    if (!numero) return std::nullopt;
    std::string completo = *numero;
    // The parser is given a digit on both sides of the point: ".5" becomes "0.5" and "12." becomes
    // "12.0" before formatting.
    if (completo.front() == '.') completo.insert(completo.begin(), '0');
    if (completo.back() == '.') completo.push_back('0');
    const auto decimal = LegacyNumber::parseDecimal(completo);
    if (!decimal) return std::nullopt;
    return LegacyNumber::Format(*decimal, kFormato);
}

std::string Plano(double valor) { return LegacyNumber::CStr(valor); }

int ValorDigitosIniciales(std::string_view texto)
{
    long valor = 0;
    for (char c : texto) {
        if (c == ' ') continue;
        if (!LegacyText::isDigit(static_cast<unsigned char>(c))) break;
        valor = valor * 10 + (c - '0');
        // The scan stops once the value passes a million, so the long never overflows and the
        // result always fits an int; "12a3" gives 12.
        if (valor > 1000000) break;
    }
    return static_cast<int>(valor);
}

} // namespace TextoMonto
