#pragma once

#include <string>
#include <vector>

// The printed list of inconsistencies (the messages of Mens.txt), laid out page by page.
// Positions are in twips from the top left corner of the printable area; the font is
// "Courier New" 8 points.
//
// Each page carries the header (title, date, time and "PAG. n "), then the message rows
// from y 1000, 270 twips apart, at most kFilasPorPagina of them (fewer when the page is
// shorter), and a frame from (300, 900) to (10000, 270 below its last row). A message
// is numbered (" 1. ", as the number-to-text conversion writes it) and printed on one
// row when it has at most 90 characters once trimmed; a longer one takes its first 89
// characters and "-", and its rest follows on rows of four blanks and at most 86
// characters each (one row for a message of up to 175 characters). The rows of one
// message are never split over two pages. The last page ends with the closing count
// " Inconsistencias Detectadas : " and the number of messages, on the row after the
// last message (on a page of its own when the last page is full).
struct TextoImpreso {
    int x = 0;
    int y = 0;
    std::string texto;
    bool negrita = false;
    bool operator==(const TextoImpreso&) const = default;
};

struct PaginaInconsistencias {
    int numero = 0;                   // 1, 2, ...
    std::vector<TextoImpreso> textos; // header first, then the rows in order
    int marcoX1 = 300, marcoY1 = 900, marcoX2 = 10000, marcoY2 = 0;
};

class InconsistenciasImpresas {
public:
    static constexpr int kFilasPorPagina = 40;
    static constexpr int kPrimeraFila = 1000;
    static constexpr int kAltoFila = 270;
    static constexpr int kLargoFila = 90;

    // `fecha` "dd/mm/yyyy" and `hora` "hh:mm:ss" as the header shows them; `altoPagina`
    // the printable height in twips (rows per page are cut so that every row, and the
    // frame under it, lie inside it).
    static std::vector<PaginaInconsistencias> Pagina(const std::vector<std::string>& lineas, const std::string& fecha,
                                                     const std::string& hora, int altoPagina = 15840);

    // The rows of one message: its number and text, folded as described above.
    static std::vector<std::string> FilasMensaje(long numero, const std::string& linea);
};
