#pragma once

#include "PixelContrast.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <vector>

// How plainly a control shows that it has the focus, on the pixels it draws: the control
// drawn with the focus elsewhere and with the focus, in the screen's pixels.

// A control's pixels as the screen shows them now: its window's over its place, with
// whatever lies over it.
inline QImage dibujoDe(QWidget* control)
{
    QCoreApplication::processEvents();
    QWidget* ventana = control->window();
    return ventana->grab(QRect(control->mapTo(ventana, QPoint(0, 0)), control->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What most of an area shows, by its light: the pixel of middle luminance there. A face the
// style shades from top to bottom has no one commonest colour, and its letters are fewer
// than it.
inline QRgb fondoDe(const QImage& imagen, const QRect& area)
{
    std::vector<QRgb> pixeles;
    const QRect r = area & imagen.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) pixeles.push_back(imagen.pixel(x, y));
    if (pixeles.empty()) return 0;
    const auto medio = pixeles.begin() + static_cast<std::ptrdiff_t>(pixeles.size() / 2);
    std::nth_element(pixeles.begin(), medio, pixeles.end(),
                     [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
    return *medio;
}

// Within `area` of the two drawings (in the screen's pixels), along each of its four sides,
// within the outer `hondo` pixels, the line of pixels that best shows the focus; a pixel
// shows it when the focus changed it by at least `minimo` and it stands at least `minimo`
// from the area's back without the focus (what most of it shows inside those outer pixels).
// Answers the share (0 to 1) of its side the weakest of those lines covers.
inline double marcaEn(const QImage& sin, const QImage& con, QRect area, int hondo, double minimo = 3.0)
{
    area &= con.rect();
    if (area.isEmpty() || sin.size() != con.size()) return 0.0;
    const QRect dentro = area.adjusted(hondo, hondo, -hondo, -hondo);
    const QRgb fondo = fondoDe(sin, dentro.isEmpty() ? area : dentro);
    const int ancho = area.width();
    const int alto = area.height();
    // The share of the middle four fifths of a line of pixels that shows the focus.
    const auto linea = [&](int x0, int y0, int dx, int dy, int largo) {
        int marcados = 0;
        int total = 0;
        for (int i = largo / 10; i < largo - largo / 10; ++i, ++total) {
            const int x = area.x() + x0 + dx * i;
            const int y = area.y() + y0 + dy * i;
            const QRgb a = sin.pixel(x, y);
            const QRgb b = con.pixel(x, y);
            if (ratio(a, b) >= minimo && ratio(b, fondo) >= minimo) ++marcados;
        }
        return total ? static_cast<double>(marcados) / total : 0.0;
    };
    double arriba = 0, abajo = 0, izquierda = 0, derecha = 0;
    for (int d = 0; d < hondo && d < alto / 2 && d < ancho / 2; ++d) {
        arriba = std::max(arriba, linea(0, d, 1, 0, ancho));
        abajo = std::max(abajo, linea(0, alto - 1 - d, 1, 0, ancho));
        izquierda = std::max(izquierda, linea(d, 0, 0, 1, alto));
        derecha = std::max(derecha, linea(ancho - 1 - d, 0, 0, 1, alto));
    }
    return std::min({arriba, abajo, izquierda, derecha});
}

// The outer few pixels of a control (a box, a grid's frame).
inline double marcaDelBorde(QWidget* control, const QImage& sin, const QImage& con)
{
    return marcaEn(sin, con, con.rect(), std::max(2, static_cast<int>(5 * control->devicePixelRatioF())));
}

// A tab bar's current tab.
inline double marcaDePestana(QTabBar* barra, const QImage& sin, const QImage& con)
{
    const double escala = con.devicePixelRatio();
    const QRectF tab = barra->tabRect(barra->currentIndex());
    const QRect area = QRectF(tab.topLeft() * escala, tab.size() * escala).toAlignedRect();
    return marcaEn(sin, con, area, std::max(2, static_cast<int>(6 * escala)));
}

// A grid's current cell, or the cell that was current when `con` was drawn (0 when it has none).
inline double marcaDeCelda(QAbstractItemView* vista, const QImage& sin, const QImage& con, QModelIndex actual = {})
{
    if (!actual.isValid()) actual = vista->currentIndex();
    if (!actual.isValid()) return 0.0;
    const double escala = con.devicePixelRatio();
    const QRectF celda = vista->visualRect(actual).translated(vista->viewport()->pos());
    const QRect area = QRectF(celda.topLeft() * escala, celda.size() * escala).toAlignedRect();
    return marcaEn(sin, con, area, std::max(2, static_cast<int>(3 * escala)));
}

// A check or option box's caption, with the room the style leaves around it for the focus
// and a few pixels more, within the box.
inline double marcaDeRotulo(QAbstractButton* boton, const QImage& sin, const QImage& con)
{
    QStyleOptionButton opcion;
    opcion.initFrom(boton);
    opcion.text = boton->text();
    opcion.icon = boton->icon();
    opcion.iconSize = boton->iconSize();
    const QStyle::SubElement rotulo =
        qobject_cast<QRadioButton*>(boton) ? QStyle::SE_RadioButtonFocusRect : QStyle::SE_CheckBoxFocusRect;
    const double escala = con.devicePixelRatio();
    const QRectF donde = boton->style()->subElementRect(rotulo, &opcion, boton).adjusted(-3, -3, 3, 3) & boton->rect();
    const QRect area = QRectF(donde.topLeft() * escala, donde.size() * escala).toAlignedRect();
    return marcaEn(sin, con, area, std::max(2, static_cast<int>(5 * escala)));
}

// Whatever kind of control it is: a box's or a button's border, a tab bar's current tab, a
// check or option box's caption, a grid's frame and its current cell (`actual`, when it is
// no longer current); the weakest of them.
inline double marcaDe(QWidget* control, const QImage& sin, const QImage& con, const QModelIndex& actual = {})
{
    if (auto* barra = qobject_cast<QTabBar*>(control)) return marcaDePestana(barra, sin, con);
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        return marcaDeRotulo(static_cast<QAbstractButton*>(control), sin, con);
    const double borde = marcaDelBorde(control, sin, con);
    if (auto* vista = qobject_cast<QAbstractItemView*>(control); vista && vista->currentIndex().isValid())
        return std::min(borde, marcaDeCelda(vista, sin, con, actual));
    return borde;
}

// The focus given to `caja` from `otra`: the share its mark shows.
inline double marcaDeFoco(QWidget* caja, QWidget* otra)
{
    otra->setFocus(Qt::OtherFocusReason);
    const QImage sin = dibujoDe(caja);
    caja->setFocus(Qt::OtherFocusReason);
    if (!caja->hasFocus()) return 0.0;
    return marcaDe(caja, sin, dibujoDe(caja));
}
