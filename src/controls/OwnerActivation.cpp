#include "OwnerActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void OwnerActivation::install(QWidget* screen)
{
    if (!screen || screen->findChild<OwnerActivation*>(QString(), Qt::FindDirectChildrenOnly)) return;
    screen->installEventFilter(new OwnerActivation(screen));
}

bool OwnerActivation::eventFilter(QObject* watched, QEvent* event)
{
    // Closed or hidden by the program; a window minimised by the user is hidden spontaneously.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent()) {
        auto* screen = static_cast<QWidget*>(watched);
        if (QWidget* parent = screen->parentWidget()) {
            QPointer<QWidget> owner = parent->window();
            QTimer::singleShot(0, owner, [owner] { returnTo(owner); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void OwnerActivation::returnTo(QWidget* owner)
{
    if (!owner || !owner->isVisible()) return;
    // Another window of ours took the keyboard, or a modal one shown over the owner awaits it.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != owner && active->isVisible()) return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != owner) return;
    owner->activateWindow();
}
