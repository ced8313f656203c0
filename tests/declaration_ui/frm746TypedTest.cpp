// The declaration form as typed: every input control takes a typical value and one at its
// length limit by keystrokes, Enter moves on from it, and what the save stores and the
// reopened form shows is compared byte for byte with what was typed.
#include "ScreensFixture.h"

#include "Clock.h"
#include "EntryKeys.h"
#include "../controls/InputRoutes.h"
#include "FormaDePagoZEL.h"
#include "ListaRegistros.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr const char* kRuc = "20603451288";

// Keys as a person types them: plain characters, and {Down} for the arrow key. The
// characters reach a box by the route; a list takes them as keys (a commit only searches it).
void typeKeys(QWidget* w, const QString& keys, InputRoutes::Route route = InputRoutes::Route::Keys)
{
    static const QRegularExpression token(QStringLiteral("\\{Down\\}"));
    if (!qobject_cast<QLineEdit*>(w)) route = InputRoutes::Route::Keys;
    qsizetype from = 0;
    for (auto it = token.globalMatch(keys); it.hasNext();) {
        const auto m = it.next();
        InputRoutes::enter(w, keys.mid(from, m.capturedStart() - from), route);
        QTest::keyClick(w, Qt::Key_Down);
        from = m.capturedEnd();
    }
    InputRoutes::enter(w, keys.mid(from), route);
}

// Enter of the main keyboard, or of the keypad (with the keypad modifier).
void pressEnter(QWidget* w, bool keypad)
{
    if (keypad) QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
    else QTest::keyClick(w, Qt::Key_Return);
}

// What a control shows: a box its text, a list its chosen item (by its code where the
// item is a record), an option or a check box "1" when chosen.
QString shownText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? "1" : "0";
    auto* c = qobject_cast<QComboBox*>(w);
    if (!c) return "<?>";
    const QString name = c->objectName();
    // The zone and the document type by the code in their item's record.
    if (name == "CmbZona") return QString::fromStdString(ListaRegistros::elegido(c)).right(2);
    if (name == "cboTipDocRepLegal") return QString::fromStdString(ListaRegistros::elegido(c)).left(2);
    if (name == "cmbruc") return c->currentText().left(11);
    if (name == "cboBanco") return c->currentData().toString();
    if (name == "cboFormaPago") return c->currentText();
    return "<?>";
}

std::string shown(QWidget* w) { return shownText(w).toStdString(); }

QString hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex().toUpper(); }

// Where a value is stored: "DET nnn" (the box's row of the declaration) or "CAB column".
std::string storedHex(Database& db, const std::string& where, const char* periodo)
{
    const std::string table = where.substr(0, where.find(' '));
    const std::string key = where.substr(where.find(' ') + 1);
    std::optional<std::string> value;
    if (table == "DET")
        value = db.queryText("SELECT hex(i_valor) FROM DET WHERE Doc_id_d = ?1 AND Periodo = ?2 AND CASILLA = ?3", kRuc,
                             periodo, key);
    else
        value = db.queryText("SELECT hex(" + key + ") FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kRuc, periodo);
    return value.value_or("<none>");
}

struct Typed {
    const char* keys = nullptr;     // nullptr: the control is not typed into in this pass
    const char* shown = nullptr;    // after leaving it (as typed when null)
    const char* stored = nullptr;   // the stored bytes ("" no row; as shown when null)
    const char* reopened = nullptr; // after reopening (as shown when null)
    const char* message = nullptr;  // a box the typing brings up
};

struct Input {
    const char* control; // objectName
    int tab;
    bool enter;          // Enter moves on from it
    const char* where;   // where the save stores it
    std::array<Typed, 5> passes;
    const char* reopenedIn = nullptr; // another control shows it after reopening
};

constexpr const char* kAviso = "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
                               "tributos que esta rectificando, inclusive en las de determinación de la deuda";

// Pass 0 typical values, pass 1 every control at its limit (one key more than it takes),
// pass 2 the C.M.A. number at its limit (it excludes the C.P.C. number) and other
// typical values, pass 3 accented letters and characters no box here admits, as a
// Spanish keyboard types them (a dead key then a letter), pass 4 the digits of the
// digit boxes among number characters that are not 0-9 (½ ¹ ² ³ as AltGr or compose
// types them, an Arabic-Indic three, a circled one): only 0-9 is a digit here.
const Input kInputs[] = {
    {"cmbruc", 0, false, "DET 002",
     {{{"20603451288"}, {"20603451288"}, {"20603451288"}, {"20603451288"}, {"20603451288"}}}, "txtNumRuc"},
    {"mkeperiodo", 0, true, "DET 007",
     {{{"2010"}, {"20101", "2010"}, {"2010"}, {"20\u00e110", "2010"}, {"2\u00bd0\u00b91\u00b2\u06630\u2460\u00b3", "2010"}}}},
    {"txtTelefono", 0, true, "DET 028",
     {{{"4412345"}, {"998877665", "99887766"}, {"0441234", nullptr, "441234", "441234"},
       {"9988776612345678901", "99887766"}, {"44\u00bd12\u00b93\u06634\u24605\u00b2", "4412345"}}}},
    {"optRectifica_0", 0, false, "DET 005",
     {{{nullptr}, {" ", "1", "1", "1", kAviso}, {nullptr}, {nullptr}, {nullptr}}}},
    {"ChkRectifica_0", 0, false, "DET 871", {{{nullptr}, {" ", "1", "1111"}, {nullptr}, {nullptr}, {nullptr}}}},
    {"ChkRectifica_1", 0, false, "DET 871", {{{nullptr}, {" ", "1", "1111"}, {nullptr}, {nullptr}, {nullptr}}}},
    {"ChkRectifica_2", 0, false, "DET 871", {{{nullptr}, {" ", "1", "1111"}, {nullptr}, {nullptr}, {nullptr}}}},
    {"ChkRectifica_3", 0, false, "DET 871", {{{nullptr}, {" ", "1", "1111"}, {nullptr}, {nullptr}, {nullptr}}}},
    {"txtvalor_520", 4, true, "DET 520",
     {{{"1500", "1,500", "1500"}, {"9999999999999", "999,999,999,999", "999999999999"}, {"0", "0", "0"},
       {"15\u00e100", "1,500", "1500"}, {"1\u00bd5\u00b30\u06630", "1,500", "1500"}}}},
    {"txtvalor_522", 4, true, "DET 522",
     {{{"90", "90", "90"}, {"8888888888888", "888,888,888,888", "888888888888"}, {"25000", "25,000", "25000"},
       {"9\u00e90", "90", "90"}, {"\u24609\u00b20", "90", "90"}}}},
    {"txtvalor_524", 4, true, "DET 524",
     {{{"251", "251", "251"}, {"1234567890123", "123,456,789,012", "123456789012"}, {"1000", "1,000", "1000"},
       {"2\u00f151", "251", "251"}, {"25\u00b91\u00bd", "251", "251"}}}},
    {"cboFormaPago", 4, true, "DET 599",
     {{{"C", "Cheque", "C"}, {"C", "Cheque", "C"}, {"C", "Cheque", "C"}, {"C", "Cheque", "C"}, {"C", "Cheque", "C"}}}},
    {"cboBanco", 4, true, "CAB bcolibrad", {{{"05", "05"}, {"11", "11"}, {"02", "02"}, {"05", "05"}, {"05", "05"}}}},
    {"cboBanco", 4, true, "DET 015",
     {{{"05", "05", "5"}, {"11", "11", "11"}, {"02", "02", "2"}, {"05", "05", "5"}, {"05", "05", "5"}}}},
    {"txtNumCheque", 4, true, "CAB nrocheque",
     {{{"00123"}, {"1234567890123456", "123456789012345"}, {"987654"}, {"1234\u00e15678", "12345678"},
       {"00\u00bd1\u00b22\u06633\u2460", "00123"}}}},
    {"txtNumCheque", 4, true, "DET 012",
     {{{"00123", "00123", "123"}, {"1234567890123456", "123456789012345", "123456789012345"}, {"987654"},
       {"1234\u00e15678", "12345678", "12345678"}, {"00\u00bd1\u00b22\u06633\u2460", "00123", "123"}}}},
    {"TxtNombreA", 6, true, "DET 815",
     {{{"GARCIA"}, {"VILLANUEVA PRADO", "VILLANUEVA PRAD"}, {"DE LA CRUZ"}, {"PE\u00d1A \u00c1LVAREZ", "PEA LVAREZ"},
       {"GAR\u00bdCIA\u00b2", "GARCIA"}}}},
    {"TxtNombreN", 6, true, "DET 814",
     {{{"CARLOS"}, {"MARIA DEL ROSARIO", "MARIA DEL ROSAR"}, {"ANA"}, {"JOS\u00c9 LU\u00cdS", "JOS LUS"},
       {"CARLOS\u2460", "CARLOS"}}}},
    {"CmbZona", 6, true, "DET 209",
     {{{"Z{Down}{Down}", "03"}, {"Z{Down}{Down}{Down}{Down}", "05"}, {"Z", "01"}, {"Z{Down}", "02"},
       {"Z{Down}{Down}", "03"}}}},
    {"txtvalor_208", 6, true, "DET 208",
     {{{"0012345", "0012345", "12345", "12345"}, {"204378190261", "20437819026"}, {"7"},
       {"2043781\u00f19026", "20437819026"}, {"00\u00b912\u00bd345\u0663", "0012345", "12345", "12345"}}}},
    {"txtvalor_211", 6, true, "DET 211",
     {{{"04521", "4521", "4521"}, {"1234567890123", "123456789012"}, {nullptr}, {"45\u00e92\u00b21", "4521", "4521"},
       {nullptr}}}},
    {"txtvalor_212", 6, true, "DET 212",
     {{{nullptr}, {nullptr}, {"9876543210987", "987654321098"}, {nullptr}, {"98\u00b37\u066365", "98765"}}}},
    {"cboTipDocRepLegal", 6, true, "DET 225", {{{"01"}, {"04"}, {"07"}, {"01"}, {"01"}}}},
    {"txtvalor_226", 6, true, "DET 226",
     {{{"07654321"}, {"0123456789012", "012345678901"}, {"AB12", "12"}, {"0765\u00e14321", "07654321"},
       {"0765\u00bd43\u246021\u00b9", "07654321"}}}},
    {"txtApellidoRL", 6, true, "DET 817",
     {{{"CASTRO"}, {"SANCHEZ CERRO DE", "SANCHEZ CERRO D"}, {"LI"}, {"CASTRO \u00d1A\u00d1EZ", "CASTRO AEZ"},
       {"CAS\u00b3TRO", "CASTRO"}}}},
    {"txtNombreRL", 6, true, "DET 818",
     {{{"ANA MARIA"}, {"JUAN FRANCISCO X", "JUAN FRANCISCO "}, {"O"}, {"ANDR\u00c9S", "ANDRS"},
       {"\u0663ANA", "ANA"}}}},
};

constexpr int kPasses = 5;

QString text(const char* s) { return QString::fromUtf8(s); }

// Every pass is entered by every route: typed keys, and the text an input method commits
// (character by character, all at once, and each character after a dead key). Enter is the
// main keyboard's or the keypad's, by turns, so that each control meets both.
TEST(frm746Typed, EveryInputTakesWhatIsTypedAndTheSaveStoresItAndTheReopenedFormShowsIt)
{
    for (std::size_t route = 0; route < std::size(InputRoutes::kAll); ++route)
    for (int pass = 0; pass < kPasses; ++pass) {
        const InputRoutes::Route by = InputRoutes::kAll[route];
        SCOPED_TRACE(InputRoutes::name(by) + ", pass " + std::to_string(pass));
        ScreensFixture f;
        f.state.gOperacion = 1;
        auto form = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
        form->show();
        ASSERT_TRUE(activate(form.get()));

        for (const Input& in : kInputs) {
            const Typed& t = in.passes[static_cast<std::size_t>(pass)];
            if (!t.keys) continue;
            const bool keypad = (route + static_cast<std::size_t>(&in - kInputs)) % 2 == 1;
            SCOPED_TRACE(std::string(in.control) + " " + in.where + (keypad ? ", keypad Enter" : ", Return"));
            auto* w = form->findChild<QWidget*>(in.control);
            ASSERT_NE(w, nullptr);
            // A control is typed into once; its second row only checks another place.
            if (&in != &kInputs[0] && (&in)[-1].control == std::string(in.control)) continue;
            if (form->SSTab1()->currentIndex() != in.tab) form->SSTab1()->setCurrentIndex(in.tab);
            ASSERT_TRUE(w->isEnabled());
            w->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }));
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            if (t.message) f.messages.expect(t.message);
            typeKeys(w, text(t.keys), by);
            if (in.enter) {
                QWidget* next = EntryKeys::nextControl(w);
                ASSERT_NE(next, nullptr);
                pressEnter(w, keypad);
                EXPECT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }))
                    << "Enter does not move on; the focus is on "
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
            }
            const char* shownNow = t.shown ? t.shown : t.keys;
            EXPECT_EQ(shown(w), shownNow) << "shows hex " << hex(shown(w)).toStdString() << ", not "
                                          << hex(shownNow).toStdString();
        }
        for (const std::string& failure : f.messages.failures()) ADD_FAILURE() << failure;
        EXPECT_EQ(f.messages.pending(), 0u);

        // Saved by its access key.
        const std::size_t before = f.messages.shown().size();
        QTest::keyClick(form.get(), Qt::Key_G, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return f.state.gOperacion == 2; })) {
            ADD_FAILURE() << "not saved"
                          << (f.messages.shown().size() > before ? ": " + f.messages.shown().back().text : "");
            continue;
        }
        ASSERT_GT(f.messages.shown().size(), before);
        EXPECT_NE(f.messages.shown().back().text.find("grabada"), std::string::npos) << f.messages.shown().back().text;
        Database& db = f.state.db();
        for (const Input& in : kInputs) {
            const Typed& t = in.passes[static_cast<std::size_t>(pass)];
            if (!t.keys) continue;
            const char* stored = t.stored ? t.stored : (t.shown ? t.shown : t.keys);
            EXPECT_EQ(storedHex(db, in.where, "2010"), *stored ? hex(stored).toStdString() : "<none>")
                << in.control << " in " << in.where << " should hold \"" << stored << "\"";
        }
        // A box never typed has no row.
        for (const Input& in : kInputs) {
            if (!in.passes[static_cast<std::size_t>(pass)].keys && std::string(in.where).rfind("DET 2", 0) == 0) {
                EXPECT_EQ(storedHex(db, in.where, "2010"), "<none>") << in.where;
            }
        }

        // Reopened as the chooser opens it.
        form->hide();
        form.reset();
        f.state.gFormCargado = false;
        frm746 again(f.state, f.messages, f.screens, &f.mainWindow);
        for (const Input& in : kInputs) {
            const Typed& t = in.passes[static_cast<std::size_t>(pass)];
            if (!t.keys) continue;
            auto* w = again.findChild<QWidget*>(in.reopenedIn ? in.reopenedIn : in.control);
            ASSERT_NE(w, nullptr) << in.control;
            const char* reopened = t.reopened ? t.reopened : (t.shown ? t.shown : t.keys);
            EXPECT_EQ(shown(w), reopened) << in.control << " reopened";
        }
    }
}

// Sent view: only the order number and its check digits take typing, by keys or from an
// input method, and Enter of either keyboard moves on.
TEST(frm746Typed, SentViewTakesTheOrderNumberAsTypedAndStoresIt)
{
    for (std::size_t route = 0; route < std::size(InputRoutes::kAll); ++route) {
        const InputRoutes::Route by = InputRoutes::kAll[route];
        SCOPED_TRACE(InputRoutes::name(by));
        ScreensFixture f;
        f.vistaEnviada2009();
        auto form = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
        form->show();
        ASSERT_TRUE(activate(form.get()));
        struct Row {
            const char* control;
            const char* keys;
            const char* shown;
        };
        // Accented letters and number characters that are not 0-9 (½ ² ¹ ٣ ①) are refused.
        const Row rows[] = {{"txtOrden", "8765x\u00e14\u00bd3\u00b2\u0663219\u2460", "87654321"},
                            {"txtverifica", "5\u00f1\u00b97\u24609", "57"}};
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Row& r = rows[i];
            const bool keypad = (route + i) % 2 == 1;
            SCOPED_TRACE(std::string(r.control) + (keypad ? ", keypad Enter" : ", Return"));
            auto* e = form->findChild<QLineEdit*>(r.control);
            ASSERT_NE(e, nullptr);
            e->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }));
            e->selectAll();
            typeKeys(e, text(r.keys), by);
            QWidget* next = EntryKeys::nextControl(e);
            ASSERT_NE(next, nullptr);
            pressEnter(e, keypad);
            EXPECT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
            EXPECT_EQ(hex(e->text().toStdString()).toStdString(), hex(r.shown).toStdString())
                << "shows \"" << e->text().toStdString() << "\"";
        }
        f.messages.expect("El número de orden y el digito verificador fueron grabados satisfactoriamente.");
        QTest::keyClick(form.get(), Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
        EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
        EXPECT_EQ(f.state.db().queryText("SELECT hex(norden) FROM HCAB WHERE correl = '001'"),
                  hex("87654321").toStdString());

        // Reopened from the sent list, which hands over the stored order number.
        form->hide();
        form.reset();
        f.vistaEnviada2009();
        f.state.gFormCargado = false;
        f.state.gNorden = "87654321";
        frm746 again(f.state, f.messages, f.screens, &f.mainWindow);
        EXPECT_EQ(again.findChild<QLineEdit*>("txtOrden")->text().toStdString(), "87654321");
        EXPECT_EQ(again.findChild<QLineEdit*>("txtverifica")->text().toStdString(), "57");
    }
}

// Each access key of the form reaches its control: a tab, a command or register button
// (which acts: a screen asked for or its message), or the control a label names. No two
// controls of one tab share a key, so none leads elsewhere.
TEST(frm746Typed, EveryAccessKeyReachesItsControl)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    // A cheque, so that the bank and the cheque number take input.
    form.FormaDePagoZEL1()->cboFormaPago()->setCurrentIndex(2);

    struct Key {
        int tab;              // the tab current when the key is pressed
        Qt::Key key;
        int tabAfter;         // the tab current afterwards
        const char* focus;    // the control that has the focus afterwards, or
        const char* screen;   // the screen asked for, or
        const char* message;  // the message shown
    };
    const Key keys[] = {
        {4, Qt::Key_F, 0, nullptr, nullptr, nullptr},
        {0, Qt::Key_C, 1, nullptr, nullptr, nullptr},
        {0, Qt::Key_U, 4, nullptr, nullptr, nullptr},
        {4, Qt::Key_C, 1, nullptr, nullptr, nullptr},
        {4, Qt::Key_R, 4, "cboFormaPago", nullptr, nullptr},
        {4, Qt::Key_B, 4, "cboBanco", nullptr, nullptr},
        {4, Qt::Key_H, 4, "txtNumCheque", nullptr, nullptr},
        {1, Qt::Key_N, 1, nullptr, "frm2daCateg", nullptr},
        {1, Qt::Key_P, 1, nullptr, "frmImportar", nullptr},
        {2, Qt::Key_N, 2, nullptr, "frm3raCateg", nullptr},
        {2, Qt::Key_M, 2, nullptr, "frm3raCateg", nullptr},
        {2, Qt::Key_E, 2, nullptr, nullptr, "¿Confirma que va a eliminar el registro seleccionado?"},
        {2, Qt::Key_P, 2, nullptr, "frmImportar", nullptr},
        {3, Qt::Key_N, 3, nullptr, "frmDiv", nullptr},
        {3, Qt::Key_I, 3, nullptr, "frmImportar", nullptr},
        {5, Qt::Key_N, 5, nullptr, "frmNodomici", nullptr},
        {5, Qt::Key_M, 5, nullptr, "frmNodomici", nullptr},
        {5, Qt::Key_P, 5, nullptr, "frmImportar", nullptr},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE("tab " + std::to_string(k.tab) + " Alt+" + QKeySequence(k.key).toString().toStdString());
        form.SSTab1()->setCurrentIndex(k.tab);
        form.SSTab1()->tabBar()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.SSTab1()->tabBar()->hasFocus(); }));
        const std::size_t requests = f.screens.requests.size();
        if (k.message) f.messages.expect(k.message, MsgAnswer::No);
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.SSTab1()->currentIndex() == k.tabAfter; }))
            << "tab " << form.SSTab1()->currentIndex();
        if (k.focus) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == k.focus;
            })) << "the focus is on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        }
        // A button's access key clicks it a moment later, as a click shown on the button.
        if (k.screen) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.screens.requests.size() == requests + 1; }));
            EXPECT_EQ(f.screens.requests.back().screen, k.screen);
        } else {
            EXPECT_EQ(f.screens.requests.size(), requests);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
    }
    // The commands: "&Validar", "&Grabar", and "&Salir", which closes the saved form.
    const std::pair<Qt::Key, const char*> commands[3] = {
        {Qt::Key_V, "La información de la declaración no presenta inconsistencias."},
        {Qt::Key_G, "Toda la información del formulario fue grabada satisfactoriamente."},
        {Qt::Key_S, nullptr}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(form.cmdGeneral(i)->text().toStdString());
        QSignalSpy clicked(form.cmdGeneral(i), &QPushButton::clicked);
        if (commands[i].second) f.messages.expect(commands[i].second);
        QTest::keyClick(form.SSTab1()->tabBar(), commands[i].first, Qt::AltModifier);
        EXPECT_TRUE(clicked.wait());
        EXPECT_EQ(f.messages.pending(), 0u);
    }
    EXPECT_TRUE(ScreenFactory::isUnloaded(&form));
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    form.hide();
}

// The "Ejercicio" box reached by a click, wherever the click falls in the empty box, or
// after two digits typed: the digits typed next fill it from its first free place, as
// after Tab. A slip mended by dragging the mouse over it: the digits typed next replace
// what the drag selected. Each declaration saved is stored byte for byte as the one whose
// exercise was typed after Tab.
TEST(frm746Typed, AClickIntoTheEmptyExerciseBoxTakesTheDigitsTypedNextFromItsFirstFreePlace)
{
    enum class Llegada { Tab, ClicAlFinal, ClicEntreLugares, ClicTrasDosDigitos, ArrastreSobreUnError };
    const std::pair<Llegada, const char*> llegadas[] = {
        {Llegada::Tab, "Tab"},
        {Llegada::ClicAlFinal, "a click at the box's end"},
        {Llegada::ClicEntreLugares, "a click among its places"},
        {Llegada::ClicTrasDosDigitos, "two digits, then a click"},
        {Llegada::ArrastreSobreUnError, "\"209\", a drag from the 9 to the box's end, then the digits again"}};
    const FixedClock reloj{LocalDateTime{2013, 6, 3, 10, 0, 0}};
    std::optional<std::vector<std::string>> porTab;
    for (const auto& [llegada, nombre] : llegadas) {
        SCOPED_TRACE(nombre);
        ScreensFixture f;
        f.state.gOperacion = 1;
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        form.setReloj(&reloj);
        form.show();
        ASSERT_TRUE(activate(&form));
        auto* cmbruc = form.findChild<QComboBox*>("cmbruc");
        cmbruc->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cmbruc->hasFocus(); }));
        QTest::keyClicks(cmbruc, kRuc);
        auto* ejercicio = form.findChild<QLineEdit*>("mkeperiodo");
        ASSERT_EQ(ejercicio->displayText(), "____");
        const int medio = ejercicio->height() / 2;
        const auto clicAlFinal = [&] { QTest::mouseClick(ejercicio, Qt::LeftButton, {}, QPoint(ejercicio->width() - 4, medio)); };
        switch (llegada) {
        case Llegada::Tab:
            ejercicio->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(ejercicio, "2010");
            break;
        case Llegada::ClicAlFinal:
            clicAlFinal();
            QTest::keyClicks(ejercicio, "2010");
            break;
        case Llegada::ClicEntreLugares: {
            // Between the second and the third place.
            const QFontMetrics m = ejercicio->fontMetrics();
            const int x = ejercicio->contentsRect().left() + m.horizontalAdvance(QStringLiteral("__"))
                          + m.horizontalAdvance(QLatin1Char('_')) / 2;
            QTest::mouseClick(ejercicio, Qt::LeftButton, {}, QPoint(x, medio));
            QTest::keyClicks(ejercicio, "2010");
            break;
        }
        case Llegada::ClicTrasDosDigitos:
            ejercicio->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(ejercicio, "20");
            clicAlFinal();
            QTest::keyClicks(ejercicio, "10");
            break;
        case Llegada::ArrastreSobreUnError: {
            ejercicio->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(ejercicio, "209");
            // Pressed between the 0 and the 9 (one 9 before the caret), released past the
            // last place: "9_" selected.
            const int caret = ejercicio->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            const QPoint desde(caret - ejercicio->fontMetrics().horizontalAdvance(QLatin1Char('9')), medio);
            const QPoint hasta(ejercicio->width() - 4, medio);
            QTest::mousePress(ejercicio, Qt::LeftButton, {}, desde);
            QTest::mouseMove(ejercicio, (desde + hasta) / 2);
            QTest::mouseMove(ejercicio, hasta);
            QTest::mouseRelease(ejercicio, Qt::LeftButton, {}, hasta);
            QTest::keyClicks(ejercicio, "10");
            break;
        }
        }
        EXPECT_EQ(ejercicio->displayText(), "2010");
        QTest::keyClicks(form.findChild<QLineEdit*>("txtTelefono"), "4412345");

        f.messages.expect("La información del formulario fue grabada con inconsistencias.\n"
                          "En estas condiciones no podrá ser enviado a VEDRA.");
        QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
        for (const std::string& falla : f.messages.failures()) ADD_FAILURE() << falla;
        EXPECT_EQ(storedHex(f.state.db(), "DET 007", "2010"), hex("2010").toStdString());
        const auto grabado = guardado(f.state.db());
        if (porTab) EXPECT_EQ(grabado, *porTab);
        else porTab = grabado;
    }
}

// The debt boxes after reopening. Loading puts the third-category totals into 356, 359
// and 360 in display form ("10,000"), then reads the stored box rows over them: a stored
// amount is written back as a plain number, and only 520 to 524 take the display form
// again, so 356, 359 and 360 show "10000" where 521 and 523, recomputed and formatted,
// show "2,000". As typed, before the save, every computed box shows its separators.
TEST(frm746Typed, DebtBoxesAfterReopeningShowTheStoredNumbersAndOnly520To524Formatted)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    auto form = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
    form->show();
    ASSERT_TRUE(activate(form.get()));
    auto* cmbruc = form->findChild<QComboBox*>("cmbruc");
    cmbruc->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cmbruc->hasFocus(); }));
    QTest::keyClicks(cmbruc, kRuc);
    QTest::keyClicks(form->findChild<QLineEdit*>("mkeperiodo"), "2010");
    QTest::keyClicks(form->findChild<QLineEdit*>("txtTelefono"), "4412345");
    f.dialogoTerceraAgregaFila("10000.00", "3000.00");
    form->SSTab1()->setCurrentIndex(2);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->txtvalor(356)->text().isEmpty(); }));
    form->SSTab1()->setCurrentIndex(4);
    for (const auto& [n, typed] : {std::pair{520, "1000"}, std::pair{524, "2000"}}) {
        QLineEdit* box = form->txtvalor(n);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }));
    }
    form->FormaDePagoZEL1()->cboFormaPago()->setCurrentIndex(1);
    const std::pair<int, const char*> typedForm[] = {{356, "10,000"}, {359, "3,000"}, {360, "0"}, {520, "1,000"},
                                                     {521, "2,000"},  {523, "2,000"}, {524, "2,000"}};
    for (const auto& [n, shownThen] : typedForm) EXPECT_EQ(form->txtvalor(n)->text().toStdString(), shownThen) << n;

    // Saved with inconsistencies (no complementary data): the rows are written all the same.
    f.messages.expect("La información del formulario fue grabada con inconsistencias.\n"
                      "En estas condiciones no podrá ser enviado a VEDRA.");
    QTest::keyClick(form.get(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.state.gOperacion == 2; }));
    EXPECT_EQ(f.messages.pending(), 0u);
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    for (const auto& [n, stored] : {std::pair{"356", "10000"}, std::pair{"359", "3000"}, std::pair{"360", "0"},
                                    std::pair{"521", "2000"}, std::pair{"523", "2000"}})
        EXPECT_EQ(storedHex(f.state.db(), std::string("DET ") + n, "2010"), hex(stored).toStdString()) << n;

    form->hide();
    form.reset();
    f.state.gFormCargado = false;
    frm746 again(f.state, f.messages, f.screens, &f.mainWindow);
    const std::pair<int, const char*> reopened[] = {{356, "10000"}, {359, "3000"}, {360, "0"}, {520, "1,000"},
                                                    {521, "2,000"}, {523, "2,000"}, {524, "2,000"}};
    for (const auto& [n, shownNow] : reopened) EXPECT_EQ(again.txtvalor(n)->text().toStdString(), shownNow) << n;
}

// A stored value longer than its box takes by typing opens whole: a box's limit only
// limits typing, so loading a declaration never cuts what the integrator's tables hold
// (and the next save does not store it cut).
TEST(frm746Typed, StoredValuesLongerThanTheirBoxesLimitOpenWhole)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    Database& db = f.state.db();
    struct Stored {
        const char* where;   // the box's DET row
        const char* value;
        const char* control; // the control that shows it
    };
    const Stored rows[] = {
        {"DET 028", "123456789", "txtTelefono"},                  // takes 8 by typing
        {"DET 815", "VILLANUEVA PRADO DE", "TxtNombreA"},         // 15
        {"DET 818", "MARIA DEL ROSARIO", "txtNombreRL"},          // 15
        {"DET 226", "0765432109", "txtvalor_226"},                // 8 for the document type 01
    };
    for (const Stored& r : rows) {
        const std::string casilla = std::string(r.where).substr(4);
        ASSERT_EQ(db.execute("UPDATE DET SET i_valor = ?1 WHERE Doc_id_d = '20501234011' AND Periodo = '2010' "
                             "AND CASILLA = ?2",
                             r.value, casilla),
                  1)
            << r.where;
    }
    ASSERT_EQ(db.execute("UPDATE DET SET i_valor = '01' WHERE Doc_id_d = '20501234011' AND Periodo = '2010' "
                         "AND CASILLA = '225'"),
              1);
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    for (const Stored& r : rows) {
        auto* e = form.findChild<QLineEdit*>(r.control);
        ASSERT_NE(e, nullptr) << r.control;
        EXPECT_EQ(e->text().toStdString(), r.value) << r.where;
    }
}

} // namespace
