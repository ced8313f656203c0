#pragma once

// Desktop palettes made from a seed, as a desktop's colour-scheme tool keeps them (every
// colour group set), spanning what desktops give: pages from black to white; light or dark
// text from about 3:1 up; the scheme's own disabled text nearer the page than its enabled
// text, alike, or further from the page; buttons' faces (and the tab pages and group
// shades the style draws from them) lighter or darker than the page; boxes like the page
// or unlike it, their disabled back like the enabled one, nearer the page or further; the
// highlight near the page or far from it; boxes darker than the page, and boxes whose own
// text is black or white whatever the page's. Plus a few schemes nobody ships, named.
//
// Reproducible from its seed: the same seed gives the same palette on every machine (its
// own generator and colour arithmetic, no library's distributions).
//
//   for (std::uint32_t s : semillasGeneradas()) { QApplication::setPalette(paletaGenerada(s)); ... }
//   ADD_FAILURE() << describePaleta(s);
#include <QColor>
#include <QPalette>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace paletas_generadas {

// splitmix64: a small generator whose sequence is fixed by its seed.
class Azar {
public:
    explicit Azar(std::uint64_t semilla) : estado_(semilla * 0x9E3779B97F4A7C15ull + 0x74) {}
    std::uint64_t siguiente()
    {
        std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1), from 53 bits.
    double uno() { return double(siguiente() >> 11) * (1.0 / 9007199254740992.0); }
    double entre(double a, double b) { return a + (b - a) * uno(); }
    bool moneda(double p = 0.5) { return uno() < p; }

private:
    std::uint64_t estado_;
};

// sRGB relative luminance of 8-bit channels.
inline double lineal(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luz(QRgb p) { return 0.2126 * lineal(qRed(p)) + 0.7152 * lineal(qGreen(p)) + 0.0722 * lineal(qBlue(p)); }

inline double razon(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// HSL (hue 0..1, saturation and lightness 0..1) to 8-bit RGB, in its own arithmetic.
inline QRgb hsl(double h, double s, double l)
{
    const auto canal = [&](double t) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        t -= std::floor(t);
        double v;
        if (t < 1.0 / 6) v = p + (q - p) * 6 * t;
        else if (t < 0.5) v = q;
        else if (t < 2.0 / 3) v = p + (q - p) * (2.0 / 3 - t) * 6;
        else v = p;
        return std::clamp(int(std::lround(v * 255)), 0, 255);
    };
    return qRgb(canal(h + 1.0 / 3), canal(h), canal(h - 1.0 / 3));
}

// The colour of hue `h` and saturation `s` whose luminance is nearest `objetivo`.
inline QRgb conLuz(double h, double s, double objetivo)
{
    double bajo = 0, alto = 1;
    for (int i = 0; i < 40; ++i) {
        const double medio = (bajo + alto) / 2;
        (luz(hsl(h, s, medio)) < objetivo ? bajo : alto) = medio;
    }
    const QRgb a = hsl(h, s, bajo), b = hsl(h, s, alto);
    return std::abs(luz(a) - objetivo) <= std::abs(luz(b) - objetivo) ? a : b;
}

// The luminance `c`:1 from `l`, lighter or darker; clamped to 0..1.
inline double aRazon(double l, double c, bool masClara)
{
    return std::clamp(masClara ? (l + 0.05) * c - 0.05 : (l + 0.05) / c - 0.05, 0.0, 1.0);
}

// The most contrast a colour lighter (darker) than `l` can have with it.
inline double sitio(double l, bool haciaLaLuz) { return haciaLaLuz ? razon(l, 1.0) : razon(l, 0.0); }

// Each group's 21 colours, in the order of QPalette::ColorRole.
using Grupo = std::array<QRgb, 21>;

inline QPalette dePaletas(const Grupo& activa, const Grupo& inhabilitada, const Grupo& inactiva)
{
    QPalette p;
    const std::pair<QPalette::ColorGroup, const Grupo*> grupos[] = {
        {QPalette::Active, &activa}, {QPalette::Disabled, &inhabilitada}, {QPalette::Inactive, &inactiva}};
    for (const auto& [g, colores] : grupos)
        for (std::size_t rol = 0; rol < colores->size(); ++rol)
            p.setColor(g, static_cast<QPalette::ColorRole>(rol), QColor::fromRgba((*colores)[rol]));
    return p;
}

// A button's shades as a desktop derives them from its face (lighter and darker steps).
inline QRgb aclara(QRgb c, int por) { return QColor(c).lighter(por).rgb(); }
inline QRgb oscurece(QRgb c, int por) { return QColor(c).darker(por).rgb(); }

struct Esquema {
    QRgb pagina, texto, textoInhabilitado, boton, caja, cajaInhabilitada, resaltado, textoResaltado;
    // The boxes' own text where it is not the page's (none: the page's).
    QRgb textoCaja = 0;
};

// A scheme's groups as a colour-scheme file lists them: the disabled group differs in its
// texts and boxes, the inactive one is the active one.
inline QPalette dePaleta(const Esquema& e)
{
    const double lp = luz(e.pagina);
    const bool oscura = luz(e.texto) > lp;
    const QRgb alterna = e.caja == e.pagina ? e.boton : e.pagina;
    const QRgb sugerencia = oscura ? 0xff3f3f36 : 0xffffffdc;
    const QRgb textoSugerencia = oscura ? 0xffffffff : 0xff000000;
    const QRgb enlace = oscura ? 0xff4ca8ff : 0xff0000ff;
    const QRgb textoCaja = e.textoCaja ? e.textoCaja : e.texto;
    const auto grupo = [&](QRgb texto, QRgb caja, QRgb enCaja) {
        const QRgb tenue = qRgba(qRed(texto), qGreen(texto), qBlue(texto), 0x80);
        return Grupo{texto,
                     e.boton,
                     aclara(e.boton, 150),
                     aclara(e.boton, 125),
                     oscurece(e.boton, 200),
                     oscurece(e.boton, 150),
                     enCaja,
                     oscura ? 0xffffffff : 0xff000000,
                     texto,
                     caja,
                     e.pagina,
                     0xff000000,
                     e.resaltado,
                     e.textoResaltado,
                     enlace,
                     0xffa70b06,
                     alterna,
                     0xff000000,
                     sugerencia,
                     textoSugerencia,
                     tenue};
    };
    const Grupo activa = grupo(e.texto, e.caja, textoCaja);
    return dePaletas(activa, grupo(e.textoInhabilitado, e.cajaInhabilitada, e.textoInhabilitado), activa);
}

// How the seed's scheme is made: its modes, then its colours.
inline Esquema esquemaDe(std::uint32_t semilla)
{
    Azar azar(semilla);
    // Modes cycle with the seed so that any run of consecutive seeds meets each of them.
    const int inhabilitado = int(semilla % 3);        // 0 nearer the page, 1 alike, 2 further
    const bool botonClaro = (semilla / 3) % 2 == 0;   // the button's face lighter than the page
    const bool cajaComoPagina = (semilla / 6) % 2 == 0;
    const bool resaltadoCerca = (semilla / 12) % 2 == 0;
    // The page's lightness spread evenly over consecutive runs of 48 seeds, from black to white.
    const double claridad = ((semilla * 29u) % 48u + azar.uno()) / 48.0;
    const double lp = std::pow(claridad, 2.2);
    const double tono = azar.uno();
    const double saturacion = azar.moneda(0.4) ? 0.0 : azar.entre(0.05, 0.7);
    Esquema e{};
    e.pagina = conLuz(tono, saturacion, lp);
    const double lpag = luz(e.pagina);

    // The text: on the side with more room, now and then on the other where it has 3:1.
    bool textoClaro = sitio(lpag, true) >= sitio(lpag, false);
    if (sitio(lpag, !textoClaro) >= 3.2 && azar.moneda(0.2)) textoClaro = !textoClaro;
    const double maximo = sitio(lpag, textoClaro);
    const double cTexto = std::min(maximo, 3.0 * std::pow(std::max(1.0, maximo / 3.0), azar.uno()));
    const double tonoTexto = azar.moneda() ? tono : azar.uno();
    const double satTexto = azar.moneda(0.5) ? 0.0 : azar.entre(0.05, 0.5);
    e.texto = conLuz(tonoTexto, satTexto, aRazon(lpag, cTexto, textoClaro));
    const double lt = luz(e.texto);
    const double cReal = razon(lt, lpag);

    // The scheme's own disabled text.
    if (inhabilitado == 0) {
        const double c = std::max(1.2, std::pow(cReal, azar.entre(0.35, 0.8)));
        e.textoInhabilitado = conLuz(tonoTexto, satTexto * 0.6, aRazon(lpag, c, textoClaro));
    } else if (inhabilitado == 1) {
        e.textoInhabilitado = e.texto;
    } else {
        // Beyond the text from the page where there is room; else the text's own luminance
        // in another hue (a disabled text the scheme did not make fainter).
        const double resto = sitio(lt, textoClaro);
        const double c = resto > 1.15 ? std::pow(resto, azar.entre(0.5, 1.0)) : 1.0;
        e.textoInhabilitado = conLuz(azar.uno(), azar.entre(0.0, 0.4), aRazon(lt, c, textoClaro));
    }

    // The buttons' face (tab pages and shades): lighter or darker than the page where
    // there is room, else the other way.
    bool claro = botonClaro;
    if (sitio(lpag, claro) < 1.12) claro = !claro;
    const double cBoton = std::min(sitio(lpag, claro), azar.entre(1.05, 1.8));
    e.boton = conLuz(tono, saturacion, aRazon(lpag, cBoton, claro));

    // Boxes: the page's colour (or all but), or apart from it on either side, now and
    // then white or black.
    if (cajaComoPagina) {
        e.caja = azar.moneda(0.5) ? e.pagina : conLuz(tono, saturacion, aRazon(lpag, azar.entre(1.0, 1.1), azar.moneda()));
    } else if (azar.moneda(0.25)) {
        e.caja = textoClaro ? 0xff000000 : 0xffffffff;
        if (razon(luz(e.caja), lt) < 3.0) e.caja = textoClaro ? 0xff101010 : 0xfff0f0f0;
    } else {
        bool lado = azar.moneda();
        if (sitio(lpag, lado) < 1.2) lado = !lado;
        e.caja = conLuz(tono, saturacion * 0.8, aRazon(lpag, std::min(sitio(lpag, lado), azar.entre(1.15, 2.5)), lado));
    }
    // The disabled boxes: like the enabled ones, the page's colour, or further from it.
    switch (int(azar.uno() * 3)) {
    case 0: e.cajaInhabilitada = e.caja; break;
    case 1: e.cajaInhabilitada = e.pagina; break;
    default: {
        const double lc = luz(e.caja);
        const bool lado = lc == lpag ? !textoClaro : lc > lpag;
        e.cajaInhabilitada = conLuz(tono, saturacion, aRazon(lc, std::min(sitio(lc, lado), 1.25), lado));
    }
    }

    // The highlight: a saturated colour near the page's luminance or far from it.
    const double tonoResaltado = azar.uno();
    if (resaltadoCerca) {
        e.resaltado = conLuz(tonoResaltado, azar.entre(0.4, 0.9), aRazon(lpag, azar.entre(1.0, 1.4), azar.moneda()));
    } else {
        const bool lado = sitio(lpag, true) >= sitio(lpag, false);
        e.resaltado = conLuz(tonoResaltado, azar.entre(0.4, 0.9), aRazon(lpag, std::min(sitio(lpag, lado), azar.entre(3.0, 8.0)), lado));
    }
    const double lr = luz(e.resaltado);
    e.textoResaltado = razon(lr, 1.0) >= razon(lr, 0.0) ? 0xffffffff : 0xff000000;

    // Past the first 48 seeds, two looks the modes above seldom meet, in turn: boxes darker
    // than their page (a dark desktop's, its boxes sunk below its windows), their disabled
    // back the page's; and boxes whose text stands far from their back, black or white (a
    // high-contrast desktop's), whatever the page's text.
    if (semilla >= 48) {
        if (semilla % 2 == 0 && sitio(lpag, false) >= 1.25) {
            e.caja = conLuz(tono, saturacion * 0.8, aRazon(lpag, std::min(sitio(lpag, false), 1.25 + (semilla % 8) * 0.1), false));
            e.cajaInhabilitada = e.pagina;
        }
        if ((semilla / 2) % 2 == 0) {
            const double lc = luz(e.caja);
            e.textoCaja = razon(lc, 1.0) >= razon(lc, 0.0) ? 0xffffffff : 0xff000000;
        }
    }
    return e;
}

inline std::string hex(QRgb c)
{
    char t[8];
    std::snprintf(t, sizeof t, "#%02X%02X%02X", qRed(c), qGreen(c), qBlue(c));
    return t;
}

inline std::string ratioTexto(QRgb a, QRgb b)
{
    char t[16];
    std::snprintf(t, sizeof t, "%.2f:1", razon(luz(a), luz(b)));
    return t;
}

} // namespace paletas_generadas

// Reproducible from its seed: the same seed gives the same palette on every machine.
inline QPalette paletaGenerada(std::uint32_t semilla)
{
    return paletas_generadas::dePaleta(paletas_generadas::esquemaDe(semilla));
}

// One line: the seed and the main colours, printed on a failure.
inline std::string describePaleta(std::uint32_t semilla)
{
    using namespace paletas_generadas;
    const Esquema e = esquemaDe(semilla);
    return "generated palette, seed " + std::to_string(semilla) + " (PALETA_SEMILLA=" + std::to_string(semilla) +
           "): page " + hex(e.pagina) + ", text " + hex(e.texto) + " (" + ratioTexto(e.texto, e.pagina) +
           "), disabled text " + hex(e.textoInhabilitado) + " (" + ratioTexto(e.textoInhabilitado, e.pagina) +
           "), button " + hex(e.boton) + " (" + ratioTexto(e.boton, e.pagina) + "), box " + hex(e.caja) + " (" +
           ratioTexto(e.caja, e.pagina) + ")" + (e.textoCaja ? ", box text " + hex(e.textoCaja) : std::string()) +
           ", disabled box " + hex(e.cajaInhabilitada) + ", highlight " +
           hex(e.resaltado) + " (" + ratioTexto(e.resaltado, e.pagina) + ")";
}

// The seeds a census goes over: 56, fixed, each mode met in pages from black to white, the
// last 8 with the looks of boxes past the first 48; PALETA_SEMILLA=<n> narrows them to that one.
inline std::vector<std::uint32_t> semillasGeneradas()
{
    if (const char* una = std::getenv("PALETA_SEMILLA"); una && *una)
        return {std::uint32_t(std::strtoul(una, nullptr, 10))};
    std::vector<std::uint32_t> r;
    for (std::uint32_t s = 0; s < 56; ++s) r.push_back(s);
    return r;
}

// Schemes no desktop ships, which users make: each by name.
//  - "solarized dark": a dark blue-green page, grey-blue text, a fainter disabled text,
//    lighter buttons' faces (tab pages shaded lighter than the page);
//  - "dark blue-grey": a blue-grey page with boxes a little darker, light grey text;
//  - "light reversed disabled": a light page whose own disabled text is darker than its
//    enabled one.
inline std::vector<std::pair<std::string, QPalette>> esquemasNombrados()
{
    using namespace paletas_generadas;
    return {
        {"solarized dark",
         dePaleta({0xff002b36, 0xff839496, 0xff586e75, 0xff073642, 0xff073642, 0xff002b36, 0xff268bd2, 0xfffdf6e3})},
        {"dark blue-grey",
         dePaleta({0xff3b4a56, 0xffd0d8de, 0xff9aa6ae, 0xff485a68, 0xff34424d, 0xff34424d, 0xff5a7da0, 0xffffffff})},
        {"light reversed disabled",
         dePaleta({0xffe8e8e8, 0xff5a5a5a, 0xff000000, 0xffd8d8d8, 0xffffffff, 0xffffffff, 0xff3daee9, 0xffffffff})},
    };
}
