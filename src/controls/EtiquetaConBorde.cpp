#include "EtiquetaConBorde.h"

#include "CajasLegibles.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>

EtiquetaConBorde::EtiquetaConBorde(QWidget* parent) : QLabel(parent)
{
    // The room of a one-pixel frame, which this label draws itself.
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    fijaFondo();
    fijaSangria();
}

void EtiquetaConBorde::fijaFondo()
{
    // White where the desktop's boxes are light, as a box that takes input is there; on a
    // dark desktop, where white would stand out as no box does, a disabled box's back on
    // the page as drawn around it: the label shows a value no one types into.
    const QPalette& alrededor = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor base = alrededor.color(QPalette::Active, QPalette::Base);
    const bool claro = CajasLegibles::contraste(base, Qt::white) < CajasLegibles::contraste(base, Qt::black);
    const QColor fondo =
        claro ? QColor(Qt::white)
              : CajasLegibles::fondoInhabilitado(alrededor.color(QPalette::Disabled, QPalette::Base), base,
                                                 CajasLegibles::paginaDibujada(this));
    comoCajaInerte_ = !claro;
    if (palette().color(QPalette::Window) == fondo && palette().isBrushSet(QPalette::Active, QPalette::Window)) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, fondo);
    setPalette(p);
}

void EtiquetaConBorde::setMuestra(const QString& muestra)
{
    muestra_ = muestra;
    updateGeometry();
}

// Half an "x" from the line, as a framed label sets its text.
void EtiquetaConBorde::fijaSangria() { setIndent(fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2); }

QSize EtiquetaConBorde::conMuestra(QSize tamano) const
{
    if (muestra_.isEmpty()) return tamano;
    const QMargins m = contentsMargins();
    const int ancho = fontMetrics().horizontalAdvance(muestra_) + indent() + 2 * margin() + m.left() + m.right();
    return tamano.expandedTo(QSize(ancho, 0));
}

QSize EtiquetaConBorde::sizeHint() const { return conMuestra(QLabel::sizeHint()); }

QSize EtiquetaConBorde::minimumSizeHint() const { return conMuestra(QLabel::minimumSizeHint()); }

void EtiquetaConBorde::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fijaSangria();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) fijaFondo();
}

void EtiquetaConBorde::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter pintor(this);
    // One pixel of the screen wide, its middle half a screen pixel within each edge; on a
    // dark desktop the frame the style draws around a disabled box, no plainer to see than
    // the frame of a box that takes input.
    const QPalette& alrededor = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor linea = comoCajaInerte_ ? alrededor.color(QPalette::Disabled, QPalette::Window).darker(140)
                                         : palette().color(palette().currentColorGroup(), foregroundRole());
    pintor.setPen(QPen(linea, 0));
    const qreal medio = 0.5 / devicePixelRatioF();
    pintor.drawRect(QRectF(rect()).adjusted(medio, medio, -medio, -medio));
}
