#pragma once

#include <QColor>
#include <QObject>

#include <vector>

class QWidget;

// Keeps every text a person reads legible, whatever the desktop's palette and whatever
// back colour a screen gives its controls: the value of an entry box (enabled, locked or
// disabled), a label or a frame's caption, a button's caption, a tab's, a list's or
// grid's cells and headers, the menu bar. Wherever a text and the colour it is drawn on
// stand less than kContrasteMinimo apart, the text is moved toward black or white until
// they do; back colours stay as the screen and the desktop give them. Installed on the
// application (ArranqueQt), it looks at each widget when it is first shown and whenever
// its palette changes, so a screen only sets the colours it wants.
class CajasLegibles : public QObject {
    Q_OBJECT
public:
    // The least contrast ratio between a text and its background (4.5:1).
    static constexpr double kContrasteMinimo = 4.5;

    using QObject::QObject;

    // The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by
    // their relative luminance.
    static double contraste(const QColor& a, const QColor& b);
    // The text colour to draw on `fondo`: `texto` itself when it stands out enough, else
    // the nearest mix of it with black or white that does.
    static QColor textoLegible(const QColor& texto, const QColor& fondo);
    // The same on each of several backgrounds at once (a face the style shades): the
    // text stands out from every one of them where black or white can.
    static QColor textoLegible(const QColor& texto, const std::vector<QColor>& fondos);
    // Corrects the text colours of one widget in every colour group (nothing for a widget
    // that shows no text of its own).
    static void ajusta(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
