#include "PosicionaForm.h"

#include "Twips.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

void PosicionaForm(QWidget* formulario, int izquierda, int arriba, int alto, int ancho)
{
    if (!formulario) return;
    formulario->setWindowState(Qt::WindowNoState);
    // The frame's own size, known once the window is shown; the client area gets the rest.
    const QSize frameExtra = formulario->frameGeometry().size() - formulario->geometry().size();
    QPoint donde(Twips::toPixelsX(izquierda, formulario), Twips::toPixelsY(arriba, formulario));
    // Past the top-left corner of the screen's free area goes no more than the frame's border
    // (as thick above as at the side, the title bar below it): the title bar and the window's
    // contents stay on the screen, at every scale and under any frame.
    if (const QScreen* pantalla = formulario->screen()) {
        const QRect libre = pantalla->availableGeometry();
        const int borde = std::max(0, formulario->geometry().x() - formulario->frameGeometry().x());
        donde.setX(std::max(donde.x(), libre.left() - borde));
        donde.setY(std::max(donde.y(), libre.top() - borde));
    }
    formulario->move(donde);
    const int height = std::max(1, Twips::toPixelsY(alto, formulario) - std::max(0, frameExtra.height()));
    const int width = std::max(1, Twips::toPixelsX(ancho, formulario) - std::max(0, frameExtra.width()));
    formulario->resize(width, height);
}
