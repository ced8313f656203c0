// Keyboard helpers of the entry screens and the payment control.
#include "EntryKeys.h"
#include "FormaDePagoZEL.h"
#include "FuncionesComunes.h"
#include "InputRoutes.h"

#include "../shell_ui/WindowActivation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <type_traits>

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

// Enter of the main keyboard and Enter of the keypad (which carries the keypad modifier).
struct EnterKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};
constexpr EnterKey kEnterKeys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"},
                                   {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}};

TEST(EntryKeys, EnterMovesToTheNextControlThatTakesTabAfterTheKeyIsDone)
{
    for (const EnterKey& enter : kEnterKeys) {
        SCOPED_TRACE(enter.name);
        ThreeBoxes boxes;
        if (!activate(&boxes.window)) GTEST_SKIP() << "the platform does not activate windows";
        EntryKeys::enterMovesFocus(boxes.first);
        boxes.first->setFocus();
        QTest::keyClicks(boxes.first, "12");
        QTest::keyClick(boxes.first, enter.key, enter.modifiers);
        // Queued: still on the first box right after the key, nothing typed by Enter.
        EXPECT_EQ(QApplication::focusWidget(), boxes.first);
        EXPECT_EQ(boxes.first->text(), "12");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(boxes.last); }));
        EXPECT_EQ(EntryKeys::nextControl(boxes.last), boxes.first); // the chain wraps round
    }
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

using EntryKeys::KeyVerdict;

// A predicate, or a number a bool passes for, is no key filter: the compiler refuses it.
static_assert(!std::is_constructible_v<EntryKeys::KeyFilter, bool (*)(int)>);
static_assert(!std::is_constructible_v<EntryKeys::KeyFilter, int (*)(int)>);
static_assert(!std::is_convertible_v<bool, KeyVerdict> && !std::is_convertible_v<int, KeyVerdict>);
static_assert(KeyVerdict::ofKeyAscii(0) == KeyVerdict::refuse() && KeyVerdict::ofKeyAscii('7').code() == '7');

TEST(EntryKeys, KeyFiltersRefuseOrReplaceTypedCharacters)
{
    QLineEdit numero, nombre;
    EntryKeys::filterKeys(&numero, [](int c) { return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(c, false)); });
    EntryKeys::filterKeys(&nombre, [](int c) {
        return c == 'a' ? KeyVerdict::keep('A') : KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNombre(c));
    });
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

// Text an input method commits meets each box's rule as the same characters typed one by
// one: the filter sees each character (with the box as the characters before it left it),
// a kept code that differs is typed in its place, the typing limit counts them, a refused
// one is dropped; a pending dead key (pre-edit) is never part of the box's text, neither
// while it is pending nor once the box is left. Each box starts full, its text selected.
TEST(EntryKeys, CommittedTextMeetsTheBoxRuleAsTheSameCharactersTyped)
{
    enum Rule { Digits, UpperCaseName, Amount };
    struct Box {
        const char* name;
        Rule rule;
        int limit;
        const char* before;
        const char* entered;
        const char* kept;
    };
    // Number characters that are not 0-9 (½ ¹ ² ³, an Arabic-Indic three, a circled one)
    // are no digits: refused like a letter.
    const Box boxes[] = {
        {"digits", Digits, 8, "87654321", "1234á5678 9", "12345678"},
        {"upper-case name", UpperCaseName, 6, "ABCDEF", "peña-é x9", "PEÑA X"},
        {"amount with one point", Amount, 15, "1", "12.3.4í", "12.34"},
        {"digits among number characters", Digits, 8, "87654321", "½12¹34²56³7٣8①9", "12345678"},
        {"name among number characters", UpperCaseName, 6, "ABCDEF", "a½b¹c²d³٣①", "ABCD"},
        {"amount among number characters", Amount, 15, "1", "1½2.¹3²4³٣①", "12.34"},
    };
    for (const InputRoutes::Route route : InputRoutes::kAll) {
        SCOPED_TRACE(InputRoutes::name(route));
        QDialog window;
        std::vector<QLineEdit*> edits;
        auto* layout = new QVBoxLayout(&window);
        for (const Box& b : boxes) {
            auto* e = new QLineEdit(&window);
            e->setObjectName(b.name);
            layout->addWidget(e);
            edits.push_back(e);
        }
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        for (std::size_t i = 0; i < std::size(boxes); ++i) {
            QLineEdit* e = edits[i];
            switch (boxes[i].rule) {
            case Digits:
                EntryKeys::filterKeys(e, [](int c) { return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(c, false)); });
                break;
            case UpperCaseName:
                EntryKeys::filterKeys(e, [](int c) {
                    if (c >= 'a' && c <= 'z') return KeyVerdict::keep(c - 32);
                    if (c == 0xF1) return KeyVerdict::keep(0xD1); // ñ -> Ñ
                    const bool kept = (c >= 'A' && c <= 'Z') || c == 0xD1 || c == ' ' || (c >= '0' && c <= '9');
                    return kept ? KeyVerdict::keep(c) : KeyVerdict::refuse();
                });
                break;
            case Amount:
                EntryKeys::filterKeys(e, [e](int c) {
                    if (c == '.' && e->text().contains(QLatin1Char('.'))) return KeyVerdict::refuse();
                    return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(c, true));
                });
                break;
            }
        }
        window.show();
        if (!activate(&window)) GTEST_SKIP() << "the platform does not activate windows";
        for (std::size_t i = 0; i < std::size(boxes); ++i) {
            SCOPED_TRACE(boxes[i].name);
            QLineEdit* e = edits[i];
            EntryKeys::setMaxLength(e, boxes[i].limit);
            e->setText(QString::fromUtf8(boxes[i].before));
            e->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }));
            e->selectAll();
            InputRoutes::enter(e, boxes[i].entered, route);
            const QString kept = QString::fromUtf8(boxes[i].kept);
            EXPECT_EQ(e->text().toUtf8().toHex().toStdString(), kept.toUtf8().toHex().toStdString())
                << "holds \"" << e->text().toStdString() << "\"";
            other->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
            EXPECT_EQ(e->text().toStdString(), kept.toStdString()) << "once left";
        }
    }
}

// A box with no rule of its own takes what an input method commits, a pending dead key
// aside; Enter still moves on from a box whose commit was refused.
TEST(EntryKeys, ABoxWithoutARuleTakesTheCommitAndEnterMovesOnAfterARefusedOne)
{
    ThreeBoxes boxes;
    if (!activate(&boxes.window)) GTEST_SKIP() << "the platform does not activate windows";
    InputRoutes::enter(boxes.last, "peña Á", InputRoutes::Route::DeadKeyEach);
    EXPECT_EQ(boxes.last->text().toStdString(), "peña Á");
    EntryKeys::enterMovesFocus(boxes.first);
    EntryKeys::filterKeys(boxes.first, [](int c) { return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(c, false)); });
    boxes.first->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.first->hasFocus(); }));
    InputRoutes::enter(boxes.first, "á", InputRoutes::Route::DeadKeyEach);
    EXPECT_EQ(boxes.first->text(), "");
    QTest::keyClick(boxes.first, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.last->hasFocus(); }));
    EXPECT_EQ(boxes.first->text(), "");
}

// Enter moves on before any filter of the control sees it, whichever helper came first.
TEST(EntryKeys, EnterMovesOnWhateverTheOrderOfTheHelpers)
{
    for (const bool filterFirst : {false, true})
    for (const EnterKey& enter : kEnterKeys) {
        SCOPED_TRACE(std::string(filterFirst ? "filter installed first, " : "Enter installed first, ") + enter.name);
        ThreeBoxes boxes;
        if (!activate(&boxes.window)) GTEST_SKIP() << "the platform does not activate windows";
        int seen13 = 0;
        const EntryKeys::KeyFilter letters = [&seen13](int c) {
            if (c == 13) ++seen13;
            return c >= 'A' && c <= 'Z' ? KeyVerdict::keep(c) : KeyVerdict::refuse();
        };
        if (filterFirst) EntryKeys::filterKeys(boxes.first, letters);
        EntryKeys::enterMovesFocus(boxes.first);
        if (!filterFirst) EntryKeys::filterKeys(boxes.first, letters);
        boxes.first->setFocus();
        QTest::keyClicks(boxes.first, "GARCIA");
        QTest::keyClick(boxes.first, enter.key, enter.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(boxes.last); }));
        QTest::keyClicks(boxes.last, "CARLOS");
        EXPECT_EQ(boxes.first->text(), "GARCIA");
        EXPECT_EQ(boxes.last->text(), "CARLOS");
        EXPECT_EQ(seen13, 0);
    }
}

// The control Enter reaches shows its focus mark, as after Tab.
TEST(EntryKeys, AButtonReachedByEnterShowsItsFocusMark)
{
    QDialog window;
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("&Grabar"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(button);
    window.show();
    if (!activate(&window)) GTEST_SKIP() << "the platform does not activate windows";
    EntryKeys::enterMovesFocus(box);
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    QStyleOptionButton option;
    option.initFrom(button);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

// A maximum length limits typing; it never cuts a text already in the box or set later.
TEST(EntryKeys, AMaximumLengthOnlyLimitsTyping)
{
    QLineEdit box;
    box.setText(QStringLiteral("123456789012"));
    EntryKeys::setMaxLength(&box, 11);
    EXPECT_EQ(box.text(), "123456789012");
    EXPECT_EQ(EntryKeys::maxLength(&box), 11);
    box.setText(QStringLiteral("1234567890123"));
    EXPECT_EQ(box.text(), "1234567890123");
    box.end(false);
    QTest::keyClicks(&box, "4");
    EXPECT_EQ(box.text(), "1234567890123");

    box.setText(QStringLiteral("123456789"));
    box.end(false);
    QTest::keyClicks(&box, "abcd");
    EXPECT_EQ(box.text(), "123456789ab");
    // Typing over a selection replaces it within the limit.
    box.setSelection(0, 2);
    QTest::keyClicks(&box, "z");
    EXPECT_EQ(box.text(), "z3456789ab");
}

// A button's access key, or a click on a button that takes no focus, first leaves the box
// with the focus, so its leave rule has run when the button acts.
TEST(EntryKeys, ACommandActsOnlyOnceTheBoxWasLeft)
{
    struct Window : QDialog {
        QLineEdit* box = new QLineEdit(this);
        QLineEdit* other = new QLineEdit(this);
        QPushButton* grabar = new QPushButton(QStringLiteral("&Grabar"), this);
        QPushButton* sinFoco = new QPushButton(QStringLiteral("Otro"), this);
        QStringList order;
        Window()
        {
            auto* layout = new QVBoxLayout(this);
            for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(other),
                               static_cast<QWidget*>(grabar), static_cast<QWidget*>(sinFoco)})
                layout->addWidget(w);
            sinFoco->setFocusPolicy(Qt::NoFocus);
            box->installEventFilter(this);
            connect(grabar, &QPushButton::clicked, this, [this] { order << "click " + box->text(); });
            connect(sinFoco, &QPushButton::clicked, this, [this] { order << "click " + box->text(); });
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == box && event->type() == QEvent::FocusOut) {
                box->setText(box->text() + ".00"); // the leave rule formats the box
                order << "left";
            }
            return QDialog::eventFilter(watched, event);
        }
    } window;
    EntryKeys::commandsLeaveTheBoxFirst(&window);
    window.show();
    if (!activate(&window)) GTEST_SKIP() << "the platform does not activate windows";

    window.box->setFocus();
    QTest::keyClicks(window.box, "7000");
    QTest::keyClick(&window, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.order == (QStringList{"left", "click 7000.00"}); }));
    EXPECT_TRUE(window.grabar->hasFocus());

    window.order.clear();
    window.box->setText(QStringLiteral("5"));
    window.box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.box->hasFocus(); }));
    QTest::mouseClick(window.sinFoco, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.order == (QStringList{"left", "click 5.00"}); }));
}

TEST(FormaDePagoZEL, TheChequeNumberIsStoredAsTypedAndEnterMovesOn)
{
    QDialog window;
    auto* pago = new FormaDePagoZEL(&window);
    auto* despues = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pago);
    layout->addWidget(despues);
    pago->setBancos({{"02", "BANCO DEL VALLE ALTO"}});
    window.show();
    if (!activate(&window)) GTEST_SKIP() << "the platform does not activate windows";
    pago->cboFormaPago()->setCurrentIndex(2);
    pago->cboBanco()->setCurrentIndex(1);
    for (const InputRoutes::Route route : InputRoutes::kAll)
    for (const EnterKey& enter : kEnterKeys) {
        SCOPED_TRACE(InputRoutes::name(route) + ", " + enter.name);
        pago->txtNumCheque()->clear();
        pago->txtNumCheque()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pago->txtNumCheque()->hasFocus(); }));
        InputRoutes::enter(pago->txtNumCheque(), "00123x-á9", route);
        QTest::keyClick(pago->txtNumCheque(), enter.key, enter.modifiers);
        EXPECT_EQ(pago->property("numcheque").toString().toStdString(), "001239");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == static_cast<QWidget*>(despues); }));
        // Fifteen digits at most, and all fifteen are kept.
        pago->txtNumCheque()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pago->txtNumCheque()->hasFocus(); }));
        InputRoutes::enter(pago->txtNumCheque(), "1234á5678901234567", route);
        EXPECT_EQ(pago->property("numcheque").toString().toStdString(), "001239123456789");
    }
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
