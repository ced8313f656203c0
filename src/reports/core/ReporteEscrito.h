#pragma once

#include "Clock.h"
#include "Database.h"
#include "HuellaReporte.h"
#include "ImpLinea.h"
#include "PaginasReporte.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A report of the spool that this run wrote, held open for reading: its pages are read
// through the file itself, never by its name again (in the shared report folder the name
// may stand for another file by then).
//
//   auto escrito = ReporteEscrito::registra(db, reloj, usuario, rptDir, "ZRB001", 6, ruc,
//                                           [&](ImpLinea& out) { reporte.escribe(out); });
//   reportes.MuestraReporte(*escrito, "Vprevia");
class ReporteEscrito {
public:
    // Writes a report through `escribe` (which writes into the writer, closing it or not)
    // aside in the report folder `rptDir`, under a hidden temporary name of its own, then
    // registers it in the spool (RegistraSpool for a report written aside): under one
    // transaction it is put in place under the first free number ("00000124.PRN"), never
    // over anything standing at a name, and its SPOOL row is stored (code `codRep`,
    // document type and number). So the report shows under its number only whole and with
    // its row; nothing put at a name meanwhile receives it. A failure of the write or of
    // the registration throws (LegacyError 76 "Path not found" for a missing folder, 75
    // when the file cannot be written or put in place, 57 when its lines cannot be saved,
    // the registration's errors) and leaves neither the file nor its row. A run killed
    // before the row is stored leaves a hidden temporary, or a numbered report without its
    // row that the next registration of a report of the same code takes away.
    static std::shared_ptr<const ReporteEscrito> registra(Database& db, const Clock& reloj, std::string_view usuario,
                                                          const std::filesystem::path& rptDir, std::string_view codRep,
                                                          const DbValue& tipDoc, std::string_view docId,
                                                          const std::function<void(ImpLinea&)>& escribe);

    ReporteEscrito(const ReporteEscrito&) = delete;
    ReporteEscrito& operator=(const ReporteEscrito&) = delete;
    ~ReporteEscrito();

    // The report's name in the report folder ("00000124.PRN").
    const std::string& nombre() const { return nombre_; }
    // Its pages, read through its file and checked against what was written into it, for
    // every reader this gives, however long after the writing: a page whose bytes are no
    // longer those written gives ReporteCambiado (LegacyError 75 when the file cannot be
    // read).
    std::unique_ptr<PaginasReporte> paginas() const;

private:
    // Takes the read-only descriptor `fd`.
    explicit ReporteEscrito(int fd) : fd_(fd) {}

    int fd_;
    std::string nombre_;
    std::shared_ptr<const HuellaReporte> huella_; // what the writer wrote
};
