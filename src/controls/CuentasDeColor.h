#pragma once

#include <QColor>

#include <functional>
#include <vector>

// The colour arithmetic that keeps texts legible (CajasLegibles works with it): how far
// apart two colours stand, by their relative luminance and as letters ink them; the colour
// a text takes to stand out from what it is drawn on; and the steps a disabled text and a
// disabled back take from their enabled twins. It decides from the colours it is given
// alone: no widget, no style, no palette.
class CuentasDeColor {
public:
    // The least contrast ratio between a text and its background (4.5:1).
    static constexpr double kContrasteMinimo = 4.5;

    // The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by
    // their relative luminance.
    static double contraste(const QColor& a, const QColor& b);
    // The text colour to draw on `fondo`: `texto` itself when it stands out enough, else
    // the nearest mix of it with black or white that does. Letters that ink at their
    // darkest only `tinta` of the text's colour over the background must stand out so.
    static QColor textoLegible(const QColor& texto, const QColor& fondo, double tinta = 1.0);
    // The same on each of several backgrounds at once (a face the style shades): the
    // text stands out from every one of them where black or white can.
    static QColor textoLegible(const QColor& texto, const std::vector<QColor>& fondos, double tinta = 1.0);
    // A disabled text and its enabled one (their luminance) stand at least this far apart,
    // so the disabled state is seen at a glance...
    static constexpr double kTextoDistinto = 1.5;
    // ... and a disabled box's back (a list's face, a check box's square) and an enabled
    // one's at least this far: the light desktop palette's own step (#FFFFFF to #EFEFEF,
    // 1.15:1) passes.
    static constexpr double kFondoDistinto = 1.12;

    // A text's colour and the back it is mostly drawn on.
    struct Tinta {
        QColor color;
        QColor fondo;
    };
    // How far apart two texts look as their letters ink, each on its back: each letter's
    // pixels take on the whole `media` of its colour over the back
    // (LetraPantallas::tintaMedia); the colours' own contraste where letters ink whole
    // pixels (1).
    static double contrasteDeTinta(const QColor& a, const QColor& fondoA, const QColor& b, const QColor& fondoB,
                                   double media = 1.0);
    // The colour of a disabled text drawn on `fondos` (mostly on the first): legible as
    // textoLegible makes it, but the faint letters' darkening goes only as far as keeps its
    // ink kTextoDistinto from the enabled text's (contrasteDeTinta), though always as far
    // as a round letter drawn alone needs. Where even a text whose strokes ink whole
    // pixels cannot be both, it is kept as faint as that legibility allows. It stands on its
    // back's side of the enabled text, never beyond it: a desktop's disabled colour further
    // from the back than the enabled text (a light scheme whose disabled text is the darker)
    // is worked out from the enabled text instead.
    static QColor textoInhabilitado(const QColor& texto, const Tinta& habilitado, const std::vector<QColor>& fondos,
                                    double tinta = 1.0, double media = 1.0);
    // The enabled text's colour moved away from the disabled one's, toward the black or
    // white beyond it from its back, until their ink stands kTextoDistinto apart (that black or
    // white where they cannot); unchanged where that would bring it nearer the disabled one.
    static QColor textoHabilitadoAparte(const Tinta& habilitado, const Tinta& inhabilitado, double media = 1.0);
    // The back of a disabled box, which recedes toward what surrounds it (`alrededor`, its
    // page or frame) so that the enabled boxes are the ones that look like inputs: `fondo`
    // where it stands `distinto` from the enabled back `habilitado` on the side of it that
    // `alrededor` stands on (nearer to it, or past it); else the nearest colour that does on
    // the way from `habilitado` to `alrededor` and on past it to the black or white beyond;
    // where that side leaves no room, `habilitado` moved the other way.
    static QColor fondoInhabilitado(const QColor& fondo, const QColor& habilitado, const QColor& alrededor,
                                    double distinto = kFondoDistinto);
    // A disabled text moved from `texto` toward its back `fondo`, step by step while it stands
    // `demasiado` plain to see there, as far as it stays legible on that back (letters inking
    // `tinta`): the legibility comes first.
    static QColor haciaSuFondo(const QColor& texto, const QColor& fondo, double tinta,
                               const std::function<bool(const QColor&)>& demasiado);

    // A colour's relative luminance, from 0 (black) to 1 (white).
    static double luminancia(QRgb rgb);
    static double luminancia(const QColor& color);
    // The contrast ratio of two relative luminances.
    static double razonDeLuces(double a, double b);
    // The colour `parte` of the way from `desde` to `hacia`, channel by channel.
    static QColor mezcla(const QColor& desde, const QColor& hacia, double parte);

protected:
    // How far apart a disabled text's ink is put from the enabled one's, the same at every
    // scale: a little past kTextoDistinto where letters are smoothed (`media` under 1), as a
    // word's few letters ink unlike the mean of all letters and two words drawn at different
    // places fall on the pixels differently; and as far where they ink whole pixels, where
    // light letters on a dark back (#C2C2C2 beside #F0F0F0, 1.56:1) read almost alike.
    static constexpr double kTintaDistinta = kTextoDistinto + 0.2;
};
