#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <string>

// The ways a text reaches the box that has the focus. A screen's keystroke table enters
// each row by every route and expects the same stored bytes: what the box admits of the
// characters, typed one by one.
namespace InputRoutes {

enum class Route {
    Keys,         // one key press per character
    CommitEach,   // an input method commits each character (an on-screen keyboard)
    CommitWhole,  // an input method commits the whole text at once (compose, a paste-like keyboard)
    DeadKeyEach,  // each character follows a pending dead key (a pre-edit), which the
                  // commit of the character ends; the last dead key stays pending
};

inline constexpr Route kAll[] = {Route::Keys, Route::CommitEach, Route::CommitWhole, Route::DeadKeyEach};
inline constexpr Route kInputMethod[] = {Route::CommitEach, Route::CommitWhole, Route::DeadKeyEach};

inline std::string name(Route r)
{
    switch (r) {
    case Route::Keys: return "typed keys";
    case Route::CommitEach: return "input method, one commit per character";
    case Route::CommitWhole: return "input method, one commit of the whole text";
    case Route::DeadKeyEach: return "input method, a dead key (pre-edit) then each character";
    }
    return "?";
}

// The dead key a Spanish keyboard types before the character (the acute where none fits).
inline QString deadKeyOf(QChar c)
{
    const QString tilde = QString::fromUtf8("ñÑãõÃÕ");
    const QString diaeresis = QString::fromUtf8("üÜëïöäËÏÖÄ");
    if (tilde.contains(c)) return QStringLiteral("~");
    if (diaeresis.contains(c)) return QString::fromUtf8("¨");
    return QString::fromUtf8("´");
}

inline void commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

inline void preedit(QWidget* w, const QString& pending)
{
    QList<QInputMethodEvent::Attribute> attributes;
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, pending.size(), 1, QVariant());
    QInputMethodEvent e(pending, attributes);
    QApplication::sendEvent(w, &e);
}

// Enters `text` into `w` by the route.
inline void enter(QWidget* w, const QString& text, Route route)
{
    switch (route) {
    case Route::Keys:
        for (const QChar c : text) {
            if (c.unicode() < 128) QTest::keyClick(w, c.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        return;
    case Route::CommitEach:
        for (const QChar c : text) commit(w, QString(c));
        return;
    case Route::CommitWhole:
        if (!text.isEmpty()) commit(w, text);
        return;
    case Route::DeadKeyEach:
        for (const QChar c : text) {
            preedit(w, deadKeyOf(c));
            commit(w, QString(c));
        }
        preedit(w, QString::fromUtf8("´"));
        return;
    }
}

inline void enter(QWidget* w, const char* utf8, Route route) { enter(w, QString::fromUtf8(utf8), route); }

} // namespace InputRoutes
