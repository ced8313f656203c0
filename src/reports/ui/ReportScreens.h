#pragma once

class MessageService;
class ScreenRegistry;
struct ProgramState;

// Registers the report screens that other screens open by name:
// "frmPreview", the preview of the whole report whose full path is state.gRutaReporte
// (a missing file: its box, and no screen).
namespace ReportScreens {
void registerIn(ScreenRegistry& registry, ProgramState& state, MessageService& mensajes);
}
