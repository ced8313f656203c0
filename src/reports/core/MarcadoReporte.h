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

// Header tag lines, as a builder hands them to ImpLinea::ImprimeLinea or ImprimePos:
// "<!font!>Courier New<!/font!>", "<!nHojas!>3<!/nHojas!>",
// "<!Orientacion!>H<!/Orientacion!>", "<!Color!>&H80000005&<!/Color!>".
std::string tagFuente(std::string_view fuente = kCourierNew);
std::string tagHojas(int hojas);
std::string tagOrientacion(char orientacion); // 'V' or 'H'
std::string tagColor(std::string_view color);

// A text field as it may stand in a command line: "|", CR and LF would end the field or
// the line, so each is written as a blank.
std::string limpiaCampo(std::string_view texto);

} // namespace MarcadoReporte
