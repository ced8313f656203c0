#pragma once

#include "ImpresoraReporte.h"
#include "RangoPaginas.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class MessageService;
class PaginasReporte;
class QWidget;
class ReporteCambiado;
class ReporteEscrito;
struct ProgramState;

// The entry to reports for every screen: build a report under the hourglass with the
// print dispatch's messages, show it in the preview, print it, or ask for a page range.
//
//   Reportes reportes(state, mensajes, this);
//   if (!reportes.ImprimeReporte([&] { construyeMiReporte(...); })) return; // box shown
//   reportes.MuestraRango(escrito, escrito->paginas()->totalPaginas());     // print dialog
//   reportes.MuestraReporte(*escrito, "Vprevia");                           // import: preview
//   reportes.MuestraReporte(*escrito, "xx");                                // import: print
//   reportes.MuestraReporte(archivo, "Vprevia");                            // a spool report
//
// A report this run has just written is read through its open file (ReporteEscrito),
// never by its name again; other report files are named relative to the report folder
// state.gRptDir. Printing goes to
// the printer chosen in the system's print dialog, or to the one `elige` answers.
class Reportes {
public:
    Reportes(ProgramState& state, MessageService& mensajes, QWidget* owner,
             ImpresoraReporte::EligeImpresora elige = {});

    // The print dispatch: runs the builder of a report (it writes the report file) under
    // the hourglass. Answers true when the build finished; on a failure the box titled
    // "Impresión" has been shown (none for 2055) and the answer is false: the caller
    // stops, nothing is shown or printed of a partial file.
    bool ImprimeReporte(const std::function<void()>& construye);

    // Shows the report in the preview ("Vprevia", modal) or prints it without a window
    // (any other kind), whole or within the range. A missing file shows "Archivo Físico
    // del Reporte no Existe" (title "Error al Imprimir") and nothing else. A file that
    // another program shortens or rewrites meanwhile is named in a box (titled as the
    // preview, or "Impresión") saying so; its pages stop there.
    void MuestraReporte(const std::string& archivo, std::string_view tipo,
                        const std::optional<RangoPaginas>& rango = std::nullopt);
    // The same for a report this run has just written, checked against what was written
    // into it (ReporteEscrito::paginas).
    void MuestraReporte(const ReporteEscrito& escrito, std::string_view tipo,
                        const std::optional<RangoPaginas>& rango = std::nullopt);

    // The page-range dialog for a report just built, modal until its "&Cancelar"; each
    // accepted range opens the preview of those pages.
    void MuestraRango(std::shared_ptr<const ReporteEscrito> escrito, int totalPaginas);

private:
    void muestra(std::unique_ptr<PaginasReporte> paginas, std::string_view tipo,
                 const std::optional<RangoPaginas>& rango);
    // The box naming a report that changed before its first page could be read.
    void cambiado(const ReporteCambiado& e, std::string_view tipo);

    ProgramState& state_;
    MessageService& mensajes_;
    QWidget* owner_;
    ImpresoraReporte impresora_;
};
