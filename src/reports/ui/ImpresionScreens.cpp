/*
 * Registers the print dialog's factory: each dialog that opens gets its own Reportes, owned by
 * that dialog, and a ViaReporte whose two callbacks build a report under the print dispatch and
 * open the page-range dialog.
 */
#include "ImpresionScreens.h"

#include "Reportes.h"
#include "ScreenRegistry.h"
#include "frmImprimir.h"

namespace ImpresionScreens {

void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& messages)
{
    registry.add("frmImprimir", [&state, &messages](QWidget* owner) {
        // Both callbacks hold the same shared Reportes, so it lives as long as the dialog keeps
        // the ViaReporte.
        auto via = [&state, &messages](QWidget* dialogo) {
            auto reportes = std::make_shared<Reportes>(state, messages, dialogo);
            return frmImprimir::ViaReporte{
                [reportes](const std::function<void()>& construye) { return reportes->ImprimeReporte(construye); },
                [reportes](std::shared_ptr<const ReporteEscrito> escrito, int paginas) {
                    reportes->MuestraRango(std::move(escrito), paginas);
                }};
        };
        return std::make_unique<frmImprimir>(state, messages, via, owner);
    });
}

} // namespace ImpresionScreens
