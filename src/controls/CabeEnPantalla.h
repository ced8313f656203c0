#pragma once

#include <QObject>
#include <QSize>

class QScrollArea;
class QWidget;

// Keeps every window, with the frame the window manager draws around it, within the free
// area of its screen, whatever the screen's size and scale: a window asks for its own size
// (grown to what its contents need) through `tamano`, and when a window shows, or grows or
// is moved once shown, larger than the free area, or past its right or bottom edge, it is
// made no larger than the area less its frame and moved back inside, its title bar never
// past the area's top-left corner. A window whose
// contents need more room than the area has gets them in a scroll area (`desplazable`):
// every control stays within reach, and the one with the focus is scrolled into sight.
// Installed on the application by ArranqueQt.
class CabeEnPantalla : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `quiere`, no larger than the free area of the window's screen less its frame.
    static QSize tamano(const QWidget* ventana, QSize quiere);
    // Brings a window within the free area of its screen (on show, and on each change of size).
    static void ajusta(QWidget* ventana);
    // The scroll area in which a window shows `contenido` where it has less room than that
    // needs: no frame of its own, the contents stretched to the room there is, the bars
    // only where they are needed; the control that takes the focus within it comes into sight.
    static QScrollArea* desplazable(QWidget* contenido, QWidget* ventana);
    // Marks a window that scrolls its own contents where it has less room than it asks for:
    // it is made smaller, never put in a scroll area.
    static void desplazaSolo(QWidget* ventana);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
