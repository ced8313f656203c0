#pragma once

#include "CuentasDeColor.h"
#include "FondosDibujados.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QWidget;

// Keeps every text a person reads legible, whatever the desktop's palette and whatever
// back colour a screen gives its controls: the value of an entry box (enabled, locked or
// disabled), a label or a frame's caption, a button's caption, a tab's, a list's or
// grid's cells and headers, the menu bar. Wherever a text, as its letters are drawn, and
// the colour it is drawn on stand less than kContrasteMinimo apart, the text is moved
// toward black or white until they do; back colours stay as the screen and the desktop
// give them, but where a disabled control would show a value or a choice on the same
// colour as its enabled twin: a disabled box's back, check or option box's square and
// list's face differ from the enabled one's (the face as the style shades it), as a disabled
// box's back does on the desktop's light palette, moving from it toward what surrounds the
// control and never away from that, so that the enabled ones are those that look like
// inputs; and a box no one can reach or type into (a total the screen works out) is drawn
// as a disabled box, its back and its text, not like one that takes input. A list of items
// and a grid take a disabled back as a box does. A back a screen gives a locked box (a grey)
// stands only where it is no plainer to see than an enabled box beside it (a light
// desktop); elsewhere the desktop's disabled back, stepped so, does. Where the desktop's
// boxes are the colour of its windows (a high-contrast desktop), or a control's back stands
// within kFondoCercano of its page and the desktop's boxes are not white, an enabled box's
// frame, square or circle and a list's face's frame stand kMarcoMinimo from their page,
// the window active or not: they tell where to type, and a disabled one is never the
// plainer to see. A tab bar's disabled tabs stand on their page's side of the enabled ones.
// Smoothed letters (on a scaled screen) reach their own colour only where a stroke covers
// a whole pixel: there a text's colour is taken as dark as its faintest letter is drawn
// (LetraPantallas::tinta), though never so far that a disabled text looks like its
// enabled one, as a person sees their letters' ink (LetraPantallas::tintaMedia): the
// disabled state stays plain to see. Installed on the application
// (ArranqueQt), it looks at each widget once it is made, when it is polished (before it
// first shows), and whenever its palette or font changes after that, so a screen only sets
// the colours it wants.
// This is the rule by kind of control: what of the scheme each kind keeps and what it
// changes. The colour arithmetic it works with is CuentasDeColor's; what a control is seen
// against, as the style draws it, FondosDibujados's.
class CajasLegibles : public QObject, public CuentasDeColor, public FondosDibujados {
    Q_OBJECT
public:
    using QObject::QObject;

    // A disabled list's face and an enabled one's stand at least this far apart as the style
    // paints them (the mean of their shades), as their colours stand kFondoDistinto.
    static constexpr double kCaraDistinta = 1.12;
    // Where an enabled box's back cannot stand apart from its page, its frame stands at
    // least this far from the page (3:1).
    static constexpr double kMarcoMinimo = 3.0;
    // A control's back this near its page's colour does not tell where to type by itself.
    static constexpr double kFondoCercano = 1.5;

    // Corrects the text colours of one widget in every colour group (nothing for a widget
    // that shows no text of its own), for its font as drawn on its screen, by the rule for
    // its kind of control.
    void ajusta(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The colour of `rol` in `grupo` the widget would show but for this filter; nothing
    // where the screen chose it.
    static std::optional<QColor> natural(const QWidget* widget, const QPalette& paleta, QPalette::ColorGroup grupo,
                                         QPalette::ColorRole rol);
    // The colours of `paleta` the screen chose for `widget`: set on it, and not as this
    // filter last gave them.
    static QPalette::ResolveMask elegidosPorLaPantalla(const QWidget* widget, const QPalette& paleta);
    // The palette a widget is to be worked on from: its own, but where a desktop's theme
    // handed it the whole scheme as its own (every colour the application's palette sets, as
    // it sets it), the colours the screen chose as the rule last found them, the rest
    // inherited again, as a fresh widget has them.
    static QPalette sinElEsquemaDado(const QWidget* widget, const QPalette& heredada);
    // Remembers as this filter's every colour `paleta` sets but those the screen chose.
    static void recuerdaLoDado(QWidget* widget, const QPalette& paleta, QPalette::ResolveMask delaPantalla);
    // Gives the widget's `rol` in `grupo` this filter's colour, and remembers it gave it.
    static void pon(QWidget* widget, QPalette& paleta, QPalette::ColorGroup grupo, QPalette::ColorRole rol,
                    const QColor& color);
    // Corrects the disabled texts of `paleta` (and the enabled ones where they need room
    // that the disabled ones alone cannot make: the desktop's own enabled text, legible on
    // its backs, is kept wherever they can); false where a disabled text cannot stand both
    // legible and kTextoDistinto apart as its letters ink. Remembers what it worked out for
    // all that the correction reads.
    bool ajustaInhabilitados(const QWidget* widget, QPalette& paleta, double tinta, double media);
    // The same, worked out anew.
    static bool corrigeInhabilitados(const QWidget* widget, QPalette& paleta, double tinta, double media);

    // What the rule for every kind of control shares (the widget, how its letters ink, the
    // palette worked on and the one it inherits), and a disabled back worked out.
    struct Ajuste;
    struct FondoCerrado;

    // The rule for each kind of control, each saying what of the scheme it keeps and what it
    // changes: a box that takes input (and a list of items or a grid), a box that shows a
    // value no one types, a check or option box, a list that cannot be typed into, a tab
    // bar, a button, and a caption (a label, a frame's, any other text a widget draws).
    void ajustaCaja(Ajuste& a);
    void ajustaValor(Ajuste& a);
    void ajustaCuadro(Ajuste& a);
    void ajustaLista(Ajuste& a);
    void ajustaPestanas(Ajuste& a);
    void ajustaBoton(Ajuste& a);
    void ajustaLeyenda(Ajuste& a);

    // The steps the kinds share. A disabled back unlike the enabled one's (a box's or a
    // square's given), and what it was worked out from.
    static FondoCerrado fondoCerrado(Ajuste& a, QPalette::ColorRole rol);
    // The scheme's own `rol` in `grupo` given back where this filter had moved it; false
    // where the screen chose it.
    static bool vuelveAlEsquema(Ajuste& a, QPalette::ColorGroup grupo, QPalette::ColorRole rol);
    // The frame as the scheme draws it, a disabled one no plainer to see than the enabled one.
    static void marcoDelEsquema(Ajuste& a);
    // Both: the scheme's `rol` in the active and inactive groups, and its frame.
    static void fondoYMarcoDelEsquema(Ajuste& a, QPalette::ColorRole rol);
    // The enabled frame moved to stand kMarcoMinimo from `pagina`: the window colour it is
    // drawn from.
    static QColor marcaElMarco(Ajuste& a, QPalette::ColorGroup grupo, const QColor& pagina);
    // A check or option box's disabled square, mark and (an option's) circle's back.
    static void cuadroNoMasVisible(Ajuste& a, const FondoCerrado& fondo);
    static void circuloApartado(Ajuste& a, QPalette::ColorGroup grupo, const QColor& pagina);
    static void marcaCerrada(Ajuste& a);
    // The enabled texts legible on what they are drawn on; `heredables`: colours the widgets
    // inside this one inherit (a frame's caption), remembered as this filter's.
    static void textosHabilitados(Ajuste& a, bool heredables = false);
    // The disabled texts legible and fainter than the enabled ones; for a control with a
    // disabled face, `caraConLugar` moves that face where the texts alone leave no room.
    void textosInhabilitados(Ajuste& a, const std::function<void(QPalette&)>& caraConLugar = {});
    // A disabled box whose screen's back gave way to the desktop's disabled back: its
    // disabled value no plainer to see there than the desktop's enabled box's.
    void valorNoMasVisibleQueElGemelo(Ajuste& a, const FondoCerrado& fondo);
    // The palette with the disabled face moved as little as leaves the disabled caption room.
    std::optional<QPalette> caraConLugar(const Ajuste& a, const QColor& cara, const std::vector<QColor>& extremos,
                                         const std::function<bool(const QColor&)>& admitida);
    // A tab's disabled caption where no face leaves it room.
    void leyendaSinLugar(const Ajuste& a, const QColor& cara, const QColor& abierta, const QColor& alrededor,
                         QPalette& inhabilitada);

    // How a font's letters ink on a screen's scale: LetraPantallas::tinta and tintaMedia.
    struct Tintas {
        double tinta = 1.0;
        double media = 1.0;
    };
    // Of each font on each screen's scale met.
    std::map<std::pair<QString, double>, Tintas> tintas_;
    // What ajustaInhabilitados made of a palette, by all it looked at (the palette, the texts
    // the widget draws and what on, a tab bar or not, how its letters ink): the palette
    // made and whether the texts stand apart. Many controls of a window ask alike.
    struct Inhabilitados {
        QPalette paleta;
        bool distintos = true;
    };
    std::unordered_map<std::string, Inhabilitados> inhabilitados_;
    // The widget this filter is giving its palette, while it does.
    const QWidget* dandoPaleta_ = nullptr;
};
