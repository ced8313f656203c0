/*
 * Tests QtMessageService::show, which blocks until its box closes. Each test queues a zero-delay
 * timer before calling show; the timer fires inside the box's own event loop, finds the active
 * modal QMessageBox, records what it shows and then clicks a button or closes it, so show returns.
 * The tests then check the returned answer code, title, icon, default caption, owner, position and
 * override cursor.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows the box and, once it is up, reports what it shows and presses the button
// picked by `press` (nullptr: the default button).
int showAndPress(const MessageBoxRequest& request, const QString& press, QString* seenTitle = nullptr,
                 QMessageBox::Icon* seenIcon = nullptr, QString* seenDefault = nullptr)
{
    // The timer must be queued before show: show does not return until the box closes, and a zero
    // timeout runs only once the box's loop is spinning, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seenTitle) *seenTitle = box->windowTitle();
        if (seenIcon) *seenIcon = box->icon();
        if (seenDefault) *seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The default button is the fallback: an empty press, or one matching no caption, clicks
        // the default.
        QAbstractButton* target = box->defaultButton();
        for (QAbstractButton* b : box->buttons())
            if (!press.isEmpty() && b->text() == press) target = b;
        ASSERT_NE(target, nullptr);
        target->click();
    });
    QtMessageService service;
    return service.show(request);
}

} // namespace

TEST(QtMessageService, ShowsTitleIconAndDefaultButtonAndAnswersLegacyCodes)
{
    QString title;
    QMessageBox::Icon icon{};
    QString defaultCaption;
    // With the last field 2 the test expects the second YesNo button, "&No", to be the default, so
    // pressing the default answers No.
    const int answer = showAndPress({"¿Desea eliminar la declaración?", "Seleccione", MsgIcon::Question,
                                     MsgButtons::YesNo, 2},
                                    QString(), &title, &icon, &defaultCaption);
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(title, QString::fromUtf8("Seleccione"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultCaption, QString("&No"));
}

TEST(QtMessageService, EachButtonOfASetAnswersItsCode)
{
    struct Case {
        MsgButtons buttons;
        const char* press;
        int answer;
    };
    // Each press must equal a caption exactly, mnemonic ampersand included; otherwise showAndPress
    // quietly clicks the default and the case checks the wrong button.
    const Case cases[] = {
        {MsgButtons::OK, "Aceptar", MsgAnswer::OK},
        {MsgButtons::OKCancel, "Cancelar", MsgAnswer::Cancel},
        {MsgButtons::YesNo, "&Sí", MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, "Cancelar", MsgAnswer::Cancel},
        {MsgButtons::YesNoCancel, "&No", MsgAnswer::No},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showAndPress({"texto", "titulo", MsgIcon::Information, c.buttons, 1}, QString::fromUtf8(c.press)),
                  c.answer)
            << c.press;
}

TEST(QtMessageService, EachIconShowsItsQtIcon)
{
    // Exclamation is the one case whose Qt icon has another name: Warning.
    const std::pair<MsgIcon, QMessageBox::Icon> cases[] = {
        {MsgIcon::None, QMessageBox::NoIcon},
        {MsgIcon::Critical, QMessageBox::Critical},
        {MsgIcon::Question, QMessageBox::Question},
        {MsgIcon::Exclamation, QMessageBox::Warning},
        {MsgIcon::Information, QMessageBox::Information},
    };
    for (const auto& [icon, expected] : cases) {
        QMessageBox::Icon seen{};
        showAndPress({"texto", "titulo", icon, MsgButtons::OK, 1}, QString(), nullptr, &seen);
        EXPECT_EQ(seen, expected) << static_cast<int>(icon);
    }
}

TEST(QtMessageService, ClosingFromTheTitleBarAnswersOKOrCancel)
{
    struct Case {
        MsgButtons buttons;
        int answer;
    };
    const Case cases[] = {
        {MsgButtons::OK, MsgAnswer::OK},
        {MsgButtons::OKCancel, MsgAnswer::Cancel},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {MsgButtons::RetryCancel, MsgAnswer::Cancel},
    };
    for (const auto& c : cases) {
        // close() shuts the box without pressing any button. A set with only OK is expected to
        // answer OK; every set with Cancel is expected to answer Cancel.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->close();
        });
        QtMessageService service;
        EXPECT_EQ(service.show({"texto", "titulo", MsgIcon::Question, c.buttons, 1}), c.answer)
            << static_cast<int>(c.buttons);
    }
}

// A box asked for while no window is active (as right after another box has closed,
// before the window manager gives the activation back) belongs to the modal window on
// show and opens centred on it; during work under the hourglass it shows the normal
// pointer, and the hourglass comes back when it closes.
TEST(QtMessageService, ABoxOpensCentredOnTheModalWindowWithTheNormalPointer)
{
    QWidget main;
    main.setGeometry(0, 0, 760, 560);
    main.show();
    QDialog chooser(&main);
    chooser.setModal(true);
    chooser.setGeometry(40, 30, 420, 260);
    chooser.show();
    // Leaving no active window means the box cannot take its owner from the active window. It is
    // expected to find the modal chooser instead.
    QApplication::setActiveWindow(nullptr);
    // This wait cursor stands for work in progress. The box should show the arrow, and the wait
    // cursor should be back once it closes.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    QWidget* owner = nullptr;
    QPoint centre;
    Qt::CursorShape pointer = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        centre = box->geometry().center();
        // No override cursor at all is counted as the normal arrow.
        pointer = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        box->defaultButton()->click();
    });
    QtMessageService service;
    service.show({"¿Confirma que va a eliminar la declaración?", "Eliminar Formularios", MsgIcon::Question,
                  MsgButtons::YesNo, 2});
    EXPECT_EQ(owner, &chooser);
    // Up to 4 pixels of Manhattan distance between the two centres still counts as centred.
    EXPECT_LE((centre - chooser.geometry().center()).manhattanLength(), 4);
    EXPECT_EQ(pointer, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // This pops the override pushed above, so later tests do not start under the wait cursor.
    QGuiApplication::restoreOverrideCursor();
}
