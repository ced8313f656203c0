#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps every window within the free area of its screen, whatever the screen's size and
// scale: a window asks for its own size (grown to what its contents need) through
// `tamano`, and when a window shows, or grows once shown, larger than the free area, or past
// its right or bottom edge, it is made no larger than the area and moved back inside. A
// window held to less than its contents need lets them scroll (its grids, its frames).
// Installed on the application by ArranqueQt.
class CabeEnPantalla : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `quiere`, no larger than the free area of the window's screen less its frame.
    static QSize tamano(const QWidget* ventana, QSize quiere);
    // Brings a window within the free area of its screen (on show, and on each change of size).
    static void ajusta(QWidget* ventana);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
