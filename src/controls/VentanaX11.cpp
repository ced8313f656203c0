#include "VentanaX11.h"

#include "XcbReply.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The program's connection to the X server, where the window has a window there.
xcb_connection_t* conexionDe(const QWidget* ventana)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !ventana->windowHandle() || !ventana->testAttribute(Qt::WA_WState_Created)) return nullptr;
    return x11->connection();
}

// Whether a window manager holds the window: it gave the window a state other than withdrawn
// and has not taken it back.
bool laTiene(xcb_connection_t* conexion, xcb_window_t id, xcb_atom_t estado)
{
    const auto r = own(xcb_get_property_reply(
        conexion, xcb_get_property(conexion, false, id, estado, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return false;
    std::uint32_t valor = 0;
    std::memcpy(&valor, xcb_get_property_value(r.get()), sizeof valor);
    // 0: withdrawn.
    return valor != 0;
}

} // namespace

std::optional<QRect> VentanaX11::dondeEsta(const QWidget* ventana)
{
    xcb_connection_t* conexion = conexionDe(ventana);
    if (!conexion) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(ventana->winId());
    const auto geometria = own(xcb_get_geometry_reply(conexion, xcb_get_geometry(conexion, id), nullptr));
    if (!geometria) return std::nullopt;
    const auto donde = own(
        xcb_translate_coordinates_reply(conexion, xcb_translate_coordinates(conexion, id, geometria->root, 0, 0), nullptr));
    if (!donde) return std::nullopt;
    return QRect(donde->dst_x, donde->dst_y, geometria->width, geometria->height);
}

bool VentanaX11::avisaDondeEsta(const QWidget* ventana)
{
    xcb_connection_t* conexion = conexionDe(ventana);
    if (!conexion) return false;
    // The server held while the window is looked at and the notice sent: a change the window
    // manager makes meanwhile (a window widened to hold its title bar's buttons) would come with a
    // notice of its own before this one, which would then bring back what it changed.
    xcb_grab_server(conexion);
    const bool avisado = avisaSinSoltar(ventana, conexion);
    xcb_ungrab_server(conexion);
    xcb_flush(conexion);
    return avisado;
}

bool VentanaX11::avisaSinSoltar(const QWidget* ventana, xcb_connection_t* conexion)
{
    const std::optional<QRect> real = dondeEsta(ventana);
    if (!real) return false;
    const double escala = ventana->devicePixelRatioF();
    const QPointF dicho = QPointF(ventana->geometry().topLeft()) * escala;
    // A pixel apart where the scale rounds.
    if (std::abs(dicho.x() - real->x()) < 1.5 && std::abs(dicho.y() - real->y()) < 1.5) return false;
    xcb_configure_notify_event_t aviso{};
    aviso.response_type = XCB_CONFIGURE_NOTIFY;
    aviso.event = aviso.window = static_cast<xcb_window_t>(ventana->winId());
    aviso.above_sibling = XCB_NONE;
    aviso.x = static_cast<std::int16_t>(real->x());
    aviso.y = static_cast<std::int16_t>(real->y());
    aviso.width = static_cast<std::uint16_t>(real->width());
    aviso.height = static_cast<std::uint16_t>(real->height());
    // Every event the X server sends is 32 bytes long.
    char evento[32] = {};
    std::memcpy(evento, &aviso, sizeof aviso);
    xcb_send_event(conexion, false, aviso.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, evento);
    return true;
}

void VentanaX11::esperaQueLaSuelte(const QWidget* ventana, int tope)
{
    xcb_connection_t* conexion = conexionDe(ventana);
    if (!conexion) return;
    const auto id = static_cast<xcb_window_t>(ventana->winId());
    const xcb_atom_t estado = internAtom(conexion, "WM_STATE");
    if (estado == XCB_ATOM_NONE || !laTiene(conexion, id, estado)) return;
    // The window manager's change of the window's state is awaited on a connection of its own:
    // the program's carries the window system's events, which are its alone to read.
    xcb_connection_t* propia = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(propia)) {
        xcb_disconnect(propia);
        return;
    }
    const std::uint32_t mascara = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(propia, id, XCB_CW_EVENT_MASK, &mascara);
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(tope);
    // Each change the window manager makes to the window is looked at, until it lets it go.
    while (laTiene(propia, id, estado)) {
        const auto queda =
            std::chrono::duration_cast<std::chrono::milliseconds>(hasta - std::chrono::steady_clock::now()).count();
        if (queda <= 0) break;
        bool cambio = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(propia)) {
            cambio = true;
            std::free(e);
        }
        if (cambio) continue;
        pollfd fd{xcb_get_file_descriptor(propia), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(queda)) < 0 || xcb_connection_has_error(propia)) break;
    }
    xcb_disconnect(propia);
}
