#pragma once

#include <QColor>
#include <QProxyStyle>

class QPalette;

// Keeps the focus of a box plain to see whatever the desktop's palette: the box that has
// the focus (an entry box, a list, a number box) is ringed, just inside its frame, in a
// colour that stands at least 3:1 from the box's back and from the window around it. The
// desktop's style draws everything else as before. Installed on the application by
// ArranqueQt, it draws each box as the box is first shown; the application's own style
// stays (setting another would also forget the fonts the desktop gave classes of widgets,
// which LetraPantallas answers for). Undone when it goes.
class MarcaDeFoco : public QProxyStyle {
    Q_OBJECT
public:
    MarcaDeFoco();
    ~MarcaDeFoco() override;

    // The mark's colour under a palette: its highlight, moved toward black or white
    // as far as it must to stand out from the box's back and the window.
    static QColor color(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Draws `widget` when it is a box (nothing for other widgets).
    void marcaCaja(QWidget* widget);
    static void marca(const QStyleOption* option, QPainter* painter);
};
