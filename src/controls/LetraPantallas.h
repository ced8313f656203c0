#pragma once

#include <QFont>
#include <QObject>

#include <utility>

// The font every screen of the module is laid out for, kept whatever font the desktop
// gives: the screens place and size their controls in fixed units, for the dialog font
// of 8.25 points. The desktop's font (a platform theme, a settings tool) may be set
// before the program starts (for the application and for classes of widgets), right
// after, or at any time while it runs; the desktop's fonts of classes are forgotten at
// start, and whenever the application's font changes to anything else, the screens'
// font is set again, so no text outgrows the room its control was made with.
// A screen that gives a control its own size or weight (a bold caption, a larger
// message) sets only that, on top of this font. Undone when it goes.
class LetraPantallas : public QObject {
    Q_OBJECT
public:
    // The size, in points, the screens were made for.
    static constexpr double kPuntos = 8.25;

    explicit LetraPantallas(QObject* parent = nullptr);
    LetraPantallas(const LetraPantallas&) = delete;
    LetraPantallas& operator=(const LetraPantallas&) = delete;
    ~LetraPantallas() override;

    // The screens' font: the dialog font at kPuntos, drawn with Liberation Sans, as it
    // is drawn on the primary screen...
    static QFont fuente();
    // ... or on a screen of this many device pixels to a pixel of the window.
    static QFont fuente(double escala);
    // How dark the faintest letter or digit of `letra` is drawn at its darkest pixel, on a
    // screen of `escala` device pixels to a pixel of the window: the share of the text's
    // own colour that pixel takes over the background, from 0 to 1. Letters drawn on whole
    // pixels ink whole pixels (1); smoothed letters whose strokes fall across two pixels,
    // less.
    static double tinta(const QFont& letra, double escala);
    // How dark the letters of `letra` are drawn on the whole, as a person sees their ink:
    // the mean share of the text's colour over the background in the pixels a letter
    // covers (a tenth of a pixel and more). 1 for letters drawn on whole pixels; less
    // for smoothed ones, whose edges ink the pixels they cross in part.
    static double tintaMedia(const QFont& letra, double escala);
    // The two at once (tinta, tintaMedia), from one drawing of the letters.
    static std::pair<double, double> tintas(const QFont& letra, double escala);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aplica();

    QFont anterior_;
    bool aplicando_ = false;
};
