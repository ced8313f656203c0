/*
 * Registers under "frmImportar" a factory building the dialog from the program state, held by
 * reference, and a copy of muestraReporte.
 */
#include "ImportScreens.h"

#include "ScreenRegistry.h"

namespace ImportScreens {

void registerIn(ScreenRegistry& registry, ProgramState& state, frmImportar::MuestraReporte muestraReporte)
{
    registry.add("frmImportar", [&state, muestraReporte](QWidget* owner) {
        return std::make_unique<frmImportar>(state, muestraReporte, owner);
    });
}

} // namespace ImportScreens
