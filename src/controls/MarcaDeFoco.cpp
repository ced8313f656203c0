#include "MarcaDeFoco.h"

#include "CajasLegibles.h"
#include "ColoresPropios.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

namespace {

// A grid or a list of items that takes the focus of its own (a header does not; a list's
// drop-down shows its current item by the highlight alone).
const QAbstractItemView* vista(const QWidget* widget)
{
    const auto* v = qobject_cast<const QAbstractItemView*>(widget);
    if (!v || qobject_cast<const QHeaderView*>(v)) return nullptr;
    for (const QWidget* w = v->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w)) return nullptr;
    return v;
}

// A control whose frame is ringed: a grid, a list of items, a box of many lines.
const QWidget* enmarcado(const QWidget* widget)
{
    if (vista(widget) || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return widget;
    return nullptr;
}

// A button's face as the style shades it from the palette.
std::vector<QColor> cara(const QPalette& palette)
{
    return CajasLegibles::cara(palette.color(QPalette::Active, QPalette::Button));
}

// The same with a box's back: a box ringed across its button (a list's arrow, a number
// box's steps).
std::vector<QColor> caraYFondo(const QPalette& palette)
{
    std::vector<QColor> fondos = cara(palette);
    fondos.push_back(palette.color(QPalette::Active, QPalette::Base));
    return fondos;
}

// The mark's colour for a ring drawn on the page around a control as well (a check box's
// caption, a frame): the control's own window colour may be raised from that page, to mark
// its frame on a dark desktop.
QColor colorSobrePagina(const QPalette& palette, const QWidget* widget)
{
    std::vector<QColor> fondos = caraYFondo(palette);
    // The window colour only where the control paints it: raised to draw its frame, it lies
    // nowhere under the ring otherwise.
    if (!widget || widget->autoFillBackground()) fondos.push_back(palette.color(QPalette::Active, QPalette::Window));
    if (const QWidget* padre = widget ? widget->parentWidget() : nullptr)
        fondos.push_back(padre->palette().color(QPalette::Active, QPalette::Window));
    return MarcaDeFoco::color(palette, fondos);
}

bool activo(const QWidget* widget) { return widget && widget->isEnabled() && widget->hasFocus(); }

bool activo(const QStyleOption* option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled);
}

// The ring of a box of many lines that has no frame to draw it on: a clear layer over the
// box, beside it in its window (over its lines and scroll bars alike), that draws the ring
// just inside the box's edge while the box has the focus and lets the mouse through.
class AnilloEncima final : public QWidget {
public:
    explicit AnilloEncima(QAbstractScrollArea* caja) : QWidget(caja->parentWidget()), caja_(caja)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        caja->installEventFilter(this);
        QObject::connect(caja, &QObject::destroyed, this, &QObject::deleteLater);
        sigue();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == caja_) switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange: sigue(); break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::EnabledChange: update(); break;
            default: break;
            }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!activo(caja_) || caja_->frameWidth() > 0) return;
        QPainter painter(this);
        MarcaDeFoco::marca(&painter, rect(), colorSobrePagina(caja_->palette(), caja_), 2);
    }

private:
    // Where the box is, over it.
    void sigue()
    {
        setGeometry(caja_->geometry());
        setVisible(!caja_->isHidden());
        raise();
    }

    QAbstractScrollArea* caja_;
};

// The line the style draws around a box or a square with the focus: a shade of the highlight,
// no lighter than mid-grey.
QColor lineaResaltada(const QPalette& p)
{
    QColor resaltada = p.color(QPalette::Highlight).darker(125);
    if (resaltada.value() > 160) resaltada.setHsl(resaltada.hue(), resaltada.saturation(), 160);
    return resaltada;
}

// The line it draws there without the focus: a shade of the page.
QColor lineaPropia(const QPalette& p) { return p.color(QPalette::Window).darker(140); }

} // namespace

MarcaDeFoco::MarcaDeFoco() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    for (QWidget* widget : QApplication::allWidgets()) marcaCaja(widget);
}

MarcaDeFoco::~MarcaDeFoco()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (dynamic_cast<AnilloEncima*>(widget)) delete widget;
        else if (widget->style() == this) widget->setStyle(nullptr);
    }
}

void MarcaDeFoco::marcaCaja(QWidget* widget)
{
    if (!widget || widget->style() == this) return;
    // A box's own entry (a list's, a number box's) is drawn by its box.
    const bool caja = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                      (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parentWidget()) &&
                       !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) ||
                      qobject_cast<QTabBar*>(widget) || enmarcado(widget) || qobject_cast<QAbstractButton*>(widget);
    // A control a screen gave a style of its own keeps it.
    if (!caja || widget->testAttribute(Qt::WA_SetStyle)) return;
    widget->setStyle(this);
    if (auto* marco = qobject_cast<QAbstractScrollArea*>(widget);
        marco && marco->frameWidth() == 0 && marco->parentWidget() && !vista(widget))
        new AnilloEncima(marco);
}

bool MarcaDeFoco::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) marcaCaja(static_cast<QWidget*>(watched));
    return QProxyStyle::eventFilter(watched, event);
}

QColor MarcaDeFoco::color(const QPalette& palette)
{
    // A button's face as the style shades it, which on a dark palette is lighter than the
    // palette's button colour.
    std::vector<QColor> fondos = caraYFondo(palette);
    fondos.push_back(palette.color(QPalette::Active, QPalette::Window));
    return color(palette, fondos);
}

QColor MarcaDeFoco::color(const QPalette& palette, const std::vector<QColor>& fondos)
{
    return CajasLegibles::textoLegible(palette.color(QPalette::Active, QPalette::Highlight), fondos);
}

void MarcaDeFoco::marca(QPainter* painter, const QRect& rect, const QColor& color, int hondo)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    // Two pixels wide, so that it shows whole on a screen whose pixels are scaled.
    QPen pluma(color, 2);
    pluma.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pluma);
    painter->drawRect(QRectF(rect).adjusted(hondo, hondo, -hondo, -hondo));
    painter->restore();
}

int MarcaDeFoco::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The frame of a grid or a box of many lines two pixels wide: room for its ring whole.
    const int medida = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_DefaultFrameWidth && enmarcado(widget) ? std::max(medida, 2) : medida;
}

void MarcaDeFoco::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    // A tab bar, a grid and a button of any kind ring themselves (their current tab or cell),
    // wherever the focus came from.
    if (element == PE_FrameFocusRect &&
        (qobject_cast<const QTabBar*>(widget) || vista(widget) || qobject_cast<const QAbstractButton*>(widget)))
        return;
    // A check or option box with the focus from the keyboard draws its square's line in a
    // shade of the highlight: where that line is plainer on the square than the one it has
    // without the focus (a highlight near the boxes' colour), it keeps that one; the ring
    // around its caption shows the focus.
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) && activo(option) &&
        (option->state & State_KeyboardFocusChange)) {
        const QPalette& p = option->palette;
        const QColor resaltada = lineaResaltada(p);
        const QColor base = p.color(QPalette::Base);
        const QColor propia = lineaPropia(p);
        // The line stands between the square's back and the page it lies on (its parent's
        // colour, or a shade of it where the style paints a page from it, a tab's page): plainer
        // on each.
        const QWidget* padre = widget ? widget->parentWidget() : nullptr;
        std::vector<QColor> fondos{base};
        if (padre) {
            const std::vector<QColor> paginas = CajasLegibles::cara(padre->palette().color(QPalette::Active, padre->backgroundRole()));
            fondos.insert(fondos.end(), paginas.begin(), paginas.end());
        }
        if (std::any_of(fondos.begin(), fondos.end(), [&](const QColor& f) {
                return CajasLegibles::contraste(resaltada, f) < CajasLegibles::contraste(propia, f);
            })) {
            if (const auto* boton = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton sinFoco(*boton);
                sinFoco.state &= ~State_KeyboardFocusChange;
                QProxyStyle::drawPrimitive(element, &sinFoco, painter, widget);
                return;
            }
        }
    }
    // An entry box's frame with the focus, which the style draws in a shade of the highlight:
    // where that shade is fainter on the page around the box than the frame the box has
    // without the focus (a highlight near a dark page's colour), the box keeps that frame;
    // the ring inside it shows the focus.
    if (element == PE_FrameLineEdit && activo(option)) {
        const QPalette& p = option->palette;
        const QColor resaltada = lineaResaltada(p);
        const QColor propia = lineaPropia(p);
        const QWidget* padre = widget ? widget->parentWidget() : nullptr;
        const QColor pagina = padre ? padre->palette().color(QPalette::Active, padre->backgroundRole())
                                    : p.color(QPalette::Active, QPalette::Window);
        if (CajasLegibles::contraste(resaltada, pagina) < CajasLegibles::contraste(propia, pagina))
            if (const auto* marco = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                QStyleOptionFrame sinFoco(*marco);
                sinFoco.state &= ~State_HasFocus;
                QProxyStyle::drawPrimitive(element, &sinFoco, painter, widget);
                return;
            }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // An entry box with a frame of its own (a list's or a number box's inner box has none:
    // its outer control is ringed).
    if (element == PE_PanelLineEdit && activo(option))
        if (const auto* marco = qstyleoption_cast<const QStyleOptionFrame*>(option); marco && marco->lineWidth > 0) {
            const QPalette& p = option->palette;
            marca(painter, option->rect, color(p, {p.color(QPalette::Active, QPalette::Base)}), 2);
        }
}

void MarcaDeFoco::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QWidget* pagina = widget && widget->parentWidget() ? widget->parentWidget() : widget;
    if (element == CE_ShapedFrame && enmarcado(widget) && pagina && !ColoresPropios::clara(pagina->palette()) &&
        QProxyStyle::pixelMetric(PM_DefaultFrameWidth, option, widget) < 2) {
        // On a dark page, the style's one-pixel line (raised from the page to mark the frame),
        // which on a screen scaled by a fraction rounds to two of the screen's pixels along
        // the bottom and the right, leaves the innermost of the screen's pixels of the frame
        // widened for the ring to the page, as it does on the top and the left: filling the
        // frame, it would leave the ring nothing to stand from there but itself (no colour
        // stands from a raised line and from the cells as well). A light page keeps the
        // style's line as it is.
        const double escala = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const double hondo = 2 - 1 / escala;
        QPainterPath borde;
        borde.addRect(QRectF(option->rect));
        borde.addRect(QRectF(option->rect).adjusted(hondo, hondo, -hondo, -hondo));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setClipPath(borde, Qt::IntersectClip);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
    } else {
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    if (element == CE_TabBarTab && (option->state & State_Selected) && activo(widget) &&
        qobject_cast<const QTabBar*>(widget)) {
        // Inside the tab's face (the window's colour or a button's), clear of its rounded border.
        std::vector<QColor> fondos = cara(option->palette);
        fondos.push_back(option->palette.color(QPalette::Active, QPalette::Window));
        marca(painter, option->rect, color(option->palette, fondos), 3);
    } else if (element == CE_PushButton && activo(option)) {
        // Inside the button's face, clear of its border, whether or not it is the default
        // button (which the style draws alike with the focus and without).
        const auto* boton = qstyleoption_cast<const QStyleOptionButton*>(option);
        std::vector<QColor> fondos = cara(option->palette);
        if (boton && (boton->features & QStyleOptionButton::Flat))
            fondos.push_back(option->palette.color(QPalette::Active, QPalette::Window));
        marca(painter, option->rect, color(option->palette, fondos), 3);
    } else if ((element == CE_CheckBox || element == CE_RadioButton) && activo(option)) {
        // Around a check or option box's caption, where the desktop's style leaves room for
        // its own mark, a pixel wider on each side so that it keeps clear of the letters on
        // a scaled screen, and of the square or circle.
        const SubElement rotulo = element == CE_CheckBox ? SE_CheckBoxFocusRect : SE_RadioButtonFocusRect;
        const QRect donde = proxy()->subElementRect(rotulo, option, widget).adjusted(-1, 0, 1, 0) & option->rect;
        marca(painter, donde, colorSobrePagina(option->palette, widget), 1);
    } else if (element == CE_ShapedFrame && activo(enmarcado(widget))) {
        // Over the control's own frame, around a grid's header and cells: on the page around
        // the control too, which its own window's colour may not be (a frame raised from a
        // dark page).
        marca(painter, option->rect, colorSobrePagina(option->palette, widget), 1);
    } else if (element == CE_ItemViewItem) {
        const auto* celda = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        const QAbstractItemView* v = vista(widget);
        if (!celda || !activo(v) || celda->index != v->currentIndex()) return;
        const QPalette& p = option->palette;
        const std::vector<QColor> fondos =
            option->state & State_Selected
                ? std::vector<QColor>{p.color(QPalette::Active, QPalette::Highlight)}
                : std::vector<QColor>{p.color(QPalette::Active, QPalette::Base),
                                      p.color(QPalette::Active, QPalette::AlternateBase)};
        marca(painter, option->rect, color(p, fondos), 1);
    }
}

void MarcaDeFoco::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (!activo(option)) return;
    if (control == CC_ComboBox || control == CC_SpinBox) {
        // Just inside the frame, across the box and its button; a list that cannot be typed
        // into is a button's face all through.
        const auto* lista = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        const bool boton = control == CC_ComboBox && lista && !lista->editable;
        const QPalette& p = option->palette;
        marca(painter, option->rect, color(p, boton ? cara(p) : caraYFondo(p)), 2);
    } else if (control == CC_ToolButton) {
        // A toolbar's button along its edge, on the toolbar's back or its own face.
        marca(painter, option->rect, color(option->palette), 1);
    }
}
