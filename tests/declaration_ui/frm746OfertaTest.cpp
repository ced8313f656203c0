// What the declaration form offers follows its exercise and "Si"/"No" by every road a
// person takes: the exercise typed, retyped or typed before the taxpayer, and a saved
// declaration opened again; driven as a person types.
#include "Integrador.h"
#include "ScreensFixture.h"
#include "Tecleo.h"

#include "BarradeEstadoZEL.h"
#include "ChildProcess.h"
#include "ImportacionAnexo.h"
#include "ListaRegistros.h"
#include "TempDir.h"
#include "frm746.h"
#include "frmImportar.h"

#include "../shell_ui/WindowActivation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace Tecleo;

namespace {

constexpr const char* kNuevo = "20603451288";
constexpr const char* kAviso = "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
                               "tributos que esta rectificando, inclusive en las de determinación de la deuda";
constexpr const char* kGrabada = "Toda la información del formulario fue grabada satisfactoriamente.";
constexpr const char* kGuardar = "¿El formulario ha sido modificado, desea guardar los cambios?";

template <typename T = QWidget>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

QCheckBox* concepto(QWidget* form, int k) { return child<QCheckBox>(form, QStringLiteral("ChkRectifica_%1").arg(k)); }

// The rows the register dialogs add when their "&Nuevo" is pressed: a juridical person in
// the second category, and in the third a person with a RUC, or with an armed forces'
// card when `carne`.
void dialogosAgreganFilas(ScreensFixture& f, bool carne = false)
{
    f.screens.onShow = [&f, carne](const std::string& screen, QWidget* owner) -> std::optional<int> {
        Database& db = f.state.db();
        Registro registro = Registro::Segunda;
        if (screen == "frm2daCateg") {
            db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_DOC_R, "
                       "NUM_DOC_R, TIP_RENTA, NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION) VALUES "
                       "(1, 2, 'PERSONA JURIDICA', 6, 'RUC', '20437819026', 0, 'SOCIEDAD TITULIZADORA DEL SUR S.A.', "
                       "' ', '1000', '80')");
        } else if (screen == "frm3raCateg") {
            db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_DOC_R, "
                       "NUM_DOC_R, TIP_RENTA, NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
                       "MTO_RETENCION_RR) VALUES (6, ?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, '1000', '30', '0', '0')",
                       carne ? 1 : 2, carne ? "PERSONA NATURAL" : "PERSONA JURIDICA", carne ? 2 : 6,
                       carne ? "CARNET FF.AA." : "RUC", carne ? "1234567" : "20437819026",
                       carne ? "SOTO RIOS MARIO" : "SOCIEDAD TITULIZADORA DEL SUR S.A.", carne ? "SOTO" : " ");
            registro = Registro::Tercera;
        } else {
            return std::nullopt;
        }
        dynamic_cast<RegisterHost*>(owner)->refreshRegister(registro);
        return 0;
    };
}

// A new declaration: the taxpayer and the exercise typed, and the telephone.
void identifica(frm746& form, const char* ejercicio)
{
    teclea(child(&form, "cmbruc"), kNuevo);
    teclea(child(&form, "mkeperiodo"), ejercicio);
    teclea(child(&form, "txtTelefono"), "4412345");
}

// "&Nuevo" of the register's tab.
void nuevaFila(frm746& form, Registro registro, int tab)
{
    form.SSTab1()->setCurrentIndex(tab);
    pulsaEspacio(form.registerButton(registro, 0));
    form.SSTab1()->setCurrentIndex(0);
}

std::string casilla(Database& db, const char* ruc, const std::string& periodo, const char* numero)
{
    return db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = ?2 AND CASILLA = ?3", ruc,
                        periodo, numero)
        .value_or("(ninguna)");
}

std::string estado(Database& db, const char* ruc, const std::string& periodo)
{
    const auto e = db.queryText("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", ruc, periodo);
    return e.value_or("(ninguno)");
}

std::string codigos(QComboBox* lista)
{
    std::string texto;
    for (int i = 0; i < lista->count(); ++i) texto += ListaRegistros::registro(lista, i).substr(0, 2) + " ";
    return texto;
}

} // namespace

// A new rectifying declaration of 2010 with a second- and a third-category row, both
// concepts ticked, its exercise then retyped as 2012 or 2011: the second-category concept
// is unticked and greyed at once, its tab closes, and the form says which rows the
// exercise closes. Made complete and saved, the save asks before leaving them out, giving
// the exercise as the reason (the concept was ticked); "Sí" stores the third category alone, rectifying it, with Estado 0, and `zelvanto send`
// sends it.
TEST(frm746Oferta, RetypingARectifyingDeclarationUnticksTheConceptsItsExerciseCloses)
{
    for (const char* periodo : {"2012", "2011"}) {
        SCOPED_TRACE(periodo);
        const Integrador integrador;
        ScreensFixture f;
        integrador.instala(f);
        f.state.gOperacion = 1;
        dialogosAgreganFilas(f);
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        form.show();
        ASSERT_TRUE(activate(&form));
        identifica(form, "2010");
        f.messages.expect(kAviso);
        pulsaEspacio(child(&form, "optRectifica_0"));
        pulsaEspacio(concepto(&form, 0));
        pulsaEspacio(concepto(&form, 1));
        nuevaFila(form, Registro::Segunda, 1);
        nuevaFila(form, Registro::Tercera, 2);
        EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "1 registro(s)");
        EXPECT_EQ(form.countLabel(Registro::Tercera)->text(), "1 registro(s)");
        esperaCajas(f);

        // The concept it unticks is named too, and under 2012 (28 %) the third-category
        // withholding of 30 on 1,000, not what 2010's 30 % computes, is kept as typed.
        const std::string ejercicio = std::string("Para el ejercicio ") + periodo;
        f.messages.expectBox({ejercicio + " no se declaran estos registros, que el formulario contiene:\n"
                                          "   Ret. 2da. Categoria: 1 registro(s)\n"
                                          "La declaración no los grabará con este ejercicio.\n"
                                  + ejercicio + " no se rectifican estos conceptos, que estaban marcados y quedan sin "
                                                "marcar:\n"
                                                "   Ret. 2da. Categoria"
                                  + (std::string(periodo) == "2012"
                                         ? "\nSe conservan las retenciones ingresadas que no corresponden a la tasa "
                                           "del ejercicio anterior:\n"
                                           "   Ret. 3ra. Categoria: 20437819026 SOCIEDAD TITULIZADORA DEL SUR S.A., "
                                           "retención 30.00"
                                         : ""),
                              kTituloFrm746, MsgIcon::Exclamation, MsgButtons::OK, 1});
        teclea(child(&form, "mkeperiodo"), periodo);
        EXPECT_EQ(f.messages.pending(), 0u);
        EXPECT_FALSE(concepto(&form, 0)->isChecked());
        EXPECT_FALSE(concepto(&form, 0)->isEnabled());
        EXPECT_FALSE(concepto(&form, 2)->isEnabled());
        EXPECT_TRUE(concepto(&form, 1)->isChecked());
        EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
        EXPECT_FALSE(form.SSTab1()->isTabEnabled(3));
        EXPECT_TRUE(form.SSTab1()->isTabEnabled(2));
        EXPECT_TRUE(form.SSTab1()->isTabEnabled(6));
        // Space on the greyed concept ticks nothing.
        pulsaEspacio(concepto(&form, 0));
        EXPECT_FALSE(concepto(&form, 0)->isChecked());

        form.SSTab1()->setCurrentIndex(4);
        teclea(form.txtvalor(524), "30");
        teclea(child(&form, "cboFormaPago"), "E");
        form.SSTab1()->setCurrentIndex(6);
        teclea(child(&form, "cboTipDocRepLegal"), "01");
        teclea(form.txtvalor(226), "07654321");
        esperaCajas(f);

        f.messages
            .expectBox({std::string("Para el ejercicio ") + periodo
                            + " la declaración no grabará lo siguiente, que el formulario contiene:\n"
                              "   Ret. 2da. Categoria: 1 registro(s)\n"
                              "Esa información queda en el formulario hasta que lo cierre.\n"
                              "¿Desea grabar la declaración sin ella?",
                        kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                       MsgAnswer::Yes)
            .expect(kGrabada);
        QTest::keyClick(form.txtvalor(226), Qt::Key_G, Qt::AltModifier);
        esperaCajas(f);

        Database& db = f.state.db();
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = ?2", kNuevo,
                              periodo),
                  1);
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = ?2 AND "
                              "tip_retencion IN (6, 7)",
                              kNuevo, periodo),
                  1);
        EXPECT_EQ(casilla(db, kNuevo, periodo, "871"), "0100");
        EXPECT_EQ(estado(db, kNuevo, periodo), "0");
        const auto envio = integrador.corre("zelvanto", {"send", kNuevo, periodo});
        EXPECT_EQ(envio.exitCode, 0) << envio.output;
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HCAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kNuevo, periodo), 1);
    }
}

// The other way: a rectifying declaration of 2012 offers neither the second category nor
// the dividends; retyped as 2009 both take a click again, and the ticked concept opens its
// tab.
TEST(frm746Oferta, RetypingToAnEarlierExerciseOpensItsConceptsAgain)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    identifica(form, "2012");
    f.messages.expect(kAviso);
    pulsaEspacio(child(&form, "optRectifica_0"));
    EXPECT_FALSE(concepto(&form, 0)->isEnabled());
    EXPECT_FALSE(concepto(&form, 2)->isEnabled());

    teclea(child(&form, "mkeperiodo"), "2009");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(concepto(&form, k)->isEnabled()) << k;
    pulsaEspacio(concepto(&form, 0));
    pulsaEspacio(concepto(&form, 2));
    EXPECT_TRUE(concepto(&form, 0)->isChecked());
    EXPECT_TRUE(concepto(&form, 2)->isChecked());
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(3));
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(2));
    esperaCajas(f);
}

// The sample's 2010 declaration as an earlier version stored it for `periodo`, rectifying
// the second and the third category (871 = 1100), in the state in which the form opens it
// to modify it.
void rectificaSegundaComoAntes(ScreensFixture& f, const char* periodo)
{
    Database& db = f.state.db();
    for (const char* tabla : {"CAB", "DET", "F747ZORBATE2"})
        db.execute(std::string("UPDATE ") + tabla + " SET Periodo = ?1 WHERE Doc_id_d = '20501234011' AND "
                                                    "Periodo = '2010'",
                   periodo);
    db.execute("DELETE FROM DET WHERE Doc_id_d = '20501234011' AND Periodo = ?1 AND CASILLA = '871'", periodo);
    db.execute("INSERT INTO DET (TIP_DOC_D, DOC_ID_D, PERIODO, FORMULARIO, CASILLA, I_VALOR) "
               "VALUES (6, '20501234011', ?1, '0747', '871', '1100')",
               periodo);
    f.modificaDeclaracion2010();
    f.state.gPeriodo = periodo;
}

// A rectifying declaration of 2011 that an earlier version stored with the second
// category ticked (871 = 1100): opened to modify, the concept shows ticked and takes a
// click; unticked, it greys out and its tab closes. Saved, the save asks before leaving
// out the rows it no longer stores, each under its reason: the exercise for the second
// category and the dividends, the concept not ticked for the other income; and it stores
// the third category alone.
TEST(frm746Oferta, AStoredConceptItsExerciseClosesCanBeUntickedOnTheScreen)
{
    ScreensFixture f;
    Database& db = f.state.db();
    rectificaSegundaComoAntes(f, "2011");
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));

    EXPECT_TRUE(concepto(&form, 0)->isChecked());
    EXPECT_TRUE(concepto(&form, 0)->isEnabled());
    EXPECT_FALSE(concepto(&form, 2)->isEnabled());
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));
    pulsaEspacio(concepto(&form, 0));
    EXPECT_FALSE(concepto(&form, 0)->isChecked());
    EXPECT_FALSE(concepto(&form, 0)->isEnabled());
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
    pulsaEspacio(concepto(&form, 0));
    EXPECT_FALSE(concepto(&form, 0)->isChecked());

    f.messages
        .expectBox({"Para el ejercicio 2011 la declaración no grabará lo siguiente, que el formulario contiene:\n"
                    "   Ret. 2da. Categoria: 2 registro(s)\n"
                    "   Ret. Dividen. y  distrib. utilidades: 1 registro(s)\n"
                    "Tampoco grabará lo siguiente, que el formulario contiene, porque esta declaración rectificatoria "
                    "no rectifica su concepto:\n"
                    "   Otras Rentas y/o Pérdidas Atribuidas: 1 registro(s)\n"
                    "Esa información queda en el formulario hasta que lo cierre.\n"
                    "¿Desea grabar la declaración sin ella?",
                    kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                   MsgAnswer::Yes)
        .expect(kGrabada);
    QTest::keyClick(concepto(&form, 1), Qt::Key_G, Qt::AltModifier);
    esperaCajas(f);
    EXPECT_EQ(estado(db, "20501234011", "2011"), "0");
    EXPECT_EQ(casilla(db, "20501234011", "2011", "871"), "0100");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = '20501234011' AND Periodo = '2011' "
                          "AND tip_retencion NOT IN (6, 7)"),
              0);
}

// A rectifying declaration of 2012 that an earlier version stored with the second category
// ticked, opened to modify: the second-category tab is open, its rows can be opened,
// deleted and the concept unticked, but the register the exercise closes takes no new
// rows: neither "&Nuevo" nor "Importar" act, by a click or by their access keys, and the
// import dialog reached another way refuses the register's file and writes nothing.
TEST(frm746Oferta, ARegisterItsExerciseClosesTakesNoNewRowsWhileAStoredConceptTicksIt)
{
    ScreensFixture f;
    rectificaSegundaComoAntes(f, "2012");
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    ASSERT_TRUE(concepto(&form, 0)->isChecked());
    QTabBar* pestanas = form.SSTab1()->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    ASSERT_EQ(form.SSTab1()->currentIndex(), 1);
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "2 registro(s)");

    QPushButton* nuevo = form.registerButton(Registro::Segunda, 0);
    QPushButton* importar = form.registerButton(Registro::Segunda, 3);
    EXPECT_FALSE(nuevo->isEnabled());
    EXPECT_FALSE(importar->isEnabled());
    EXPECT_TRUE(form.registerButton(Registro::Segunda, 1)->isEnabled());
    EXPECT_TRUE(form.registerButton(Registro::Segunda, 2)->isEnabled());
    QTest::mouseClick(nuevo, Qt::LeftButton);
    QTest::mouseClick(importar, Qt::LeftButton);
    QTest::keyClick(form.registerGrid(Registro::Segunda), Qt::Key_N, Qt::AltModifier);
    QTest::keyClick(form.registerGrid(Registro::Segunda), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(f.screens.requests.empty()) << f.screens.requests.front().screen;
    esperaCajas(f);

    // Its rows open and go as before.
    QTest::mouseClick(form.registerButton(Registro::Segunda, 1), Qt::LeftButton);
    ASSERT_EQ(f.screens.requests.size(), 1u);
    EXPECT_EQ(f.screens.requests[0].screen, "frm2daCateg");
    EXPECT_EQ(f.screens.requests[0].state.gModoDetalle, "1");
    f.messages.expect("¿Confirma que va a eliminar el registro seleccionado?", MsgAnswer::Yes);
    QTest::mouseClick(form.registerButton(Registro::Segunda, 2), Qt::LeftButton);
    esperaCajas(f);
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "1 registro(s)");

    // The import dialog opened by another road: the register's file is refused unread.
    Database& db = f.state.db();
    const auto segunda = [&db] { return db.queryInt("SELECT count(*) FROM x0747_tmp1 WHERE TIP_RETENCION IN (1, 2)"); };
    std::ofstream(f.sample.folder() / "0747201220501234011.2da", std::ios::binary)
        << "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|12500.00|\r\n"
           "1|1|1|10293847|1|LOPEZ|VEGA|MARIO||2|8300.50|\r\n";
    f.state.gTipoImporta = 1;
    f.state.gRptDir = f.state.gSysPath + "RPT";
    {
        frmImportar dialogo(f.state, {}, &form);
        dialogo.setCarpeta(QString::fromStdString(f.sample.folder().string()));
        dialogo.show();
        f.messages.expectBox({"Para el ejercicio 2012 no se declara el registro \"Ret. 2da. Categoria\": no se "
                              "importará el archivo.",
                              "Importar", MsgIcon::Critical, MsgButtons::OK, 1});
        QTest::mouseClick(dialogo.findChild<QPushButton*>("cmdAccion_0"), Qt::LeftButton);
        esperaCajas(f);
    }
    EXPECT_EQ(segunda(), 1);
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "1 registro(s)");

    // Unticked, the tab closes.
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(0).center());
    pulsaEspacio(concepto(&form, 0));
    EXPECT_FALSE(concepto(&form, 0)->isChecked());
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
    esperaCajas(f);
}

// A new declaration typed as 2012 offers no new second-category rows; retyped as 2009 its
// "&Nuevo" and "Importar" act again.
TEST(frm746Oferta, RetypingToAnExerciseThatOpensARegisterOffersItsNewRowsAgain)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    dialogosAgreganFilas(f);
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    identifica(form, "2012");
    EXPECT_FALSE(form.registerButton(Registro::Segunda, 0)->isEnabled());
    EXPECT_FALSE(form.registerButton(Registro::Segunda, 3)->isEnabled());
    EXPECT_FALSE(form.registerButton(Registro::Dividendos, 0)->isEnabled());
    EXPECT_TRUE(form.registerButton(Registro::Tercera, 0)->isEnabled());
    teclea(child(&form, "mkeperiodo"), "2009");
    for (Registro r : kRegistros) {
        EXPECT_TRUE(form.registerButton(r, 0)->isEnabled()) << static_cast<int>(r);
        EXPECT_TRUE(form.registerButton(r, 3)->isEnabled()) << static_cast<int>(r);
    }
    nuevaFila(form, Registro::Segunda, 1);
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "1 registro(s)");
    esperaCajas(f);
}

// An exercise typed before the taxpayer is refused for want of one; once the taxpayer is
// chosen it is taken: the status bar shows it, the second-category and dividend tabs
// close, and "Si" offers neither concept.
TEST(frm746Oferta, AnExerciseTypedBeforeTheTaxpayerIsTakenWhenTheTaxpayerIsChosen)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    f.messages.expect("Debe Seleccionar un Contribuyente..!!");
    teclea(child(&form, "mkeperiodo"), "2012");
    esperaCajas(f);
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));

    teclea(child(&form, "cmbruc"), kNuevo);
    EXPECT_EQ(f.state.gPeriodo, "2012");
    EXPECT_EQ(f.state.gRuc, kNuevo);
    EXPECT_EQ(f.barra->periodo_ejercicio(), "2012");
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(3));
    f.messages.expect(kAviso);
    pulsaEspacio(child(&form, "optRectifica_0"));
    EXPECT_FALSE(concepto(&form, 0)->isEnabled());
    EXPECT_FALSE(concepto(&form, 2)->isEnabled());
    EXPECT_TRUE(concepto(&form, 1)->isEnabled());
    esperaCajas(f);
}

// The legal representative's document types follow the exercise typed in this form, not
// the one a form opened before left: the cards are offered up to 2006 and not from 2007.
TEST(frm746Oferta, TheRepresentativesDocumentTypesFollowThisFormsExercise)
{
    struct Caso {
        const char* antes;
        const char* ahora;
        const char* tipos;
    };
    for (const Caso& c : {Caso{"2005", "2010", "   01 04 07 "}, Caso{"2012", "2005", "   01 04 07 02 03 "}}) {
        SCOPED_TRACE(std::string(c.antes) + " then " + c.ahora);
        ScreensFixture f;
        f.state.gOperacion = 1;
        {
            frm746 anterior(f.state, f.messages, f.screens, &f.mainWindow);
            anterior.show();
            ASSERT_TRUE(activate(&anterior));
            identifica(anterior, c.antes);
            f.messages.expect(kGuardar, MsgAnswer::No);
            QTest::keyClick(&anterior, Qt::Key_S, Qt::AltModifier);
            esperaCajas(f);
        }
        f.state.gOperacion = 1;
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        form.show();
        ASSERT_TRUE(activate(&form));
        identifica(form, c.ahora);
        EXPECT_EQ(codigos(child<QComboBox>(&form, "cboTipDocRepLegal")), c.tipos);
        esperaCajas(f);
    }
}

// A 2010 declaration whose representative was stored with the armed forces' card (225 =
// 02), which the 2010 list no longer offers: opened, "Tip. doc." shows the card beside its
// number, "&Validar" names it, and the save stores it with Estado 9, as stored.
TEST(frm746Oferta, AStoredDocumentTypeTheListNoLongerOffersIsShownAndNamed)
{
    ScreensFixture f;
    Database& db = f.state.db();
    db.execute("UPDATE DET SET I_VALOR = '02' WHERE Doc_id_d = '20501234011' AND Periodo = '2010' AND CASILLA = '225'");
    ASSERT_EQ(casilla(db, "20501234011", "2010", "225"), "02");
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    auto* tipo = child<QComboBox>(&form, "cboTipDocRepLegal");
    EXPECT_TRUE(tipo->currentText().startsWith(QStringLiteral("02  -  CARNET"))) << tipo->currentText().toStdString();
    const std::string numero = casilla(db, "20501234011", "2010", "226");
    EXPECT_EQ(form.txtvalor(226)->text().toStdString(), numero);

    QTest::keyClick(tipo, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.state.gLineasReporte.empty(); }));
    const auto& lineas = f.state.gLineasReporte;
    EXPECT_NE(std::find(lineas.begin(), lineas.end(),
                        "Información Complementaria : El tipo de documento 02 del Representante Legal no se admite "
                        "para el ejercicio 2010"),
              lineas.end());

    f.messages.expect("La información del formulario fue grabada con inconsistencias.\n"
                      "En estas condiciones no podrá ser enviado a VEDRA.");
    QTest::keyClick(tipo, Qt::Key_G, Qt::AltModifier);
    esperaCajas(f);
    EXPECT_EQ(estado(db, "20501234011", "2010"), "9");
    EXPECT_EQ(casilla(db, "20501234011", "2010", "225"), "02");
    EXPECT_EQ(casilla(db, "20501234011", "2010", "226"), numero);
}

// A 2005 declaration with a third-category row declared with the armed forces' card,
// retyped as 2006: the form says at once that the exercise does not admit it.
TEST(frm746Oferta, ACardRowTheRetypedExerciseNoLongerAdmitsIsSaidAtOnce)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    dialogosAgreganFilas(f, true);
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    identifica(form, "2005");
    nuevaFila(form, Registro::Tercera, 2);
    esperaCajas(f);
    f.messages.expectBox({"Para el ejercicio 2006 no se admiten los registros declarados con Carné de Fuerzas Armadas "
                          "o Carné de Fuerzas Policiales, que el formulario contiene:\n"
                          "   Ret. 3ra. Categoria: 1 registro(s)\n"
                          "Mientras los contenga, la declaración se grabará con inconsistencias y no podrá enviarse.",
                          kTituloFrm746, MsgIcon::Exclamation, MsgButtons::OK, 1});
    teclea(child(&form, "mkeperiodo"), "2006");
    esperaCajas(f);
    // Back to 2005 nothing is said.
    teclea(child(&form, "mkeperiodo"), "2005");
    esperaCajas(f);
}
