#pragma once

// Contrast measured on the pixels a screen draws (sRGB relative luminance), and the dark
// desktop palettes the legibility tests set.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

inline double luminance(QRgb p)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * linear[qRed(p)] + 0.7152 * linear[qGreen(p)] + 0.0722 * linear[qBlue(p)];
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

// How far the edge of `r` (`grueso` pixels deep) stands from the luminance `pagina` on its
// weakest side but `debiles`: along the middle half of each side, the strongest pixel across
// the edge, their median.
inline double borde(const QImage& imagen, const QRect& r, int grueso, double pagina, int debiles = 0)
{
    const auto lado = [&](QPoint desde, QPoint largo, QPoint hondo, int n) {
        std::vector<double> v;
        for (int i = n / 4; i < n - n / 4; ++i) {
            double mayor = 1.0;
            for (int j = 0; j < grueso; ++j) {
                const QPoint q = desde + largo * i + hondo * j;
                if (!imagen.rect().contains(q)) continue;
                const double luz = luminance(imagen.pixel(q));
                mayor = std::max(mayor, (std::max(luz, pagina) + 0.05) / (std::min(luz, pagina) + 0.05));
            }
            v.push_back(mayor);
        }
        if (v.empty()) return 1.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::array<double, 4> lados{lado(r.topLeft(), {1, 0}, {0, 1}, r.width()), lado(r.bottomLeft(), {1, 0}, {0, -1}, r.width()),
                                lado(r.topLeft(), {0, 1}, {1, 0}, r.height()), lado(r.topRight(), {0, 1}, {-1, 0}, r.height())};
    std::sort(lados.begin(), lados.end());
    return lados[debiles];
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

// A darker desktop, the stock "darker" colour scheme of a desktop's colour-scheme tool: a
// near-black window, its boxes and its buttons' faces lighter than it and unlike each
// other, white texts. Each group's colours in the order of QPalette::ColorRole, from
// WindowText to PlaceholderText, as the scheme's file lists them.
inline QPalette darkerPalette()
{
    const auto grupo = [](QRgb texto) {
        const QRgb resaltado = texto == 0xffffffff ? 0xfff9f9f9 : texto;
        return std::array<QRgb, 21>{
            texto,      0xff424245, 0xff979797, 0xff5e5c5b, 0xff302f2e, 0xff4a4947, texto,      0xffffffff, texto,
            0xff3d3d3d, 0xff222020, 0xffe7e4e0, 0xff12608a, resaltado,  0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff,
            0xff3f3f36, 0xffffffff, 0x80ffffff};
    };
    QPalette p;
    const std::pair<QPalette::ColorGroup, QRgb> grupos[] = {
        {QPalette::Active, 0xffffffff}, {QPalette::Inactive, 0xffffffff}, {QPalette::Disabled, 0xff808080}};
    for (const auto& [g, texto] : grupos) {
        const auto colores = grupo(texto);
        for (std::size_t rol = 0; rol < colores.size(); ++rol)
            p.setColor(g, static_cast<QPalette::ColorRole>(rol), QColor::fromRgba(colores[rol]));
    }
    return p;
}

// A palette given each group's 21 colours in the order of QPalette::ColorRole, from
// WindowText to PlaceholderText, as a colour-scheme file lists them.
inline QPalette paletaDeEsquema(const std::array<QRgb, 21>& activa, const std::array<QRgb, 21>& inhabilitada,
                                const std::array<QRgb, 21>& inactiva)
{
    QPalette p;
    const std::pair<QPalette::ColorGroup, const std::array<QRgb, 21>*> grupos[] = {
        {QPalette::Active, &activa}, {QPalette::Disabled, &inhabilitada}, {QPalette::Inactive, &inactiva}};
    for (const auto& [g, colores] : grupos)
        for (std::size_t rol = 0; rol < colores->size(); ++rol)
            p.setColor(g, static_cast<QPalette::ColorRole>(rol), QColor::fromRgba((*colores)[rol]));
    return p;
}

// The stock "waves" colour scheme of the same tool: a near-black blue window whose boxes and
// buttons' faces are its own colour, grey texts.
inline QPalette wavesPalette()
{
    const std::array<QRgb, 21> abierta{
        0xffb0b0b0, 0xff010b2c, 0xff979797, 0xff5e5c5b, 0xff302f2e, 0xff4a4947, 0xffb0b0b0,
        0xffb0b0b0, 0xffb0b0b0, 0xff010b2c, 0xff010b2c, 0xffb0b0b0, 0xff302f2e, 0xffb0b0b0,
        0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff0a0a0a, 0xffffffff, 0x80b0b0b0};
    const std::array<QRgb, 21> cerrada{
        0xff808080, 0xff010b2c, 0xff979797, 0xff5e5c5b, 0xff302f2e, 0xff4a4947, 0xff808080,
        0xff808080, 0xff808080, 0xff00071d, 0xff00071d, 0xffb0b0b0, 0xff00071d, 0xff808080,
        0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff0a0a0a, 0xffffffff, 0x80b0b0b0};
    return paletaDeEsquema(abierta, cerrada, abierta);
}

// A high-contrast desktop: black windows, boxes and buttons, white texts and lines, a yellow
// highlight with black text on it, grey disabled texts.
inline QPalette altoContrastePalette()
{
    const auto grupo = [](QRgb texto) {
        return std::array<QRgb, 21>{
            texto,      0xff000000, 0xffffffff, 0xffc0c0c0, 0xff808080, 0xff808080, texto,
            0xffffffff, texto,      0xff000000, 0xff000000, 0xff000000, 0xffffff00, 0xff000000,
            0xffffff00, 0xff00ff00, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xffc0c0c0};
    };
    return paletaDeEsquema(grupo(0xffffffff), grupo(0xff808080), grupo(0xffffffff));
}


// A high-contrast desktop of `texto` on `pagina`: windows, boxes and buttons all the page's
// colour, lines of the text's, a disabled text half way between them.
inline QPalette altoContraste(QRgb pagina, QRgb texto)
{
    const QRgb medio = qRgb((qRed(pagina) + qRed(texto)) / 2, (qGreen(pagina) + qGreen(texto)) / 2,
                            (qBlue(pagina) + qBlue(texto)) / 2);
    const auto grupo = [&](QRgb letra) {
        return std::array<QRgb, 21>{letra, pagina, texto, medio, medio, medio,  letra, texto, letra, pagina, pagina,
                                    texto, texto,  pagina, 0xff0000ff, 0xff800080, pagina, texto, pagina, texto, medio};
    };
    return paletaDeEsquema(grupo(texto), grupo(medio), grupo(texto));
}

// The dark high-contrast desktop: yellow texts and lines on black.
inline QPalette negroYAmarilloPalette() { return altoContraste(0xff000000, 0xffffff00); }

// A colour scheme as the desktop's colour-scheme tool keeps it in a file: under
// [ColorScheme], active_colors=, disabled_colors= and inactive_colors=, each a list of
// #AARRGGBB colours in the order of QPalette::ColorRole from WindowText. Nothing where the
// file is not one (a group missing, a colour unreadable, fewer than the 20 roles up to
// ToolTipText).
inline std::optional<QPalette> paletaDeArchivo(const QString& ruta)
{
    QSettings archivo(ruta, QSettings::IniFormat);
    QPalette p;
    const std::pair<QPalette::ColorGroup, const char*> grupos[] = {{QPalette::Active, "ColorScheme/active_colors"},
                                                                   {QPalette::Disabled, "ColorScheme/disabled_colors"},
                                                                   {QPalette::Inactive, "ColorScheme/inactive_colors"}};
    for (const auto& [g, clave] : grupos) {
        const QStringList colores = archivo.value(QString::fromLatin1(clave)).toStringList();
        if (colores.size() < QPalette::ToolTipText + 1) return std::nullopt;
        for (int rol = 0; rol < colores.size() && rol < QPalette::NColorRoles; ++rol) {
            const QColor color = QColor::fromString(colores[rol].trimmed());
            if (!color.isValid()) return std::nullopt;
            p.setColor(g, static_cast<QPalette::ColorRole>(rol), color);
        }
    }
    return p;
}
