#pragma once

#include <QColor>
#include <QProxyStyle>

#include <vector>

class QPalette;

// Keeps the focus plain to see whatever the desktop's palette and however the focus came
// (a key, a click, the window opening): the control that has the focus is ringed, in a
// colour that stands at least 3:1 from what it is drawn on. An entry box, a list or a
// number box is ringed just inside its frame; a tab bar rings its current tab; a grid or
// a list of items rings its frame and its current cell; a box of many lines its frame, or
// its edge where it has none; a button inside its face (a default button too, which looks
// the same with the focus and without it otherwise); a check or option box around its
// caption; a toolbar's button along its edge. The desktop's style draws everything else
// as before, but its own focus marks of those controls, too faint to see.
// Installed on the application by ArranqueQt, it draws each such control as the control is
// first shown; the application's own style stays (setting another would also forget the
// fonts the desktop gave classes of widgets, which LetraPantallas answers for). Undone
// when it goes.
class MarcaDeFoco : public QProxyStyle {
    Q_OBJECT
public:
    MarcaDeFoco();
    ~MarcaDeFoco() override;

    // The mark's colour under a palette: its highlight, moved toward black or white as far
    // as it must to stand out from a box's back, a button's face as the style shades it and
    // the window.
    static QColor color(const QPalette& palette);
    // The same on the given backgrounds (a chosen cell's highlight, say).
    static QColor color(const QPalette& palette, const std::vector<QColor>& fondos);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // A ring two pixels wide in `color` inside `rect`, its middle line `hondo` pixels in.
    static void marca(QPainter* painter, const QRect& rect, const QColor& color, int hondo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Draws `widget` when it is a control this style marks (nothing for other widgets).
    void marcaCaja(QWidget* widget);
};
