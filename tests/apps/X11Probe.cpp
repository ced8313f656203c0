/*
 * Finds windows on an X display by title and asks them to close, through xcb. windowsTitled walks
 * each screen's root children and their children, keeping the viewable ones whose _NET_WM_NAME or
 * WM_NAME equals the title. close sends each of those windows a WM_DELETE_WINDOW client message,
 * then flushes once. An unconnected probe finds no windows.
 */
#include "X11Probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb reply functions hand back malloc'd buffers the caller must free; owning them with std::free
// releases each reply on every return path, and a null reply is fine.
template <typename T>
std::unique_ptr<T, decltype(&std::free)> own(T* reply)
{
    return {reply, &std::free};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // only_if_exists is 0, so the atom is created if the server lacks it; a failed reply gives
    // XCB_ATOM_NONE.
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string textProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    // Reads at most 1024 32-bit units (4096 bytes), so a longer title comes back cut short and
    // does not match.
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    // Only 8-bit string properties count; any other format gives an empty string.
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
    auto reply = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window)
{
    auto reply = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    return {list, list + xcb_query_tree_children_length(reply.get())};
}

} // namespace

X11Probe::X11Probe(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}

X11Probe::~X11Probe()
{
    if (connection_) xcb_disconnect(connection_);
}

bool X11Probe::connected() const { return connection_ && !xcb_connection_has_error(connection_); }

std::vector<std::uint32_t> X11Probe::windowsTitled(const std::string& title)
{
    std::vector<std::uint32_t> found;
    if (!connected()) return found;
    const xcb_atom_t netWmName = atom(connection_, "_NET_WM_NAME");
    auto matches = [&](xcb_window_t window) {
        return textProperty(connection_, window, netWmName) == title ||
               textProperty(connection_, window, XCB_ATOM_WM_NAME) == title;
    };
    // Two levels deep: a window manager's frame under the root, and the client window inside it.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_)); screens.rem; xcb_screen_next(&screens))
        for (xcb_window_t top : children(connection_, screens.data->root)) {
            if (!isViewable(connection_, top)) continue;
            if (matches(top)) found.push_back(top);
            for (xcb_window_t client : children(connection_, top))
                if (isViewable(connection_, client) && matches(client)) found.push_back(client);
        }
    return found;
}

int X11Probe::close(const std::string& title)
{
    const std::vector<std::uint32_t> windows = windowsTitled(title);
    const xcb_atom_t protocols = atom(connection_, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection_, "WM_DELETE_WINDOW");
    for (std::uint32_t window : windows) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With propagate 0 and no event mask, the event goes to the client that owns the window.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection_);
    return static_cast<int>(windows.size());
}
