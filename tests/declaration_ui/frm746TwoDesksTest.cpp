// Two desks on one declaration: the form driven as a person does while another desk's
// program saves, changes or deletes what the form read.
#include "ScreensFixture.h"

#include "ChildProcess.h"
#include "DeclarationScreens.h"
#include "DigitoVerificador.h"
#include "GrabarForm.h"
#include "GridModel.h"
#include "ScreenRegistry.h"
#include "SelectorDeclaraciones.h"
#include "TempDir.h"
#include "frm746.h"
#include "frmAbrirEnv.h"
#include "frmModFor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char* kRuc = "20501234011";
constexpr const char* kPregunta = "¿El formulario ha sido modificado, desea guardar los cambios?";
constexpr const char* kOrdenGrabado = "El número de orden y el digito verificador fueron grabados satisfactoriamente.";

std::string casilla(Database& db, const char* numero)
{
    return db.queryText("SELECT i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = '2010' AND CASILLA = ?2", kRuc,
                        numero)
        .value_or("(none)");
}

void teclea(QLineEdit* caja, const char* texto)
{
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, QString::fromUtf8(texto));
}

// A second QV747 on the same database file: its own connection, state, boxes and form.
struct OtroQV747 {
    ProgramState state;
    ScriptedMessageService messages;
    RecordingScreens screens{state};

    explicit OtroQV747(const ScreensFixture& f)
    {
        state.gDB.emplace(f.sample.open());
        state.gUsuario = f.state.gUsuario;
        state.gFormulario = "0747";
        state.gSysPath = f.state.gSysPath;
        state.gFunciones = std::make_shared<FuncionesComunes>(messages);
        state.gOperacion = 2;
        state.gRuc = kRuc;
        state.gPeriodo = "2010";
        state.gNombre = f.state.gNombre;
    }

    // Opens the declaration, types a telephone of its own and saves it by "&Grabar".
    void grabaSuTelefono()
    {
        frm746 form(state, messages, screens);
        teclea(form.findChild<QLineEdit*>("txtTelefono"), "4444444");
        for (int i = 0; i < 4; ++i) messages.expect(std::nullopt);
        form.cmdGeneral(1)->click();
        EXPECT_TRUE(messages.failures().empty());
        EXPECT_FALSE(form.Modificado());
    }

    // Opens the sent declaration that `como` shows and registers its own order number by
    // "&Grabar".
    void grabaSuOrden(const ProgramState& como, const char* orden)
    {
        state.gRegistraOrden = state.gEnviadas = true;
        state.gRuc = como.gRuc;
        state.gPeriodo = como.gPeriodo;
        state.gNombre = como.gNombre;
        state.gCorrel = como.gCorrel;
        state.gControl = como.gControl;
        frm746 form(state, messages, screens);
        teclea(form.findChild<QLineEdit*>("txtOrden"), orden);
        teclea(form.findChild<QLineEdit*>("txtverifica"), CalculaVerificador(como.gControl, orden).c_str());
        messages.expect(kOrdenGrabado);
        form.cmdGeneral(1)->click();
        EXPECT_TRUE(messages.failures().empty());
        EXPECT_EQ(messages.pending(), 0u);
    }
};

// The engine's shell, run as the other program that changes a row.
std::filesystem::path shell()
{
    const QString ruta = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    EXPECT_FALSE(ruta.isEmpty()) << "sqlite3 is installed by scripts/setup.sh";
    return ruta.toStdString();
}

} // namespace

// Another desk saves the declaration, another program changes one of its withholding
// rows, or another desk deletes it, after this form opened it and this person typed:
// "&Grabar" and "&Salir" then Yes both ask before replacing anything. No writes nothing
// (the stored rows stay byte for byte) and leaves the screen as it is; Yes saves what
// the screen holds, as any save does.
TEST(frm746TwoDesks, AnotherDesksWorkIsAskedAboutBeforeItIsReplaced)
{
    struct Otro {
        const char* que;
        std::function<void(ScreensFixture&)> actua;
        const char* pregunta;
    };
    const Otro otros[] = {
        {"another QV747 saves it", [](ScreensFixture& f) { OtroQV747(f).grabaSuTelefono(); }, kOtroGrabo},
        {"another program changes a row",
         [](ScreensFixture& f) {
             const auto r = ChildProcess::run(shell(), {f.sample.path().string(),
                                                        "UPDATE F747ZORBATE2 SET mto_retencion = '1.00' WHERE rowid = "
                                                        "(SELECT min(rowid) FROM F747ZORBATE2 WHERE periodo = '2010')"},
                                              {});
             ASSERT_EQ(r.exitCode, 0) << r.output;
         },
         kOtroGrabo},
        {"another desk deletes it",
         [](ScreensFixture& f) {
             Database otra = f.sample.open();
             EXPECT_GT(SelectorDeclaraciones::Elimina(otra, {kRuc, "2010", "0747", ""}, false), 0);
         },
         kOtroElimino},
    };
    for (const Otro& otro : otros)
        for (const bool porSalir : {false, true})
            for (const int respuesta : {MsgAnswer::No, MsgAnswer::Yes}) {
                SCOPED_TRACE(std::string(otro.que) + (porSalir ? ", &Salir" : ", &Grabar") +
                             (respuesta == MsgAnswer::Yes ? ", Yes" : ", No"));
                ScreensFixture f;
                f.modificaDeclaracion2010();
                frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
                auto* telefono = form.findChild<QLineEdit*>("txtTelefono");
                teclea(telefono, "4259999");

                otro.actua(f);
                const auto delOtro = guardado(f.state.db());

                if (porSalir) f.messages.expect(kPregunta, MsgAnswer::Yes);
                f.messages.expectBox({otro.pregunta, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                                     respuesta);
                if (respuesta == MsgAnswer::Yes)
                    f.messages.expect("Toda la información del formulario fue grabada satisfactoriamente.");
                form.cmdGeneral(porSalir ? 2 : 1)->click();
                EXPECT_TRUE(f.messages.failures().empty());
                EXPECT_EQ(f.messages.pending(), 0u);

                if (respuesta == MsgAnswer::No) {
                    EXPECT_EQ(guardado(f.state.db()), delOtro);
                    EXPECT_FALSE(ScreenFactory::isUnloaded(&form));
                    EXPECT_TRUE(form.Modificado());
                    EXPECT_EQ(telefono->text(), "4259999");
                    continue;
                }
                EXPECT_EQ(casilla(f.state.db(), "028"), "4259999");
                EXPECT_EQ(casilla(f.state.db(), "592"), "2");
                EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE periodo = '2010' AND "
                                                 "mto_retencion = '1.00'"),
                          0);
                EXPECT_EQ(ScreenFactory::isUnloaded(&form), porSalir);
                EXPECT_FALSE(form.Modificado());
            }
}

// A declaration opened and left as it was read closes without a question; a withholding
// row deleted from a register or a choice made with the mouse is a change like a typed one.
TEST(frm746TwoDesks, AFormNobodyChangedClosesWithoutAsking)
{
    ScreensFixture f;
    f.modificaDeclaracion2010();
    {
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        EXPECT_FALSE(form.Modificado());
        form.cmdGeneral(2)->click();
        EXPECT_TRUE(ScreenFactory::isUnloaded(&form));
        EXPECT_TRUE(f.messages.shown().empty());
    }
    struct Cambio {
        const char* que;
        std::function<void(frm746&)> hace;
    };
    const Cambio cambios[] = {
        {"a withholding row deleted",
         [&f](frm746& form) {
             f.messages.expect("¿Confirma que va a eliminar el registro seleccionado?", MsgAnswer::Yes);
             form.registerButton(Registro::NoDomiciliados, 2)->click();
         }},
        {"rectifies",
         [&f](frm746& form) {
             f.messages.expect(std::nullopt);
             form.findChild<QRadioButton*>("optRectifica_0")->click();
         }},
    };
    for (const Cambio& c : cambios) {
        SCOPED_TRACE(c.que);
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        c.hace(form);
        EXPECT_TRUE(form.Modificado());
        f.messages.expect(kPregunta, MsgAnswer::Cancel);
        form.cmdGeneral(2)->click();
        EXPECT_FALSE(ScreenFactory::isUnloaded(&form));
        EXPECT_TRUE(f.messages.failures().empty());
        EXPECT_EQ(f.messages.pending(), 0u);
    }
}

// The declaration chosen in a chooser was deleted from another desk after the list was
// read: the form says so and never opens (so nothing can save it back), and the chooser
// reads its list again.
TEST(frm746TwoDesks, AChooserWhoseDeclarationWasDeletedMeanwhileSaysSoAndReadsItsListAgain)
{
    for (const bool enviada : {false, true}) {
        SCOPED_TRACE(enviada ? "Registrar número de orden" : "Modificar Formulario");
        ScreensFixture f;
        ScreenRegistry registry;
        DeclarationScreens::registerIn(registry, f.state, f.messages);
        f.state.gOperacion = 2;
        f.state.gEnviadas = enviada;
        f.state.gRegistraOrden = enviada;
        std::unique_ptr<QDialog> chooser;
        GridModel* lista = nullptr;
        QPushButton* abre = nullptr;
        if (enviada) {
            auto* c = new frmAbrirEnv(f.state, f.messages, registry, &f.mainWindow);
            lista = c->DtaNew();
            abre = c->CmdOpciones(0);
            chooser.reset(c);
        } else {
            auto* c = new frmModFor(f.state, f.messages, registry, &f.mainWindow);
            lista = c->Dta1();
            abre = c->CmdOpciones(0);
            chooser.reset(c);
        }
        const int filas = lista->rowCount();
        ASSERT_GE(filas, 1);
        {
            Database otra = f.sample.open();
            EXPECT_GT(SelectorDeclaraciones::Elimina(
                          otra, {lista->storedText(0, 0), lista->storedText(0, 2), "0747", "001"}, enviada),
                      0);
        }
        // Were the form shown, it would be closed at once so that the test goes on.
        bool mostrado = false;
        QTimer cierra;
        cierra.setSingleShot(true);
        QObject::connect(&cierra, &QTimer::timeout, [&] {
            if (QDialog* form = registry.loaded("frm746"); form && form->isVisible()) {
                mostrado = true;
                form->done(0);
            }
        });
        cierra.start(0);
        f.messages.expectBox({frm746::kYaNoExiste, kTituloFrm746, MsgIcon::Exclamation, MsgButtons::OK, 1});
        abre->click();
        EXPECT_FALSE(mostrado);
        EXPECT_TRUE(f.messages.failures().empty());
        EXPECT_EQ(f.messages.pending(), 0u);
        EXPECT_EQ(lista->rowCount(), filas - 1);
        EXPECT_EQ(registry.loaded("frm746"), nullptr);
    }
}

// Two desks register the order number of one sent declaration. This desk's screen shows
// no number; the other desk stores 11111111 meanwhile: "&Grabar" with 22222222 asks,
// naming 11111111. No stores nothing and leaves the screen as it is; Yes stores 22222222.
// With nobody else writing it asks nothing; a sending deleted meanwhile is said, and
// nothing is stored.
TEST(frm746TwoDesks, TheSentViewAsksBeforeReplacingAnotherDesksOrderNumber)
{
    struct Caso {
        const char* que;
        std::function<void(ScreensFixture&)> actua;
        std::optional<std::string> pregunta;
        int respuesta;
        std::optional<std::string> queda; // HCAB.norden afterwards
    };
    const auto otroGraba = [](ScreensFixture& f) { OtroQV747(f).grabaSuOrden(f.state, "11111111"); };
    const Caso casos[] = {
        {"another QV747 stores its number, No", otroGraba, PreguntaOtroNumeroOrden("11111111"), MsgAnswer::No,
         "11111111"},
        {"another QV747 stores its number, Yes", otroGraba, PreguntaOtroNumeroOrden("11111111"), MsgAnswer::Yes,
         "22222222"},
        {"nobody else", [](ScreensFixture&) {}, std::nullopt, MsgAnswer::OK, "22222222"},
        {"another desk deletes the sending",
         [](ScreensFixture& f) {
             Database otra = f.sample.open();
             EXPECT_GT(SelectorDeclaraciones::Elimina(otra, {f.state.gRuc, f.state.gPeriodo, "0747", "001"}, true),
                       0);
         },
         std::nullopt, MsgAnswer::OK, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ScreensFixture f;
        f.vistaEnviada2009();
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        auto* orden = form.findChild<QLineEdit*>("txtOrden");
        ASSERT_EQ(orden->text(), "0");
        teclea(orden, "22222222");
        teclea(form.findChild<QLineEdit*>("txtverifica"), CalculaVerificador(f.state.gControl, "22222222").c_str());

        c.actua(f);

        const bool borrada = !c.pregunta && !c.queda;
        if (c.pregunta)
            f.messages.expectBox({*c.pregunta, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2}, c.respuesta);
        if (borrada)
            f.messages.expect("No se encontró la declaración enviada; el número de orden no fue grabado.");
        else if (c.respuesta != MsgAnswer::No)
            f.messages.expect(kOrdenGrabado);
        form.cmdGeneral(1)->click();
        EXPECT_TRUE(f.messages.failures().empty());
        EXPECT_EQ(f.messages.pending(), 0u);
        EXPECT_EQ(f.state.db().queryText("SELECT norden FROM HCAB WHERE correl = '001' AND periodo = '2009'"),
                  c.queda);
        EXPECT_EQ(orden->text(), "22222222");
        EXPECT_FALSE(ScreenFactory::isUnloaded(&form));
    }
}

// The sent view knows the number it shows and the number it last stored: a corrected
// number saved over the one it opened on, or over the one it stored after a "Sí", asks
// nothing while nobody else writes.
TEST(frm746TwoDesks, TheSentViewReplacesTheNumberItKnowsWithoutAsking)
{
    struct Caso {
        const char* que;
        std::optional<std::string> alAbrir;  // HCAB.norden when the view opens
        bool otroGraba;                      // another QV747 stores 11111111 before the first save
    };
    const Caso casos[] = {
        {"opened on a stored number", "11111111", false},
        {"after a Yes over another desk's number", std::nullopt, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ScreensFixture f;
        f.vistaEnviada2009();
        f.state.db().execute("UPDATE HCAB SET norden = ?1 WHERE correl = '001' AND periodo = '2009'", c.alAbrir);
        f.state.gNorden = c.alAbrir.value_or("");
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        auto* orden = form.findChild<QLineEdit*>("txtOrden");
        ASSERT_EQ(orden->text().toStdString(), c.alAbrir.value_or("0"));
        if (c.otroGraba) OtroQV747(f).grabaSuOrden(f.state, "11111111");
        bool primera = true;
        for (const char* corregido : {"22222222", "33333333"}) {
            SCOPED_TRACE(corregido);
            teclea(orden, corregido);
            teclea(form.findChild<QLineEdit*>("txtverifica"), CalculaVerificador(f.state.gControl, corregido).c_str());
            if (c.otroGraba && primera)
                f.messages.expectBox({PreguntaOtroNumeroOrden("11111111"), kTituloFrm746, MsgIcon::Question,
                                      MsgButtons::YesNo, 2},
                                     MsgAnswer::Yes);
            primera = false;
            f.messages.expect(kOrdenGrabado);
            form.cmdGeneral(1)->click();
            EXPECT_TRUE(f.messages.failures().empty());
            EXPECT_EQ(f.messages.pending(), 0u);
            EXPECT_EQ(f.state.db().queryText("SELECT norden FROM HCAB WHERE correl = '001' AND periodo = '2009'"),
                      corregido);
        }
    }
}
