#pragma once

#include <QColor>
#include <QObject>

class QWidget;

// Keeps the value of every entry box legible, enabled, locked or disabled, whatever the
// desktop's palette and whatever back colour a screen gives the box: wherever a box's
// text and its background stand less than kContrasteMinimo apart, the text is moved
// toward black or white until they do. Installed on the application (ArranqueQt), it
// looks at each box when it is first shown and whenever its palette changes, so a
// screen only sets the back colour it wants.
class CajasLegibles : public QObject {
    Q_OBJECT
public:
    // The least contrast ratio between a box's text and its background (4.5:1).
    static constexpr double kContrasteMinimo = 4.5;

    using QObject::QObject;

    // The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by
    // their relative luminance.
    static double contraste(const QColor& a, const QColor& b);
    // The text colour to draw on `fondo`: `texto` itself when it stands out enough, else
    // the nearest mix of it with black or white that does.
    static QColor textoLegible(const QColor& texto, const QColor& fondo);
    // Corrects the palette of one box in every colour group (nothing for other widgets).
    static void ajusta(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
