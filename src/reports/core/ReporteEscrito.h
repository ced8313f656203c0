#pragma once

#include "OutputFile.h"
#include "PaginasReporte.h"

#include <memory>
#include <string>

// A report file this run is writing or wrote, held open for reading: its pages are read
// through the file itself, never by its name again (in the shared report folder the
// name may stand for another file by then). Taken while the file is open for writing:
//
//   OutputFile archivo = ImpLinea::abre(rptDir / nombre);
//   auto escrito = std::make_shared<ReporteEscrito>(archivo, nombre);
//   reporte.escribe(std::move(archivo));
//   reportes.MuestraReporte(*escrito, "Vprevia");
class ReporteEscrito {
public:
    // OutputFile::Error when the file cannot be opened for reading.
    ReporteEscrito(const OutputFile& archivo, std::string nombre);
    ReporteEscrito(const ReporteEscrito&) = delete;
    ReporteEscrito& operator=(const ReporteEscrito&) = delete;
    ~ReporteEscrito();

    // The report's name in the report folder ("00000124.PRN").
    const std::string& nombre() const { return nombre_; }
    // Its pages as they stand now (LegacyError 75 when it cannot be read).
    std::unique_ptr<PaginasReporte> paginas() const;

private:
    int fd_;
    std::string nombre_;
};
