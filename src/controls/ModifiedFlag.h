#pragma once

class QLineEdit;
class QString;

// "Modificado" of an entry screen: whether what the screen holds has changed since it was
// loaded or last saved. The screen's handlers mark it where their entries change, each
// screen deciding which changes count; a completed save clears it.
//
// A box whose edits count is followed: every change a person makes to its text marks the
// flag, whatever the route (a character typed or committed by an input method, Backspace,
// Delete, cut, undo and redo, typing over a selection). What leaves the text as it was (an
// arrow, a refused character, a cut of nothing) and a text the screen writes by code do
// not mark it.
//
// A box that shows its value in another form (the plain number while it has the focus,
// the display form once the focus has left it) changes its text but not what it holds.
// The screen writes such a change through reforma(): the box's change handlers run as for
// any other write (and recompute what depends on the box), but nothing marks the flag
// while they run. So taking and leaving the focus, also when a message box takes it for a
// moment and gives it back, never counts as a change.
class ModifiedFlag {
public:
    bool value() const { return value_; }
    // A change of the screen's entries; ignored while a change of form is written.
    void mark();
    void clear() { value_ = false; }

    // Every change a person makes to the box's text marks the flag from now on.
    void follow(QLineEdit* box);

    // Writes `text` into `box` as the same value in another form.
    void reforma(QLineEdit* box, const QString& text);

private:
    bool value_ = false;
    int reformando_ = 0;
};
