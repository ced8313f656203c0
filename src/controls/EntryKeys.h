#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

// Keyboard behaviour of the entry screens, shared by every form that takes typed data.
//
//   EntryKeys::EnviaTab(widget)            moves the focus to the next control, queued
//   EntryKeys::enterMovesFocus(widget)     Enter in the widget moves on instead of typing
//   EntryKeys::blockPaste(widget)          nothing can be pasted into the widget
//   EntryKeys::filterKeys(widget, filtro)  typed characters pass through a key filter
//   EntryKeys::setMaxLength(box, n)        at most n characters can be typed into the box
//   EntryKeys::commandsLeaveTheBoxFirst(w) a button of the window acts only once the box
//                                          that had the focus was left
//
// One key handler serves each control, whatever the order in which the helpers were
// called: Enter moves on before a key filter sees anything, so a filter can never keep
// Enter from moving on. Enter moves the focus as a queued move (after the key event is
// done), never as a synthesized key, so handlers that run on the key see the focus where it
// was; the control reached shows its focus mark, as after Tab. Paste is blocked on every
// route (the paste shortcuts, the context menu, the middle button, dropping), and the
// user's clipboard is never touched.
//
// Text that reaches a box without a key press of its own (an input method's commit: a dead
// key then a letter, compose, an on-screen keyboard; a key that types several characters)
// meets the same rule as the same characters typed one by one: each through the key filter,
// the typing limit counting them, a refused one dropped. A pending dead key (the input
// method's pre-edit) is only shown, never part of the box's text, and it goes with the box:
// once the focus leaves the box (Tab, Enter, a click, an access key) it is forgotten, and
// an access key or a Ctrl chord acts whatever is pending.
namespace EntryKeys {

// What a key filter answers for a typed character: the character to type (the one typed or
// another, as a Windows-1252 code) or a refusal. Neither converts from a number or a
// `bool`, so a predicate can never be taken for a filter.
class KeyVerdict {
public:
    static constexpr KeyVerdict keep(int code) { return KeyVerdict(code); }
    static constexpr KeyVerdict refuse() { return KeyVerdict(kRefused); }
    // The utility object's answer (its FiltraTecla... functions): the code to keep, or 0.
    static constexpr KeyVerdict ofKeyAscii(int keyAscii) { return keyAscii == 0 ? refuse() : keep(keyAscii); }
    static KeyVerdict ofKeyAscii(bool) = delete;

    constexpr bool refused() const { return code_ == kRefused; }
    // The code to type; only for a verdict that is not a refusal.
    constexpr int code() const { return code_; }
    friend constexpr bool operator==(KeyVerdict, KeyVerdict) = default;

private:
    static constexpr int kRefused = -1;
    explicit constexpr KeyVerdict(int code) : code_(code) {}
    int code_;
};

// A key filter takes the Windows-1252 code of a typed character and answers a verdict.
// Keys that type no character (arrows, Backspace, Delete...) never reach it; Enter reaches
// it as 13 only on a control where Enter does not move on. A kept code that differs from
// the typed one is typed in its place (line edits only); a kept Enter goes to the control.
using KeyFilter = std::function<KeyVerdict(int code)>;

// Queues a move of the focus from `from` (the focused control when null) to the next
// control of its window that takes the focus by Tab, as the Tab key would.
void EnviaTab(QWidget* from = nullptr);
// The control that Tab would reach after `from` (nullptr when there is none).
QWidget* nextControl(QWidget* from);

void enterMovesFocus(QWidget* widget);
void blockPaste(QWidget* widget);
void filterKeys(QWidget* widget, KeyFilter filter);

// The number of characters that can be typed into the box (MaxLength). Setting it never
// cuts a text already in the box, nor a text set later by code: it only limits typing.
void setMaxLength(QLineEdit* box, int length);
int maxLength(const QLineEdit* box);

// Before a button of `window` acts, by its access key or by a click, the control that has
// the focus is left as when the focus moves (its focus-out handlers run): the button takes
// the focus first. Enter on a command button that has the focus chooses that button (never
// the window's default one). Buttons added to the window later are covered once it is shown.
void commandsLeaveTheBoxFirst(QWidget* window);

// True when the event is a paste key of the platform (Ctrl+V, Shift+Insert...).
bool isPasteKey(const QEvent* event);

} // namespace EntryKeys
