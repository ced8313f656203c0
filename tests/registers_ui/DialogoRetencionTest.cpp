/*
 * Drives the withholding dialog of each register through the Dialogo fixture as a user does, by
 * typing, Enter, Tab, clicks and Alt shortcuts, and checks the focus, the box texts, the computed
 * withholdings, the rows written to x0747_tmp1 and the messages raised. Each expected message is
 * queued on the scripted service before the action that raises it, together with the answer the
 * test gives. Rows for modify mode are inserted directly, read into the form and made current
 * before the dialog opens in mode "1".
 */
#include "DialogoFixture.h"

#include <QStyle>
#include <QStyleOptionComboBox>

#include <functional>

TEST_F(Dialogo, ThirdCategoryNewRowsByKeyboard)
{
    abre(Registro::Tercera, "0");
    EXPECT_EQ(dialogo->windowTitle().toStdString(), "Retenciones de 3ra. Categoría");
    EXPECT_EQ(nombreFoco(), "txtNumRuc");
    escribe("2010007970a5");
    EXPECT_EQ(texto("txtNumRuc"), "20100079705"); // letters refused
    enter();
    EXPECT_EQ(nombreFoco(), "TxtRazon"); // the surname boxes are hidden
    escribe("norte ñandú s.a.");
    EXPECT_EQ(texto("TxtRazon"), "NORTE ÑANDÚ S.A.");
    enter();
    EXPECT_EQ(nombreFoco(), "MskMonto");
    // The amount box is entered with its text selected, so the first digit typed replaces 0.00.
    EXPECT_EQ(caja("MskMonto")->selectedText().toStdString(), "0.00");
    escribe("1");
    // The withholding follows each keystroke at 30% and stays unformatted while the amount box has
    // the focus: 1 gives 0.3, 1000 gives 300.
    EXPECT_EQ(texto("MskRetencion"), "0.3");
    escribe("000");
    EXPECT_EQ(texto("MskRetencion"), "300");
    EXPECT_TRUE(dialogo->Modificado());
    enter();
    EXPECT_EQ(nombreFoco(), "MskRetencion");
    EXPECT_EQ(texto("MskMonto"), "1,000.00");
    EXPECT_EQ(texto("MskRetencion"), "300.00");

    // Typing over the computed withholding asks, naming the computed value.
    escribe("250");
    // The question is queued before Tab leaves the box; answering No puts back the computed
    // 300.00, and the focus still moves on.
    mensajes.expect("El monto que desea ingresar no corresponde al calculado\ncon la tasa del 30%: 300.00. "
                    "¿Desea cambiarlo?",
                    MsgAnswer::No);
    QTest::keyClick(foco(), Qt::Key_Tab);
    EXPECT_EQ(texto("MskRetencion"), "300.00");
    EXPECT_EQ(nombreFoco(), "MskMontoRR");

    mensajes.expect(kGrabado);
    pulsa("cmd3raCateg_0");
    // The save rereads the register through refreshRegister, so the form holds the new row and
    // counts one refresh.
    ASSERT_EQ(formulario->filas[Registro::Tercera].size(), 1u);
    const auto fila = formulario->filas[Registro::Tercera][0];
    EXPECT_EQ(columna(fila, "NUM_DOC_R"), "20100079705");
    EXPECT_EQ(columna(fila, "NOMBRE_RS"), "NORTE ÑANDÚ S.A.");
    EXPECT_EQ(columna(fila, "MTO_PAGADO"), "1000.00");
    EXPECT_EQ(columna(fila, "MTO_RETENCION"), "300.00");
    // The RR withholding, never touched, is stored as 0.00.
    EXPECT_EQ(columna(fila, "MTO_RETENCION_RR"), "0.00");
    EXPECT_EQ(state.gTotRegistros, 1);
    EXPECT_EQ(formulario->refrescos, 1);

    // Cleared for the next person, still open.
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(dialogo->Limpiado());
    EXPECT_FALSE(dialogo->Modificado());
    EXPECT_EQ(texto("txtNumRuc"), "");
    EXPECT_EQ(texto("TxtRazon"), "");
    EXPECT_EQ(texto("MskMonto"), "0.00");
    EXPECT_EQ(nombreFoco(), "txtNumRuc");

    // The same document again is refused; the entries stay and "&Salir" still asks.
    escribe("20100079705");
    caja("TxtRazon")->setFocus();
    escribe("OTRA");
    caja("MskMonto")->setFocus();
    escribe("5");
    // The same document number is already in the register, so the save is refused, the focus
    // returns to the document box and the other entries stay.
    mensajes.expect(kDocumentoRepetido);
    pulsa("cmd3raCateg_0");
    EXPECT_EQ(nombreFoco(), "txtNumRuc");
    EXPECT_EQ(texto("TxtRazon"), "OTRA");
    // Cancel keeps the dialog open; No closes it without saving, so the table still holds the
    // single row.
    mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::Cancel);
    pulsa("cmd3raCateg_1");
    EXPECT_TRUE(dialogo->isVisible());
    mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::No);
    pulsa("cmd3raCateg_1");
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(formulario->filas[Registro::Tercera].size(), 1u);
}

TEST_F(Dialogo, SecondCategoryIncomeTypeAndEnterNavigation)
{
    abre(Registro::Segunda, "0");
    // The amount stays disabled until an income type is chosen.
    EXPECT_FALSE(caja("MskMonto")->isEnabled());
    EXPECT_EQ(control<QLabel>("Label2")->text().toStdString(), "Renta Bruta :");
    escribe("10400000005");
    enter();
    EXPECT_EQ(nombreFoco(), "TxtApePat"); // a natural person's names
    escribe("rojas");
    enter();
    escribe("luna");
    enter();
    escribe("ana");
    enter();
    // Past the hidden business name and clause list and the locked amounts; the income
    // type list is the last stop of this dialog.
    EXPECT_EQ(nombreFoco(), "cmd2daCateg_0");
    control("CboTipoRenta_1")->setFocus();
    // Enter on the income type list with nothing chosen raises this message and keeps the focus on
    // the list.
    mensajes.expect("Debe seleccionar el tipo de Renta al que pertenece.");
    enter();
    EXPECT_EQ(nombreFoco(), "CboTipoRenta_1");
    elige("CboTipoRenta_1", "1");
    EXPECT_EQ(control<QLabel>("LblTasa_1")->text().toStdString(), " 0.15");
    EXPECT_TRUE(caja("MskMonto")->isEnabled());
    caja("MskMonto")->setFocus();
    escribe("1000");
    EXPECT_EQ(texto("MskRetencion"), "135");
    enter();
    EXPECT_EQ(nombreFoco(), "cmd2daCateg_1"); // two Tabs: past the locked withholding and "&Grabar"

    // A legal person is not domiciled and takes the clause's rate.
    control<QRadioButton>("OptPer_2")->click();
    EXPECT_TRUE(control<QRadioButton>("OptDom_2")->isChecked());
    EXPECT_FALSE(control<QGroupBox>("FraDocumento1")->isEnabled());
    EXPECT_EQ(texto("txtNumRuc"), "");
    EXPECT_TRUE(control<QGroupBox>("fraliteral")->isVisible());
    EXPECT_EQ(texto("MskRetencion"), "0");
    elige("CboTipoRenta", "4");
    EXPECT_EQ(control<QLabel>("LblTasa")->text().toStdString(), "0.30");
    // Clause 4's rate 0.30 on the 1000 already entered gives 300.
    EXPECT_EQ(texto("MskRetencion"), "300");

    mensajes.expect(kGrabado);
    pulsa("cmd2daCateg_0");
    const auto fila = formulario->filas[Registro::Segunda].at(0);
    EXPECT_EQ(columna(fila, "TIP_RETENCION"), "2");
    // The stored document number is 00000001 although the document box was cleared.
    EXPECT_EQ(columna(fila, "NUM_DOC_R"), "00000001");
    EXPECT_EQ(columna(fila, "TIP_RENTA"), "4");
    EXPECT_EQ(columna(fila, "MTO_RETENCION"), "300"); // as the clause's computation wrote it
    EXPECT_EQ(columna(fila, "NOMBRE_RS"), "ROJAS LUNA ANA");
}

TEST_F(Dialogo, ModifyLoadsTheCurrentRowAndKeepsItCurrent)
{
    // Two rows of TIP_RETENCION 4; the second is made current at index 1, so the dialog has to
    // load that one and not the first.
    inserta("4, 1, 6, '20100079705', 'NORTE', ' ', ' ', ' ', '100.00', '4.10', NULL, NULL, NULL");
    const auto segunda = inserta("4, 1, 1, '12345678', 'ROJAS  ANA', 'ROJAS', '', 'ANA', '2000.00', '82.00', NULL, "
                                 "NULL, NULL");
    formulario->lee(Registro::Dividendos);
    formulario->actuales[Registro::Dividendos] = 1;
    ASSERT_TRUE(CargaTasas(state.db(), state).empty()); // as the form does for a stored declaration

    abre(Registro::Dividendos, "1");
    EXPECT_TRUE(control<QRadioButton>("optTipoDoc_1")->isChecked());
    EXPECT_TRUE(control<QComboBox>("cboCodDoc")->currentText().startsWith(QStringLiteral("01")));
    EXPECT_EQ(texto("txtDescDoc"), "DNI");
    EXPECT_EQ(texto("TxtNumDoc"), "12345678");
    EXPECT_EQ(texto("TxtApePat"), "ROJAS");
    EXPECT_EQ(texto("txtNombre1"), "ANA");
    EXPECT_FALSE(control<QGroupBox>("FraDocumento1")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>("fraDesc")->isEnabled());
    EXPECT_EQ(nombreFoco(), "MskMonto");
    EXPECT_EQ(texto("MskMonto"), "2000.00");
    EXPECT_FALSE(dialogo->Modificado());

    // Left at once: no question.
    pulsa("cmdRetDiv_1");
    EXPECT_FALSE(dialogo->isVisible());

    abre(Registro::Dividendos, "1");
    caja("MskMonto")->selectAll();
    escribe("3000");
    // 3000 at the installed rate 0.041 gives 123.
    EXPECT_EQ(texto("MskRetencion"), "123");
    mensajes.expect(kGrabado);
    pulsa("cmdRetDiv_0");
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(columna(segunda, "MTO_PAGADO"), "3000.00"); // formatted as the focus left the box
    EXPECT_EQ(columna(segunda, "MTO_RETENCION"), "123.00");
    // Only the amounts are rewritten: the stored name keeps its double space.
    EXPECT_EQ(columna(segunda, "NOMBRE_RS"), "ROJAS  ANA");
    // refreshRegister found the saved row again and left it current.
    EXPECT_EQ(formulario->currentRegisterRow(Registro::Dividendos), segunda);
    // Matches the two rows in the work table.
    EXPECT_EQ(state.gTotRegistros, 2);
}

TEST_F(Dialogo, ModifyOfARowDeletedMeanwhileKeepsTheDialogOpen)
{
    const auto fila = inserta("6, 1, 6, '20100079705', 'NORTE', ' ', ' ', ' ', '100.00', '30', '0', '0', NULL");
    formulario->lee(Registro::Tercera);
    formulario->actuales[Registro::Tercera] = 0;
    abre(Registro::Tercera, "1");
    // The row is deleted behind the open dialog; the save then reports it missing, and the dialog
    // stays open with its edits, so leaving still asks.
    state.db().execute("DELETE FROM x0747_tmp1 WHERE rowid = ?", fila);
    escribe("200");
    mensajes.expect(kFilaInexistente);
    pulsa("cmd3raCateg_0");
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(dialogo->Modificado());
    mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::No);
    pulsa("cmd3raCateg_1");
}

TEST_F(Dialogo, OtherIncomeEnterWalksTheNineBoxes)
{
    abre(Registro::NoDomiciliados, "0");
    control<QRadioButton>("optTipoDoc_0")->setFocus();
    // Tab from the first document radio reaches the RUC box.
    QTest::keyClick(foco(), Qt::Key_Tab);
    EXPECT_EQ(nombreFoco(), "txtNumRuc");
    escribe("20603451288"); // the declarant's own RUC is accepted here
    caja("TxtRazon")->setFocus();
    escribe("acme");
    enter();
    const char* cajas[] = {"MskMonto", "MskRetencion", "MskMonto2da_PC", "MskMonto3ra_NE", "MskMonto3ra_RE",
                           "MskMonto3ra_RI", "MskMonto3ra_PN", "MskMonto_rfe_RN", "MskMonto_rfe_IR"};
    // Each Enter moves to the next box in this order, and the last one lands on the save button.
    for (const char* c : cajas) {
        ASSERT_EQ(nombreFoco(), c);
        escribe("12.5");
        enter();
    }
    EXPECT_EQ(nombreFoco(), "CmdNoDomici_0");
    EXPECT_EQ(texto("MskMonto3ra_PN"), "12.50");
    // A box left holding a lone point.
    caja("MskRetencion")->setFocus();
    // Leaving a box that holds only a point raises the message and puts back 0.00.
    caja("MskRetencion")->setText(QStringLiteral("."));
    mensajes.expect("La casilla de retención no está ingresado correctamente");
    caja("MskMonto")->setFocus();
    EXPECT_EQ(texto("MskRetencion"), "0.00");
    mensajes.expect(kGrabado);
    pulsa("CmdNoDomici_0");
    const auto fila = formulario->filas[Registro::NoDomiciliados].at(0);
    // Each box fills its own column, e.g. MskMonto_rfe_IR fills mto_rfe_IR; a column without a box
    // in this list stores 0.00. This register stores TIP_RETENCION 8.
    EXPECT_EQ(columna(fila, "mto_rfe_IR"), "12.50");
    EXPECT_EQ(columna(fila, "mto_ret2da_RI"), "0.00");
    EXPECT_EQ(columna(fila, "TIP_RETENCION"), "8");
}

TEST_F(Dialogo, PasteBringsNothingAndKeepsTheClipboard)
{
    abre(Registro::Dividendos, "0");
    QApplication::clipboard()->setText(QStringLiteral("12345678901"));
    for (const char* nombre : {"txtNumRuc", "MskMonto", "TxtRazon"}) {
        QLineEdit* c = caja(nombre);
        c->setFocus();
        const QString antes = c->text();
        // Ctrl+V, Shift+Insert and the middle button each try a paste; none may change the text,
        // and the context menu is off as well.
        QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(c, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(c, Qt::MiddleButton);
        EXPECT_EQ(c->text(), antes) << nombre;
        EXPECT_EQ(c->contextMenuPolicy(), Qt::NoContextMenu);
    }
    // The failed pastes must leave the clipboard as it was.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "12345678901");
}

TEST_F(Dialogo, MissingRateIsReportedAndWithholdsNothing)
{
    // With the rate of code 41 gone from table 941, opening the dialog reports it once; after that
    // any amount withholds 0.
    state.db().execute("DELETE FROM PARAM WHERE Numero = '941' AND Argumento LIKE '41%'");
    mensajes.expect("No existe una tasa vigente para el código 41 de la tabla 941 en el ejercicio 2005.");
    abre(Registro::Dividendos, "0");
    control<QRadioButton>("optDesc_0")->click();
    caja("MskMonto")->setFocus();
    escribe("1000");
    EXPECT_EQ(texto("MskRetencion"), "0");
}

// Without a rate for income type 2, choosing it after type 1 leaves no withholding of
// type 1 behind: the withholding is 0, and the save names the missing rate and keeps
// nothing.
TEST_F(Dialogo, AMissingRateWithholdsNothingAndTheSaveNamesIt)
{
    state.db().execute("DELETE FROM PARAM WHERE Numero = '941' AND Argumento LIKE '22%'");
    const std::string falta = "No existe una tasa vigente para el código 22 de la tabla 941 en el ejercicio 2005.";
    mensajes.expect(falta);
    abre(Registro::Segunda, "0");
    escribe("10400000005");
    enter();
    for (const char* nombre : {"rojas", "luna", "ana"}) {
        escribe(nombre);
        enter();
    }
    auto* renta = control<QComboBox>("CboTipoRenta_1");
    // Moves through the list with arrow keys so that keyboard changes of the income type are
    // exercised; at most count()+1 presses, so an absent item cannot loop forever.
    const auto eligeConTeclas = [&](const char* codigo) {
        renta->setFocus();
        const int destino = renta->findText(QLatin1String(codigo), Qt::MatchStartsWith);
        for (int i = 0; i <= renta->count() && renta->currentIndex() != destino; ++i)
            QTest::keyClick(renta, destino > renta->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_TRUE(renta->currentText().startsWith(QLatin1String(codigo)));
    };
    eligeConTeclas("1");
    caja("MskMonto")->setFocus();
    escribe("1000");
    EXPECT_EQ(texto("MskRetencion"), "135");
    eligeConTeclas("2");
    // Type 2 has no rate: the label blanks and the withholding drops to 0 instead of keeping type
    // 1's 135.
    EXPECT_EQ(control<QLabel>("LblTasa_1")->text().toStdString(), " ");
    EXPECT_EQ(texto("MskRetencion"), "0");

    mensajes.expect(falta);
    // Alt+G saves, as "&Grabar" does; qWaitFor lets the save run until its message is taken, and
    // the table stays empty.
    QTest::keyClick(foco(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mensajes.pending() == 0; }));
    EXPECT_EQ(state.db().queryInt("SELECT count(*) FROM x0747_tmp1"), 0);
    EXPECT_TRUE(dialogo->isVisible());
    mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::No);
    // Alt+S leaves, as "&Salir" does, asking first because an amount was entered.
    QTest::keyClick(foco(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogo->isVisible(); }));
}

TEST_F(Dialogo, WithholdingFollowsItsAmountBackToZero)
{
    abre(Registro::Tercera, "0");
    caja("MskMontoRR")->setFocus();
    escribe("5");
    // 5 at 0.30 gives 1.5, computed as it is typed.
    EXPECT_EQ(texto("MskRetencionRR"), "1.5");
    caja("MskMontoRR")->selectAll();
    escribe("0");
    EXPECT_EQ(texto("MskRetencionRR"), "0");
    caja("MskMontoRR")->selectAll();
    // An emptied amount also gives 0.
    QTest::keyClick(foco(), Qt::Key_Backspace);
    EXPECT_EQ(texto("MskRetencionRR"), "0");
    escribe(".");
    // A trailing point is kept while typing; leaving formats both the amount and its withholding
    // to 0.00.
    EXPECT_EQ(texto("MskMontoRR"), "0.");
    QTest::keyClick(foco(), Qt::Key_Tab);
    EXPECT_EQ(texto("MskMontoRR"), "0.00");
    EXPECT_EQ(texto("MskRetencionRR"), "0.00");
}

TEST_F(Dialogo, LeavingWithoutAnAmountAsksNothing)
{
    abre(Registro::Segunda, "0");
    escribe("10400000005");
    enter();
    escribe("ROJAS");
    // A document and a surname without any amount do not count as modified, so "&Salir" closes
    // without a question.
    EXPECT_FALSE(dialogo->Modificado());
    pulsa("cmd2daCateg_1");
    EXPECT_FALSE(dialogo->isVisible());
}

TEST_F(Dialogo, SecondCategoryModifyOfANonDomiciledRowRecomputes)
{
    // A row with TIP_DOC_R 0 and TIP_RENTA 0 opens as not domiciled, with the income type and
    // clause lists hidden.
    const auto fila = inserta("2, 1, 0, '00000001', 'SMITH  JOHN', 'SMITH', '', 'JOHN', '1000.00', '250', NULL, NULL, 0");
    formulario->lee(Registro::Segunda);
    formulario->actuales[Registro::Segunda] = 0;
    ASSERT_TRUE(CargaTasas(state.db(), state).empty());
    abre(Registro::Segunda, "1");
    EXPECT_TRUE(control<QRadioButton>("OptDom_2")->isChecked());
    EXPECT_FALSE(control<QGroupBox>("frarenta")->isVisible());
    EXPECT_FALSE(control<QGroupBox>("fraliteral")->isVisible());
    EXPECT_EQ(control<QComboBox>("CboTipoRenta_1")->currentIndex(), -1); // no item of code 0
    EXPECT_EQ(texto("txtNumRuc"), "");
    EXPECT_EQ(texto("MskRetencion"), "300"); // the rate of a natural person not domiciled
    mensajes.expect(kGrabado);
    pulsa("cmd2daCateg_0");
    EXPECT_EQ(columna(fila, "MTO_RETENCION"), "300.00"); // formatted as the focus left the amount
    EXPECT_EQ(columna(fila, "NUM_DOC_R"), "00000001");
}

// Every box shows its widest content whole, and no box is squeezed below its height,
// with either kind of document chosen: the window grows where the font needs more room.
TEST_F(Dialogo, EveryBoxShowsItsWidestContentWhole)
{
    // Limits the box to the text's length before setting it, then moves the cursor to the end so
    // the box has to scroll if it is too narrow.
    const auto completa = [](QLineEdit* c, const QString& texto) {
        c->setMaxLength(texto.size());
        c->setText(texto);
        c->setCursorPosition(static_cast<int>(texto.size()));
        c->repaint(); // the box scrolls its text as it paints
        // Scrolled to its end, a box too narrow no longer shows the first character.
        return c->cursorPositionAt(QPoint(c->contentsRect().left() + 1, c->height() / 2)) == 0;
    };
    // Only visible line edits and combo boxes are held to their minimum height.
    const auto nadaAplastado = [this] {
        for (QWidget* w : dialogo->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(dialogo.get())) continue;
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        }
    };
    // For each of the four registers: the RUC box and every amount box its description lists, then
    // the free document number box after choosing document type 1 and the first code.
    for (Registro r : {Registro::Segunda, Registro::Tercera, Registro::Dividendos, Registro::NoDomiciliados}) {
        SCOPED_TRACE(Descripcion(r).pantalla);
        abre(r, "0");
        EXPECT_TRUE(completa(caja("txtNumRuc"), QStringLiteral("20100079705")));
        for (const auto& casilla : Descripcion(r).montos) {
            QLineEdit* c = caja(casilla.control.c_str());
            EXPECT_TRUE(completa(c, QStringLiteral("999,999,999,999.99"))) << casilla.control;
        }
        nadaAplastado();
        control<QRadioButton>("optTipoDoc_1")->click();
        control<QComboBox>("cboCodDoc")->setCurrentIndex(0);
        EXPECT_TRUE(completa(caja("TxtNumDoc"), QStringLiteral("XXXXXXXXXXXXXXX")));
        nadaAplastado();
        dialogo->close();
    }
}

// The document types show their code and name only, and the one chosen shows whole, also
// locked in modify mode; the length and kind of number they carry out of sight still rule
// the number box.
TEST_F(Dialogo, DocumentTypesShowTheirNameWholeAndKeepTheirLengthAndKind)
{
    // Measures the style's edit field against the width of the current text, so it works on a
    // locked list as on an open one.
    const auto seLeeEntero = [](QComboBox* lista) {
        QStyleOptionComboBox opcion;
        opcion.initFrom(lista);
        opcion.currentText = lista->currentText();
        const QRect campo =
            lista->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, lista);
        // The text is drawn a pixel in from each side of the field.
        return campo.width() - 2 >= lista->fontMetrics().horizontalAdvance(lista->currentText());
    };
    inserta("4, 1, 1, '12345678', 'ROJAS  ANA', 'ROJAS', '', 'ANA', '2000.00', '82.00', NULL, NULL, NULL");
    formulario->lee(Registro::Dividendos);
    formulario->actuales[Registro::Dividendos] = 0;
    ASSERT_TRUE(CargaTasas(state.db(), state).empty());
    abre(Registro::Dividendos, "1");
    auto* tipos = control<QComboBox>("cboCodDoc");
    // In modify mode the stored type 1 row shows its code and name whole, with the list disabled.
    EXPECT_EQ(tipos->currentText(), "01  -  DOC. NACIONAL DE IDENTIDAD");
    EXPECT_FALSE(tipos->isEnabled());
    EXPECT_TRUE(seLeeEntero(tipos));
    pulsa("cmdRetDiv_1");

    abre(Registro::Dividendos, "0");
    control<QRadioButton>("optTipoDoc_1")->click();
    tipos = control<QComboBox>("cboCodDoc");
    QStringList textos;
    for (int i = 0; i < tipos->count(); ++i) textos << tipos->itemText(i);
    // Under the 2005 period the cards 02 and 03 follow 01, 04 and 07.
    EXPECT_EQ(textos, (QStringList{"01  -  DOC. NACIONAL DE IDENTIDAD", "04  -  CARNET DE EXTRANJERIA",
                                   "07  -  PASAPORTE", "02  -  CARNET DE LAS FUERZAS ARMADAS",
                                   "03  -  CARNET DE LA POLICIA"}));
    for (int i = 0; i < tipos->count(); ++i) {
        tipos->setCurrentIndex(i);
        EXPECT_TRUE(seLeeEntero(tipos)) << tipos->currentText().toStdString();
    }
    // By the keyboard: the passport takes 12 letters and digits, the DNI 8 digits.
    tipos->setFocus();
    // Home and then two Downs reach the third item, the passport.
    QTest::keyClick(tipos, Qt::Key_Home);
    QTest::keyClick(tipos, Qt::Key_Down);
    QTest::keyClick(tipos, Qt::Key_Down);
    EXPECT_EQ(tipos->currentText(), "07  -  PASAPORTE");
    caja("TxtNumDoc")->setFocus();
    escribe("ab123456789012");
    // Fourteen characters typed: they are uppercased and cut at 12.
    EXPECT_EQ(texto("TxtNumDoc"), "AB1234567890");
    tipos->setFocus();
    QTest::keyClick(tipos, Qt::Key_Home);
    // Home returns to the DNI, and the description box follows the choice.
    EXPECT_EQ(texto("txtDescDoc"), "DNI");
    caja("TxtNumDoc")->setFocus();
    escribe("4a12377851");
    // Letters are dropped and the number is cut at 8 digits: 4a12377851 gives 41237785.
    EXPECT_EQ(texto("TxtNumDoc"), "41237785");
    dialogo->close();
}

// A row opened for modification: every edit that changes an amount (Backspace, Delete, a
// cut, typing over a selection) makes "&Salir" ask; entering and leaving the amounts alone
// does not.
TEST_F(Dialogo, EveryEditOfAnAmountMakesSalirAsk)
{
    inserta("6, 1, 6, '20100079705', 'NORTE', ' ', ' ', ' ', '100.00', '30', '150.00', '45', NULL");
    formulario->lee(Registro::Tercera);
    formulario->actuales[Registro::Tercera] = 0;
    // Every edit below changes the amount's text in a different way; each starts from Home, since
    // the box is entered with its text selected.
    const auto tecla = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(foco(), k, m); };
    const std::pair<const char*, std::function<void()>> ediciones[] = {
        {"Backspace", [&] { tecla(Qt::Key_Home), tecla(Qt::Key_Right), tecla(Qt::Key_Backspace); }},
        {"Delete", [&] { tecla(Qt::Key_Home), tecla(Qt::Key_Delete); }},
        {"Ctrl+X", [&] { tecla(Qt::Key_Home), tecla(Qt::Key_End, Qt::ShiftModifier), tecla(Qt::Key_X, Qt::ControlModifier); }},
        {"typing over a selection", [&] { tecla(Qt::Key_Home), tecla(Qt::Key_End, Qt::ShiftModifier), escribe("7"); }},
    };
    // Each amount box and each edit gets a freshly opened dialog on the same row. The focus is
    // awaited before editing so that the edit reaches the amount box.
    for (const char* monto : {"MskMonto", "MskMontoRR"})
        for (const auto& [nombre, edita] : ediciones) {
            SCOPED_TRACE(std::string(monto) + ", " + nombre);
            abre(Registro::Tercera, "1");
            caja(monto)->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return caja(monto)->hasFocus(); }));
            const std::string antes = texto(monto);
            edita();
            ASSERT_NE(texto(monto), antes);
            mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::No);
            pulsa("cmd3raCateg_1");
            // Nothing pending means "&Salir" did ask the question queued above.
            EXPECT_EQ(mensajes.pending(), 0u) << "\"&Salir\" did not ask";
            EXPECT_FALSE(dialogo->isVisible());
        }

    // Entering, moving the cursor in and leaving each box, MskMonto twice, changes no amount, so
    // "&Salir" closes without a question; any question here would be unexpected and fail in the
    // fixture.
    abre(Registro::Tercera, "1");
    for (const char* monto : {"MskMonto", "MskMontoRR", "MskMonto"}) {
        caja(monto)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return caja(monto)->hasFocus(); }));
        tecla(Qt::Key_End);
        tecla(Qt::Key_Left);
    }
    pulsa("cmd3raCateg_1");
    EXPECT_FALSE(dialogo->isVisible());
}

// The armed forces' and the police cards are offered for a withheld person only in the
// exercises whose declarations the integrator sends with them: before 2006. Every
// register's dialog offers the same types.
TEST_F(Dialogo, TheCardsAreOfferedOnlyInTheExercisesThatAdmitThem)
{
    const std::pair<const char*, bool> casos[] = {{"2005", true},  {"2006", false}, {"2007", false},
                                                  {"2008", false}, {"2009", false}, {"2010", false},
                                                  {"2011", false}, {"2012", false}, {"2013", false}};
    for (const auto& [ejercicio, conCarnes] : casos) {
        for (const Registro registro : kRegistros) {
            SCOPED_TRACE(std::string(ejercicio) + " register " + std::to_string(static_cast<int>(registro)));
            // The period is set before each opening, so each dialog builds its list for that
            // exercise.
            state.gPeriodo = ejercicio;
            abre(registro, "0");
            auto* tipos = control<QComboBox>("cboCodDoc");
            std::string codigos;
            for (int i = 0; i < tipos->count(); ++i) codigos += tipos->itemText(i).left(2).toStdString() + " ";
            // Codes are read from each item's first two characters.
            EXPECT_EQ(codigos, conCarnes ? "01 04 07 02 03 " : "01 04 07 ");
            dialogo->close();
        }
    }
}

// A third-category row declared with the armed forces' card while its declaration was of
// 2005, the exercise then retyped as 2006, whose list no longer offers the card: its
// dialog opens showing the card and takes a new amount typed, as for any row.
TEST_F(Dialogo, ARowWithACardTheExerciseNoLongerOffersOpensShowingItAndTakesChanges)
{
    // A row of TIP_DOC_R 2, the armed forces' card, with a 7-digit number.
    const auto fila = inserta("6, 1, 2, '1234567', 'SOTO RIOS MARIO', 'SOTO', 'RIOS', 'MARIO', '2000.00', '600.00', "
                              "'0.00', '0.00', NULL");
    formulario->lee(Registro::Tercera);
    formulario->actuales[Registro::Tercera] = 0;
    // The exercise becomes 2006 and its rates are loaded, as the form does for a stored
    // declaration.
    state.gPeriodo = "2006";
    ASSERT_TRUE(CargaTasas(state.db(), state).empty());

    abre(Registro::Tercera, "1");
    EXPECT_TRUE(control<QComboBox>("cboCodDoc")->currentText().startsWith(QStringLiteral("02  -  CARNET")))
        << control<QComboBox>("cboCodDoc")->currentText().toStdString();
    EXPECT_EQ(texto("TxtNumDoc"), "1234567");
    caja("MskMonto")->selectAll();
    escribe("3000");
    mensajes.expect(kGrabado);
    pulsa("cmd3raCateg_0");
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(columna(fila, "MTO_PAGADO"), "3000.00");
    // The card type and its number are stored unchanged.
    EXPECT_EQ(columna(fila, "TIP_DOC_R"), "2");
    EXPECT_EQ(columna(fila, "NUM_DOC_R"), "1234567");

    // Its list is the exercise's otherwise: a new row is offered no card.
    dialogo->close();
    abre(Registro::Tercera, "0");
    auto* tipos = control<QComboBox>("cboCodDoc");
    for (int i = 0; i < tipos->count(); ++i) EXPECT_FALSE(tipos->itemText(i).startsWith(QStringLiteral("02")));
}
