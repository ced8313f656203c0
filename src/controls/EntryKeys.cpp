#include "EntryKeys.h"

#include "LegacyText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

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

// The one key handler of a control: Enter first, then the key filter, then the typing limit.
class KeyHandler final : public QObject {
public:
    using QObject::QObject;

    static KeyHandler* of(QWidget* widget)
    {
        if (KeyHandler* found = find(widget)) return found;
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
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && enterMoves && !(key->modifiers() & ~Qt::KeypadModifier)) {
            EnviaTab(qobject_cast<QWidget*>(watched));
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        int code = 13;
        if (!enter) {
            const std::u32string typed = LegacyText::toUtf32(key->text().toStdString());
            if (typed.size() != 1 || typed[0] < 32 || typed[0] == 127) return false; // no character typed
            code = LegacyText::windows1252Code(typed[0]);
        }
        const KeyVerdict verdict = filter ? filter(code) : KeyVerdict::keep(code);
        if (verdict.refused()) return true;
        if (enter) return false;
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (line && limit >= 0 && line->text().size() - line->selectedText().size() >= limit) return true;
        if (verdict.code() == code) return false;
        if (line) {
            const char32_t c = LegacyText::fromWindows1252Code(static_cast<unsigned char>(verdict.code()));
            line->insert(QString::fromStdString(LegacyText::toUtf8(std::u32string(1, c))));
        }
        return true;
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
