/*
 * Registers two dialogs under their names; each creator captures the program state by reference,
 * so that state must outlive the registry.
 */
#include "ShellScreens.h"

#include "ScreenRegistry.h"
#include "frmAcercade.h"
#include "frmBancos.h"

namespace ShellScreens {

void registerIn(ScreenRegistry& registry, ProgramState& state)
{
    registry.add("frmBancos", [&state](QWidget* owner) { return std::make_unique<frmBancos>(state, owner); });
    registry.add("frmAcercade", [&state](QWidget* owner) { return std::make_unique<frmAcercade>(state, owner); });
}

} // namespace ShellScreens
