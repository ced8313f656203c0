/*
 * Registers the "frmPreview" screen, which opens the report at state.gRutaReporte with its own
 * printer. A missing file (LegacyError 53) shows the missing-report box, and the factory answers
 * no screen.
 */
#include "ReportScreens.h"

#include "ImpresoraReporte.h"
#include "LegacyError.h"
#include "MensajesReporte.h"
#include "MessageService.h"
#include "PaginasReporte.h"
#include "ProgramState.h"
#include "ScreenRegistry.h"
#include "frmPreview.h"

namespace ReportScreens {

namespace {

// The preview screen keeps its printer with it.
class PreviewRegistrado : public frmPreview {
public:
    PreviewRegistrado(std::unique_ptr<PaginasReporte> paginas, ProgramState& state, MessageService& mensajes,
                      std::unique_ptr<ImpresoraReporte> impresora, QWidget* owner)
        : frmPreview(std::move(paginas), std::nullopt, state, mensajes, *impresora, owner),
          impresora_(std::move(impresora))
    {
    }

private:
    // Owning the printer here makes it live as long as the preview that uses it.
    std::unique_ptr<ImpresoraReporte> impresora_;
};

} // namespace

void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& mensajes)
{
    registry.add("frmPreview", [&state, &mensajes](QWidget* owner) -> std::unique_ptr<QDialog> {
        std::unique_ptr<PaginasReporte> paginas;
        try {
            paginas = std::make_unique<PaginasReporte>(state.gRutaReporte);
        } catch (const LegacyError& e) {
            // Every other error reaches the caller of the factory.
            if (e.number() != 53) throw;
            mensajes.show(MensajesReporte::kNoExiste, MensajesReporte::kTituloNoExiste, MsgIcon::Critical);
            return nullptr;
        }
        return std::make_unique<PreviewRegistrado>(std::move(paginas), state, mensajes,
                                                   std::make_unique<ImpresoraReporte>(mensajes), owner);
    });
}

} // namespace ReportScreens
