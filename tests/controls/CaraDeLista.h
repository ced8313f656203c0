#pragma once

// A list's face as the style shades it, measured as drawn.
#include "PixelContrast.h"

#include <QComboBox>
#include <QImage>
#include <QRect>
#include <QStyle>
#include <QStyleOptionComboBox>

// Where a list that cannot be typed into shows its face clear of its item's text and its
// arrow, from its top to its bottom (all its shades), in its own pixels: the right end of
// the place its item shows.
inline QRect caraDeLista(const QComboBox* lista)
{
    QStyleOptionComboBox opcion;
    opcion.initFrom(lista);
    const QRect campo =
        lista->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, lista);
    return QRect(campo.right() - 5, campo.top(), 4, campo.height());
}

// The mean relative luminance of an area of an image.
inline double luminanciaMedia(const QImage& imagen, const QRect& area)
{
    const QRect r = area.intersected(imagen.rect());
    double suma = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) suma += luminance(imagen.pixel(x, y));
    return r.isEmpty() ? 0 : suma / (r.width() * r.height());
}
