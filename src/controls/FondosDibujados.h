#pragma once

#include <QColor>
#include <QPalette>

#include <vector>

class QComboBox;
class QTabBar;
class QWidget;

// What is drawn behind and around a control, as the style draws it: the page it lies on
// (the nearest widget that paints its back, a tab control's page), that page shaded by the
// group boxes the control lies in, the faces the style paints from a palette colour (a
// button's, a list's, a tab's), a check or option box's square and a box's frame. It
// decides what colours a control's texts, backs and frames are seen against, measured as
// the style paints them (once for each thing painted: PintadoDelEstilo); what they should
// be is CajasLegibles's.
class FondosDibujados {
public:
    // The colours something is drawn on.
    using Fondos = std::vector<QColor>;

    // A face the style paints from a palette colour (a button, a header, a tab) as its
    // shades: up to half as light again on a dark palette, a little darker on a light one.
    static std::vector<QColor> cara(const QColor& color);
    // What lies around `widget` as drawn: the page its parent shows, shaded by each group
    // box it lies in (a widget that fills its own back is looked around, not at).
    static QColor paginaDibujada(const QWidget* widget);

    // What shows behind a widget that paints no background of its own: the nearest widget
    // that does, the window at the latest; a tab page shows the page its tab control paints.
    // A disabled control lies on a page drawn as enabled, its window active or not: both.
    static Fondos detras(const QWidget* widget, QPalette::ColorGroup grupo);
    // `pagina` shaded by the frame of each group box that `widget` lies in (one within another
    // shades the other's shade), as the style draws them over it.
    static QColor sombreadaPorSusMarcos(const QWidget* widget, QColor pagina);
    // What lies around a control as drawn: what shows behind it, shaded by the group boxes it
    // lies in.
    static QColor alrededorDibujado(const QWidget* widget);
    // How far a check or option box's square (circle), unchecked, as the style draws it with
    // the back `fondo` under `paleta` in `grupo` on `pagina`, stands from that page: its
    // strongest pixel.
    static double marcaDibujada(const QWidget* marca, QPalette paleta, QPalette::ColorGroup grupo, const QColor& fondo,
                                const QColor& pagina);
    // The mean relative luminance of a list's face as the style paints it from `cara` in
    // `grupo` under `paleta` (the one being worked out for it, not the one it had before), at
    // the list's size and scale: the field its item shows in, shading and all. A face the
    // style shades alike along each row of its field (a shade from top to bottom) is the same
    // at every width: measured once for all the lists of a height.
    static double caraPintada(const QComboBox* lista, const QPalette& paleta, const QColor& cara,
                              QPalette::ColorGroup grupo);
    // The colours the style fills a tab that is not the current one with (a disabled tab never
    // is), as it paints it under `paleta` in `grupo`.
    static Fondos pestanaDeFondo(const QTabBar* barra, const QPalette& paleta, QPalette::ColorGroup grupo);
    // The mean luminance of a tab's face as the style draws it from `cara` under `paleta` in
    // `grupo` (which it may lighten and wash out: far apart as drawn where the colours are a
    // step apart).
    static double pestanaPintada(const QTabBar* barra, const QPalette& paleta, const QColor& cara,
                                 QPalette::ColorGroup grupo);
    // What lies around a tab bar, as drawn: behind its tab control, or behind itself.
    static QColor alrededor(const QTabBar* barra);
    // The frame a style draws around a box, a square or a list's face from a window's colour.
    static QColor marcoDelEstilo(const QColor& ventana);
    static QColor marcoDelEstilo(const QPalette& p, QPalette::ColorGroup g);
};
