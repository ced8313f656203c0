#pragma once

#include "PixelContrast.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>

// How plainly a box shows that it has the focus, on the pixels it draws: the box drawn
// with the focus elsewhere and with the focus, in the screen's pixels. Along each of its
// four sides, within the outer few pixels, the line of pixels that best shows the focus;
// a pixel shows it when it changed with the focus and stands at least `minimo` from the
// box's back. Answers the share (0 to 1) of its side the weakest of those lines covers.
inline double marcaDeFoco(QWidget* caja, QWidget* otra, double minimo = 3.0)
{
    const auto dibujo = [caja] {
        QCoreApplication::processEvents();
        return caja->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    otra->setFocus(Qt::OtherFocusReason);
    const QImage sin = dibujo();
    caja->setFocus(Qt::OtherFocusReason);
    if (!caja->hasFocus()) return 0.0;
    const QImage con = dibujo();
    const QRgb fondo = caja->palette().color(QPalette::Active, QPalette::Base).rgb();
    const int ancho = con.width();
    const int alto = con.height();
    const int hondo = std::max(2, static_cast<int>(5 * caja->devicePixelRatioF()));
    // The share of the middle four fifths of a line of pixels that shows the focus.
    const auto linea = [&](int x0, int y0, int dx, int dy, int largo) {
        int marcados = 0;
        int total = 0;
        for (int i = largo / 10; i < largo - largo / 10; ++i, ++total) {
            const int x = x0 + dx * i;
            const int y = y0 + dy * i;
            const QRgb a = sin.pixel(x, y);
            const QRgb b = con.pixel(x, y);
            if (a != b && ratio(b, fondo) >= minimo) ++marcados;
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
