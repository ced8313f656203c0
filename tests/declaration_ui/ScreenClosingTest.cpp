// When a screen of the program closes, the keyboard goes back to the window the user came
// from, whatever message boxes came and went while it closed.
#include "ScreensFixture.h"

#include "ScreenRegistry.h"
#include "frm746.h"

#include "../shell_ui/ModalMessages.h"
#include "../shell_ui/WindowActivation.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

std::string focusWindowTitle()
{
    QWindow* w = QGuiApplication::focusWindow();
    return w ? w->title().toStdString() + " (" + w->objectName().toStdString() + ")" : "none";
}

// The declaration opened from the main window through the program's screen factory,
// modified, and closed by "&Salir" -> "Sí": the question and the save's boxes come over
// the form, and the form closes while the last box is still going. Another top-level
// window stands where the integrator's window stands on the user's desktop.
TEST(ScreenClosing, SalirYesFromAModifiedDeclarationGivesTheKeyboardBackToTheOwner)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    ModalMessages cajas(f.messages);
    ScreenRegistry registry;
    registry.add("frm746", [&](QWidget* owner) { return std::make_unique<frm746>(f.state, cajas, f.screens, owner); });

    QWidget foreign;
    foreign.setWindowTitle("otra ventana");
    foreign.show();
    auto* where = new QLineEdit;
    where->setObjectName("ownerBox");
    f.mainWindow.setCentralWidget(where);
    f.mainWindow.setWindowTitle("QV747");
    f.mainWindow.show();
    ASSERT_TRUE(activate(&f.mainWindow));
    where->setFocus();

    f.messages.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::Yes)
        .expect("La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. "
                "Categoría en su buzón KOR.")
        .expect("Toda la información del formulario fue grabada satisfactoriamente.");
    bool typed = false;
    QTimer::singleShot(0, &f.mainWindow, [&] {
        auto* declaration = static_cast<frm746*>(registry.loaded("frm746"));
        if (!QTest::qWaitFor([&] { return declaration->isActiveWindow(); })) return declaration->done(0);
        declaration->SSTab1()->setCurrentIndex(4);
        QLineEdit* pagos = declaration->txtvalor(520);
        pagos->setFocus();
        QTest::qWaitFor([&] { return pagos->hasFocus(); });
        pagos->selectAll();
        QTest::keyClicks(pagos, "1000");
        typed = true;
        QTest::keyClick(pagos, Qt::Key_S, Qt::AltModifier);
    });
    registry.show("frm746", true, &f.mainWindow);
    ASSERT_TRUE(typed);
    EXPECT_EQ(f.messages.pending(), 0u);
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();

    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == f.mainWindow.windowHandle(); }))
        << "the keyboard is on " << focusWindowTitle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return where->hasFocus(); }));
}

// A screen opened over another screen that closes right after its message, as a
// withholding dialog does after a save in modify mode: the keyboard goes back to the
// screen under it, not to the main window or elsewhere.
TEST(ScreenClosing, AScreenClosingRightAfterItsMessageGivesTheKeyboardBackToTheScreenUnderIt)
{
    ScriptedMessageService answers;
    ModalMessages cajas(answers);
    QWidget foreign;
    foreign.setWindowTitle("otra ventana");
    foreign.show();
    QMainWindow mainWindow;
    mainWindow.show();
    QDialog under(&mainWindow);
    under.setWindowTitle("debajo");
    auto* where = new QLineEdit(&under);
    under.show();
    ASSERT_TRUE(activate(&under));
    where->setFocus();

    ScreenRegistry registry;
    registry.add("frm3raCateg", [&](QWidget*) {
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle("detalle");
        return dialog;
    });
    answers.expect("El registro fue grabado.");
    QTimer::singleShot(0, &under, [&] {
        QDialog* dialog = registry.loaded("frm3raCateg");
        if (!QTest::qWaitFor([&] { return dialog->isActiveWindow(); })) return dialog->reject();
        cajas.show("El registro fue grabado.", "detalle", MsgIcon::Information);
        dialog->accept();
    });
    registry.show("frm3raCateg", false, &under);
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == under.windowHandle(); }))
        << "the keyboard is on " << focusWindowTitle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return where->hasFocus(); }));
}

// A screen that closes while its owner opens the next one at once: the keyboard stays on
// the screen just opened.
TEST(ScreenClosing, TheScreenOpenedRightAfterAnotherClosesKeepsTheKeyboard)
{
    QMainWindow mainWindow;
    mainWindow.setWindowTitle("QV747");
    mainWindow.show();
    ASSERT_TRUE(activate(&mainWindow));
    ScreenRegistry registry;
    for (const char* name : {"primera", "segunda"})
        registry.add(name, [name](QWidget*) {
            auto dialog = std::make_unique<QDialog>();
            dialog->setWindowTitle(name);
            dialog->setObjectName(name);
            return dialog;
        });
    auto closeWhenActive = [&](const char* name, bool* stayedActive) {
        QTimer::singleShot(0, &mainWindow, [&registry, name, stayedActive] {
            QDialog* dialog = registry.loaded(name);
            const bool active = QTest::qWaitFor([&] { return dialog->isActiveWindow(); });
            // What the closing of the screen before queued has run by now.
            QCoreApplication::processEvents();
            if (stayedActive) *stayedActive = active && dialog->isActiveWindow();
            dialog->accept();
        });
    };
    closeWhenActive("primera", nullptr);
    registry.show("primera", true, &mainWindow);
    bool stayedActive = false;
    closeWhenActive("segunda", &stayedActive);
    registry.show("segunda", true, &mainWindow);
    EXPECT_TRUE(stayedActive) << "the keyboard went to " << focusWindowTitle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == mainWindow.windowHandle(); }))
        << "the keyboard is on " << focusWindowTitle();
}

} // namespace
