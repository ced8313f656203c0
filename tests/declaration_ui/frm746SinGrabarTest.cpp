// Rows the form holds and a save would not store, driven as a person types: the save
// asks first, and retyping the exercise says which registers it closes.
#include "ScreensFixture.h"

#include "GrabarForm.h"
#include "RegisterHost.h"
#include "SalidaLineas.h"
#include "VerificaInformacion.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr const char* kRuc = "20501234011";
constexpr const char* kGuardar = "¿El formulario ha sido modificado, desea guardar los cambios?";
constexpr const char* kAviso = "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
                               "tributos que esta rectificando, inclusive en las de determinación de la deuda";

template <typename T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void teclea(QLineEdit* caja, const char* texto)
{
    caja->setFocus();
    caja->clear();
    QTest::keyClicks(caja, QString::fromUtf8(texto));
}

std::string casilla(Database& db, const char* numero)
{
    return db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = '2010' AND CASILLA = ?2", kRuc,
                        numero)
        .value_or("(ninguna)");
}

// "Si" and the second-category concept, by Space, on the opened form; answers the box
// that "Si" brings up. Answers the concept's check box.
QCheckBox* rectificaSoloSegunda(ScreensFixture& f, frm746& form)
{
    f.messages.expect(kAviso);
    auto* si = child<QRadioButton>(&form, "optRectifica_0");
    si->setFocus();
    QTest::keyClick(si, Qt::Key_Space);
    auto* segunda = child<QCheckBox>(&form, "ChkRectifica_0");
    segunda->setFocus();
    QTest::keyClick(segunda, Qt::Key_Space);
    return segunda;
}

} // namespace

// The saved 2010 declaration, holding rows in all four registers, made to rectify only
// the second category: "&Grabar", and "&Salir" then Yes, ask first, naming the three
// registers with their rows, the third-category totals with their amounts and the debt
// as it will be stored without them, and the amount to pay then above that debt. "No" leaves the stored declaration byte for byte and
// the form with all it held; "Sí" stores the second category alone, boxes 356, 359 and
// 360 empty and the debt computed without them, the debt tab then shows what was stored,
// and the pre-send check accepts it. The third category ticked again brings its totals
// back, and they are stored with its rows.
TEST(frm746SinGrabar, TheSaveAsksBeforeRowsItWouldNotStoreAreLeftOut)
{
    const std::string pregunta =
        "Esta declaración rectificatoria no grabará lo siguiente, que el formulario contiene, porque no rectifica su "
        "concepto:\n"
        "   Ret. 3ra. Categoria: 2 registro(s)\n"
        "   Ret. Dividen. y  distrib. utilidades: 1 registro(s)\n"
        "   Otras Rentas y/o Pérdidas Atribuidas: 1 registro(s)\n"
        "   las casillas 356 (162500), 359 (48750) y 360 (6000), totales del registro \"Ret. 3ra. Categoria\", que "
        "se grabarán vacías\n"
        "Calculadas sin esos totales, se grabarán la casilla 521 con (10,000) en lugar de 32,750 y la casilla 523 "
        "con 0 en lugar de 32,900.\n"
        "La casilla 524 \"IMPORTE A PAGAR\" y el \"Importe\" de la forma de pago se grabarán con 32,900, más que "
        "la deuda de la casilla 523 (0): se generará un pago en exceso. Elija \"No\" si desea corregirlos antes.\n"
        "Los registros quedan en el formulario hasta que lo cierre.\n"
        "El formulario mostrará las casillas como se graben.\n"
        "¿Desea grabar la declaración así?";
    for (const bool porSalir : {false, true})
        for (const int respuesta : {MsgAnswer::No, MsgAnswer::Yes}) {
            SCOPED_TRACE(std::string(porSalir ? "&Salir" : "&Grabar") + (respuesta == MsgAnswer::Yes ? ", Sí" : ", No"));
            ScreensFixture f;
            f.modificaDeclaracion2010();
            frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
            form.show();
            ASSERT_TRUE(activate(&form));

            QCheckBox* segunda = rectificaSoloSegunda(f, form);
            ASSERT_TRUE(segunda->isChecked());
            EXPECT_EQ(f.messages.pending(), 0u);

            const DatosFormulario antes = form.datos();
            const auto almacenado = guardado(f.state.db());
            if (porSalir) f.messages.expect(kGuardar, MsgAnswer::Yes);
            f.messages.expectBox({pregunta, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2}, respuesta);
            if (respuesta == MsgAnswer::Yes)
                f.messages
                    .expect("El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en exceso.")
                    .expect("Toda la información del formulario fue grabada satisfactoriamente.");
            QTest::keyClick(segunda, porSalir ? Qt::Key_S : Qt::Key_G, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
            EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();

            if (respuesta == MsgAnswer::No) {
                EXPECT_EQ(guardado(f.state.db()), almacenado);
                EXPECT_TRUE(form.datos() == antes);
                EXPECT_EQ(form.countLabel(Registro::Tercera)->text(), "2 registro(s)");
                EXPECT_FALSE(ScreenFactory::isUnloaded(&form));
                EXPECT_TRUE(form.Modificado());
                continue;
            }
            Database& db = f.state.db();
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = '2010'", kRuc),
                      2);
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = '2010' AND "
                                  "tip_retencion IN (1, 2)",
                                  kRuc),
                      2);
            for (const char* vacia : {"356", "359", "360"}) EXPECT_EQ(casilla(db, vacia), "(ninguna)") << vacia;
            EXPECT_EQ(casilla(db, "520"), "10000");
            EXPECT_EQ(casilla(db, "521"), "-10000");
            EXPECT_EQ(casilla(db, "522"), "150");
            EXPECT_EQ(casilla(db, "523"), "0");
            EXPECT_EQ(casilla(db, "524"), "32900");
            EXPECT_EQ(casilla(db, "871"), "1000");
            EXPECT_EQ(db.queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = '2010'", kRuc), 0);

            SalidaLineas salida;
            std::string ruc = kRuc;
            ruc.resize(15, ' ');
            const auto verificada = VerificaInformacion(db, SystemClock{}, salida, "06", ruc, "0747", "201000",
                                                        f.sample.folder() / "r.ERR");
            EXPECT_TRUE(verificada.consistente);
            for (const auto& m : verificada.mensajes) ADD_FAILURE() << m;

            EXPECT_EQ(ScreenFactory::isUnloaded(&form), porSalir);
            if (porSalir) continue;
            // The rows stay on the form until it is closed; the debt tab shows what was stored.
            EXPECT_EQ(form.countLabel(Registro::Tercera)->text(), "2 registro(s)");
            const std::pair<int, const char*> deuda[] = {{356, ""},         {359, ""},    {360, ""},  {520, "10,000"},
                                                         {521, "(10,000)"}, {522, "150"}, {523, "0"}, {524, "32,900"}};
            for (const auto& [n, muestra] : deuda)
                EXPECT_EQ(child<QLineEdit>(&form, ("txtvalor_" + std::to_string(n)).c_str())->text().toStdString(),
                          muestra)
                    << n;
            EXPECT_FALSE(form.Modificado());

            // The third category ticked again: its totals return with it, and are stored
            // with its rows.
            auto* tercera = child<QCheckBox>(&form, "ChkRectifica_1");
            tercera->setFocus();
            QTest::keyClick(tercera, Qt::Key_Space);
            ASSERT_TRUE(tercera->isChecked());
            EXPECT_EQ(child<QLineEdit>(&form, "txtvalor_356")->text(), "162,500");
            EXPECT_EQ(child<QLineEdit>(&form, "txtvalor_359")->text(), "48,750");
            EXPECT_EQ(child<QLineEdit>(&form, "txtvalor_360")->text(), "6,000");
            f.messages.expect(std::nullopt, MsgAnswer::Yes) // the dividend and other-income rows
                .expect("Toda la información del formulario fue grabada satisfactoriamente.");
            QTest::keyClick(tercera, Qt::Key_G, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
            EXPECT_EQ(casilla(db, "356"), "162500");
            EXPECT_EQ(casilla(db, "360"), "6000");
            EXPECT_EQ(db.queryInt("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = '2010'", kRuc), 0);
            EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
        }
}

// A new declaration with second-category and dividend rows: retyping the exercise as 2011
// greys their tabs out and says so at once, naming each register with its rows; back to
// 2010 the tabs return without a word; the save under 2012 asks before leaving them out.
TEST(frm746SinGrabar, RetypingTheExerciseSaysWhichRegistersItCloses)
{
    ScreensFixture f;
    f.state.gOperacion = 1;
    f.screens.onShow = [&f](const std::string& screen, QWidget* owner) -> std::optional<int> {
        const char* sql = "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_DOC_R, "
                          "NUM_DOC_R, TIP_RENTA, NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION) VALUES "
                          "(?1, 2, 'PERSONA JURIDICA', 6, 'RUC', ?2, 0, 'SOCIEDAD TITULIZADORA DEL SUR S.A.', ' ', "
                          "'1000', '80')";
        Registro registro = Registro::Segunda;
        if (screen == "frm2daCateg") {
            f.state.db().execute(sql, 1, "20437819026");
        } else if (screen == "frmDiv") {
            f.state.db().execute(sql, 4, "20437819026");
            registro = Registro::Dividendos;
        } else {
            return std::nullopt;
        }
        dynamic_cast<RegisterHost*>(owner)->refreshRegister(registro);
        return 0;
    };
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));

    auto* cmbruc = child<QComboBox>(&form, "cmbruc");
    for (int i = 0; i < cmbruc->count(); ++i)
        if (cmbruc->itemText(i).startsWith(QStringLiteral("20603451288"))) cmbruc->setCurrentIndex(i);
    auto* ejercicio = child<QLineEdit>(&form, "mkeperiodo");
    teclea(ejercicio, "2010");
    teclea(child<QLineEdit>(&form, "txtTelefono"), "4412345");
    for (Registro r : {Registro::Segunda, Registro::Dividendos}) {
        form.SSTab1()->setCurrentIndex(r == Registro::Segunda ? 1 : 3);
        QPushButton* nuevo = form.registerButton(r, 0);
        nuevo->setFocus();
        QTest::keyClick(nuevo, Qt::Key_Space);
        EXPECT_EQ(form.countLabel(r)->text(), "1 registro(s)");
    }
    form.SSTab1()->setCurrentIndex(0);
    ASSERT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();

    const auto aviso = [](const char* periodo) {
        return MessageBoxRequest{std::string("Para el ejercicio ") + periodo
                                     + " no se declaran estos registros, que el formulario contiene:\n"
                                       "   Ret. 2da. Categoria: 1 registro(s)\n"
                                       "   Ret. Dividen. y  distrib. utilidades: 1 registro(s)\n"
                                       "La declaración no los grabará con este ejercicio.",
                                 kTituloFrm746, MsgIcon::Exclamation, MsgButtons::OK, 1};
    };
    f.messages.expectBox(aviso("2011"));
    teclea(ejercicio, "2011");
    EXPECT_EQ(f.messages.pending(), 0u);
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(1));
    EXPECT_FALSE(form.SSTab1()->isTabEnabled(3));

    teclea(ejercicio, "2010");
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(1));
    EXPECT_TRUE(form.SSTab1()->isTabEnabled(3));

    f.messages.expectBox(aviso("2012"));
    teclea(ejercicio, "2012");
    EXPECT_EQ(f.messages.pending(), 0u);

    f.messages.expectBox({"Para el ejercicio 2012 la declaración no grabará lo siguiente, que el formulario contiene:\n"
                          "   Ret. 2da. Categoria: 1 registro(s)\n"
                          "   Ret. Dividen. y  distrib. utilidades: 1 registro(s)\n"
                          "Esa información queda en el formulario hasta que lo cierre.\n"
                          "¿Desea grabar la declaración sin ella?",
                          kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                         MsgAnswer::No);
    QTest::keyClick(ejercicio, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0; }));
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    EXPECT_EQ(f.state.db().queryInt("SELECT count(*) FROM CAB WHERE Doc_id_d = '20603451288'"), 0);
    EXPECT_TRUE(form.Modificado());
}

// The road of a person who answers the question "No": it names the debt as it will be
// stored without the third-category totals (523 at 0, not the 32,900 the tab shows) and
// box 524 and the payment form's "Importe" stored above it, so the amount to pay is
// corrected first, typed into box 524; the question then no longer names it, "Sí" stores
// it with no payment in excess, and the debt tab shows what was stored.
TEST(frm746SinGrabar, TheQuestionNamesTheDebtAsStoredSoNoLetsTheAmountBeCorrectedFirst)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    ASSERT_TRUE(rectificaSoloSegunda(f, form)->isChecked());

    auto* grabar = child<QPushButton>(&form, "cmdGeneral_1");
    const auto pulsaGrabar = [&] {
        grabar->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grabar->hasFocus(); }));
        QTest::keyClick(grabar, Qt::Key_Space);
    };
    f.messages.expect(std::nullopt, MsgAnswer::No);
    pulsaGrabar();
    ASSERT_EQ(f.messages.pending(), 0u);
    const std::string pregunta = f.messages.shown().back().text;
    EXPECT_NE(pregunta.find("la casilla 523 con 0 en lugar de 32,900"), std::string::npos) << pregunta;
    EXPECT_NE(pregunta.find("\nLa casilla 524 \"IMPORTE A PAGAR\" y el \"Importe\" de la forma de pago se grabarán "
                            "con 32,900, más que la deuda de la casilla 523 (0): se generará un pago en exceso. "
                            "Elija \"No\" si desea corregirlos antes.\n"),
              std::string::npos)
        << pregunta;
    EXPECT_EQ(casilla(f.state.db(), "356"), "162500");

    form.SSTab1()->setCurrentIndex(4);
    auto* importe = child<QLineEdit>(&form, "txtvalor_524");
    importe->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return importe->hasFocus(); }));
    importe->selectAll();
    QTest::keyClicks(importe, "0");
    f.messages.expect(std::nullopt, MsgAnswer::Yes).expect(std::nullopt); // the final message
    const std::size_t antes = f.messages.shown().size();
    pulsaGrabar();
    EXPECT_EQ(f.messages.pending(), 0u);
    ASSERT_GT(f.messages.shown().size(), antes);
    EXPECT_EQ(f.messages.shown()[antes].text.find("casilla 524"), std::string::npos) << f.messages.shown()[antes].text;
    for (std::size_t i = antes; i < f.messages.shown().size(); ++i)
        EXPECT_EQ(f.messages.shown()[i].text.find("pago en exceso"), std::string::npos) << f.messages.shown()[i].text;
    Database& db = f.state.db();
    EXPECT_EQ(casilla(db, "356"), "(ninguna)");
    EXPECT_EQ(casilla(db, "523"), "0");
    EXPECT_EQ(casilla(db, "524"), "0");
    EXPECT_EQ(child<QLineEdit>(&form, "txtvalor_356")->text(), "");
    EXPECT_EQ(child<QLineEdit>(&form, "txtvalor_523")->text(), "0");
    EXPECT_EQ(importe->text(), "0");
}
