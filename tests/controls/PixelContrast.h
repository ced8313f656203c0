#pragma once

// Contrast measured on the pixels a screen draws (sRGB relative luminance), and the dark
// desktop palettes the legibility tests set.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

inline double luminance(QRgb p)
{
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
}

inline double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text as drawn in an area of an image: the background is the commonest pixel there,
// the text the pixel that stands furthest from it.
struct Drawn {
    QRgb text = 0, background = 0;
    double contrast = 21.0; // nothing drawn: nothing to read
};

inline Drawn drawn(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    Drawn d;
    if (counts.empty()) return d;
    d.background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    d.text = d.background;
    d.contrast = 1.0;
    for (const auto& [pixel, n] : counts)
        if (ratio(pixel, d.background) > d.contrast) {
            d.contrast = ratio(pixel, d.background);
            d.text = pixel;
        }
    return d;
}

// The ink of a text as a person sees it: the mean colour of its letters' pixels in an
// area, a letter's pixel being one at least a tenth of the way from the background to the
// text's strongest pixel (Drawn::text). Smoothed letters ink few pixels in the text's
// own colour: their mean is fainter than that colour, and a text whose colour is near
// another's can look no different from it.
inline QRgb ink(const QImage& image, const QRect& area, const Drawn& d)
{
    const auto paso = [&d](QRgb p) {
        return std::abs(qRed(p) - qRed(d.background)) + std::abs(qGreen(p) - qGreen(d.background)) +
               std::abs(qBlue(p) - qBlue(d.background));
    };
    const int lleno = paso(d.text);
    const QRect r = area.intersected(image.rect());
    long long rojo = 0, verde = 0, azul = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (lleno == 0 || 10 * paso(p) < lleno) continue;
            rojo += qRed(p);
            verde += qGreen(p);
            azul += qBlue(p);
            ++n;
        }
    if (n == 0) return d.background;
    return qRgb(int((rojo + n / 2) / n), int((verde + n / 2) / n), int((azul + n / 2) / n));
}

// A dark desktop: light text on dark boxes and windows, mid-grey disabled texts.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(110, 110, 110);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        const bool off = g == QPalette::Disabled;
        for (const QPalette::ColorRole r :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
            p.setColor(g, r, off ? disabled : text);
    }
    return p;
}

// A darker desktop, as the desktop's colour-scheme tools set one: a near-black window, its
// boxes and its buttons' faces lighter than it and unlike each other, white texts.
inline QPalette darkerPalette()
{
    QPalette p;
    const std::pair<QPalette::ColorRole, QColor> colores[] = {
        {QPalette::Window, QColor(0x22, 0x20, 0x20)},     {QPalette::Button, QColor(0x42, 0x42, 0x45)},
        {QPalette::Base, QColor(0x3d, 0x3d, 0x3d)},       {QPalette::AlternateBase, QColor(0x5c, 0x5b, 0x5a)},
        {QPalette::Light, QColor(0x97, 0x97, 0x97)},      {QPalette::Midlight, QColor(0x5e, 0x5e, 0x5e)},
        {QPalette::Mid, QColor(0x40, 0x40, 0x40)},        {QPalette::Dark, QColor(0x2f, 0x2f, 0x2f)},
        {QPalette::Shadow, QColor(0x00, 0x00, 0x00)},     {QPalette::Highlight, QColor(0x12, 0x60, 0x8a)},
        {QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9)},
    };
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto& [rol, color] : colores) p.setColor(g, rol, color);
        const QColor texto = g == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
        for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, texto);
    }
    return p;
}
