#pragma once

#include <QObject>
#include <QPalette>

#include <functional>

class QWidget;

// Colours a screen gives a part of itself (a back colour, a panel's relief) for the light
// desktop palette it was drawn for: they stand where the desktop's palette is light; where
// it is dark the part keeps the palette's own colours, as every other screen does, and it
// follows the palette when the desktop changes it.
//
//   ColoresPropios::pon(this, [](QPalette& p) { p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); });
class ColoresPropios : public QObject {
public:
    using Cambio = std::function<void(QPalette&)>;

    // `cambio` sets the colours on the part's palette; kept by the part for its life.
    static void pon(QWidget* parte, Cambio cambio);
    // Whether a palette is a light one: its window lighter than the text on it.
    static bool clara(const QPalette& paleta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColoresPropios(QWidget* parte, Cambio cambio);
    void aplica();

    QWidget* parte_;
    Cambio cambio_;
    // The colours `cambio_` sets, as QPalette marks the colours set on it.
    QPalette::ResolveMask propios_ = 0;
    bool aplicando_ = false;
};
