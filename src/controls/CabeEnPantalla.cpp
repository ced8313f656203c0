#include "CabeEnPantalla.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Marks the scroll areas made by `desplazable`, and the windows whose contents were put in one.
const char* const kDesplazable = "zelDesplazable";
const char* const kContenidoDesplazable = "zelContenidoDesplazable";
// The room left around a control scrolled into sight, for the mark of its focus.
constexpr int kHolgura = 4;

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

bool yaDesplaza(const QWidget* ventana)
{
    if (ventana->property(kContenidoDesplazable).toBool()) return true;
    for (const QObject* hijo : ventana->children())
        if (hijo->property(kDesplazable).toBool()) return true;
    return false;
}

// Puts everything a window shows (its layout and the children it places by hand, each
// where it stands and shown or hidden as it is) in a scroll area that fills the window.
// The children stay within the window all along, so the order in which Tab visits them
// is kept. Not for a main window (its bars stay where they are; its centre keeps to the
// room left) nor for a window whose contents scroll already.
bool ponEnDesplazable(QWidget* ventana)
{
    if (qobject_cast<QMainWindow*>(ventana) || yaDesplaza(ventana)) return false;
    QLayout* disposicion = ventana->layout();
    std::vector<std::pair<QWidget*, bool>> hijos;
    for (QObject* o : ventana->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !qobject_cast<QSizeGrip*>(w))
            hijos.emplace_back(w, !w->isHidden());
    auto* contenido = new QWidget(ventana);
    contenido->setObjectName(QStringLiteral("contenidoDesplazable"));
    // Children placed by hand keep the room the window gave them; a layout asks for its own.
    if (disposicion) contenido->setLayout(disposicion);
    else contenido->setMinimumSize(ventana->size());
    for (const auto& [w, visible] : hijos)
        if (w->parentWidget() != contenido) {
            const QPoint donde = w->pos();
            w->setParent(contenido);
            w->move(donde);
        }
    QScrollArea* area = CabeEnPantalla::desplazable(contenido, ventana);
    auto* principal = new QVBoxLayout(ventana);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(area);
    for (const auto& [w, visible] : hijos)
        if (visible) w->show();
    contenido->show();
    area->show();
    ventana->setProperty(kContenidoDesplazable, true);
    // The window's least size is now the scroll area's.
    principal->activate();
    return true;
}

// Scrolls `area` so that `control` (within it) shows whole, or from its start where it is
// larger than the view; of a tab bar, its current tab.
void muestra(QScrollArea* area, QWidget* control)
{
    QWidget* contenido = area->widget();
    if (!contenido || !contenido->isAncestorOf(control)) return;
    QRect r(control->mapTo(contenido, QPoint(0, 0)), control->size());
    if (auto* barra = qobject_cast<QTabBar*>(control); barra && barra->currentIndex() >= 0)
        r = barra->tabRect(barra->currentIndex()).translated(r.topLeft());
    const QSize vista = area->viewport()->size() - QSize(2 * kHolgura, 2 * kHolgura);
    r.setSize(r.size().boundedTo(vista.expandedTo(QSize(1, 1))));
    area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + kHolgura, r.height() / 2 + kHolgura);
}

} // namespace

QSize CabeEnPantalla::tamano(const QWidget* ventana, QSize quiere)
{
    const QRect libre = areaLibre(ventana);
    if (libre.isEmpty()) return quiere;
    return quiere.boundedTo(libre.size() - marco(ventana));
}

QScrollArea* CabeEnPantalla::desplazable(QWidget* contenido, QWidget* ventana)
{
    auto* area = new QScrollArea(ventana);
    area->setObjectName(QStringLiteral("desplaza"));
    area->setProperty(kDesplazable, true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(contenido);
    return area;
}

void CabeEnPantalla::ajusta(QWidget* ventana)
{
    const QRect libre = areaLibre(ventana);
    if (libre.isEmpty() || libre.contains(ventana->frameGeometry())) return;
    QSize cabe = tamano(ventana, ventana->size());
    const QSize hay = tamano(ventana, libre.size());
    // What the contents need: what the layout needs (a window held to a size squeezes its
    // layout that far), or the size of a window that places its children by hand.
    const bool fija = ventana->minimumSize() == ventana->maximumSize();
    QSize pide = ventana->layout() ? ventana->layout()->totalMinimumSize() : ventana->minimumSize();
    if (!fija) pide = pide.expandedTo(ventana->minimumSize());
    const bool ancho = pide.width() > hay.width();
    const bool alto = pide.height() > hay.height();
    if ((ancho || alto) && ponEnDesplazable(ventana)) {
        // The bar of the side that does not fit takes its room from the other side, where
        // the screen has it.
        const int barra = ventana->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ventana);
        cabe = tamano(ventana, ventana->size() + QSize(alto ? barra : 0, ancho ? barra : 0));
        if (ventana->minimumSize() != ventana->maximumSize())
            ventana->setMinimumSize(ventana->minimumSize().boundedTo(cabe));
    }
    if (cabe != ventana->size()) {
        // A window of a fixed size keeps it fixed, at what the screen has room for.
        if (ventana->minimumSize() == ventana->maximumSize()) ventana->setFixedSize(cabe.expandedTo(QSize(1, 1)));
        else ventana->resize(cabe);
    }
    // Moved back from the right and bottom edges, but never past the top-left corner: a
    // window may put its border there, as the main window does, but its title bar and its
    // top-left corner stay on the screen.
    const QRect ocupa = ventana->frameGeometry();
    const int borde = std::max(0, ventana->geometry().x() - ocupa.x());
    const int x = std::min(ocupa.x(), std::max(libre.right() + 1 - ocupa.width(), libre.left() - borde));
    const int y = std::min(ocupa.y(), std::max(libre.bottom() + 1 - ocupa.height(), libre.top() - borde));
    if (x != ocupa.x() || y != ocupa.y()) ventana->move(x, y);
}

bool CabeEnPantalla::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // The control that takes the focus within a scroll area comes into sight there, once
        // what has just been shown with it (a tab's page, the window) is laid out.
        QPointer<QWidget> control = static_cast<QWidget*>(watched);
        for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w); area && area->property(kDesplazable).toBool()) {
                QMetaObject::invokeMethod(
                    area,
                    [area, control] {
                        if (control && control->hasFocus()) muestra(area, control);
                    },
                    Qt::QueuedConnection);
                break;
            }
        return QObject::eventFilter(watched, event);
    }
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
