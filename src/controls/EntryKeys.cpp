#include "EntryKeys.h"

#include "LegacyText.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <xcb/xcb.h>

namespace EntryKeys {

namespace {

bool takesTabFocus(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Removes the paste entry from a standard context menu: the entry that carries the
// platform's paste shortcut after its tab.
void dropPaste(QMenu* menu)
{
    const QString accel = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(accel))
            menu->removeAction(action);
}

class PasteFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (isPasteKey(event)) {
                event->accept(); // keep window shortcuts from taking it; the key press then comes here
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return isPasteKey(event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The middle button pastes the selection on X11.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        case QEvent::ContextMenu:
            return showMenuWithoutPaste(qobject_cast<QWidget*>(watched), static_cast<QContextMenuEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool showMenuWithoutPaste(QWidget* widget, QContextMenuEvent* event)
    {
        // A text edit's viewport receives the event: the menu is the text edit's.
        if (widget && !qobject_cast<QLineEdit*>(widget))
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget()))
                if (area->viewport() == widget) widget = area;
        QMenu* menu = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(widget)) menu = line->createStandardContextMenu();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) menu = plain->createStandardContextMenu(event->pos());
        else if (auto* rich = qobject_cast<QTextEdit*>(widget)) menu = rich->createStandardContextMenu(event->pos());
        if (!menu) return true; // any other control: no menu at all
        dropPaste(menu);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return true;
    }
};

// A dead key still pending (the input method's pre-edit) belongs to the box where it was
// typed. When the focus leaves that box, by Tab or Enter as by a click, an access key or a
// message box, the input method forgets it: it never combines with what is typed in the
// next control. A chord with Ctrl or Alt (an access key, a command) acts whatever is
// pending: on X the input method forgets the dead key before the chord reaches it, so the
// two never make one character. One per application, made with its first entry box.
class PendingDeadKey final : public QObject, public QAbstractNativeEventFilter {
public:
    static void ensure()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        for (QObject* child : app->children())
            if (dynamic_cast<PendingDeadKey*>(child)) return;
        new PendingDeadKey(app);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)) QGuiApplication::inputMethod()->reset();
        return false;
    }

private:
    explicit PendingDeadKey(QCoreApplication* app) : QObject(app)
    {
        app->installNativeEventFilter(this);
        if (auto* widgets = qobject_cast<QApplication*>(app))
            connect(widgets, &QApplication::focusChanged, this, [](QWidget* old, QWidget* now) {
                if (old && old != now && old->testAttribute(Qt::WA_InputMethodEnabled))
                    QGuiApplication::inputMethod()->reset();
            });
    }
};

// The one key handler of a control: Enter first, then the key filter, then the typing limit.
// Text an input method commits (a dead key then a letter, compose, an on-screen keyboard)
// meets the same rule as the same characters typed one by one.
class KeyHandler final : public QObject {
public:
    using QObject::QObject;

    static KeyHandler* of(QWidget* widget)
    {
        if (KeyHandler* found = find(widget)) return found;
        PendingDeadKey::ensure();
        auto* handler = new KeyHandler(widget);
        widget->installEventFilter(handler);
        return handler;
    }
    static KeyHandler* find(const QObject* widget)
    {
        for (QObject* child : widget->children())
            if (auto* handler = dynamic_cast<KeyHandler*>(child)) return handler;
        return nullptr;
    }

    bool enterMoves = false;
    KeyFilter filter;
    int limit = -1; // characters that can be typed into a line edit; -1: as the box allows

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            return inputMethod(static_cast<QWidget*>(watched), static_cast<QInputMethodEvent*>(event));
        return false;
    }

private:
    static bool typesNothing(char32_t c) { return c < 32 || c == 127; }

    bool keyPress(QWidget* widget, QKeyEvent* key)
    {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && enterMoves && !(key->modifiers() & ~Qt::KeypadModifier)) {
            EnviaTab(widget);
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (enter) return filter && filter(13).refused(); // a kept Enter goes to the control
        const QString text = key->text();
        const std::u32string typed = text.toStdU32String();
        if (typed.empty() || (typed.size() == 1 && typesNothing(typed[0]))) return false; // no character typed
        auto* line = qobject_cast<QLineEdit*>(widget);
        if (typed.size() == 1) {
            const QString kept = admit(widget, typed[0], 0);
            if (kept == text) return false;
            if (line && !kept.isEmpty()) line->insert(kept);
            return true;
        }
        // A key that types several characters types them one after the other.
        const bool focused = widget->hasFocus();
        for (const char32_t c : typed) {
            if (focused && !widget->hasFocus()) break; // the rest would reach another control
            const QString kept = admit(widget, c, 0);
            if (line && !kept.isEmpty()) line->insert(kept);
        }
        return true;
    }

    // A commit of one character passes as the box admits it; a longer one is delivered
    // one character at a time, so that each meets the box as the character typed before
    // it left it (a filter that looks at the box's text sees it grow). The pre-edit
    // (a pending dead key) is only shown, never part of the box's text.
    bool inputMethod(QWidget* widget, QInputMethodEvent* im)
    {
        if (!filter && limit < 0) return false;
        const QString commit = im->commitString();
        const std::u32string typed = commit.toStdU32String();
        if (typed.empty()) return false;
        if (typed.size() == 1) {
            const QString kept = typesNothing(typed[0]) ? QString() : admit(widget, typed[0], im->replacementLength());
            if (kept != commit) im->setCommitString(kept, im->replacementStart(), im->replacementLength());
            return false;
        }
        const QPointer<QWidget> target(widget);
        const bool focused = widget->hasFocus();
        const auto here = [&] { return target && (!focused || target->hasFocus()); };
        bool first = true;
        for (const char32_t c : typed) {
            if (!here()) return true; // a filter sent the focus elsewhere: the rest is not this box's
            QInputMethodEvent one;
            one.setCommitString(QString::fromStdU32String(std::u32string(1, c)), first ? im->replacementStart() : 0,
                                first ? im->replacementLength() : 0);
            first = false;
            QCoreApplication::sendEvent(target, &one);
        }
        if (here() && !im->preeditString().isEmpty()) {
            QInputMethodEvent pending(im->preeditString(), im->attributes());
            QCoreApplication::sendEvent(target, &pending);
        }
        return true;
    }

    // What the box takes for one typed character: the character, the one the key filter
    // keeps in its place, or nothing (refused, or the typing limit reached). `freed`
    // characters of the box are replaced by what is typed.
    QString admit(QWidget* widget, char32_t c, int freed)
    {
        const int code = LegacyText::windows1252Code(c);
        const KeyVerdict verdict = filter ? filter(code) : KeyVerdict::keep(code);
        if (verdict.refused()) return {};
        QString kept = QString::fromStdU32String(std::u32string(1, c));
        if (verdict.code() != code) {
            if (!qobject_cast<QLineEdit*>(widget)) return {}; // another character is typed in line edits only
            kept = QString::fromStdU32String(
                std::u32string(1, LegacyText::fromWindows1252Code(static_cast<unsigned char>(verdict.code()))));
        }
        if (auto* line = qobject_cast<QLineEdit*>(widget); line && limit >= 0) {
            const qsizetype held = line->text().size() - line->selectedText().size() - freed;
            if (held + kept.size() > limit) return {};
        }
        return kept;
    }
};

// Watches a window's buttons: the one about to act takes the focus first.
class CommandHandler final : public QObject {
public:
    explicit CommandHandler(QWidget* window) : QObject(window) { cover(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()) {
            if (event->type() == QEvent::Show) cover();
            return false;
        }
        auto* button = static_cast<QAbstractButton*>(watched);
        if (event->type() == QEvent::Shortcut) {
            takeFocus(button, Qt::ShortcutFocusReason);
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   qobject_cast<QPushButton*>(button)) {
            takeFocus(button, Qt::MouseFocusReason);
        } else if (event->type() == QEvent::KeyPress && choosesOnEnter(button, static_cast<QKeyEvent*>(event))) {
            button->click();
            return true;
        }
        return false;
    }

private:
    static constexpr const char* kCovered = "zelCommandLeavesTheBox";

    void cover()
    {
        auto* window = static_cast<QWidget*>(parent());
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->property(kCovered).toBool()) continue;
            button->setProperty(kCovered, true);
            button->installEventFilter(this);
        }
    }

    // Enter on a command button that has the focus chooses it. Qt leaves that to the
    // button only when it may be the window's default; otherwise the key would go on to the
    // window, which does nothing or presses its default button instead.
    static bool choosesOnEnter(QAbstractButton* button, const QKeyEvent* key)
    {
        auto* push = qobject_cast<QPushButton*>(button);
        if (!push || push->autoDefault() || push->isDefault() || !push->hasFocus()) return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        return enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    }

    static void takeFocus(QAbstractButton* button, Qt::FocusReason reason)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!button->isEnabled() || !focus || focus == button || focus->window() != button->window()) return;
        button->setFocus(reason);
    }
};

// Gives `to` the focus as the Tab key does: the window shows which control has it.
void focusByKeyboard(QWidget* to)
{
    if (!to) return;
    to->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    to->setFocus(Qt::TabFocusReason);
}

} // namespace

QWidget* nextControl(QWidget* from)
{
    if (!from) return nullptr;
    QWidget* window = from->window();
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (takesTabFocus(w, window)) return w;
    return nullptr;
}

void EnviaTab(QWidget* from)
{
    QPointer<QWidget> origin = from ? from : QApplication::focusWidget();
    if (!origin) return;
    QTimer::singleShot(0, origin, [origin] {
        // The focus may have gone elsewhere meanwhile (a message box); move on from the
        // control that has it now when it is in the same window.
        QWidget* current = QApplication::focusWidget();
        QWidget* start = current && current->window() == origin->window() ? current : origin.data();
        if (QWidget* next = nextControl(start)) focusByKeyboard(next);
    });
}

void enterMovesFocus(QWidget* widget)
{
    if (widget) KeyHandler::of(widget)->enterMoves = true;
}

void blockPaste(QWidget* widget)
{
    if (!widget) return;
    widget->setAcceptDrops(false);
    widget->installEventFilter(new PasteFilter(widget));
    // Text edits take drops and middle clicks on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->setAcceptDrops(false);
        area->viewport()->installEventFilter(new PasteFilter(widget));
    }
}

void filterKeys(QWidget* widget, KeyFilter filter)
{
    if (widget) KeyHandler::of(widget)->filter = std::move(filter);
}

void setMaxLength(QLineEdit* box, int length)
{
    if (!box) return;
    // The line edit's own limit would cut its text: it stays open, the handler limits typing.
    box->setMaxLength(32767);
    KeyHandler::of(box)->limit = length;
}

int maxLength(const QLineEdit* box)
{
    const KeyHandler* handler = KeyHandler::find(box);
    return handler && handler->limit >= 0 ? handler->limit : box->maxLength();
}

void commandsLeaveTheBoxFirst(QWidget* window)
{
    if (!window) return;
    for (QObject* child : window->children())
        if (dynamic_cast<CommandHandler*>(child)) return;
    window->installEventFilter(new CommandHandler(window));
}

bool isPasteKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) return true;
    return key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier;
}

} // namespace EntryKeys
