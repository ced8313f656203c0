#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One line of a report file read as the preview reads it (see MarcadoReporte.h).
//
// The first token is taken from the line's start up to the first "|" (dropped), "!>" or
// "aHoja", whichever ends it first, and trimmed of blanks. A tag's value runs to its
// closing tag; a command's fields each end at the next "|". Number fields are the
// leading number of the field (blanks ignored, 0 when there is none) rounded half to even
// to a 16-bit integer; the bold field is "True" or "False" in any letter case; the text
// field stands unchanged. A line whose token is none of the format's (an empty line, a
// stray text) is Otra and passed over; a line of the format that cannot be read is
// Ilegible with the reason.
struct LineaMarcado {
    enum class Tipo { Otra, Fuente, Hojas, Color, Orientacion, Texto, TextoVertical, Cuadro, NuevaHoja, Ilegible };

    Tipo tipo = Tipo::Otra;
    // Texto, TextoVertical: x, y; Cuadro: x, y, x2, y2 (two opposite corners).
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    std::string_view texto; // the text field's bytes, as they stand in the line
    bool negrita = false;
    int tamano = 0;
    int pagina = 0;         // 0-based page of a command
    int hojas = 0;          // Hojas: the announced page count
    std::int32_t color = 0; // Color: 00BBGGRR, or 800000nn for system colour nn
    bool apaisada = false;  // Orientacion: the value is "H"
    std::string motivo;     // Ilegible: what could not be read

    bool esComando() const { return tipo == Tipo::Texto || tipo == Tipo::TextoVertical || tipo == Tipo::Cuadro; }

    // Reads one line (without its line end).
    static LineaMarcado lee(std::string_view linea);
};
