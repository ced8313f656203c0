/*
 * Prints report pages on a chosen printer. imprime asks the chooser for a printer, draws the range
 * through imprimeEn and then shows the boxes: unreadable lines first, then a printer failure or a
 * changed report, or the empty-range notice. imprimeEn does the drawing itself and throws instead
 * of showing boxes. Each page is drawn by the shared PintorReporte at the printer's resolution.
 */
#include "ImpresoraReporte.h"

#include "DialogoImpresora.h"
#include "MensajesReporte.h"
#include "MessageService.h"
#include "PaginasReporte.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

ImpresoraReporte::ImpresoraReporte(MessageService& mensajes, EligeImpresora elige)
    : mensajes_(mensajes), elige_(elige ? std::move(elige) : EligeImpresora(&DialogoImpresora::elige))
{
}

int ImpresoraReporte::imprime(PaginasReporte& paginas, const std::optional<RangoPaginas>& rango, QWidget* owner)
{
    std::unique_ptr<QPrinter> impresora = elige_(owner);
    // A cancelled choice answers 0 and shows no box.
    if (!impresora) return 0;
    std::size_t informadas = 0;
    int hojas = 0;
    std::string fallo;
    try {
        hojas = imprimeEn(*impresora, paginas, rango);
    } catch (const Fallo& e) {
        fallo = e.what();
    } catch (const ReporteCambiado& e) {
        // The pages read before the report changed may have gone to the printer.
        fallo = e.what();
    }
    // Unreadable lines are reported even when printing failed, before the failure box.
    informaIlegibles(mensajes_, paginas, informadas, MensajesReporte::kTituloImpresion);
    if (!fallo.empty()) {
        mensajes_.show(fallo, MensajesReporte::kTituloImpresion, MsgIcon::Critical);
        return 0;
    }
    if (hojas == 0) mensajes_.show(MensajesReporte::kSinInformacion, MensajesReporte::kTituloImpresion, MsgIcon::Critical);
    return hojas;
}

int ImpresoraReporte::imprimeEn(QPrinter& impresora, PaginasReporte& paginas, const std::optional<RangoPaginas>& rango)
{
    QPainter painter;
    int hojas = 0;
    // The range is 1-based and page indices are 0-based: a range starting at 3 starts at index 2.
    const int primera = rango ? rango->desde - 1 : 0;
    // The loop stops at the first page missing from the report or outside the range.
    for (int numero = primera; paginas.existePagina(numero) && (!rango || rango->contiene(numero)); ++numero) {
        const PaginaReporte pagina = paginas.pagina(numero);
        // The orientation is set before begin or newPage, so it applies to the sheet about to
        // start.
        impresora.setPageOrientation(pagina.apaisada ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (hojas == 0) {
            if (!painter.begin(&impresora)) {
                const QString nombre =
                    impresora.outputFileName().isEmpty() ? impresora.printerName() : impresora.outputFileName();
                throw Fallo(MensajesReporte::impresoraNoSeAbre(nombre.toStdString()));
            }
        } else if (!impresora.newPage()) {
            // newPage failing ends the open painter before throwing.
            painter.end();
            throw Fallo(MensajesReporte::kCancelada);
        }
        pintor_.dibuja(painter, pagina, impresora.resolution(), impresora.resolution());
        ++hojas;
    }
    // With no page drawn the painter was never begun, so it is not ended.
    if (hojas > 0 && !painter.end()) throw Fallo(MensajesReporte::kCancelada);
    return hojas;
}

void ImpresoraReporte::informaIlegibles(MessageService& mensajes, const PaginasReporte& paginas,
                                        std::size_t& informadas, const std::string& titulo)
{
    const auto& ilegibles = paginas.ilegibles();
    // Only lines beyond those already shown make a box; e.g. 3 unreadable and 1 shown shows the
    // remaining ones and sets the count to 3.
    if (informadas >= ilegibles.size()) return;
    mensajes.show(MensajesReporte::lineasIlegibles(paginas.nombre(), ilegibles, informadas), titulo,
                  MsgIcon::Exclamation);
    informadas = ilegibles.size();
}
