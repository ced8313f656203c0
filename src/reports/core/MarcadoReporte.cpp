/*
 * Builds the header tag lines and converts texts to and from their escaped form in the mark-up.
 * Tags clean their value with limpiaCampo. comoTexto and textoLegible are a round trip: a text
 * written with anexaTexto reads back unchanged, apart from CR and LF, which become blanks.
 */
#include "MarcadoReporte.h"

namespace MarcadoReporte {

namespace {
std::string tag(std::string_view abre, std::string_view valor, std::string_view cierra)
{
    std::string linea;
    linea.reserve(abre.size() + valor.size() + cierra.size());
    // Cleaning the value keeps a "|" or line end in it from splitting the line; tagHojas(3) gives
    // "<!nHojas!>3<!/nHojas!>".
    linea.append(abre).append(limpiaCampo(valor)).append(cierra);
    return linea;
}
} // namespace

std::string tagFuente(std::string_view fuente) { return tag(kFuente, fuente, kFuenteFin); }

std::string tagHojas(int hojas) { return tag(kHojas, std::to_string(hojas), kHojasFin); }

std::string tagOrientacion(char orientacion)
{
    return tag(kOrientacion, std::string_view(&orientacion, 1), kOrientacionFin);
}

std::string tagColor(std::string_view color) { return tag(kColor, color, kColorFin); }

std::string limpiaCampo(std::string_view texto)
{
    std::string limpio(texto);
    for (char& c : limpio) {
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    }
    return limpio;
}

std::string comoTexto(std::string_view texto)
{
    // Three bytes per character is the worst case, with every character escaped as DLE plus two
    // hex digits; the string is then cut to the end anexaTexto answers.
    std::string escrito(texto.size() * 3, '\0');
    escrito.resize(static_cast<std::size_t>(anexaTexto(escrito.data(), texto) - escrito.data()));
    return escrito;
}

std::string textoLegible(std::string_view texto)
{
    // A text without DLE holds no escape, so it is copied as it stands.
    if (texto.find(kEscape) == std::string_view::npos) return std::string(texto);
    std::string legible;
    legible.reserve(texto.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        // Only upper-case hex digits count, as anexaTexto writes them. A DLE followed by anything
        // else, or too near the end, is kept as a plain character.
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == kEscape && i + 2 < texto.size() && hex(texto[i + 1]) >= 0 && hex(texto[i + 2]) >= 0) {
            // For example, DLE "7C" becomes "|".
            legible += static_cast<char>(hex(texto[i + 1]) * 16 + hex(texto[i + 2]));
            i += 2;
        } else {
            legible += texto[i];
        }
    }
    return legible;
}

} // namespace MarcadoReporte
