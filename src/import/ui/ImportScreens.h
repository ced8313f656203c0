#pragma once

#include "frmImportar.h"

class ScreenRegistry;
struct ProgramState;

// Registers the import dialog "frmImportar", which the declaration form's register tabs
// open by name after setting gTipoImporta. `muestraReporte` shows or prints an import
// error report the user asked for (empty: the report dispatch's preview and printing).
namespace ImportScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state, frmImportar::MuestraReporte muestraReporte = {});
}
