#include "CabeEnPantalla.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect areaLibre(const QWidget* ventana)
{
    const QScreen* pantalla = ventana ? ventana->screen() : QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect();
}

// The frame the window system draws around the window, once it is known.
QSize marco(const QWidget* ventana)
{
    if (!ventana) return {};
    return (ventana->frameGeometry().size() - ventana->geometry().size()).expandedTo(QSize(0, 0));
}

} // namespace

QSize CabeEnPantalla::tamano(const QWidget* ventana, QSize quiere)
{
    const QRect libre = areaLibre(ventana);
    if (libre.isEmpty()) return quiere;
    return quiere.boundedTo(libre.size() - marco(ventana));
}

void CabeEnPantalla::ajusta(QWidget* ventana)
{
    const QRect libre = areaLibre(ventana);
    if (libre.isEmpty() || libre.contains(ventana->frameGeometry())) return;
    const QSize cabe = tamano(ventana, ventana->size());
    if (cabe != ventana->size()) {
        // A window of a fixed size keeps it fixed, at what the screen has room for.
        if (ventana->minimumSize() == ventana->maximumSize()) ventana->setFixedSize(cabe.expandedTo(QSize(1, 1)));
        else ventana->resize(cabe);
    }
    // Moved back only from the right and bottom edges: a window may put its border past
    // the top-left corner, as the main window does.
    const QRect ocupa = ventana->frameGeometry();
    const int x = std::min(ocupa.x(), libre.right() + 1 - ocupa.width());
    const int y = std::min(ocupa.y(), libre.bottom() + 1 - ocupa.height());
    if (x != ocupa.x() || y != ocupa.y()) ventana->move(x, y);
}

bool CabeEnPantalla::eventFilter(QObject* watched, QEvent* event)
{
    // On show, and whenever the program changes the size of a window on show (a dialog that
    // unfolds a part of itself grows from where it stands, downward and to the right). A size
    // the window system gives (the user dragging an edge) is the user's, and a maximized or
    // full-screen window the window system's to fit.
    const bool cambia = event->type() == QEvent::Show || (event->type() == QEvent::Resize && !event->spontaneous());
    if (cambia && watched->isWidgetType()) {
        auto* ventana = static_cast<QWidget*>(watched);
        if (ventana->isWindow() && ventana->isVisible() &&
            !(ventana->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            !(ventana->windowType() == Qt::Popup || ventana->windowType() == Qt::ToolTip))
            ajusta(ventana);
    }
    return QObject::eventFilter(watched, event);
}
