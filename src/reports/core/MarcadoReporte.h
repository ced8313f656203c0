#pragma once

#include <string>
#include <string_view>

// The report mark-up: the words and header tags that report files are made of. A report
// file is Windows-1252 text, one record per line, each line ended by CR LF:
//
//   <!font!>Courier New<!/font!>          report font (drawn as Courier New whatever it names)
//   <!nHojas!>3<!/nHojas!>                announced page count
//   <!Orientacion!>V<!/Orientacion!>      "V" portrait, "H" landscape, for the pages from here on
//   <!Color!>&H00FFFFC0&<!/Color!>        preview background (00BBGGRR or 800000nn system colour)
//   pPos|x|y|text|True|size|page|         text, top-left corner at (x, y)
//   pCuadro|x1|y1|x2|y2|page|             rectangle: four thin sides
//   pPosVerti|x|y|text|False|size|page|   text set downwards, one character every 190 twips
//   pNuevaHoja                            page break (no trailing "|")
//
// Positions in twips (1440 to the inch) from the top left corner of the page, sizes in
// points, pages numbered from 0. ImpLinea writes the format, PaginasReporte reads it.
namespace MarcadoReporte {

inline constexpr std::string_view kPos = "pPos";
inline constexpr std::string_view kCuadro = "pCuadro";
inline constexpr std::string_view kPosVerti = "pPosVerti";
inline constexpr std::string_view kNuevaHoja = "pNuevaHoja";

inline constexpr std::string_view kFuente = "<!font!>";
inline constexpr std::string_view kFuenteFin = "<!/font!>";
inline constexpr std::string_view kHojas = "<!nHojas!>";
inline constexpr std::string_view kHojasFin = "<!/nHojas!>";
inline constexpr std::string_view kOrientacion = "<!Orientacion!>";
inline constexpr std::string_view kOrientacionFin = "<!/Orientacion!>";
inline constexpr std::string_view kColor = "<!Color!>";
inline constexpr std::string_view kColorFin = "<!/Color!>";

// The report font, and the two background colours the reports use: the system's window
// colour (line reports) and a light cyan (the declaration).
inline constexpr std::string_view kCourierNew = "Courier New";
inline constexpr std::string_view kColorVentana = "&H80000005&";
inline constexpr std::string_view kColorCeleste = "&H00FFFFC0&";

// Header tag lines, as a builder hands them to ImpLinea::ImprimeEtiqueta:
// "<!font!>Courier New<!/font!>", "<!nHojas!>3<!/nHojas!>",
// "<!Orientacion!>H<!/Orientacion!>", "<!Color!>&H80000005&<!/Color!>".
std::string tagFuente(std::string_view fuente = kCourierNew);
std::string tagHojas(int hojas);
std::string tagOrientacion(char orientacion); // 'V' or 'H'
std::string tagColor(std::string_view color);

// A tag's value as it may stand in a tag line: "|", CR and LF are written as a blank.
std::string limpiaCampo(std::string_view texto);

// Texts enter the mark-up as text, never as a command. Whatever a text holds (a name from
// the database, a line of a log), the line that carries it must not become a tag line
// (a line holding "<!" is one), a field must not end inside it ("|") and the line must
// not end inside it (CR, LF). So a text is written with:
//   "|"              as the escape character DLE (code 16) and "7C", its code in hex;
//   the "<" of "<!"  as DLE "3C" (the line then holds no "<!");
//   DLE itself       as DLE "10";
//   CR and LF        as a blank (a text of the mark-up is one line).
// Every other character stands as it is, so an ordinary text is written unchanged. The
// readers (the preview and printing, the report file interpreter) turn each DLE and its
// two hex digits back into the character: "ACME <!SA" is read back as typed.
inline constexpr char kEscape = '\x10';
std::string comoTexto(std::string_view texto);
// Appends comoTexto(texto) to the buffer at `p` (room for 3 bytes per character of
// `texto`), answering the end; the writer composes its lines in place with it.
inline char* anexaTexto(char* p, std::string_view texto)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t n = texto.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = texto[i];
        if (c == '|' || c == kEscape || (c == '<' && i + 1 < n && texto[i + 1] == '!')) {
            const auto codigo = static_cast<unsigned char>(c);
            *p++ = kEscape;
            *p++ = kHex[codigo >> 4];
            *p++ = kHex[codigo & 0xF];
        } else {
            *p++ = (c == '\r' || c == '\n') ? ' ' : c;
        }
    }
    return p;
}
// A text read back from the mark-up: each DLE followed by two hex digits becomes that
// character; anything else stands as it is.
std::string textoLegible(std::string_view texto);

} // namespace MarcadoReporte
