/*
 * Installs a filter, owned by the entry box, that eats every event through which pasted or dropped
 * text could arrive. instala also turns off the box's context menu and its acceptance of drops.
 */
#include "BloqueoPegado.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>

void BloqueoPegado::instala(QWidget* caja)
{
    caja->setContextMenuPolicy(Qt::NoContextMenu);
    caja->setAcceptDrops(false);
    caja->installEventFilter(new BloqueoPegado(caja));
}

bool BloqueoPegado::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so Shift+Insert on the keypad counts as well.
        const auto modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
        const bool pegar = tecla->matches(QKeySequence::Paste) ||
                           (tecla->key() == Qt::Key_Insert && modificadores == Qt::ShiftModifier);
        if (pegar || tecla->key() == Qt::Key_Menu) {
            event->accept();
            // A ShortcutOverride is accepted but passed on, so no shortcut fires and the key
            // arrives as a KeyPress, which is eaten here.
            return event->type() == QEvent::KeyPress;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Press, release and double-click are all eaten, so the middle-button paste of the X11
        // selection never reaches the box.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
        break;
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
