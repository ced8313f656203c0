#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

// What a test needs to do with other programs' windows on an X display: find the viewable
// top-level windows of a title (as the window finder sees them) and ask them to close, as
// a window manager's close button does (WM_DELETE_WINDOW).
class X11Probe {
public:
    explicit X11Probe(const std::string& display);
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;
    ~X11Probe();

    bool connected() const;
    std::vector<std::uint32_t> windowsTitled(const std::string& title);
    // Sends WM_DELETE_WINDOW to every window of the title; answers how many there were.
    int close(const std::string& title);

private:
    xcb_connection_t* connection_ = nullptr;
};
