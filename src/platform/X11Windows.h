#pragma once

#include "cWindows.h"

#include <string>

// The window finder on an X11 display (through libxcb): every viewable window among the
// root's children and their children (so that windows reparented by a window manager
// are seen) and every viewable window a window manager lists in _NET_CLIENT_LIST (so
// that clients nested deeper in a manager's frames are seen too), with the title from
// _NET_WM_NAME or else WM_NAME. Without a display it finds nothing.
class X11Windows final : public cWindows {
public:
    // The display named by $DISPLAY when `display` is empty.
    explicit X11Windows(std::string display = {});
    bool CorreApp(const std::string& sApp) const override;

    // Whether a connection to the display (named by $DISPLAY when `display` is empty)
    // can be made: what a program that shows windows on X11 needs before it starts.
    static bool displayReachable(const std::string& display = {});

private:
    std::string display_;
};
