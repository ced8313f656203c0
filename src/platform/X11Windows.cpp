#include "X11Windows.h"

#include "XcbReply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::vector<xcb_window_t> childrenOf(xcb_connection_t* connection, xcb_window_t window)
{
    auto reply = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

// The windows of `candidates` that are viewable (mapped, and so are all their ancestors).
std::vector<xcb_window_t> viewable(xcb_connection_t* connection, const std::vector<xcb_window_t>& candidates)
{
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(candidates.size());
    for (xcb_window_t window : candidates) cookies.push_back(xcb_get_window_attributes(connection, window));
    std::vector<xcb_window_t> result;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // A window destroyed meanwhile answers an error and no reply: it is skipped.
        auto reply = own(xcb_get_window_attributes_reply(connection, cookies[i], nullptr));
        if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE) result.push_back(candidates[i]);
    }
    return result;
}

// The client windows an EWMH window manager lists on the root (_NET_CLIENT_LIST),
// however deeply it nests them in its own frames; empty without such a manager.
std::vector<xcb_window_t> managedClients(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList)
{
    if (clientList == XCB_ATOM_NONE) return {};
    auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 0x1FFFFFFF), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(windows, windows + xcb_get_property_value_length(reply.get()) / 4);
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

class TitleReader {
public:
    explicit TitleReader(xcb_connection_t* connection)
        : connection_(connection), netWmName_(internAtom(connection, "_NET_WM_NAME")),
          utf8String_(internAtom(connection, "UTF8_STRING"))
    {
    }

    // _NET_WM_NAME (UTF-8) when the window has it, else WM_NAME (Latin-1); "" for none.
    std::string title(xcb_window_t window) const
    {
        if (netWmName_ != XCB_ATOM_NONE && utf8String_ != XCB_ATOM_NONE)
            if (auto name = property(window, netWmName_, utf8String_)) return *name;
        if (auto name = property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY)) return latin1ToUtf8(*name);
        return {};
    }

private:
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        // The whole value in one request (the length is in 32-bit units).
        auto reply = own(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 0x1FFFFFFF), nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
        if (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type) return std::nullopt;
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* connection_;
    xcb_atom_t netWmName_;
    xcb_atom_t utf8String_;
};

} // namespace

X11Windows::X11Windows(std::string display) : display_(std::move(display)) {}

bool X11Windows::displayReachable(const std::string& display)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr), &xcb_disconnect);
    return connection && !xcb_connection_has_error(connection.get());
}

bool X11Windows::CorreApp(const std::string& sApp) const
{
    if (sApp.empty()) return false; // windows without a title are never the one looked for

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display_.empty() ? nullptr : display_.c_str(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) return false;
    xcb_connection_t* c = connection.get();
    const TitleReader titles(c);
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");

    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
        // Top-level windows are the root's children. A window manager that reparents puts
        // each client window inside a frame of its own, so the frame's children count too.
        for (xcb_window_t topLevel : viewable(c, childrenOf(c, screens.data->root))) {
            if (titles.title(topLevel) == sApp) return true;
            for (xcb_window_t client : viewable(c, childrenOf(c, topLevel)))
                if (titles.title(client) == sApp) return true;
        }
        // Window managers that nest their clients deeper still list them.
        for (xcb_window_t client : viewable(c, managedClients(c, screens.data->root, clientList)))
            if (titles.title(client) == sApp) return true;
    }
    return false;
}
