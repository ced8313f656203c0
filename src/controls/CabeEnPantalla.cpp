#include "CabeEnPantalla.h"

#include "VentanaX11.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMargins>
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
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Marks the scroll areas made by `desplazable`, and the windows whose contents were put in one.
const char* const kDesplazable = "zelDesplazable";
const char* const kContenidoDesplazable = "zelContenidoDesplazable";
// Marks a tab bar whose current tab, chosen while it has the focus, comes into sight.
const char* const kSigue = "zelSigueLaPestana";
// The frame a window was fitted with, and where the program put it then.
const char* const kMarcoAjustado = "zelMarcoAjustado";
const char* const kLugarAjustado = "zelLugarAjustado";
// The room left around a control scrolled into sight, for the mark of its focus.
constexpr int kHolgura = 4;

QRect areaLibre(const QWidget* ventana)
{
    const QScreen* pantalla = ventana ? ventana->screen() : QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect();
}

// The frame a window has around it, as the window system reports it.
QMargins marcoPropio(const QWidget* ventana)
{
    const QRect dentro = ventana->geometry();
    const QRect fuera = ventana->frameGeometry();
    return QMargins(std::max(0, dentro.left() - fuera.left()), std::max(0, dentro.top() - fuera.top()),
                    std::max(0, fuera.right() - dentro.right()), std::max(0, fuera.bottom() - dentro.bottom()));
}

// The frame the window system draws around a window: its own once it has one; before that
// (a window manager frames a window only once it is on the screen) the largest frame of the
// program's windows on the screen, since a window manager frames them alike; none where no
// window has one (no window manager).
QMargins marco(const QWidget* ventana)
{
    if (!ventana) return {};
    const QMargins propio = marcoPropio(ventana);
    if (!propio.isNull()) return propio;
    QMargins mayor;
    for (const QWidget* otra : QApplication::topLevelWidgets())
        if (otra != ventana && otra->isVisible()) {
            const QMargins m = marcoPropio(otra);
            mayor = QMargins(std::max(mayor.left(), m.left()), std::max(mayor.top(), m.top()),
                             std::max(mayor.right(), m.right()), std::max(mayor.bottom(), m.bottom()));
        }
    return mayor;
}

QSize grueso(const QMargins& m) { return {m.left() + m.right(), m.top() + m.bottom()}; }

// Whether a window stands where the program last put it: the window manager, framing it, puts
// the frame there (or the window itself, the frame around it); a person's drag takes it
// elsewhere. A pixel apart, where the screen's scale rounds.
bool dondeLoPuso(const QWidget* ventana)
{
    const QVariant lugar = ventana->property(kLugarAjustado);
    if (!lugar.isValid()) return false;
    const auto cerca = [p = lugar.toPoint()](const QPoint& q) {
        return std::abs(q.x() - p.x()) <= 1 && std::abs(q.y() - p.y()) <= 1;
    };
    return cerca(ventana->frameGeometry().topLeft()) || cerca(ventana->geometry().topLeft());
}

// The frame a window was last fitted with, kept on the window to tell when the window
// manager frames it afresh.
QRect comoRecuadro(const QMargins& m) { return {m.left(), m.top(), m.right(), m.bottom()}; }

// Puts a window's frame with its top-left corner at `donde`, and keeps that as where the program
// put it. Before the window manager has framed the window, it is asked to put the frame there,
// whatever frame it draws: a window moved before its frame is known would otherwise be taken
// as its client area's place, and its title bar would go above it, as tall as the window
// manager draws it.
void ponMarcoEn(QWidget* ventana, const QPoint& donde)
{
    if (QWindow* ventanaX = ventana->windowHandle(); ventanaX && marcoPropio(ventana).isNull())
        ventanaX->setFramePosition(donde);
    else if (ventana->pos() != donde)
        ventana->move(donde);
    ventana->setProperty(kLugarAjustado, donde);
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

// The caption a control is known by: the label whose access key gives it the focus, else the
// nearest label before it on its row.
QWidget* leyenda(const QWidget* control)
{
    for (QLabel* etiqueta : control->window()->findChildren<QLabel*>())
        if (etiqueta->buddy() == control && etiqueta->isVisible()) return etiqueta;
    if (!control->parentWidget()) return nullptr;
    const QRect c = control->geometry();
    QLabel* cerca = nullptr;
    for (QLabel* etiqueta : control->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect e = etiqueta->geometry();
        if (etiqueta->isVisible() && !etiqueta->text().trimmed().isEmpty() && e.center().y() >= c.top() &&
            e.center().y() <= c.bottom() && e.right() < c.left() && (!cerca || e.right() > cerca->geometry().right()))
            cerca = etiqueta;
    }
    return cerca;
}

// Scrolls `area` so that `control` (within it) shows whole, or from its start where it is
// larger than the view; of a tab bar, its current tab. Where the view has room for them, the
// control's group and its caption come with it, so that a person sees what it is.
void muestra(QScrollArea* area, QWidget* control)
{
    QWidget* contenido = area->widget();
    if (!contenido || !contenido->isAncestorOf(control)) return;
    const auto en = [contenido](const QWidget* w) { return QRect(w->mapTo(contenido, QPoint(0, 0)), w->size()); };
    QRect r = en(control);
    const QSize vista = area->viewport()->size() - QSize(2 * kHolgura, 2 * kHolgura);
    std::vector<QRect> conSuyos;
    if (auto* barra = qobject_cast<QTabBar*>(control); barra && barra->currentIndex() >= 0) {
        r = barra->tabRect(barra->currentIndex()).translated(r.topLeft());
    } else {
        QWidget* grupo = control->parentWidget();
        while (grupo && grupo != contenido && !qobject_cast<QGroupBox*>(grupo)) grupo = grupo->parentWidget();
        if (grupo && grupo != contenido) conSuyos.push_back(en(grupo).united(r));
        if (const QWidget* suya = leyenda(control)) conSuyos.push_back(en(suya).united(r));
    }
    for (const QRect& mayor : conSuyos)
        if (mayor.width() <= vista.width() && mayor.height() <= vista.height()) {
            r = mayor;
            break;
        }
    r.setSize(r.size().boundedTo(vista.expandedTo(QSize(1, 1))));
    area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + kHolgura, r.height() / 2 + kHolgura);
}

} // namespace

QSize CabeEnPantalla::tamano(const QWidget* ventana, QSize quiere)
{
    const QRect libre = areaLibre(ventana);
    if (libre.isEmpty()) return quiere;
    return quiere.boundedTo(libre.size() - grueso(marco(ventana)));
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
    const QMargins m = marco(ventana);
    ventana->setProperty(kMarcoAjustado, comoRecuadro(marcoPropio(ventana)));
    // Where the window stands with its frame: before the window manager has framed it, where
    // the window was put (the window manager puts its frame there), with the frame expected.
    const auto ocupa = [&] { return QRect(ventana->pos(), ventana->size() + grueso(m)); };
    if (libre.isEmpty() || libre.contains(ocupa())) {
        ponMarcoEn(ventana, ventana->pos());
        return;
    }
    QSize cabe = tamano(ventana, ventana->size());
    const QSize hay = tamano(ventana, libre.size());
    // What the contents need: what the layout needs (a window held to a size squeezes its
    // layout that far), or the size of a window that places its children by hand.
    const bool fija = ventana->minimumSize() == ventana->maximumSize();
    QSize pide = ventana->layout() ? ventana->layout()->totalMinimumSize() : ventana->minimumSize();
    if (!fija) pide = pide.expandedTo(ventana->minimumSize());
    if (yaDesplaza(ventana)) pide = QSize();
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
    // Moved back from the right and bottom edges, frame and all, but never past the free
    // area's top-left corner, so that its title bar stays on the screen. What the program put
    // past that corner on purpose (the main window its border) stays there.
    const QRect donde = ocupa();
    const auto vuelve = [](int desde, int largo, int inicio, int fin) {
        return std::max(std::min(desde, inicio), std::min(desde, fin + 1 - largo));
    };
    const int x = vuelve(donde.x(), donde.width(), libre.left(), libre.right());
    const int y = vuelve(donde.y(), donde.height(), libre.top(), libre.bottom());
    ponMarcoEn(ventana, QPoint(x, y));
}

void CabeEnPantalla::desplazaSolo(QWidget* ventana) { ventana->setProperty(kContenidoDesplazable, true); }

bool CabeEnPantalla::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // The control that takes the focus within a scroll area comes into sight there, once
        // what has just been shown with it (a tab's page, the window) is laid out.
        QPointer<QWidget> control = static_cast<QWidget*>(watched);
        for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w); area && area->property(kDesplazable).toBool()) {
                const auto trae = [area, control] {
                    QMetaObject::invokeMethod(
                        area,
                        [area, control] {
                            if (control && control->hasFocus()) muestra(area, control);
                        },
                        Qt::QueuedConnection);
                };
                trae();
                // A tab bar brings along each tab the keys choose while it has the focus.
                if (auto* barra = qobject_cast<QTabBar*>(control.data()); barra && !barra->property(kSigue).toBool()) {
                    barra->setProperty(kSigue, true);
                    connect(barra, &QTabBar::currentChanged, area, trae);
                }
                break;
            }
        return QObject::eventFilter(watched, event);
    }
    // On show, and whenever the program moves a window or changes its size on show (a dialog
    // that places itself over its owner, one that unfolds a part of itself and grows from
    // where it stands, downward and to the right); and once the window manager has framed a
    // window where the program put it, with the frame it drew. A place or size the window
    // system gives otherwise (the user dragging the window or an edge) is the user's, also
    // where it is the first the program hears of the frame (the frame came with no move of
    // its own); and a maximized or full-screen window is the window system's to fit.
    const bool mueve = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if ((event->type() == QEvent::Show || mueve) && watched->isWidgetType()) {
        auto* ventana = static_cast<QWidget*>(watched);
        const QVariant ajustado = ventana->property(kMarcoAjustado);
        const bool enmarcada = ajustado.isValid() && ajustado.toRect() != comoRecuadro(marcoPropio(ventana));
        const bool delPrograma = !mueve || !event->spontaneous();
        if (ventana->isWindow() && ventana->isVisible() &&
            !(ventana->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            !(ventana->windowType() == Qt::Popup || ventana->windowType() == Qt::ToolTip)) {
            // A window shown again goes to the window manager once it has let go of it as hidden.
            if (event->type() == QEvent::Show) VentanaX11::esperaQueLaSuelte(ventana);
            // What the window system says of a window just framed is checked with the X server
            // first; the window is fitted once the program has been told where it really is.
            if (mueve && enmarcada && VentanaX11::avisaDondeEsta(ventana)) return QObject::eventFilter(watched, event);
            if (delPrograma || (enmarcada && dondeLoPuso(ventana))) ajusta(ventana);
            else if (enmarcada) ventana->setProperty(kMarcoAjustado, comoRecuadro(marcoPropio(ventana)));
        }
    }
    return QObject::eventFilter(watched, event);
}
