#include "MarcaDeFoco.h"

#include "CajasLegibles.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>

MarcaDeFoco::MarcaDeFoco() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    for (QWidget* widget : QApplication::allWidgets()) marcaCaja(widget);
}

MarcaDeFoco::~MarcaDeFoco()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->style() == this) widget->setStyle(nullptr);
}

void MarcaDeFoco::marcaCaja(QWidget* widget)
{
    if (!widget || widget->style() == this) return;
    // A box's own entry (a list's, a number box's) is drawn by its box.
    const bool caja = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                      (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parentWidget()) &&
                       !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()));
    // A box a screen gave a style of its own keeps it.
    if (caja && !widget->testAttribute(Qt::WA_SetStyle)) widget->setStyle(this);
}

bool MarcaDeFoco::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) marcaCaja(static_cast<QWidget*>(watched));
    return QProxyStyle::eventFilter(watched, event);
}

QColor MarcaDeFoco::color(const QPalette& palette)
{
    return CajasLegibles::textoLegible(palette.color(QPalette::Active, QPalette::Highlight),
                                       {palette.color(QPalette::Active, QPalette::Base),
                                        palette.color(QPalette::Active, QPalette::Window)});
}

void MarcaDeFoco::marca(const QStyleOption* option, QPainter* painter)
{
    if (!(option->state & State_HasFocus) || !(option->state & State_Enabled)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    // Two pixels wide, so that it shows whole on a screen whose pixels are scaled.
    QPen pluma(color(option->palette), 2);
    pluma.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pluma);
    painter->drawRect(QRectF(option->rect).adjusted(2, 2, -2, -2));
    painter->restore();
}

void MarcaDeFoco::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // An entry box with a frame of its own (a list's or a number box's inner box has none:
    // its outer control is ringed).
    if (element == PE_PanelLineEdit)
        if (const auto* marco = qstyleoption_cast<const QStyleOptionFrame*>(option); marco && marco->lineWidth > 0)
            marca(option, painter);
}

void MarcaDeFoco::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_SpinBox) marca(option, painter);
}
