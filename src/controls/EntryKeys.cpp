#include "EntryKeys.h"

#include "LegacyText.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace EntryKeys {

namespace {

bool takesTabFocus(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

class EnterFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        EnviaTab(qobject_cast<QWidget*>(watched));
        return true;
    }
};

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

class CharFilter final : public QObject {
public:
    CharFilter(QObject* parent, KeyFilter filter) : QObject(parent), filter_(std::move(filter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        int code = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            code = 13;
        } else {
            const std::u32string typed = LegacyText::toUtf32(key->text().toStdString());
            if (typed.size() != 1 || typed[0] < 32 || typed[0] == 127) return false; // no character typed
            code = LegacyText::windows1252Code(typed[0]);
        }
        const int kept = filter_(code);
        if (kept == 0) return true;
        if (kept == code) return false;
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            const char32_t c = LegacyText::fromWindows1252Code(static_cast<unsigned char>(kept));
            line->insert(QString::fromStdString(LegacyText::toUtf8(std::u32string(1, c))));
        }
        return true;
    }

private:
    KeyFilter filter_;
};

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
        if (QWidget* next = nextControl(start)) next->setFocus(Qt::TabFocusReason);
    });
}

void enterMovesFocus(QWidget* widget)
{
    if (widget) widget->installEventFilter(new EnterFilter(widget));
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
    if (widget) widget->installEventFilter(new CharFilter(widget, std::move(filter)));
}

bool isPasteKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) return true;
    return key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier;
}

} // namespace EntryKeys
