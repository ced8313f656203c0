#include "CuentasDeColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// A channel's value in linear light, of each of its 256 values.
double canal(int valor)
{
    static const std::array<double, 256> lineal = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return lineal[static_cast<unsigned>(valor) & 0xff];
}

} // namespace

double CuentasDeColor::luminancia(QRgb rgb)
{
    return 0.2126 * canal(qRed(rgb)) + 0.7152 * canal(qGreen(rgb)) + 0.0722 * canal(qBlue(rgb));
}

double CuentasDeColor::luminancia(const QColor& color) { return luminancia(color.rgb()); }

double CuentasDeColor::razonDeLuces(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

QColor CuentasDeColor::mezcla(const QColor& desde, const QColor& hacia, double parte)
{
    const auto paso = [parte](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * parte)); };
    const QRgb a = desde.rgb();
    const QRgb b = hacia.rgb();
    return QColor(paso(qRed(a), qRed(b)), paso(qGreen(a), qGreen(b)), paso(qBlue(a), qBlue(b)));
}

double CuentasDeColor::contraste(const QColor& a, const QColor& b)
{
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CuentasDeColor::textoLegible(const QColor& texto, const QColor& fondo, double tinta)
{
    return textoLegible(texto, std::vector<QColor>{fondo}, tinta);
}

QColor CuentasDeColor::textoLegible(const QColor& texto, const std::vector<QColor>& fondos, double tinta)
{
    // The text at its faintest letter's darkest pixel on each background.
    const auto peor = [&fondos, tinta](const QColor& color) {
        double menor = 21.0;
        for (const QColor& fondo : fondos) menor = std::min(menor, contraste(mezcla(fondo, color, tinta), fondo));
        return menor;
    };
    if (fondos.empty() || peor(texto) >= kContrasteMinimo) return texto;
    // Black or white, whichever stands further from the backgrounds, reaches the minimum
    // on any one background (4.58:1 at worst); the text goes toward it only as far as it
    // must, with a little to spare for the screen's rounding.
    constexpr double kObjetivo = kContrasteMinimo + 0.05;
    const QColor extremo = peor(Qt::black) >= peor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int kPasos = 64;
    for (int paso = 1; paso < kPasos; ++paso) {
        const QColor candidato = mezcla(texto, extremo, static_cast<double>(paso) / kPasos);
        if (peor(candidato) >= kObjetivo) return candidato;
    }
    return extremo;
}

double CuentasDeColor::contrasteDeTinta(const QColor& a, const QColor& fondoA, const QColor& b, const QColor& fondoB,
                                       double media)
{
    return contraste(mezcla(fondoA, a, media), mezcla(fondoB, b, media));
}

QColor CuentasDeColor::textoInhabilitado(const QColor& texto, const Tinta& habilitado, const std::vector<QColor>& fondos,
                                        double tinta, double media)
{
    const QColor fondo = fondos.empty() ? habilitado.fondo : fondos.front();
    // A desktop's disabled colour that stands further from its back than the enabled text
    // does (a scheme whose disabled text is darker than its enabled text on a light page)
    // would make the disabled text the plainer to see: the disabled text is worked out from
    // the enabled one instead, toward its back, whatever the scheme says.
    const QColor propio =
        contraste(texto, fondo) > contraste(habilitado.color, habilitado.fondo) ? habilitado.color : texto;
    // Legible where a stroke inks whole pixels, and at the faintest letter's darkest pixel.
    const QColor entero = textoLegible(propio, fondos);
    const QColor tenue = textoLegible(propio, fondos, tinta);
    // Its letters' ink on the back it is mostly drawn on, against the enabled text's.
    const auto distinto = [&](const QColor& color) {
        return contrasteDeTinta(color, fondo, habilitado.color, habilitado.fondo, media) >= kTintaDistinta;
    };
    if (distinto(tenue)) return tenue;
    if (!distinto(entero)) {
        // Even where its strokes ink whole pixels it looks like the enabled text (a
        // desktop's disabled colour near the enabled one, or letters so smoothed that
        // their ink is far fainter than their colour): it goes back toward its back, as
        // far as makes it fainter, where it stays legible there, else as far as it stays
        // legible; never past the enabled text, away from the back (the enabled text makes
        // the room then).
        const QColor lejos = luminancia(fondo) <= luminancia(habilitado.color) ? QColor(Qt::black) : QColor(Qt::white);
        constexpr int kPasos = 64;
        QColor legible = entero;
        for (int paso = 1; paso <= kPasos; ++paso) {
            const QColor candidato = mezcla(entero, lejos, static_cast<double>(paso) / kPasos);
            if (textoLegible(candidato, fondos) != candidato) return legible;
            if (distinto(candidato)) return candidato;
            legible = candidato;
        }
        return legible;
    }
    // Legible at least where a round letter or a digit drawn alone ("0"), with no
    // straight stroke on a whole pixel, inks its darkest pixel (half way from a whole
    // pixel to the faintest letter's) on the back it is mostly drawn on. A text fainter
    // than that is not read; the room is made elsewhere (the enabled text, a face).
    const QColor suelo =
        fondos.empty() ? entero : textoLegible(entero, std::vector<QColor>{fondos.front()}, (1.0 + tinta) / 2);
    if (!distinto(suelo)) return suelo;
    // A mid-grey back, legible in black and in white, may take faint letters to the other
    // side of it than whole strokes: no colour between the two is legible, the text legible
    // where its strokes ink whole pixels, and told from the enabled one, stands.
    const double claridad = luminancia(fondo);
    if ((luminancia(suelo) - claridad) * (luminancia(tenue) - claridad) < 0) return entero;
    // The faint letters' darkening goes only as far as keeps the text fainter than the
    // enabled one: the furthest colour from `suelo` toward `tenue` that does, to a 256th
    // of the way (less than a unit of any channel), so that correcting the result again
    // finds it as it is.
    int dentro = 0;
    int fuera = 256;
    while (fuera - dentro > 1) {
        const int medio = (dentro + fuera) / 2;
        (distinto(mezcla(suelo, tenue, medio / 256.0)) ? dentro : fuera) = medio;
    }
    return mezcla(suelo, tenue, dentro / 256.0);
}

QColor CuentasDeColor::textoHabilitadoAparte(const Tinta& habilitado, const Tinta& inhabilitado, double media)
{
    // Only toward the black or white beyond it from its back, which stands further from
    // what it is drawn on, and only where that is away from the disabled text (a disabled
    // text all but its colour, both as legible as they can be, counts as on the back's side).
    const QColor& color = habilitado.color;
    const bool claro = luminancia(color) > luminancia(habilitado.fondo);
    const bool masAlla =
        claro ? luminancia(color) < luminancia(inhabilitado.color) : luminancia(color) > luminancia(inhabilitado.color);
    if (masAlla && contraste(color, inhabilitado.color) >= 1.05) return color;
    const QColor extremo = claro ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kPasos = 64;
    for (int paso = 0; paso < kPasos; ++paso) {
        const QColor candidato = mezcla(color, extremo, static_cast<double>(paso) / kPasos);
        if (contrasteDeTinta(candidato, habilitado.fondo, inhabilitado.color, inhabilitado.fondo, media) >=
            kTintaDistinta)
            return candidato;
    }
    return extremo;
}

QColor CuentasDeColor::fondoInhabilitado(const QColor& fondo, const QColor& habilitado, const QColor& alrededor,
                                        double distinto)
{
    // The side of the enabled back that what surrounds it stands on (none where they match).
    const double propia = luminancia(habilitado);
    const double lado = luminancia(alrededor) - propia;
    const auto hacia = [&](const QColor& color) { return lado == 0 || (luminancia(color) - propia) * lado > 0; };
    if (contraste(fondo, habilitado) >= distinto && hacia(fondo)) return fondo;
    // The nearest colour that makes the step on the way from the enabled back to what
    // surrounds it, and on past it to the black or white beyond.
    const auto camino = [&](const QColor& desde, const QColor& hasta) -> std::optional<QColor> {
        constexpr int kPasos = 64;
        for (int paso = 1; paso <= kPasos; ++paso) {
            const QColor candidato = mezcla(desde, hasta, static_cast<double>(paso) / kPasos);
            if (contraste(candidato, habilitado) >= distinto) return candidato;
        }
        return std::nullopt;
    };
    if (lado != 0) {
        const QColor mas = lado > 0 ? QColor(Qt::white) : QColor(Qt::black);
        if (const std::optional<QColor> cerca = camino(habilitado, alrededor)) return *cerca;
        if (const std::optional<QColor> lejos = camino(alrededor, mas)) return *lejos;
    }
    // No room on that side (an enabled back as light as white can be beside a lighter
    // page): the enabled back moved the other way, toward black or white, whichever it
    // stands further from.
    const QColor extremo =
        contraste(habilitado, Qt::black) >= contraste(habilitado, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    return camino(habilitado, extremo).value_or(extremo);
}

QColor CuentasDeColor::haciaSuFondo(const QColor& texto, const QColor& fondo, double tinta,
                                    const std::function<bool(const QColor&)>& demasiado)
{
    constexpr int kPasos = 64;
    QColor movido = texto;
    for (int paso = 1; paso <= kPasos && demasiado(movido); ++paso) {
        const QColor candidato = mezcla(texto, fondo, static_cast<double>(paso) / kPasos);
        if (textoLegible(candidato, fondo, tinta) != candidato) break;
        movido = candidato;
    }
    return movido;
}
