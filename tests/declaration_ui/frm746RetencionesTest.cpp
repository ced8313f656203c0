// What the rows of the declaration form compute follows its exercise by every road: rows
// imported under one exercise and the exercise retyped store what the same rows imported
// under the new exercise store, and a row changed after the retype computes at the new
// exercise's rate; driven as a person types.
#include "Integrador.h"
#include "ScreensFixture.h"
#include "Tecleo.h"

#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "ImportacionAnexo.h"
#include "RegistroAnexo.h"
#include "frm746.h"

#include "../shell_ui/WindowActivation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Tecleo;

namespace {

constexpr const char* kNuevo = "20603451288";
constexpr const char* kGrabada = "Toda la información del formulario fue grabada satisfactoriamente.";

template <typename T = QWidget>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Answers every box of the import run with its default.
class Predeterminado final : public MessageService {
public:
    using MessageService::show;
    int show(const MessageBoxRequest& request) override { return request.defaultAnswer(); }
};

// The register's annex file, imported through the form's "Im&portar" as the import screen
// imports it: under the exercise the form holds, into the work table, the register rebound.
// "&Modificar" of the third category opens the real dialog, where `modifica` types.
struct Pantallas {
    ScreensFixture& f;
    std::string anexo; // the file's lines
    std::function<void(DialogoRetencion&)> modifica = {};
    Predeterminado respuestas = {};

    void instala()
    {
        f.screens.onShow = [this](const std::string& screen, QWidget* owner) -> std::optional<int> {
            if (screen == "frmImportar") {
                const RegistroAnexo& registro = *registroAnexo(f.state.gTipoImporta);
                ImportacionAnexo importacion(f.state, respuestas, registro);
                const std::filesystem::path carpeta = std::filesystem::path(f.state.gSysPath) / "anexos";
                std::filesystem::create_directories(carpeta);
                std::ofstream(carpeta / importacion.nombreArchivo(), std::ios::binary) << anexo;
                importacion.ejecuta(carpeta);
                dynamic_cast<RegisterHost*>(owner)->refreshRegister(static_cast<Registro>(f.state.gTipoImporta));
                return 0;
            }
            if (screen == "frm3raCateg" && modifica) {
                DialogoRetencion dialogo(Descripcion(Registro::Tercera), f.state,
                                         std::make_shared<DialogoRetencion::Miembros>(), owner);
                QTimer::singleShot(0, &dialogo, [this, &dialogo] { modifica(dialogo); });
                return dialogo.exec();
            }
            return std::nullopt;
        };
    }
};

void identifica(frm746& form, const char* ejercicio)
{
    teclea(child(&form, "cmbruc"), kNuevo);
    teclea(child(&form, "mkeperiodo"), ejercicio);
    teclea(child(&form, "txtTelefono"), "4412345");
}

// The register's tab on the form.
int tab(Registro registro)
{
    constexpr int kTabs[] = {1, 2, 3, 5};
    return kTabs[static_cast<int>(registro) - 1];
}

void importa(frm746& form, Registro registro)
{
    form.SSTab1()->setCurrentIndex(tab(registro));
    pulsaEspacio(form.registerButton(registro, 3));
    form.SSTab1()->setCurrentIndex(0);
}

// What a save stored of the declaration's rows and of the third-category and debt boxes,
// byte for byte.
std::vector<std::string> filasYCasillas(Database& db, const std::string& periodo)
{
    std::vector<std::string> filas;
    Statement s = db.prepare("SELECT * FROM F747ZORBATE2 WHERE Doc_id_d = ?1 AND Periodo = ?2 ORDER BY rowid");
    s.bindAll(kNuevo, periodo);
    while (s.step()) {
        std::string f;
        for (int i = 0; i < s.columnCount(); ++i) {
            const auto v = s.getText(i);
            f += s.columnName(i) + "=" + (v ? "'" + *v + "'" : "NULL") + "|";
        }
        filas.push_back(std::move(f));
    }
    Statement c = db.prepare("SELECT CASILLA, i_valor FROM DET WHERE Doc_id_d = ?1 AND Periodo = ?2 AND CASILLA IN "
                             "('356', '359', '360', '521', '523') ORDER BY CASILLA");
    c.bindAll(kNuevo, periodo);
    while (c.step()) filas.push_back("DET " + c.text(0) + "='" + c.text(1) + "'");
    return filas;
}

// The RUC of a file's i-th company: "2060000", i in three digits, and the check digit.
std::string ruc(int i)
{
    std::string numero = std::to_string(1000 + i);
    numero = "2060000" + numero.substr(1);
    constexpr int kPesos[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (std::size_t k = 0; k < 10; ++k) suma += (numero[k] - '0') * kPesos[k];
    return numero + static_cast<char>('0' + (11 - suma % 11) % 10);
}

// A click on the register's row of that document, on its tab.
void eligeFila(frm746& form, Registro registro, const char* documento)
{
    QTableView* grilla = form.registerGrid(registro);
    const QAbstractItemModel* modelo = grilla->model();
    for (int fila = 0; fila < modelo->rowCount(); ++fila)
        for (int columna = 0; columna < modelo->columnCount(); ++columna) {
            const QModelIndex celda = modelo->index(fila, columna);
            if (celda.data().toString().trimmed() != QLatin1String(documento)) continue;
            grilla->scrollTo(celda);
            QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(celda).center());
            return;
        }
    ADD_FAILURE() << "no row of " << documento;
}

struct Resultado {
    std::vector<std::string> guardado;
    std::string estado;
    int envio = -1;
    std::string aviso; // the retype's message ("" when none)
};

// What a test plays on the form: after the retype (`trasRetipear`, before the form is made
// complete) and just before the save (`antesDeGrabar`).
struct Juego {
    std::function<void(frm746&, ScreensFixture&, Pantallas&)> trasRetipear = {};
    std::function<void(frm746&, ScreensFixture&)> antesDeGrabar = {};
};

// A new declaration: the taxpayer and the exercise `antes` typed, the register's annex
// imported, the exercise retyped as `despues` (when it differs), the form made complete
// and saved, and sent.
Resultado declara(Registro registro, const std::string& anexo, const std::string& antes, const std::string& despues,
                  const Juego& juego = {})
{
    Resultado r;
    const Integrador integrador;
    ScreensFixture f;
    integrador.instala(f);
    if (::testing::Test::HasFatalFailure()) return r;
    f.state.gOperacion = 1;
    Pantallas pantallas{f, anexo};
    pantallas.instala();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    EXPECT_TRUE(activate(&form));
    identifica(form, antes.c_str());
    importa(form, registro);
    esperaCajas(f);
    if (despues != antes) {
        const std::size_t vistas = f.messages.shown().size();
        f.messages.expect(std::nullopt);
        teclea(child(&form, "mkeperiodo"), despues.c_str());
        esperaCajas(f);
        if (f.messages.shown().size() > vistas) r.aviso = f.messages.shown().back().text;
    }
    if (juego.trasRetipear) juego.trasRetipear(form, f, pantallas);
    form.SSTab1()->setCurrentIndex(4);
    const std::string deuda = form.txtvalor(523)->text().toStdString();
    teclea(form.txtvalor(524), deuda.empty() ? "0" : deuda.c_str());
    teclea(child(&form, "cboFormaPago"), "E");
    form.SSTab1()->setCurrentIndex(6);
    teclea(child(&form, "cboTipDocRepLegal"), "01");
    teclea(form.txtvalor(226), "07654321");
    esperaCajas(f);
    if (juego.antesDeGrabar) juego.antesDeGrabar(form, f);
    f.messages.expect(kGrabada);
    QTest::keyClick(form.txtvalor(226), Qt::Key_G, Qt::AltModifier);
    esperaCajas(f);

    Database& db = f.state.db();
    r.guardado = filasYCasillas(db, despues);
    r.estado = db.queryText("SELECT Estado FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", kNuevo, despues)
                   .value_or("(ninguno)");
    const auto envio = integrador.corre("zelvanto", {"send", kNuevo, despues});
    r.envio = envio.exitCode.value_or(-1);
    return r;
}

} // namespace

// Rows imported under one exercise, the exercise then retyped: the program's withholdings
// are computed at the new exercise's rates, the totals and boxes 356/359/360 follow, and
// the save stores exactly what the same rows imported under the new exercise store; a
// third-category withholding the file gave (typed, not computed) is kept. The retype says
// how many rows of which register changed and the new totals. Both declarations are sent.
TEST(frm746Retenciones, RetypedExerciseStoresWhatTheRowsImportedUnderItStore)
{
    const struct {
        Registro registro;
        const char* antes;
        const char* despues;
        const char* anexo;
        std::vector<std::string> retenciones; // MTO_RETENCION of the rows under `despues`
        const char* aviso;
    } casos[] = {
        {Registro::Segunda, "2008", "2009",
         "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|12500.00|\r\n"
         "1|1|1|40112233|1|TORRES|VEGA|CARLOS||2|8300.50|\r\n",
         {"562.50", "415.03"},
         "Las retenciones se calcularon nuevamente con las tasas del ejercicio 2009:\n"
         "   Ret. 2da. Categoria: 2 registro(s) cambiado(s), total de retenciones 977.53"},
        {Registro::Tercera, "2011", "2012",
         "2|1|6|20100000009|2||||TRANSPORTES ANDINOS SAC|10000|0|||\r\n"
         "2|1|6|20437819026|2||||SOCIEDAD TITULIZADORA DEL SUR S.A.|5000|0|1000||\r\n",
         {"2800.00", "1000.00"},
         "Las retenciones se calcularon nuevamente con las tasas del ejercicio 2012:\n"
         "   Ret. 3ra. Categoria: 1 registro(s) cambiado(s), total de retenciones 3,800.00; casillas 356: 15,000, "
         "359: 3,800, 360: 0\n"
         "Se conservan las retenciones ingresadas que no corresponden a la tasa del ejercicio anterior:\n"
         "   Ret. 3ra. Categoria: 20437819026 SOCIEDAD TITULIZADORA DEL SUR S.A., retención 1,000.00"},
        {Registro::Tercera, "2012", "2011",
         "2|1|6|20100000009|2||||TRANSPORTES ANDINOS SAC|10000|0|||\r\n",
         {"3000.00"},
         "Las retenciones se calcularon nuevamente con las tasas del ejercicio 2011:\n"
         "   Ret. 3ra. Categoria: 1 registro(s) cambiado(s), total de retenciones 3,000.00; casillas 356: 10,000, "
         "359: 3,000, 360: 0"},
        {Registro::Dividendos, "2009", "2010",
         "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||15000|\r\n",
         {"675.00"},
         "Las retenciones se calcularon nuevamente con las tasas del ejercicio 2010:\n"
         "   Ret. Dividen. y  distrib. utilidades: 1 registro(s) cambiado(s), total de retenciones 675.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(TituloRegistro(c.registro)) + " " + c.antes + " -> " + c.despues);
        const Resultado directo = declara(c.registro, c.anexo, c.despues, c.despues);
        const Resultado retipeado = declara(c.registro, c.anexo, c.antes, c.despues);
        ASSERT_FALSE(directo.guardado.empty());
        EXPECT_EQ(retipeado.guardado, directo.guardado);
        for (const std::string& retencion : c.retenciones) {
            const bool guardada = std::any_of(directo.guardado.begin(), directo.guardado.end(), [&](const auto& fila) {
                return fila.find("'" + retencion + "'") != std::string::npos;
            });
            EXPECT_TRUE(guardada) << retencion;
        }
        EXPECT_EQ(retipeado.aviso, c.aviso);
        for (const Resultado* r : {&directo, &retipeado}) {
            EXPECT_EQ(r->estado, "0");
            EXPECT_EQ(r->envio, 0);
        }
    }
}

// A 2012 declaration with a third-category row imported (2,800.00 at 28 %), its exercise
// retyped as 2011: the row is computed again (3,000.00), and changed through "&Modificar"
// to 9,000 it takes 2011's rate, 2,700.00, as a new row of 9,000 would.
TEST(frm746Retenciones, ModifyAfterARetypeComputesAtTheFormsExercise)
{
    const Integrador integrador;
    ScreensFixture f;
    integrador.instala(f);
    f.state.gOperacion = 1;
    Pantallas pantallas{f, "2|1|6|20100000009|2||||TRANSPORTES ANDINOS SAC|10000|0|||\r\n"};
    pantallas.modifica = [&f](DialogoRetencion& dialogo) {
        auto* monto = dialogo.findChild<QLineEdit*>(QStringLiteral("MskMonto"));
        ASSERT_NE(monto, nullptr);
        monto->setFocus();
        monto->selectAll();
        QTest::keyClicks(monto, QStringLiteral("9000"));
        QTest::keyClick(monto, Qt::Key_Tab);
        f.messages.expect("La información fue grabada satisfactoriamente");
        QTest::mouseClick(dialogo.findChild<QPushButton*>(QStringLiteral("cmd3raCateg_0")), Qt::LeftButton);
    };
    pantallas.instala();
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    ASSERT_TRUE(activate(&form));
    identifica(form, "2012");
    importa(form, Registro::Tercera);
    esperaCajas(f);
    Database& db = f.state.db();
    EXPECT_EQ(db.queryText("SELECT MTO_RETENCION FROM x0747_tmp1"), "2800.00");

    f.messages.expect(std::nullopt);
    teclea(child(&form, "mkeperiodo"), "2011");
    esperaCajas(f);
    EXPECT_EQ(db.queryText("SELECT MTO_RETENCION FROM x0747_tmp1"), "3000.00");
    EXPECT_EQ(form.txtvalor(359)->text(), "3,000");

    form.SSTab1()->setCurrentIndex(2);
    pulsaEspacio(form.registerButton(Registro::Tercera, 1));
    esperaCajas(f);
    // As the dialog stores the boxes it left holding the focus.
    EXPECT_EQ(db.queryText("SELECT MTO_PAGADO || ' ' || MTO_RETENCION FROM x0747_tmp1"), "9000 2700");
    EXPECT_EQ(form.txtvalor(359)->text(), "2,700");
}

// The retype's one message names every concept it unticks, whether its register holds rows
// or not, and the legal representative's document type that the new exercise no longer
// admits (the armed forces' card, admitted up to 2006).
TEST(frm746Retenciones, TheRetypeNamesTheConceptsItUnticksAndARepresentativesTypeItNoLongerAdmits)
{
    const struct {
        const char* antes;
        const char* despues;
        bool rectifica;   // ticking the second and third categories, no rows entered
        const char* tipo; // the representative's document type typed ("" none)
        std::string aviso;
    } casos[] = {
        {"2010", "2012", true, "",
         "Para el ejercicio 2012 no se rectifican estos conceptos, que estaban marcados y quedan sin marcar:\n"
         "   Ret. 2da. Categoria"},
        {"2006", "2007", false, "02",
         "Para el ejercicio 2007 no se admite el tipo de documento del representante legal, que el formulario "
         "contiene:\n   02  -  CARNET DE LAS FUERZAS ARMADAS\n"
         "Mientras lo contenga, la declaración se grabará con inconsistencias y no podrá enviarse."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.antes) + " -> " + c.despues);
        ScreensFixture f;
        f.state.gOperacion = 1;
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        form.show();
        ASSERT_TRUE(activate(&form));
        identifica(form, c.antes);
        if (c.rectifica) {
            f.messages.expect(std::nullopt); // the reminder of what a rectification holds
            pulsaEspacio(child(&form, "optRectifica_0"));
            pulsaEspacio(child(&form, "ChkRectifica_0"));
            pulsaEspacio(child(&form, "ChkRectifica_1"));
        }
        if (*c.tipo) {
            form.SSTab1()->setCurrentIndex(6);
            teclea(child(&form, "cboTipDocRepLegal"), c.tipo);
            teclea(form.txtvalor(226), "12345678");
            form.SSTab1()->setCurrentIndex(0);
        }
        esperaCajas(f);
        f.messages.expect(c.aviso);
        teclea(child(&form, "mkeperiodo"), c.despues);
        esperaCajas(f);
    }
}

// A retype that keeps typed withholdings names the first ten of them one by one, in the
// order of the file, and says how many more it kept beyond those it named.
TEST(frm746Retenciones, TheRetypeNamesTheFirstTenTypedWithholdingsItKeptAndCountsTheRest)
{
    const struct {
        int conservadas; // rows of the file with a typed withholding, beside one computed row
        int nombradas;
        const char* resto;
        const char* totales; // what the computed and the kept rows add up to
    } casos[] = {
        {0, 0, "", "2,800.00; casillas 356: 10,000, 359: 2,800"},
        {1, 1, "", "3,801.00; casillas 356: 14,000, 359: 3,801"},
        {10, 10, "", "12,855.00; casillas 356: 50,000, 359: 12,855"},
        {11, 10, "\n   y 1 más", "13,866.00; casillas 356: 54,000, 359: 13,866"},
        {15, 10, "\n   y 5 más", "17,920.00; casillas 356: 70,000, 359: 17,920"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.conservadas) + " kept");
        std::string anexo = "2|1|6|20100000009|2||||TRANSPORTES ANDINOS SAC|10000|0|||\r\n";
        std::string aviso = std::string("Las retenciones se calcularon nuevamente con las tasas del ejercicio 2012:\n"
                                        "   Ret. 3ra. Categoria: 1 registro(s) cambiado(s), total de retenciones ")
                            + c.totales + ", 360: 0";
        if (c.conservadas > 0)
            aviso += "\nSe conservan las retenciones ingresadas que no corresponden a la tasa del ejercicio anterior:";
        for (int i = 1; i <= c.conservadas; ++i) {
            // 4,000 at 2011's 30 % computes 1,200.00; the file gives 1,001 to 1,015.
            const std::string documento = ruc(i);
            const std::string nombre = "EMPRESA " + std::to_string(i) + " SAC";
            anexo += "2|1|6|" + documento + "|2||||" + nombre + "|4000|0|" + std::to_string(1000 + i) + "||\r\n";
            if (i <= c.nombradas)
                aviso += "\n   Ret. 3ra. Categoria: " + documento + " " + nombre + ", retención 1,"
                         + std::to_string(1000 + i).substr(1) + ".00";
        }
        aviso += c.resto;
        EXPECT_EQ(declara(Registro::Tercera, anexo, "2011", "2012").aviso, aviso);
    }
}

// A typed third-category withholding a retype kept is named by "&Validar" as an advisory,
// after the check found nothing to refuse, for as long as its row holds it as kept: once the
// person typed another withholding into that row it is named no more, nor is another row
// typed since with the amount it kept. The save stores what was typed, with Estado 0.
TEST(frm746Retenciones, ValidarNamesTheTypedWithholdingsARetypeKeptWhileTheirRowsHoldThem)
{
    constexpr const char* kConservada = "20437819026"; // 1,000 of 5,000 kept; 2012 computes 1,400.00
    constexpr const char* kCalculada = "20100000009";  // 10,000, computed again as 2,800.00
    const std::string nombrada = "Estas retenciones ingresadas no corresponden a la tasa del ejercicio 2012; se "
                                 "grabarán como fueron ingresadas:\n"
                                 "   Ret. 3ra. Categoria: 20437819026 SOCIEDAD TITULIZADORA DEL SUR S.A., retención "
                                 "1,000.00";
    const struct {
        const char* nombre;
        // A row's document and the withholding typed into it through "&Modificar" (none: the
        // row saved as it was).
        std::vector<std::pair<const char*, const char*>> tecleadas;
        bool nombra;
    } casos[] = {
        {"nothing typed since the retype", {}, true},
        {"the kept row saved again as it was", {{kConservada, nullptr}}, true},
        {"another withholding typed into the kept row", {{kConservada, "1200"}}, false},
        {"the kept amount typed into another row", {{kCalculada, "1000"}}, true},
        {"both", {{kConservada, "1200"}, {kCalculada, "1000"}}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Juego juego;
        juego.trasRetipear = [&c](frm746& form, ScreensFixture& f, Pantallas& pantallas) {
            form.SSTab1()->setCurrentIndex(tab(Registro::Tercera));
            for (const auto& [documento, retencion] : c.tecleadas) {
                eligeFila(form, Registro::Tercera, documento);
                pantallas.modifica = [&f, retencion](DialogoRetencion& dialogo) {
                    auto* caja = dialogo.findChild<QLineEdit*>(QStringLiteral("MskRetencion"));
                    ASSERT_NE(caja, nullptr);
                    ASSERT_TRUE(activate(&dialogo));
                    caja->setFocus();
                    ASSERT_TRUE(QTest::qWaitFor([caja] { return caja->hasFocus(); }));
                    if (retencion) {
                        caja->selectAll();
                        QTest::keyClicks(caja, QString::fromLatin1(retencion));
                        // "... not what the rate computes. Change it?" Yes.
                        f.messages.expect(std::nullopt, MsgAnswer::Yes);
                    }
                    QTest::keyClick(caja, Qt::Key_Tab);
                    f.messages.expect("La información fue grabada satisfactoriamente");
                    QTest::mouseClick(dialogo.findChild<QPushButton*>(QStringLiteral("cmd3raCateg_0")),
                                      Qt::LeftButton);
                };
                pulsaEspacio(form.registerButton(Registro::Tercera, 1));
                esperaCajas(f);
            }
            form.SSTab1()->setCurrentIndex(0);
            EXPECT_TRUE(activate(&form));
        };
        juego.antesDeGrabar = [&](frm746& form, ScreensFixture& f) {
            f.messages.expect("La información de la declaración no presenta inconsistencias.");
            if (c.nombra)
                f.messages.expectBox({nombrada, kTituloFrm746, MsgIcon::Information, MsgButtons::OK, 1});
            pulsaEspacio(child(&form, "cmdGeneral_0"));
            esperaCajas(f);
        };
        const Resultado r = declara(Registro::Tercera,
                                    std::string("2|1|6|") + kCalculada + "|2||||TRANSPORTES ANDINOS SAC|10000|0|||\r\n"
                                        + "2|1|6|" + kConservada
                                        + "|2||||SOCIEDAD TITULIZADORA DEL SUR S.A.|5000|0|1000||\r\n",
                                    "2011", "2012", juego);
        EXPECT_EQ(r.estado, "0");
        EXPECT_EQ(r.envio, 0);
    }
}
