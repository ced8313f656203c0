/*
 * Builds, shows and prints reports for the screens. ImprimeReporte runs a builder under the
 * hourglass and turns its failure into a box. Both MuestraReporte overloads open the pages, by
 * name or through a file this run wrote, and hand them to muestra. muestra either prints them with
 * impresora_ or opens a modal preview sharing that printer. MuestraRango loops a range dialog back
 * into MuestraReporte.
 */
#include "Reportes.h"

#include "HourglassCursor.h"
#include "LegacyError.h"
#include "MensajesReporte.h"
#include "MessageService.h"
#include "PaginasReporte.h"
#include "Paths.h"
#include "ProgramState.h"
#include "ReporteEscrito.h"
#include "frmImpxPag.h"
#include "frmPreview.h"

#include <QApplication>

Reportes::Reportes(ProgramState& state, MessageService& mensajes, QWidget* owner,
                   ImpresoraReporte::EligeImpresora elige)
    : state_(state), mensajes_(mensajes), owner_(owner), impresora_(mensajes, std::move(elige))
{
}

bool Reportes::ImprimeReporte(const std::function<void()>& construye)
{
    std::exception_ptr fallo;
    {
        // The hourglass ends when this block closes, so it is gone before any box shows.
        HourglassCursor ocupado;
        try {
            construye();
        } catch (...) {
            // The exception is kept and handled after the cursor is restored.
            fallo = std::current_exception();
        }
    }
    if (!fallo) return true;
    // deFallo may answer no message; then no box shows and false is still answered.
    if (const auto mensaje = MensajesReporte::deFallo(fallo)) mensajes_.show(*mensaje);
    return false;
}

void Reportes::MuestraReporte(const std::string& archivo, std::string_view tipo,
                              const std::optional<RangoPaginas>& rango)
{
    std::unique_ptr<PaginasReporte> paginas;
    try {
        // The name is joined to the report folder state.gRptDir.
        paginas = std::make_unique<PaginasReporte>(Paths::joinPlain(state_.gRptDir, archivo));
    } catch (const LegacyError& e) {
        if (e.number() != 53) throw;
        mensajes_.show(MensajesReporte::kNoExiste, MensajesReporte::kTituloNoExiste, MsgIcon::Critical);
        return;
    } catch (const std::invalid_argument&) {
        mensajes_.show(MensajesReporte::kNoExiste, MensajesReporte::kTituloNoExiste, MsgIcon::Critical);
        return;
    } catch (const ReporteCambiado& e) {
        cambiado(e, tipo);
        return;
    }
    muestra(std::move(paginas), tipo, rango);
}

void Reportes::MuestraReporte(const ReporteEscrito& escrito, std::string_view tipo,
                              const std::optional<RangoPaginas>& rango)
{
    std::unique_ptr<PaginasReporte> paginas;
    try {
        paginas = escrito.paginas();
    } catch (const ReporteCambiado& e) {
        cambiado(e, tipo);
        return;
    }
    muestra(std::move(paginas), tipo, rango);
}

void Reportes::cambiado(const ReporteCambiado& e, std::string_view tipo)
{
    // The box takes the preview's caption for "Vprevia" and the printing title for anything else.
    mensajes_.show(e.what(), tipo == "Vprevia" ? frmPreview::kCaption : MensajesReporte::kTituloImpresion,
                   MsgIcon::Critical);
}

void Reportes::muestra(std::unique_ptr<PaginasReporte> paginas, std::string_view tipo,
                       const std::optional<RangoPaginas>& rango)
{
    // Any kind other than "Vprevia" prints at once, with no window.
    if (tipo != "Vprevia") {
        impresora_.imprime(*paginas, rango, owner_);
        return;
    }
    std::unique_ptr<frmPreview> preview;
    try {
        preview = std::make_unique<frmPreview>(std::move(paginas), rango, state_, mensajes_, impresora_, owner_);
    } catch (const ReporteCambiado& e) {
        // The first page could not be read: no window, the box says why.
        cambiado(e, tipo);
        return;
    }
    preview->setWindowModality(Qt::ApplicationModal);
    preview->exec();
}

void Reportes::MuestraRango(std::shared_ptr<const ReporteEscrito> escrito, int totalPaginas)
{
    frmImpxPag dialogo(state_, mensajes_, escrito->nombre(), totalPaginas,
                       [this, escrito](const std::string&, const RangoPaginas& rango) {
                           // Each accepted range reads the same open file again, never the
                           // report's name.
                           MuestraReporte(*escrito, "Vprevia", rango);
                       },
                       owner_);
    dialogo.setWindowModality(Qt::ApplicationModal);
    dialogo.exec();
}
