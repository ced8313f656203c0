#pragma once

#include "Clock.h"
#include "Database.h"

#include <filesystem>
#include <string>
#include <string_view>

class ImpLinea;

// The error report of the worker and dependant import ("KW0001"): per declarant, the
// rejections that the dependant validation left in ERRIMPTD, each with the text of its
// code, 75 detail lines a page under a header of 17 lines. It is registered in the spool
// and left there as a report file in the report folder; nothing shows or prints it.
//
// Choices made here:
// - A code without an ERROR row is listed all the same, with the fallback text
//   "Otro Error : " and the code.
// - The report keeps its own pages: after every 75 detail lines it writes "<!np!>", moves
//   the line writer to its next page ("pNuevaHoja") and writes the next header. The
//   header's lines do not count towards the writer's own page length, so the writer
//   never breaks a page by itself inside the report's 17 + 75 lines. The header's tags
//   are written on every page, not only on the first.
// - The routine answers whether the report was written whole. It is written aside and
//   registered once whole (ReporteEscrito::registra). A failure (the spool row, the file,
//   the query) ends it at once and leaves neither the file nor its row: the result is
//   false with the failure's text in `fallo`.
class ReporteErroresImportar {
public:
    static constexpr const char* kCodigoReporte = "KW0001";
    static constexpr int kLineasPorPagina = 75;

    struct Resultado {
        bool correcto = false;
        std::string archivo; // the spool file name ("00000012.PRN"), empty when not registered
        int paginas = 0;
        std::string fallo;
    };

    ReporteErroresImportar(Database& db, const Clock& reloj, std::string usuario, std::filesystem::path rptDir);

    Resultado ejecuta(std::string_view sNroRuc);

    // The 17 header lines of one page, written through the line writer.
    void ErrImpHeader(ImpLinea& salida, std::string_view sNumRuc, std::string_view sPage) const;
    // One detail line: the fields joined with one blank, the numbers padded to 15 and
    // the field name cut or padded to 30.
    static std::string lineaDetalle(std::string_view tipDocA, std::string_view docIdA, std::string_view tipDocD,
                                    std::string_view docIdD, std::string_view campoErr, std::string_view descError);

private:
    // Writes the report's pages into `salida`, counting them in `r`.
    void escribe(ImpLinea& salida, std::string_view sNroRuc, Resultado& r) const;

    Database& db_;
    const Clock& reloj_;
    std::string usuario_;
    std::filesystem::path rptDir_;
};
