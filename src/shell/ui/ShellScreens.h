#pragma once

class ScreenRegistry;
struct ProgramState;

// Registers the shell's own screens that other screens open by name: the banks query
// "frmBancos" and the About box "frmAcercade".
namespace ShellScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state);
}
