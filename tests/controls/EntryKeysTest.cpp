// Keyboard helpers of the entry screens and the payment control.
#include "EntryKeys.h"
#include "FormaDePagoZEL.h"
#include "FuncionesComunes.h"

#include "../shell_ui/WindowActivation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct ThreeBoxes {
    QDialog window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* hidden = new QLineEdit(&window);
    QLineEdit* disabled = new QLineEdit(&window);
    QLineEdit* last = new QLineEdit(&window);

    ThreeBoxes()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit* e : {first, hidden, disabled, last}) layout->addWidget(e);
        hidden->hide();
        disabled->setEnabled(false);
        window.show();
    }
};

TEST(EntryKeys, EnterMovesToTheNextControlThatTakesTabAfterTheKeyIsDone)
{
    ThreeBoxes boxes;
    if (!activate(&boxes.window)) GTEST_SKIP() << "the platform does not activate windows";
    EntryKeys::enterMovesFocus(boxes.first);
    boxes.first->setFocus();
    QTest::keyClicks(boxes.first, "12");
    QTest::keyClick(boxes.first, Qt::Key_Return);
    // Queued: still on the first box right after the key, nothing typed by Enter.
    EXPECT_EQ(QApplication::focusWidget(), boxes.first);
    EXPECT_EQ(boxes.first->text(), "12");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(boxes.last));
    EXPECT_EQ(EntryKeys::nextControl(boxes.last), boxes.first); // the chain wraps round
}

TEST(EntryKeys, PasteIsRefusedOnEveryRouteAndTheClipboardIsKept)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText("999");
    ThreeBoxes boxes;
    EntryKeys::blockPaste(boxes.first);
    boxes.first->setText("1");

    QTest::keyClick(boxes.first, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(boxes.first, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(boxes.first, Qt::MiddleButton);
    QMimeData dropped;
    dropped.setText("777");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(boxes.first, &drop);
    EXPECT_EQ(boxes.first->text(), "1");
    EXPECT_FALSE(boxes.first->acceptDrops());

    // The context menu opens without its paste entry.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), boxes.first->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(boxes.first, &menuKey);
    QMenu* menu = boxes.first->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    bool hasCopy = false;
    for (QAction* a : menu->actions()) {
        EXPECT_FALSE(a->text().contains("Paste")) << a->text().toStdString();
        hasCopy = hasCopy || a->text().contains("Copy");
    }
    EXPECT_TRUE(hasCopy);
    menu->close();

    EXPECT_EQ(clipboard->text(), "999");
    // Another box without the helper still pastes: the shortcut is the platform's.
    QTest::keyClick(boxes.last, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.last->text(), "999");
}

TEST(EntryKeys, KeyFiltersRefuseOrReplaceTypedCharacters)
{
    QLineEdit numero, nombre;
    EntryKeys::filterKeys(&numero, [](int c) { return FuncionesComunes::FiltraTeclaNumero(c, false); });
    EntryKeys::filterKeys(&nombre, [](int c) { return c == 'a' ? int('A') : FuncionesComunes::FiltraTeclaNombre(c); });
    QTest::keyClicks(&numero, "1a-.,2");
    EXPECT_EQ(numero.text(), "12");
    QTest::keyClick(&numero, Qt::Key_Backspace);
    EXPECT_EQ(numero.text(), "1");
    QTest::keyClicks(&nombre, "ab-");
    QKeyEvent acute(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("á"));
    QApplication::sendEvent(&nombre, &acute);
    QTest::keyClicks(&nombre, " c");
    EXPECT_EQ(nombre.text(), "Ab c");
}

TEST(FormaDePagoZEL, PropertiesFollowTheContract)
{
    FormaDePagoZEL pago;
    pago.setBancos({{"02", "BANCO DEL VALLE ALTO"}, {"05", "BANCO INTERANDINO"}});
    // Written values other than E and C are read back while nothing is chosen.
    pago.setProperty("formapago", "XX");
    EXPECT_EQ(pago.property("formapago").toString(), "XX");
    EXPECT_EQ(pago.property("banco").toString(), "XX");

    pago.setProperty("formapago", "C");
    pago.setProperty("banco", "05");
    pago.setProperty("numcheque", "12345678");
    pago.setProperty("importe", "1,234");
    EXPECT_EQ(pago.property("formapago").toString(), "C");
    EXPECT_EQ(pago.property("banco").toString(), "05");
    EXPECT_EQ(pago.property("numcheque").toString(), "12345678");
    EXPECT_EQ(pago.property("importe").toString(), "1,234");
    EXPECT_TRUE(pago.cboBanco()->isEnabled());

    // An unknown code leaves no bank chosen.
    pago.setProperty("banco", "77");
    EXPECT_EQ(pago.property("banco").toString(), "XX");

    // The user chooses cash: bank and number are emptied and closed, and it says so.
    QSignalSpy changes(&pago, &FormaDePagoZEL::cambiado);
    pago.setProperty("banco", "02");
    EXPECT_EQ(changes.count(), 0);
    pago.cboFormaPago()->setCurrentIndex(1);
    EXPECT_EQ(pago.property("formapago").toString(), "E");
    EXPECT_EQ(pago.property("banco").toString(), "XX");
    EXPECT_EQ(pago.property("numcheque").toString(), "");
    EXPECT_FALSE(pago.txtNumCheque()->isEnabled());
    EXPECT_EQ(changes.count(), 1);

    pago.setProperty("habilitado", "0");
    EXPECT_FALSE(pago.cboFormaPago()->isEnabled());
    EXPECT_EQ(pago.property("habilitado").toString(), "0");
}

} // namespace
