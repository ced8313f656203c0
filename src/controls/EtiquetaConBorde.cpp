#include "EtiquetaConBorde.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

EtiquetaConBorde::EtiquetaConBorde(QWidget* parent) : QLabel(parent)
{
    // The room of a one-pixel frame, which this label draws itself.
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    fijaSangria();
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
}

void EtiquetaConBorde::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter pintor(this);
    // One pixel of the screen wide, its middle half a screen pixel within each edge.
    pintor.setPen(QPen(palette().color(foregroundRole()), 0));
    const qreal medio = 0.5 / devicePixelRatioF();
    pintor.drawRect(QRectF(rect()).adjusted(medio, medio, -medio, -medio));
}
