#pragma once

#include "Clock.h"
#include "Database.h"
#include "ImpLinea.h"
#include "ReporteEscrito.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// The import error report (report codes ZRB005 to ZRB008): a line-based report of the
// run's error log, under a page header with the report code, the register's title, the
// date, time and page, the exercise and the declarant; a sub-total block after every
// 69 lines (which fills the page) and the total at the end. Its announced page count is
// the pages written.
class ReporteErroresImportacion {
public:
    struct Datos {
        std::string codRep;
        std::string titulo;
        std::string ruc;
        std::string nombre;
        std::string periodo;
    };

    // Writes the report of the error log `logErrores` (its bytes as the import run wrote
    // them, never read again by its name) into `archivo` and answers its pages.
    static int escribe(const std::filesystem::path& archivo, std::string_view logErrores, const Datos& datos,
                       const Clock& reloj);
    // The same through the caller's writer (ReporteEscrito::registra), closed at the end.
    static int escribe(ImpLinea& out, std::string_view logErrores, const Datos& datos, const Clock& reloj);

    // Writes the report and registers it in the integrator's spool (code datos.codRep,
    // document type 6, the trimmed RUC) in the report folder `rptDir`, as
    // ReporteEscrito::registra does: under its number only whole and with its row. Answers
    // it, held open for reading (its name: "00000124.PRN").
    static std::shared_ptr<const ReporteEscrito> registra(Database& db, const Clock& reloj, const std::string& usuario,
                                const std::filesystem::path& rptDir, std::string_view logErrores, const Datos& datos);

    static constexpr int kLineasPorBloque = 69;
};
