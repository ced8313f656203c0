#pragma once

#include <QObject>

class QWidget;

// When a screen closes, the keyboard goes back to the window the user came from: the
// screen's owner (the window of its parent). Which window gets the keyboard when one
// closes is otherwise the window manager's choice, and when a message box goes at the
// same moment as the screen (a "Sí" that saves, then closes) it can be another
// program's window. So, once the events of the closing are through (boxes that were
// going meanwhile included), the owner is made the active window again, unless another
// window of the program has taken the keyboard by then or is about to (a message box or
// a modal screen shown next), or the owner is no longer shown.
//
//     OwnerActivation::install(screen);   // once per screen; the screen owns it
class OwnerActivation final : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void returnTo(QWidget* owner);
};
