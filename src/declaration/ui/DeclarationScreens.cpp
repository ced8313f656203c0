/*
 * Binds each screen name to a factory that builds the screen with the shared program state and
 * message service, and the registry itself where the screen's constructor takes it.
 */
#include "DeclarationScreens.h"

#include "FrmConsist.h"
#include "ScreenRegistry.h"
#include "frmAbrirEnv.h"
#include "frmModFor.h"
#include "frm746.h"

namespace DeclarationScreens {

void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& messages)
{
    // The lambdas capture references, so the registry, state and message service must outlive
    // every later use of these factories.
    registry.add("frmModFor", [&registry, &state, &messages](QWidget* owner) {
        return std::make_unique<frmModFor>(state, messages, registry, owner);
    });
    registry.add("frmAbrirEnv", [&registry, &state, &messages](QWidget* owner) {
        return std::make_unique<frmAbrirEnv>(state, messages, registry, owner);
    });
    registry.add("frm746", [&registry, &state, &messages](QWidget* owner) {
        return std::make_unique<frm746>(state, messages, registry, owner);
    });
    // FrmConsist's constructor takes no registry, so the registry is not captured.
    registry.add("FrmConsist", [&state, &messages](QWidget* owner) {
        return std::make_unique<FrmConsist>(state, messages, owner);
    });
}

} // namespace DeclarationScreens
