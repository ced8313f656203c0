#pragma once

#include <QRect>

#include <optional>

class QWidget;
struct xcb_connection_t;

// What the X server, rather than the window system's idea of it, says of a top-level window,
// for the window managers that do not keep the program told: each answers nothing, or does
// nothing, off X11 or for a window not yet created there.
class VentanaX11 {
public:
    // Where the X server has the window's client area, in its own pixels. A round trip.
    static std::optional<QRect> dondeEsta(const QWidget* ventana);

    // Tells the program where the X server has the window, where that is not where the window
    // system last said (a window manager that moves a frame it has just drawn without sending
    // the window the notice it is owed): the notice is sent to the window itself. Answers whether
    // it was sent; the window's move comes with it.
    static bool avisaDondeEsta(const QWidget* ventana);

    // Waits, at the most `tope` milliseconds, until the window manager has let go of a window the
    // program has hidden, before the window is shown again: one mapped while its manager still
    // holds it is lost by some (never framed, never on the screen).
    static void esperaQueLaSuelte(const QWidget* ventana, int tope = 2000);

private:
    // avisaDondeEsta with the X server held on `conexion`.
    static bool avisaSinSoltar(const QWidget* ventana, xcb_connection_t* conexion);
};
