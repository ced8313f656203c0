#pragma once

#include <memory>

class QPrinter;
class QWidget;

// The system's print dialog as every screen of the module opens it to choose where a
// report or a list goes: modal over `owner`, titled "Impresión" like the boxes that
// follow a print. Answers the chosen printer, or nullptr when the user cancels.
namespace DialogoImpresora {

inline constexpr const char* kTitulo = "Impresión";

std::unique_ptr<QPrinter> elige(QWidget* owner);

} // namespace DialogoImpresora
