// The payment form as a person chooses it: what the save stores is what the form reopened
// through "Modificar" shows, and a save with nothing touched stores it again byte for byte.
#include "ScreensFixture.h"

#include "Clock.h"
#include "FormaDePagoZEL.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kRuc = "20501234011";

std::string det(Database& db, const char* casilla)
{
    return db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = '2010' AND CASILLA = ?2", kRuc,
                        casilla)
        .value_or("(ninguna)");
}

std::string cab(Database& db, const char* columna)
{
    return db.queryText(std::string("SELECT ") + columna + " FROM CAB WHERE Doc_id_d = ?1 AND Periodo = '2010'", kRuc)
        .value_or("(NULL)");
}

// Saves by Space on "&Grabar"; answers the boxes the save shows with their defaults.
void graba(ScreensFixture& f, frm746& form)
{
    f.messages.clear();
    auto* grabar = form.findChild<QPushButton*>("cmdGeneral_1");
    ASSERT_NE(grabar, nullptr);
    grabar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabar->hasFocus(); }));
    QTest::keyClick(grabar, Qt::Key_Space);
    ASSERT_FALSE(f.messages.shown().empty());
    EXPECT_NE(f.messages.shown().back().text.find("grabada"), std::string::npos) << f.messages.shown().back().text;
}

// The sample's saved 2010 declaration opened to modify it, on its debt tab, the focus on
// the list of payment forms.
std::unique_ptr<frm746> abreEnDeuda(ScreensFixture& f, const Clock& reloj)
{
    f.modificaDeclaracion2010();
    auto form = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
    form->setReloj(&reloj);
    form->show();
    EXPECT_TRUE(activate(form.get()));
    form->SSTab1()->setCurrentIndex(4);
    form->FormaDePagoZEL1()->cboFormaPago()->setFocus();
    return form;
}

// "Cheque", the first bank and the number 123 chosen by keys; the focus back on the list
// of payment forms.
void eligeCheque(FormaDePagoZEL* pago)
{
    QComboBox* formas = pago->cboFormaPago();
    QTest::keyClick(formas, Qt::Key_End);
    ASSERT_EQ(formas->currentText(), "Cheque");
    pago->cboBanco()->setFocus();
    QTest::keyClick(pago->cboBanco(), Qt::Key_Home);
    QTest::keyClick(pago->cboBanco(), Qt::Key_Down);
    ASSERT_FALSE(pago->cboBanco()->currentText().isEmpty());
    pago->txtNumCheque()->setFocus();
    QTest::keyClicks(pago->txtNumCheque(), "123");
    formas->setFocus();
}

} // namespace

// The sample's saved 2010 declaration: the payment form chosen by keys on the debt tab
// and saved; reopened as the chooser opens it, the form shows that payment form, and
// "&Grabar" with nothing touched stores the same rows (CAB, DET, the registers) byte for
// byte. A payment form left blank after a cheque was chosen stores blanks and no box 599,
// and comes back blank: no cheque nobody chose.
TEST(frm746Pago, WhatIsLoadedIsWhatWasSavedAndAnUntouchedSaveStoresItAgain)
{
    struct Caso {
        const char* nombre;
        bool cheque;     // a cheque with the first bank and number 123 chosen first
        Qt::Key forma;   // then this key on the list of payment forms
        const char* muestra;
        const char* casilla599;
        const char* bcolibrad;
    };
    const Caso casos[] = {
        {"cheque, then the blank item again", true, Qt::Key_Home, "", "(ninguna)", " "},
        {"cash", false, Qt::Key_Down, "Efectivo", "E", " "},
        {"cheque", true, Qt::Key_unknown, "Cheque", "C", "02"},
    };
    const FixedClock reloj{LocalDateTime{2013, 6, 3, 10, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ScreensFixture f;
        auto form = abreEnDeuda(f, reloj);
        QComboBox* formas = form->FormaDePagoZEL1()->cboFormaPago();
        QTest::keyClick(formas, Qt::Key_Home);
        if (c.cheque) eligeCheque(form->FormaDePagoZEL1());
        if (c.forma != Qt::Key_unknown) QTest::keyClick(formas, c.forma);
        ASSERT_EQ(formas->currentText().toStdString(), c.muestra);
        graba(f, *form);
        Database& db = f.state.db();
        EXPECT_EQ(det(db, "599"), c.casilla599);
        EXPECT_EQ(cab(db, "bcolibrad"), c.bcolibrad);
        const auto grabado = guardado(db);

        // Reopened through "Modificar".
        form->hide();
        form.reset();
        f.modificaDeclaracion2010();
        f.state.gFormCargado = false;
        frm746 otra(f.state, f.messages, f.screens, &f.mainWindow);
        otra.setReloj(&reloj);
        otra.show();
        ASSERT_TRUE(activate(&otra));
        EXPECT_EQ(otra.FormaDePagoZEL1()->cboFormaPago()->currentText().toStdString(), c.muestra);
        EXPECT_EQ(otra.FormaDePagoZEL1()->cboBanco()->isEnabled(), std::string(c.muestra) == "Cheque");
        EXPECT_FALSE(otra.Modificado());
        graba(f, otra);
        EXPECT_EQ(guardado(db), grabado);
    }
}

// "Cheque", a bank and a number chosen, then the blank item: the bank and the number are
// emptied on the screen, as "Efectivo" empties them, and "Cheque" chosen again brings
// neither back. Saved blank, the form's values and what is stored hold neither, and the
// form reopened shows them empty.
TEST(frm746Pago, TheBlankItemAfterAChequeEmptiesTheBankAndTheNumberOnTheScreen)
{
    const FixedClock reloj{LocalDateTime{2013, 6, 3, 10, 0, 0}};
    ScreensFixture f;
    auto form = abreEnDeuda(f, reloj);
    FormaDePagoZEL* pago = form->FormaDePagoZEL1();
    QComboBox* formas = pago->cboFormaPago();
    eligeCheque(pago);
    QTest::keyClick(formas, Qt::Key_Home);
    ASSERT_EQ(formas->currentText(), "");
    const auto vacios = [&] {
        EXPECT_EQ(pago->cboBanco()->currentText(), "");
        EXPECT_EQ(pago->txtNumCheque()->text(), "");
        EXPECT_EQ(form->datos().banco, FormaDePagoZEL::kSinBanco);
        EXPECT_EQ(form->datos().numcheque, "");
    };
    vacios();
    EXPECT_FALSE(pago->cboBanco()->isEnabled());
    EXPECT_FALSE(pago->txtNumCheque()->isEnabled());
    QTest::keyClick(formas, Qt::Key_End);
    ASSERT_EQ(formas->currentText(), "Cheque");
    vacios();
    QTest::keyClick(formas, Qt::Key_Home);
    vacios();

    graba(f, *form);
    Database& db = f.state.db();
    EXPECT_EQ(cab(db, "bcolibrad"), " ");
    EXPECT_EQ(cab(db, "nrocheque"), " ");
    for (const char* casilla : {"599", "015", "012"}) EXPECT_EQ(det(db, casilla), "(ninguna)") << casilla;

    form->hide();
    form.reset();
    f.modificaDeclaracion2010();
    f.state.gFormCargado = false;
    frm746 otra(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(otra.FormaDePagoZEL1()->cboFormaPago()->currentText(), "");
    EXPECT_EQ(otra.FormaDePagoZEL1()->cboBanco()->currentText(), "");
    EXPECT_EQ(otra.FormaDePagoZEL1()->txtNumCheque()->text(), "");
}
