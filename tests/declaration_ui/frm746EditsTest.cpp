// Every change a person makes to a box of the declaration form is a change to save: after a
// save, one Backspace, Delete, cut, undo, redo or text typed over a selection makes "&Salir"
// ask whether to save it. Entering and leaving a box, or keys that change nothing, do not.
#include "ScreensFixture.h"

#include "../controls/InputRoutes.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char* kPregunta = "¿El formulario ha sido modificado, desea guardar los cambios?";

// A box whose edits count, and the tab that shows it. Each holds a value in the sample's
// declaration.
struct Box {
    const char* control;
    int tab;
};

// The exercise is not here: it takes typing only in a new declaration, before its first
// save, so no save can come before its edits.
const Box kBoxes[] = {
    {"txtTelefono", 0},  {"txtvalor_520", 4},  {"txtvalor_522", 4}, {"txtvalor_524", 4}, {"txtNumCheque", 4},
    {"TxtNombreA", 6},   {"TxtNombreN", 6},    {"txtvalor_208", 6}, {"txtvalor_211", 6}, {"txtvalor_226", 6},
    {"txtApellidoRL", 6}, {"txtNombreRL", 6},
};

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }

// The last character typed again after a Backspace: the same text, with two steps to undo.
void retypeLast(QLineEdit* box)
{
    const QString last = box->text().right(1);
    key(box, Qt::Key_End);
    key(box, Qt::Key_Backspace);
    InputRoutes::enter(box, last, InputRoutes::Route::Keys);
}

void selectAllByKeys(QLineEdit* box)
{
    key(box, Qt::Key_Home);
    key(box, Qt::Key_End, Qt::ShiftModifier);
}

// A character the box admits that differs from the first one it holds.
QString another(const QLineEdit* box)
{
    const bool digits = box->text().isEmpty() || (box->text().front() >= u'0' && box->text().front() <= u'9');
    if (digits) return box->text().startsWith(QLatin1Char('7')) ? QStringLiteral("8") : QStringLiteral("7");
    return box->text().startsWith(QLatin1Char('X')) ? QStringLiteral("Y") : QStringLiteral("X");
}

struct Edit {
    const char* name;
    std::function<void(QLineEdit*)> beforeTheSave; // what the edit needs in the box's history
    std::function<void(QLineEdit*)> edit;
};

const Edit kEdits[] = {
    {"Backspace", nullptr,
     [](QLineEdit* b) {
         key(b, Qt::Key_End);
         key(b, Qt::Key_Backspace);
     }},
    {"Delete", nullptr,
     [](QLineEdit* b) {
         key(b, Qt::Key_Home);
         key(b, Qt::Key_Delete);
     }},
    {"Ctrl+X", nullptr,
     [](QLineEdit* b) {
         selectAllByKeys(b);
         key(b, Qt::Key_X, Qt::ControlModifier);
     }},
    {"Ctrl+Z", retypeLast, [](QLineEdit* b) { key(b, Qt::Key_Z, Qt::ControlModifier); }},
    {"Ctrl+Y",
     [](QLineEdit* b) {
         retypeLast(b);
         key(b, Qt::Key_Z, Qt::ControlModifier);
         key(b, Qt::Key_Z, Qt::ControlModifier);
     },
     [](QLineEdit* b) { key(b, Qt::Key_Y, Qt::ControlModifier); }},
    {"Ctrl+Shift+Z",
     [](QLineEdit* b) {
         retypeLast(b);
         key(b, Qt::Key_Z, Qt::ControlModifier);
         key(b, Qt::Key_Z, Qt::ControlModifier);
     },
     [](QLineEdit* b) { key(b, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
    {"typing over a selection", nullptr,
     [](QLineEdit* b) {
         selectAllByKeys(b);
         InputRoutes::enter(b, another(b), InputRoutes::Route::Keys);
     }},
    {"an input method's commit over a selection", nullptr,
     [](QLineEdit* b) {
         selectAllByKeys(b);
         InputRoutes::enter(b, another(b), InputRoutes::Route::CommitWhole);
     }},
};

std::string failures(const ScriptedMessageService& m)
{
    std::string all;
    for (const std::string& s : m.failures()) all += s + "\n";
    return all;
}

// The sample's declaration of 2010 opened for modification, the focus in `box`, then saved
// by "&Grabar" with the focus kept in the box (its undo history with it).
struct SavedForm {
    ScreensFixture f;
    std::unique_ptr<frm746> form;
    QLineEdit* box = nullptr;

    // "" once saved, else what went wrong.
    std::string open(const Box& b, const std::function<void(QLineEdit*)>& beforeTheSave)
    {
        f.modificaDeclaracion2010();
        form = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
        form->show();
        if (!activate(form.get())) return "the form is not active";
        form->SSTab1()->setCurrentIndex(b.tab);
        box = form->findChild<QLineEdit*>(b.control);
        if (!box || !box->isEnabled()) return "no enabled box";
        box->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return box->hasFocus(); })) return "the box takes no focus";
        if (beforeTheSave) beforeTheSave(box);
        f.messages.expect("Toda la información del formulario fue grabada satisfactoriamente.");
        form->cmdGeneral(1)->click();
        if (f.messages.pending() != 0 || !f.messages.failures().empty()) return "not saved: " + failures(f.messages);
        if (form->Modificado()) return "modified after the save";
        return box->hasFocus() ? "" : "the box lost the focus";
    }
};

TEST(frm746Edits, EveryEditOfABoxAfterASaveMakesSalirAsk)
{
    for (const Box& b : kBoxes)
        for (const Edit& e : kEdits) {
            SCOPED_TRACE(std::string(b.control) + ", " + e.name);
            SavedForm s;
            ASSERT_EQ(s.open(b, e.beforeTheSave), "");
            const QString before = s.box->text();
            e.edit(s.box);
            ASSERT_NE(s.box->text(), before) << "the edit changed nothing";
            s.f.messages.expect(kPregunta, MsgAnswer::Cancel);
            QTest::keyClick(s.box, Qt::Key_S, Qt::AltModifier); // the button clicks a moment later
            EXPECT_TRUE(QTest::qWaitFor([&] { return s.f.messages.pending() == 0; }))
                << "\"&Salir\" did not ask; the box holds \"" << s.box->text().toStdString() << "\"";
            EXPECT_TRUE(s.f.messages.failures().empty()) << failures(s.f.messages);
            EXPECT_FALSE(ScreenFactory::isUnloaded(s.form.get()));
            s.form->hide();
        }
}

// Taking and leaving the focus (by Tab, Shift+Tab and a click; an amount box changes its form
// each time), moving in the box, selecting, a refused character, a cut of nothing, a redo
// with nothing undone: the box holds what it held, and "&Salir" closes the saved form at once.
TEST(frm746Edits, EnteringAndLeavingABoxOrKeysThatChangeNothingDoNotMakeSalirAsk)
{
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.control);
        SavedForm s;
        ASSERT_EQ(s.open(b, nullptr), "");
        QLineEdit* box = s.box;
        key(box, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }));
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        key(box, Qt::Key_Home);
        key(box, Qt::Key_Right);
        key(box, Qt::Key_End, Qt::ShiftModifier);
        key(box, Qt::Key_Left);
        key(box, Qt::Key_End);
        QTest::keyClick(box, '?'); // no box here takes it
        key(box, Qt::Key_X, Qt::ControlModifier); // nothing selected
        key(box, Qt::Key_Y, Qt::ControlModifier); // nothing to redo
        key(box, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenFactory::isUnloaded(s.form.get()); })) << "the form stayed open";
        EXPECT_TRUE(s.f.messages.failures().empty()) << failures(s.f.messages);
        s.form->hide();
    }
}

} // namespace
