// The declaration form driven as a person does: new, modify and sent view.
#include "ScreensFixture.h"

#include "EntryKeys.h"
#include "FormaDePagoZEL.h"
#include "GridModel.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "Twips.h"
#include "WrappingTabBar.h"
#include "frm746.h"

#include "../shell_ui/ModalMessages.h"
#include "../shell_ui/WindowActivation.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Title that every box built by `critical` must carry; an expected box matches only when the form
// uses this exact caption.
constexpr const char* kCaption = "0747 Zoduza y Zorbatemilos - v 1.2";

// Looks a widget up by object name; a missing one is reported with its name as a non-fatal failure
// and comes back null, so the calls that follow still run.
template <typename T = QWidget>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Shorthand for the form's amount box of a given number, so box(form, 524) reads like the
// declaration's box 524.
QLineEdit* box(frm746& f, int n) { return f.txtvalor(n); }

// Picks the first item whose text begins with the prefix. This lets a RUC select its item without
// the name that follows it. When nothing matches, the current item is left as it was and a failure
// is recorded.
void choose(QComboBox* combo, const char* prefix)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(QString::fromUtf8(prefix))) {
            combo->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no item " << prefix;
}

// Clears first so the keys replace the old text instead of adding to it. The keys pass through the
// box's own key handling, so refused characters never reach the text.
void type(QLineEdit* e, const char* text)
{
    e->clear();
    QTest::keyClicks(e, QString::fromUtf8(text));
}

// Expected form of a critical box: the form's caption, the Critical icon and only an OK button.
MessageBoxRequest critical(const char* text) { return {text, kCaption, MsgIcon::Critical, MsgButtons::OK, 1}; }

std::string det(Database& db, const char* ruc, const char* casilla)
{
    return db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = '2010' AND CASILLA = ?2", ruc, casilla)
        .value_or("<none>");
}

// New declaration from start to finish: the period is refused until it fits, validation lists the
// gaps, the debt is recomputed as keys are typed, the save stores it, and a second form built over
// the same state loads the same values.
TEST(frm746, NewDeclarationIsTypedValidatedSavedAndReopened)
{
    ScreensFixture f;
    // Operation 1 opens the form for a new declaration: the RUC combo shows, the RUC box hides and
    // the payment form starts at "XX". After the save the operation is expected to become 2.
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    auto* cmbruc = child<QComboBox>(&form, "cmbruc");
    auto* mkeperiodo = child<QLineEdit>(&form, "mkeperiodo");
    EXPECT_FALSE(cmbruc->isHidden());
    EXPECT_TRUE(child<QLineEdit>(&form, "txtNumRuc")->isHidden());
    EXPECT_EQ(form.FormaDePagoZEL1()->formapago(), "XX");
    EXPECT_FALSE(child<QCheckBox>(&form, "ChkRectifica_0")->isEnabled());
    EXPECT_EQ(f.barra->formulario(), "0747");
    const QStringList tabs = {QString::fromUtf8("Identi&ficación"), "Ret. 2da. &Categoria", "Ret. 3ra. Categoria",
                              "Ret. Dividen. y  distrib. utilidades", QString::fromUtf8("Determinación de la De&uda"),
                              QString::fromUtf8("Otras Rentas y/o Pérdidas Atribuidas"),
                              QString::fromUtf8("Información Complementaria")};
    // Seven tabs, 0 to 6, in this order; later indices such as 4 for the debt and 6 for
    // complementary information rely on it.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(form.SSTab1()->tabText(i), tabs[i]);

    // An exercise before the taxpayer is refused; a declaration already saved is refused.
    f.messages.expectBox(critical("Debe Seleccionar un Contribuyente..!!"));
    // The period is typed while no taxpayer is chosen, which raises the critical box expected just
    // above.
    QTest::keyClicks(mkeperiodo, "2010");
    choose(cmbruc, "20501234011");
    EXPECT_EQ(child<QLineEdit>(&form, "TxtRazon")->text(), "ADMINISTRADORA DE FONDOS ZORBA S.A.");
    EXPECT_EQ(f.barra->numdoc(), "20501234011");
    // The period refused before the taxpayer was chosen is not kept in the global state.
    EXPECT_EQ(f.state.gPeriodo, "");
    f.messages.expectBox(critical("El formulario que desea ingresar ya existe, elija la opción Modificar formularios "
                                  "o corrija el periodo..!!"));
    // The fixture already stores a 2010 declaration for 20501234011, so the same period is refused
    // and gPeriodo stays empty.
    type(mkeperiodo, "2010");
    EXPECT_EQ(f.state.gPeriodo, "");
    choose(cmbruc, "20603451288");
    type(mkeperiodo, "2011");
    EXPECT_EQ(f.state.gPeriodo, "2011");
    // For 2011 the second-category and dividend tabs (1 and 3) are disabled; retyping 2010 enables
    // them again.
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(3));
    type(mkeperiodo, "2010");
    EXPECT_EQ(f.state.gRuc, "20603451288");
    EXPECT_EQ(f.state.gPeriodo, "2010");
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(3));
    EXPECT_TRUE(f.messages.failures().empty());

    // Validation lists what is missing and opens the inconsistency window.
    form.cmdGeneral(0)->click();
    // Validation writes its findings as lines to the report file at gRutaReporte and asks the
    // screen factory for FrmConsist only once.
    ASSERT_EQ(f.screens.requests.size(), 1u);
    EXPECT_EQ(f.screens.requests[0].screen, "FrmConsist");
    const auto lines = LegacyText::readTextLines(f.state.gRutaReporte);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Identificación : Ingrese su número de teléfono o un número de referencia",
                         "Falta registrar el importe a pagar",
                         "Información Complementaria : Ingrese los datos del Representante Legal",
                         "Ingrese la Forma de pago"}));

    // A third-category withholding through its dialog feeds the debt boxes.
    f.dialogoTerceraAgregaFila("1000.40", "300.50");
    // The stubbed dialog adds one row with 1000.40 paid and 300.50 withheld. The label keeps the
    // cents, box 359 rounds to 301, box 356 shows 1,000, and box 521 follows 359 while 520 is
    // empty.
    form.registerButton(Registro::Tercera, 0)->click();
    EXPECT_EQ(f.state.gModoDetalle, "0");
    EXPECT_EQ(form.countLabel(Registro::Tercera)->text(), "1 registro(s)");
    EXPECT_EQ(child<QLabel>(&form, "lblRetencion_3ra")->text(), "300.50");
    EXPECT_EQ(box(form, 359)->text(), "301");
    EXPECT_EQ(box(form, 356)->text(), "1,000");
    EXPECT_EQ(box(form, 360)->text(), "0");
    EXPECT_EQ(box(form, 521)->text(), "301");

    // The debt follows every key.
    QTest::keyClicks(box(form, 520), "1a5-0.1");
    // The letter, the minus sign and the point are dropped, so "1a5-0.1" becomes 1501. Box 521 is
    // then 301 - 1501 = -1,200, shown in brackets, and box 523 stays at 0 rather than going
    // negative.
    EXPECT_EQ(box(form, 520)->text(), "1501");
    EXPECT_EQ(box(form, 521)->text(), "(1,200)");
    EXPECT_EQ(box(form, 523)->text(), "0");
    type(box(form, 520), "100");
    QTest::keyClicks(box(form, 522), "50");
    EXPECT_EQ(box(form, 521)->text(), "201");
    // With 520 at 100 and 522 at 50, box 521 is 301 - 100 = 201 and box 523 is 201 + 50 = 251.
    EXPECT_EQ(box(form, 523)->text(), "251");
    QTest::keyClicks(box(form, 524), "251");
    // Typing into box 524 carries the same amount into the payment form's importe.
    EXPECT_EQ(form.FormaDePagoZEL1()->importe(), "251");

    type(child<QLineEdit>(&form, "txtTelefono"), "44a12345");
    EXPECT_EQ(child<QLineEdit>(&form, "txtTelefono")->text(), "4412345");
    form.FormaDePagoZEL1()->cboFormaPago()->setCurrentIndex(1);
    choose(child<QComboBox>(&form, "cboTipDocRepLegal"), "01");
    // Choosing a document type writes its code into box 225.
    EXPECT_EQ(box(form, 225)->text(), "01");
    QTest::keyClicks(box(form, 226), "07654321");
    QTest::keyClicks(child<QLineEdit>(&form, "txtApellidoRL"), "CASTRO-");
    // The trailing "-" is refused by the surname box.
    EXPECT_EQ(child<QLineEdit>(&form, "txtApellidoRL")->text(), "CASTRO");
    EXPECT_TRUE(form.Modificado());

    f.messages.expect("Toda la información del formulario fue grabada satisfactoriamente.");
    form.cmdGeneral(1)->click();
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    EXPECT_EQ(f.messages.pending(), 0u);
    Database& db = f.state.db();
    // After the save the header row has Estado 0. The DET rows hold the typed values: phone in box
    // 028 and the representative's surname in box 817.
    EXPECT_EQ(db.queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = '20603451288' AND Periodo = '2010'"), 0);
    EXPECT_EQ(det(db, "20603451288", "524"), "251");
    EXPECT_EQ(det(db, "20603451288", "359"), "301");
    EXPECT_EQ(det(db, "20603451288", "028"), "4412345");
    EXPECT_EQ(det(db, "20603451288", "817"), "CASTRO");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE doc_id_d = '20603451288'"), 1);
    EXPECT_FALSE(form.Modificado());
    // After a first save the form switches to the modify operation: the combo hides and the RUC
    // shows in txtNumRuc.
    EXPECT_EQ(f.state.gOperacion, 2);
    EXPECT_TRUE(cmbruc->isHidden());
    EXPECT_EQ(child<QLineEdit>(&form, "txtNumRuc")->text(), "20603451288");

    // Reopened as the chooser opens it, the form shows the same values.
    f.state.gFormCargado = false;
    frm746 again(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(child<QLineEdit>(&again, "mkeperiodo")->text(), "2010");
    for (int n : {359, 360, 520, 521, 522, 523, 524, 225, 226})
        EXPECT_EQ(box(again, n)->text(), box(form, n)->text()) << n;
    // Unlike the first form's "1,000", the reopened box 356 shows the stored value unformatted.
    EXPECT_EQ(box(again, 356)->text(), "1000"); // the stored box, read after the register totals
    EXPECT_EQ(child<QLineEdit>(&again, "txtTelefono")->text(), "4412345");
    EXPECT_EQ(child<QComboBox>(&again, "cboTipDocRepLegal")->currentText().left(2), "01");
    EXPECT_EQ(again.FormaDePagoZEL1()->formapago(), "E");
    EXPECT_EQ(again.FormaDePagoZEL1()->importe(), "251");
    EXPECT_EQ(again.countLabel(Registro::Tercera)->text(), "1 registro(s)");
    EXPECT_TRUE(child<QRadioButton>(&again, "optRectifica_1")->isChecked());
    // Loading alone leaves the form unmodified, so closing it right away would not ask to save.
    EXPECT_FALSE(again.Modificado()); // what the load wrote is what is stored
    EXPECT_TRUE(f.state.gFormCargado);
}

TEST(frm746, SavedDeclarationOf2010OpensItsRegistersAndRefusedSaveKeepsTheFormOpen)
{
    ScreensFixture f;
    // The fixture stores a 2010 declaration for 20501234011 with rows in its registers and opens
    // the form to modify it.
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(4));
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "2 registro(s)");
    EXPECT_EQ(form.countLabel(Registro::NoDomiciliados)->text(), "1 registro(s)");
    EXPECT_EQ(box(form, 523)->text(), "32,900");
    EXPECT_EQ(form.FormaDePagoZEL1()->formapago(), "C");
    EXPECT_EQ(form.FormaDePagoZEL1()->banco(), "05");
    EXPECT_EQ(child<QComboBox>(&form, "CmbZona")->currentText(), "ZONA CENTRO");
    EXPECT_EQ(box(form, 209)->text(), "01");
    // The other-income grid shows "Renta 3ra No Emp." after "Perdida de Capital".
    auto* header = form.registerGrid(Registro::NoDomiciliados)->horizontalHeader();
    // Logical column 16 of the other-income grid is moved to visual position 11.
    EXPECT_EQ(header->visualIndex(16), 11);

    // Deleting the selected row of a register, by its identity.
    auto* grid = form.registerGrid(Registro::Segunda);
    // Row 1 is selected and button 2 deletes it after a Yes. The row left at index 0 is the other
    // one, with document 07654321.
    form.registerData(Registro::Segunda)->setCurrentRow(grid, 1);
    f.messages.expect("¿Confirma que va a eliminar el registro seleccionado?", MsgAnswer::Yes);
    form.registerButton(Registro::Segunda, 2)->click();
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "1 registro(s)");
    EXPECT_EQ(form.registerData(Registro::Segunda)->storedText(0, 2), "07654321");

    // "&Salir", Yes, and a save that stops: the form stays open with what was typed.
    child<QLineEdit>(&form, "TxtRazon")->setText("");
    f.messages.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::Yes)
        .expect("Ingrese la Razón Social..!!");
    form.cmdGeneral(2)->click();
    EXPECT_TRUE(f.messages.failures().empty());
    EXPECT_FALSE(ScreenFactory::isUnloaded(&form));
    EXPECT_TRUE(form.Modificado());
    // The refused save leaves the stored box 592 at its earlier value.
    EXPECT_EQ(det(f.state.db(), "20501234011", "592"), "2");

    // No closes without saving.
    f.messages.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::No);
    form.cmdGeneral(2)->click();
    EXPECT_TRUE(ScreenFactory::isUnloaded(&form));
}

// The representative's document types and the accountant's zones show their names only;
// the code, the number's length and kind they carry out of sight still fill and rule the
// boxes when an item is chosen by the keyboard, and choose it again on reopening.
TEST(frm746, DocumentTypesAndZonesShowTheirNamesAndKeepTheirCodes)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    const auto textos = [](QComboBox* lista) {
        QStringList t;
        for (int i = 0; i < lista->count(); ++i) t << lista->itemText(i);
        return t;
    };
    auto* tipos = child<QComboBox>(&form, "cboTipDocRepLegal");
    auto* zonas = child<QComboBox>(&form, "CmbZona");
    // Both lists begin with an empty item. Document types show their code and name; zones show the
    // name alone.
    EXPECT_EQ(textos(tipos), (QStringList{"", "01  -  DOC. NACIONAL DE IDENTIDAD", "04  -  CARNET DE EXTRANJERIA",
                                          "07  -  PASAPORTE"}));
    EXPECT_EQ(textos(zonas), (QStringList{"", "ZONA CENTRO", "ZONA NORTE", "ZONA SUR", "ZONA ORIENTE", "ZONA COSTA"}));
    EXPECT_EQ(tipos->currentText(), "01  -  DOC. NACIONAL DE IDENTIDAD");
    // A national identity document limits the number box to 8 characters.
    EXPECT_EQ(EntryKeys::maxLength(box(form, 226)), 8);

    form.SSTab1()->setCurrentIndex(6);
    // Two Down keys from "01" move past "04" to "07". That change writes 07 into box 225, clears
    // box 226 and raises its limit to 12.
    QTest::keyClick(tipos, Qt::Key_Down);
    QTest::keyClick(tipos, Qt::Key_Down);
    EXPECT_EQ(tipos->currentText(), "07  -  PASAPORTE");
    EXPECT_EQ(box(form, 225)->text(), "07");
    EXPECT_EQ(box(form, 226)->text(), ""); // another type: the number goes
    EXPECT_EQ(EntryKeys::maxLength(box(form, 226)), 12);
    QTest::keyClicks(box(form, 226), "12345678901234");
    // Fourteen digits typed into a 12-character box keep only the first twelve.
    EXPECT_EQ(box(form, 226)->text(), "123456789012");
    QTest::keyClick(zonas, Qt::Key_Down);
    QTest::keyClick(zonas, Qt::Key_Down);
    EXPECT_EQ(zonas->currentText(), "ZONA SUR");
    // Two Down keys from ZONA CENTRO reach ZONA SUR, whose code the form writes into box 209.
    EXPECT_EQ(box(form, 209)->text(), "03");

    f.messages.expect("Toda la información del formulario fue grabada satisfactoriamente.");
    form.cmdGeneral(1)->click();
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    Database& db = f.state.db();
    EXPECT_EQ(det(db, "20501234011", "225"), "07");
    EXPECT_EQ(det(db, "20501234011", "226"), "123456789012");
    EXPECT_EQ(det(db, "20501234011", "209"), "03");

    f.state.gFormCargado = false;
    frm746 again(f.state, f.messages, f.screens, &f.mainWindow);
    // On reopening, the stored codes select the same items again, and the number box keeps the
    // 12-character limit of the passport type.
    EXPECT_EQ(child<QComboBox>(&again, "cboTipDocRepLegal")->currentText(), "07  -  PASAPORTE");
    EXPECT_EQ(box(again, 226)->text(), "123456789012");
    EXPECT_EQ(EntryKeys::maxLength(box(again, 226)), 12);
    EXPECT_EQ(child<QComboBox>(&again, "CmbZona")->currentText(), "ZONA SUR");
}

TEST(frm746, RegisterTotalsThatDoNotFitAreReportedAndNotShown)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    // 100 third-category rows of 999,999,999,999,999 withheld: their total does not fit in cents.
    {
        Database& db = f.state.db();
        // The rows are inserted in one transaction, committed before the form opens, so the load
        // sees all of them.
        Transaction tx(db);
        Statement s = db.prepare("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                                 "tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, des_apellido_p, mto_pagado, "
                                 "mto_retencion, mto_pagado_RR, mto_retencion_RR, cnumero) VALUES (6, '20501234011', "
                                 "'2010', '0747', 7, '2', 1, ?1, 0, 'GRANDE', ' ', '1', '999999999999999', '0', '0', "
                                 "'000000')");
        // Each row gets its own document number, 90000000 to 90000099.
        for (int i = 0; i < 100; ++i) s.bindAll(std::to_string(90000000 + i)).run();
        tx.commit();
    }
    const char* mensaje = "El total de las retenciones del registro \"Ret. 3ra. Categoria\" excede el mayor importe que "
                          "se puede sumar (92,233,720,368,547,758.07). Revise los importes.\n 6";

    // Opening: the rows are loaded and the message names the register; no total is shown.
    f.messages.expectBox(critical(mensaje));
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    QLabel* total = child<QLabel>(&form, "lblRetencion_3ra");
    EXPECT_EQ(total->text(), "");
    EXPECT_EQ(child<QLabel>(&form, "lblRetencionRR_3ra")->text(), "");
    // At least 100 rows: the fixture's own third-category rows are loaded too.
    EXPECT_GE(form.registerData(Registro::Tercera)->rowCount(), 100);
    const QString casilla356 = box(form, 356)->text();
    // The overflowing sum must not reach box 356 as a wrapped, negative number.
    EXPECT_FALSE(casilla356.startsWith('-')) << casilla356.toStdString();

    // The register's buttons recompute its totals: the same message, still no total, and
    // the debt boxes are not set from it.
    f.messages.expectBox(critical(mensaje));
    form.registerButton(Registro::Tercera, 0)->click();
    EXPECT_EQ(total->text(), "");
    EXPECT_EQ(box(form, 356)->text(), casilla356);
    // The row count still updates even though the total is left blank.
    EXPECT_EQ(form.countLabel(Registro::Tercera)->text(),
              QString::number(form.registerData(Registro::Tercera)->rowCount()) + " registro(s)");
    EXPECT_TRUE(f.messages.failures().empty());
    EXPECT_EQ(f.messages.pending(), 0u);
}

// The save's box takes the focus from the amount box and gives it back: the box shows its
// plain number again, and "&Salir" right after the save closes without a question.
TEST(frm746, SalirRightAfterASaveFromInsideAnAmountBoxAsksNothing)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    // The form gets the wrapper instead of the fixture's messages, so its boxes take the focus as
    // real windows would.
    ModalMessages cajas(f.messages);
    frm746 form(f.state, cajas, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    form.SSTab1()->setCurrentIndex(4);
    QLineEdit* pagos = box(form, 520);
    pagos->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagos->hasFocus(); }));
    pagos->selectAll();
    // The selection is replaced, so box 520 ends up with exactly 1000.
    QTest::keyClicks(pagos, "1000");
    EXPECT_TRUE(form.Modificado());

    // A save with this change first shows the notice about the third-category difference, then the
    // success message.
    f.messages.expect("La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. "
                      "Categoría en su buzón KOR.")
        .expect("Toda la información del formulario fue grabada satisfactoriamente.");
    QTest::keyClick(pagos, Qt::Key_G, Qt::AltModifier);
    // The button took the focus before it acted, so the box was left first; saved, and the
    // focus is back on the button once the boxes have gone.
    QWidget* grabar = form.findChild<QWidget*>(QStringLiteral("cmdGeneral_1"));
    ASSERT_NE(grabar, nullptr);
    // The save is finished only when both messages are gone, the form is active again and the save
    // button holds the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return f.messages.pending() == 0 && f.messages.shown().size() == 2 && form.isActiveWindow() &&
               grabar->hasFocus();
    }));
    EXPECT_EQ(det(f.state.db(), "20501234011", "520"), "1000");
    // Leaving the box reformats it with thousands separators.
    EXPECT_EQ(pagos->text(), "1,000");
    EXPECT_FALSE(form.Modificado());

    // The save left the form unmodified, so Alt+S closes it with no further box and the count of
    // shown messages stays at two.
    QTest::keyClick(pagos, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenFactory::isUnloaded(&form); }));
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    EXPECT_EQ(f.messages.shown().size(), 2u);
}

TEST(frm746, SentViewIsReadOnlyAndRegistersTheOrderNumber)
{
    ScreensFixture f;
    // The fixture sets up a sent 2009 declaration opened read-only.
    f.vistaEnviada2009();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    auto* orden = child<QLineEdit>(&form, "txtOrden");
    auto* verifica = child<QLineEdit>(&form, "txtverifica");
    EXPECT_FALSE(orden->isHidden());
    EXPECT_EQ(orden->text(), "0");
    // Validation is disabled, but the save button stays enabled because it now records the order
    // number.
    EXPECT_FALSE(form.cmdGeneral(0)->isEnabled());
    EXPECT_TRUE(form.cmdGeneral(1)->isEnabled());
    EXPECT_FALSE(box(form, 520)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&form, "txtTelefono")->isEnabled());
    // All four buttons of every register are disabled.
    for (Registro r : kRegistros)
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(form.registerButton(r, i)->isEnabled());
    EXPECT_FALSE(form.FormaDePagoZEL1()->cboFormaPago()->isEnabled());
    EXPECT_EQ(box(form, 524)->text(), "15,000");
    // Switching to the third-category tab, which enables its buttons in other modes, keeps them
    // disabled here.
    form.SSTab1()->setCurrentIndex(2);
    EXPECT_FALSE(form.registerButton(Registro::Tercera, 0)->isEnabled());

    type(orden, "8765x4321");
    // The letter is dropped from the order number.
    EXPECT_EQ(orden->text(), "87654321");
    type(verifica, "58");
    // For order 87654321 the check digit 58 is refused and 57 is accepted.
    f.messages.expect("     El digito Verificador es incorrecto");
    form.cmdGeneral(1)->click();
    type(verifica, "57");
    f.messages.expect("El número de orden y el digito verificador fueron grabados satisfactoriamente.");
    form.cmdGeneral(1)->click();
    EXPECT_TRUE(f.messages.failures().empty());
    // The order number is stored in the HCAB row with correlative '001'.
    EXPECT_EQ(f.state.db().queryText("SELECT norden FROM HCAB WHERE correl = '001'"), "87654321");
    // "&Salir" never asks in sent view.
    form.cmdGeneral(2)->click();
    EXPECT_TRUE(ScreenFactory::isUnloaded(&form));
}

TEST(frm746, LeavingIdentificationChecksItAndEachTabSetsItsHelpAndButtons)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    // No taxpayer: the identification tab comes back with its help.
    f.messages.expect("Debe seleccionar un Contribuyente..!!");
    form.SSTab1()->setCurrentIndex(4);
    EXPECT_EQ(form.SSTab1()->currentIndex(), 0);
    EXPECT_EQ(HelpWindow::helpContextID(form.SSTab1()), 1020);

    choose(child<QComboBox>(&form, "cmbruc"), "20603451288");
    type(child<QLineEdit>(&form, "mkeperiodo"), "2010");
    // A phone of 12345 is refused when leaving the tab; 4412345 later passes.
    type(child<QLineEdit>(&form, "txtTelefono"), "12345");
    f.messages.expect("Ingrese su número de teléfono o un número de referencia.");
    form.SSTab1()->setCurrentIndex(2);
    EXPECT_EQ(form.SSTab1()->currentIndex(), 0);

    type(child<QLineEdit>(&form, "txtTelefono"), "4412345");
    // Per tab: the help context expected and whether the second-category button 0 and the
    // third-category button 3 are enabled.
    struct Case {
        int tab;
        int help;
        bool segunda;
        bool tercera;
    };
    // Button 3 of the third category is enabled only on its own tab 2. Button 0 of the second
    // category is enabled on tabs 1, 4, 5 and 6, but not on 2 or 3.
    const Case cases[] = {{2, 1025, false, true}, {3, 1023, false, false}, {1, 1024, true, false},
                          {4, 1019, true, false}, {5, 1007, true, false}, {6, 1030, true, false}};
    for (const Case& c : cases) {
        form.SSTab1()->setCurrentIndex(c.tab);
        EXPECT_EQ(HelpWindow::helpContextID(form.SSTab1()), c.help) << c.tab;
        EXPECT_EQ(form.registerButton(Registro::Segunda, 0)->isEnabled(), c.segunda) << c.tab;
        EXPECT_EQ(form.registerButton(Registro::Tercera, 3)->isEnabled(), c.tercera) << c.tab;
    }
    // After these tab changes the import type in the state is 1.
    EXPECT_EQ(f.state.gTipoImporta, 1);
    // From the keyboard: the next enabled tab, wherever the focus is.
    form.show();
    // The keyboard check runs only if the window can be activated. From tab 6, the last one
    // visited, Ctrl+PageDown wraps round to tab 0.
    if (activate(&form)) {
        child<QLineEdit>(&form, "TxtNombreA")->setFocus();
        QTest::keyClick(child<QLineEdit>(&form, "TxtNombreA"), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(form.SSTab1()->currentIndex(), 0);
    }
    form.hide();
    EXPECT_TRUE(f.messages.failures().empty());
    EXPECT_EQ(f.messages.pending(), 0u);

    // Importing asks the factory for the import dialog with the register's number.
    form.registerButton(Registro::NoDomiciliados, 3)->click();
    ASSERT_FALSE(f.screens.requests.empty());
    EXPECT_EQ(f.screens.requests.back().screen, "frmImportar");
    // The import request carries the state copied at request time, with the other-income
    // register's number 4.
    EXPECT_EQ(f.screens.requests.back().state.gTipoImporta, 4);
    // "&Modificar" on an empty register says so and opens nothing.
    f.messages.expect("No existen registros o retenciones para modificar");
    form.registerButton(Registro::Dividendos, 1)->click();
    // The empty register opens no screen, so the last request is still the import.
    EXPECT_EQ(f.screens.requests.back().screen, "frmImportar");
    EXPECT_EQ(form.countLabel(Registro::Dividendos)->text(), "0 registro(s)");
    EXPECT_EQ(child<QLabel>(&form, "lblRetencion_Div")->text(), "0.00");
}

// Every tab shows its whole caption, side by side with the others (no scroll arrows),
// every register grid every caption of its header, and the taxpayer box, once narrowed,
// the whole RUC: the form grows where the font needs more room than its twips.
TEST(frm746, EveryTabCaptionGridHeaderAndTheChosenRucShowWhole)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    QTabBar* bar = form.SSTab1()->tabBar();
    // The tab bar must be the wrapping one, which can break a caption across lines.
    auto* wrapping = qobject_cast<WrappingTabBar*>(bar);
    ASSERT_NE(wrapping, nullptr);
    // Horizontal padding the style adds to a tab; each tab must fit its text plus this.
    const int hspace = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString caption = bar->tabText(i);
        const QRect tab = bar->tabRect(i);
        EXPECT_TRUE(bar->rect().contains(tab)) << caption.toStdString();
        // Each tab lies inside its bar and inside the tab widget, so no tab is pushed into a
        // scrolled area.
        EXPECT_TRUE(form.SSTab1()->rect().contains(QRect(bar->mapTo(form.SSTab1(), tab.topLeft()), tab.size())))
            << caption.toStdString();
        // Drawn as it is, only broken at a blank, and with room for its lines.
        const QString shown = wrapping->shownText(i);
        // With breaks turned back into blanks, the drawn text matches the caption, so a caption is
        // split only at blanks.
        EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(), caption.simplified());
        const QSize text = bar->fontMetrics().size(Qt::TextShowMnemonic, shown);
        // TextShowMnemonic measures the caption with the "&" markers removed.
        EXPECT_GE(tab.width(), text.width() + hspace) << caption.toStdString();
        EXPECT_GE(tab.height(), text.height()) << caption.toStdString();
    }
    for (Registro r : {Registro::Segunda, Registro::Tercera, Registro::Dividendos, Registro::NoDomiciliados})
        everyHeaderShowsWhole(form.registerGrid(r));

    auto* cmbruc = child<QComboBox>(&form, "cmbruc");
    choose(cmbruc, "20501234011");
    // Rebuilds the combo's style option with the chosen text to get the rectangle where that text
    // is drawn.
    QStyleOptionComboBox option;
    option.initFrom(cmbruc);
    option.currentText = cmbruc->currentText();
    const QRect field = cmbruc->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cmbruc);
    // The label is drawn a pixel in from each side of the field.
    EXPECT_GE(field.width() - 2, cmbruc->fontMetrics().horizontalAdvance(QStringLiteral("20501234011")));
    // The combo is at least as wide as 1380 twips converted to pixels for its screen.
    EXPECT_GE(cmbruc->width(), Twips::toPixelsX(1380, cmbruc));
    form.hide();
}

} // namespace
