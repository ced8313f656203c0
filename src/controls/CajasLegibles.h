#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class QWidget;

// Keeps every text a person reads legible, whatever the desktop's palette and whatever
// back colour a screen gives its controls: the value of an entry box (enabled, locked or
// disabled), a label or a frame's caption, a button's caption, a tab's, a list's or
// grid's cells and headers, the menu bar. Wherever a text, as its letters are drawn, and
// the colour it is drawn on stand less than kContrasteMinimo apart, the text is moved
// toward black or white until they do; back colours stay as the screen and the desktop
// give them. Smoothed letters (on a scaled screen) reach their own colour only where a
// stroke covers a whole pixel: there a text's colour is taken as dark as its faintest
// letter is drawn (LetraPantallas::tinta). Installed on the application (ArranqueQt), it
// looks at each widget when it is first shown and whenever its palette or font changes,
// so a screen only sets the colours it wants.
class CajasLegibles : public QObject {
    Q_OBJECT
public:
    // The least contrast ratio between a text and its background (4.5:1).
    static constexpr double kContrasteMinimo = 4.5;

    using QObject::QObject;

    // The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by
    // their relative luminance.
    static double contraste(const QColor& a, const QColor& b);
    // A face the style paints from a palette colour (a button, a header, a tab) as its
    // shades: up to half as light again on a dark palette, a little darker on a light one.
    static std::vector<QColor> cara(const QColor& color);
    // The text colour to draw on `fondo`: `texto` itself when it stands out enough, else
    // the nearest mix of it with black or white that does. Letters that ink at their
    // darkest only `tinta` of the text's colour over the background must stand out so.
    static QColor textoLegible(const QColor& texto, const QColor& fondo, double tinta = 1.0);
    // The same on each of several backgrounds at once (a face the style shades): the
    // text stands out from every one of them where black or white can.
    static QColor textoLegible(const QColor& texto, const std::vector<QColor>& fondos, double tinta = 1.0);
    // Corrects the text colours of one widget in every colour group (nothing for a widget
    // that shows no text of its own), for its font as drawn on its screen.
    void ajusta(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // LetraPantallas::tinta of each font on each screen's scale met.
    std::map<std::pair<QString, double>, double> tintas_;
};
