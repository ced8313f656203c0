/*
 * Opens the system print dialog modally over owner on a high-resolution printer, handing the
 * printer to the caller only when accepted.
 */
#include "DialogoImpresora.h"

#include <QPrintDialog>
#include <QPrinter>

namespace DialogoImpresora {

std::unique_ptr<QPrinter> elige(QWidget* owner)
{
    auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialogo(impresora.get(), owner);
    dialogo.setWindowTitle(QString::fromUtf8(kTitulo));
    if (dialogo.exec() != QDialog::Accepted) return nullptr;
    return impresora;
}

} // namespace DialogoImpresora
