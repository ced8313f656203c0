#pragma once

class MessageService;
class ScreenRegistry;
struct ProgramState;

// Registers the print dialog "frmImprimir", which the main window's print commands open
// by name.
namespace ImpresionScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& messages);
}
