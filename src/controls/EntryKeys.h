#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Keyboard behaviour of the entry screens, shared by every form that takes typed data.
//
//   EntryKeys::EnviaTab(widget)            moves the focus to the next control, queued
//   EntryKeys::enterMovesFocus(widget)     Enter in the widget moves on instead of typing
//   EntryKeys::blockPaste(widget)          nothing can be pasted into the widget
//   EntryKeys::filterKeys(widget, filtro)  typed characters pass through a key filter
//
// Each helper installs an event filter owned by the widget; several may be installed on
// one widget. Enter moves the focus as a queued move (after the key event is done), never
// as a synthesized key, so handlers that run on the key see the focus where it was.
// Paste is blocked on every route (the paste shortcuts, the context menu, the middle
// button, dropping), and the user's clipboard is never touched.
namespace EntryKeys {

// Queues a move of the focus from `from` (the focused control when null) to the next
// control of its window that takes the focus by Tab, as the Tab key would.
void EnviaTab(QWidget* from = nullptr);
// The control that Tab would reach after `from` (nullptr when there is none).
QWidget* nextControl(QWidget* from);

void enterMovesFocus(QWidget* widget);
void blockPaste(QWidget* widget);

// A key filter takes the Windows-1252 code of a typed character and answers the code to
// keep, or 0 to refuse the key (the utility object's FiltraTecla... functions). Keys that
// type no character (arrows, Backspace, Delete...) never reach it; Enter reaches it as 13
// only when it is not already taken by enterMovesFocus. A kept code that differs from
// the typed one is typed in its place (line edits only).
using KeyFilter = std::function<int(int code)>;
void filterKeys(QWidget* widget, KeyFilter filter);

// True when the event is a paste key of the platform (Ctrl+V, Shift+Insert...).
bool isPasteKey(const QEvent* event);

} // namespace EntryKeys
