#include "PosicionaForm.h"

#include "Twips.h"

#include <QWidget>

#include <algorithm>

void PosicionaForm(QWidget* formulario, int izquierda, int arriba, int alto, int ancho)
{
    if (!formulario) return;
    formulario->setWindowState(Qt::WindowNoState);
    // The frame's own size, known once the window is shown; the client area gets the rest.
    const QSize frameExtra = formulario->frameGeometry().size() - formulario->geometry().size();
    formulario->move(Twips::toPixelsX(izquierda, formulario), Twips::toPixelsY(arriba, formulario));
    const int height = std::max(1, Twips::toPixelsY(alto, formulario) - std::max(0, frameExtra.height()));
    const int width = std::max(1, Twips::toPixelsX(ancho, formulario) - std::max(0, frameExtra.width()));
    formulario->resize(width, height);
}
