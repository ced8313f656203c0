#pragma once

class MessageService;
class ScreenRegistry;
struct ProgramState;

// Registers the declaration screens that other screens open by name: the declaration
// form "frm746", the choosers "frmModFor" and "frmAbrirEnv", and the inconsistency window
// "FrmConsist". The screens open each other through the same registry.
namespace DeclarationScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& messages);
}
