#pragma once

class ScreenRegistry;
struct ProgramState;

// Registers the four withholding dialogs that the declaration form opens by name:
// "frm2daCateg", "frm3raCateg", "frmDiv" and "frmNodomici". Each dialog's remembered
// amount values live as long as the registry's creators, that is for the program's run.
namespace RegistersScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state);
}
