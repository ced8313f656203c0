/*
 * Creates a test window on an X display through XCB, optionally inside a frame window and a
 * wrapper, the way a reparenting window manager holds a client. It sets the window's name
 * properties and the root window's client list. Every change ends with a round trip, so the server
 * has applied it before the test looks. When there is a frame, the frame is what gets mapped,
 * unmapped and destroyed, and the client inside it follows.
 */
#include "X11TestWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // With only_if_exists 0 the atom is created when missing. The reply is allocated by XCB and
    // must be released with free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!reply) throw std::runtime_error(std::string("cannot intern the atom ") + name);
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& text)
{
    // Format 8 with the length in bytes stores the text as it is, without a terminating zero.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, static_cast<std::uint32_t>(text.size()),
                        text.data());
}

} // namespace

X11TestWindow::X11TestWindow(const std::string& display, const Appearance& appearance)
{
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X display " + display);
    }
    // Uses the first screen of the display, whatever screen the display string names.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;

    root_ = screen->root;
    xcb_window_t parent = screen->root;
    // Framed, the frame sits at 10,10 and is 220 by 140, with the client 5,20 inside it; unframed,
    // the client sits at 10,10.
    if (appearance.framed) {
        frame_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, frame_, screen->root, 10, 10, 220, 140, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        parent = frame_;
        if (appearance.wrapped) {
            const xcb_window_t wrapper = xcb_generate_id(connection_);
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, wrapper, frame_, 0, 0, 220, 140, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            // The wrapper is mapped right away, because only the frame or the lone window carries
            // the visibility.
            xcb_map_window(connection_, wrapper);
            parent = wrapper;
        }
    }
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, parent, appearance.framed ? 5 : 10, appearance.framed ? 20 : 10,
                      200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    if (appearance.netWmName)
        setText(connection_, window_, atom(connection_, "_NET_WM_NAME"), atom(connection_, "UTF8_STRING"),
                *appearance.netWmName);
    if (appearance.wmName) setText(connection_, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *appearance.wmName);
    // The client is always mapped inside its frame; the frame carries the visibility.
    if (appearance.framed) xcb_map_window(connection_, window_);
    if (appearance.mapped) xcb_map_window(connection_, frame_ ? frame_ : window_);
    if (appearance.listed) {
        // The root's _NET_CLIENT_LIST is replaced by this one window, so any list already there is
        // overwritten. The destructor deletes the property outright.
        const xcb_window_t clients[] = {window_};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom(connection_, "_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, 1, clients);
        listed_ = true;
    }
    sync();
}

X11TestWindow::X11TestWindow(const std::string& display, const std::string& title, bool mapped)
    : X11TestWindow(display, Appearance{title, title, mapped, false})
{
}

X11TestWindow::~X11TestWindow()
{
    // Interning the atom again costs one more round trip to the server.
    if (listed_) xcb_delete_property(connection_, root_, atom(connection_, "_NET_CLIENT_LIST"));
    // Destroying the frame destroys its children too, the wrapper and client included. The sync
    // that follows makes sure the server has done it before the connection closes.
    xcb_destroy_window(connection_, frame_ ? frame_ : window_);
    sync();
    xcb_disconnect(connection_);
}

void X11TestWindow::map()
{
    xcb_map_window(connection_, frame_ ? frame_ : window_);
    sync();
}

void X11TestWindow::unmap()
{
    xcb_unmap_window(connection_, frame_ ? frame_ : window_);
    sync();
}

// A round trip: the reply comes after the server has handled every earlier request.
void X11TestWindow::sync()
{
    // GetInputFocus serves as a cheap request that has a reply; the reply is freed unread.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
