#pragma once

#include <optional>
#include <string>

class QWidget;

// The way screens open other screens: by name (the screen's class name, "frm746",
// "frmBancos"...), modally over an owner window. A fresh screen is unloaded first, so it
// loads anew; otherwise a screen kept from an earlier showing is shown again as it was
// left. Tests put their own factory in place to see which screen was asked for, in which
// program state, or to drive it.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;

    // Shows the screen modally and answers the dialog's result code; nullopt when the
    // program has no such screen.
    virtual std::optional<int> show(const std::string& screen, bool fresh, QWidget* owner) = 0;

    // A screen that unloads itself when it closes ("unload and release its reference")
    // marks itself so; the next showing then loads it anew. A screen that marks itself so
    // while it loads is not shown at all.
    static void unloadSelf(QWidget* screen);
    static bool isUnloaded(const QWidget* screen);
};
