#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

// A top-level window made on an X display for tests, through its own connection.
// Every request has reached the server when the constructor (or map/unmap) returns, and
// the window is gone when the destructor returns, so another client sees the state at once.
class X11TestWindow {
public:
    struct Appearance {
        std::optional<std::string> netWmName; // _NET_WM_NAME as UTF8_STRING
        std::optional<std::string> wmName;    // WM_NAME as STRING: the bytes are Latin-1
        bool mapped = true;
        // Inside an untitled frame window, as a reparenting window manager places it.
        bool framed = false;
        // With `framed`: one more untitled window between the frame and the client, as
        // some window managers nest their clients.
        bool wrapped = false;
        // Listed in the root window's _NET_CLIENT_LIST, as a window manager lists the
        // windows it manages (the property is removed again with the window).
        bool listed = false;
    };

    X11TestWindow(const std::string& display, const Appearance& appearance);
    // Both title properties set to `title` (ASCII).
    X11TestWindow(const std::string& display, const std::string& title, bool mapped = true);
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;
    ~X11TestWindow();

    void map();
    void unmap();

private:
    void sync();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t frame_ = 0;  // 0 when not framed
    bool listed_ = false;
    std::uint32_t window_ = 0; // the titled window
};
