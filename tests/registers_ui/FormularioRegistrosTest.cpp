// The withholding dialogs opened from the declaration form's register tab, as a person
// uses them: the form asks the screen factory for the dialog, the dialog saves into the
// work table and the form's grid and count follow.
#include "../declaration_ui/ScreensFixture.h"
#include "../shell_ui/WindowActivation.h"
#include "DialogoRetencion.h"
#include "GrabaRetencion.h"
#include "GridModel.h"
#include "frm746.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct DesdeFormulario {
    ScreensFixture f;
    std::shared_ptr<DialogoRetencion::Miembros> miembros = std::make_shared<DialogoRetencion::Miembros>();
    std::function<void(DialogoRetencion&)> juega;

    DesdeFormulario()
    {
        f.modificaDeclaracion2010();
        f.screens.onShow = [this](const std::string& screen, QWidget* owner) -> std::optional<int> {
            const DescripcionRegistro* d = DescripcionDePantalla(screen);
            if (!d) return std::nullopt;
            DialogoRetencion dialogo(*d, f.state, miembros, owner);
            dialogo.show();
            EXPECT_TRUE(activate(&dialogo));
            juega(dialogo);
            EXPECT_FALSE(dialogo.isVisible());
            return dialogo.result();
        };
    }
};

QWidget* foco() { return QApplication::focusWidget(); }
void escribe(const char* t) { QTest::keyClicks(foco(), QString::fromUtf8(t)); }

// One register's rows typed from the declaration form, as a person does with the
// keyboard: each step types a text, presses a key and names the control the focus must
// then be on. The expected amounts follow the exercise 2010's rates of the sample
// (income type 1: 0.05 on 90 per cent; not domiciled: 0.25; third category: 0.30;
// dividends: 0.045).
struct Paso {
    const char* texto;
    Qt::Key tecla;
    const char* foco;
};
using Celdas = std::vector<std::pair<int, const char*>>; // grid column, stored text
using Etiquetas = std::vector<std::pair<const char*, const char*>>; // label or box, text

struct CasoRegistro {
    const char* nombre;
    Registro registro;
    const char* conteoAntes;
    const char* conteoDespues;
    std::vector<Paso> nuevo;   // from the first focus to "&Grabar"
    Etiquetas cajasNuevo;      // the amount boxes just before saving
    const char* focoLimpio;    // after the save, cleared for the next person
    Celdas filaNueva;          // the grid's last row
    Etiquetas totalesNuevo;
    // "&Modificar" on the grid's second row: its amount typed over.
    const char* montoModificado;
    const char* retencionModificada; // nullptr: the register computes none
    Celdas filaModificada;
    Etiquetas totalesModificado;
};

std::ostream& operator<<(std::ostream& o, const CasoRegistro& c) { return o << c.nombre; }

const CasoRegistro kCasos[] = {
    {"Segunda",
     Registro::Segunda,
     "2 registro(s)",
     "3 registro(s)",
     {
         {"10400000005", Qt::Key_Return, "TxtApePat"},
         {"rojas", Qt::Key_Return, "txtApeMat"},
         {"luna", Qt::Key_Return, "txtNombre1"},
         // Past the hidden business name and clause list and the locked amounts.
         {"ana", Qt::Key_Return, "cmd2daCateg_0"},
         {"", Qt::Key_Tab, "cmd2daCateg_1"},
         {"", Qt::Key_Tab, "optDesc_1"},
         {"", Qt::Key_Tab, "OptPer_1"},
         {"", Qt::Key_Tab, "OptDom_1"},
         {"", Qt::Key_Tab, "CboTipoRenta_1"},
         // Income type 1 chosen by its code; the list is the last stop, Enter wraps.
         {"1", Qt::Key_Return, "optTipoDoc_0"},
         {"", Qt::Key_Tab, "txtNumRuc"},
         {"", Qt::Key_Tab, "TxtApePat"},
         {"", Qt::Key_Tab, "txtApeMat"},
         {"", Qt::Key_Tab, "txtNombre1"},
         {"", Qt::Key_Tab, "MskMonto"},
         // Two Tabs: past the locked withholding and "&Grabar".
         {"1000", Qt::Key_Return, "cmd2daCateg_1"},
         {"", Qt::Key_Backtab, "cmd2daCateg_0"},
     },
     {{"MskMonto", "1,000.00"}, {"MskRetencion", "45.00"}, {"LblTasa_1", " 0.05"}},
     "txtNumRuc",
     {{2, "10400000005"}, {4, "ROJAS LUNA ANA"}, {5, "1"}, {9, "1000.00"}, {10, "45.00"}, {12, "1"}},
     {{"lblRetencion_2da", "1,745.00"}},
     "6000",
     "1500",
     {{2, "00000001"}, {9, "6000.00"}, {10, "1500.00"}},
     {{"lblRetencion_2da", "1,995.00"}}},
    {"Tercera",
     Registro::Tercera,
     "2 registro(s)",
     "3 registro(s)",
     {
         {"20100079705", Qt::Key_Return, "TxtRazon"},
         {"norte s.a.", Qt::Key_Return, "MskMonto"},
         {"1234.55", Qt::Key_Return, "MskRetencion"},
         {"", Qt::Key_Return, "MskMontoRR"},
         {"100", Qt::Key_Return, "MskRetencionRR"},
         {"", Qt::Key_Return, "cmd3raCateg_0"},
     },
     // 1,234.55 x 0.30 = 370.365, shown and kept to the cent, halves up.
     {{"MskMonto", "1,234.55"}, {"MskRetencion", "370.37"}, {"MskMontoRR", "100.00"}, {"MskRetencionRR", "30.00"}},
     "txtNumRuc",
     {{2, "20100079705"}, {4, "NORTE S.A."}, {5, "6"}, {9, "1234.55"}, {10, "370.37"}, {12, "100.00"}, {13, "30.00"}},
     {{"lblRetencion_3ra", "49,120.49"}, {"lblRetencionRR_3ra", "6,030.00"}},
     "10000",
     "3000",
     {{2, "41237785"}, {9, "10000.00"}, {10, "3000.00"}, {12, "0.00"}, {13, "0.00"}},
     {{"lblRetencion_3ra", "48,370.37"}, {"lblRetencionRR_3ra", "6,030.00"}}},
    {"Dividendos",
     Registro::Dividendos,
     "1 registro(s)",
     "2 registro(s)",
     {
         {"20100079705", Qt::Key_Return, "TxtRazon"},
         {"norte s.a.", Qt::Key_Return, "MskMonto"},
         // Two Tabs: "&Grabar", then the hidden type list is passed over.
         {"1234.55", Qt::Key_Return, "cmdRetDiv_1"},
         {"", Qt::Key_Backtab, "cmdRetDiv_0"},
     },
     // 1,234.55 x 0.045 = 55.55475.
     {{"MskMonto", "1,234.55"}, {"MskRetencion", "55.55"}},
     "txtNumRuc",
     {{2, "20100079705"}, {4, "NORTE S.A."}, {5, "4"}, {9, "1234.55"}, {10, "55.55"}},
     {{"lblRetencion_Div", "3,655.55"}},
     "2000",
     "90",
     {{2, "20100079705"}, {9, "2000.00"}, {10, "90.00"}},
     {{"lblRetencion_Div", "3,690.00"}}},
    {"OtrasRentas",
     Registro::NoDomiciliados,
     "1 registro(s)",
     "2 registro(s)",
     {
         {"20100079705", Qt::Key_Return, "TxtRazon"},
         {"norte s.a.", Qt::Key_Return, "MskMonto"},
         {"1500", Qt::Key_Return, "MskRetencion"},
         {"250.5", Qt::Key_Return, "MskMonto2da_PC"},
         {"", Qt::Key_Return, "MskMonto3ra_NE"},
         {"", Qt::Key_Return, "MskMonto3ra_RE"},
         {"", Qt::Key_Return, "MskMonto3ra_RI"},
         {"", Qt::Key_Return, "MskMonto3ra_PN"},
         {"", Qt::Key_Return, "MskMonto_rfe_RN"},
         {"75.25", Qt::Key_Return, "MskMonto_rfe_IR"},
         {"", Qt::Key_Return, "CmdNoDomici_0"},
     },
     {{"MskMonto", "1,500.00"}, {"MskRetencion", "250.50"}, {"MskMonto_rfe_RN", "75.25"}},
     "TxtRazon",
     {{2, "20100079705"}, {3, "NORTE S.A."}, {4, "8"}, {5, "1500.00"}, {6, "250.50"}, {14, "75.25"}, {15, "0.00"}},
     {},
     "1000",
     nullptr,
     {{2, "20100079705"}, {5, "1000.00"}, {6, "250.50"}, {14, "75.25"}},
     {}},
};

class DesdeElFormularioPorTeclado : public ::testing::TestWithParam<CasoRegistro> {};

void pulsa(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(foco(), tecla, mods);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
std::string nombreFoco() { return foco() ? foco()->objectName().toStdString() : "<none>"; }

void compruebaFila(GridModel* datos, int fila, const Celdas& celdas)
{
    for (const auto& [columna, texto] : celdas) EXPECT_EQ(datos->storedText(fila, columna), texto) << "column " << columna;
}
void compruebaTextos(const QWidget& w, const Etiquetas& textos)
{
    for (const auto& [nombre, texto] : textos) {
        const QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(nombre));
        ASSERT_NE(c, nullptr) << nombre;
        const auto* caja = qobject_cast<const QLineEdit*>(c);
        const QString t = caja ? caja->text() : static_cast<const QLabel*>(c)->text();
        EXPECT_EQ(t.toStdString(), texto) << nombre;
    }
}

} // namespace

TEST_P(DesdeElFormularioPorTeclado, RowAddedThenModifiedKeepingItsPlace)
{
    const CasoRegistro& c = GetParam();
    const DescripcionRegistro& d = Descripcion(c.registro);
    const QString grabar = QString::fromStdString(d.botones + "_0");
    const QString salir = QString::fromStdString(d.botones + "_1");
    DesdeFormulario t;
    frm746 form(t.f.state, t.f.messages, t.f.screens, &t.f.mainWindow);
    GridModel* datos = form.registerData(c.registro);
    QTableView* grid = form.registerGrid(c.registro);
    ASSERT_EQ(form.countLabel(c.registro)->text().toStdString(), c.conteoAntes);

    // "&Nuevo": one person typed and saved; the dialog stays open, cleared.
    t.juega = [&](DialogoRetencion& dialogo) {
        EXPECT_EQ(nombreFoco(), "txtNumRuc");
        for (const Paso& p : c.nuevo) {
            escribe(p.texto);
            pulsa(p.tecla);
            ASSERT_EQ(nombreFoco(), p.foco) << "after " << p.texto;
        }
        compruebaTextos(dialogo, c.cajasNuevo);
        t.f.messages.expect(kGrabado);
        pulsa(Qt::Key_Space);
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_EQ(nombreFoco(), c.focoLimpio);
        EXPECT_EQ(dialogo.findChild<QLineEdit*>("MskMonto")->text(), "0.00");
        // Nothing changed since the save: "&Salir" asks nothing.
        QTest::mouseClick(dialogo.findChild<QPushButton*>(salir), Qt::LeftButton);
    };
    form.registerButton(c.registro, 0)->click();
    EXPECT_EQ(form.countLabel(c.registro)->text().toStdString(), c.conteoDespues);
    const int ultima = datos->rowCount() - 1;
    compruebaFila(datos, ultima, c.filaNueva);
    compruebaTextos(form, c.totalesNuevo);

    // "&Modificar" on the second row: the amount typed over; "&Salir" asks, Cancel stays,
    // Yes saves and closes. The grid keeps the row current.
    datos->setCurrentRow(grid, 1);
    t.juega = [&](DialogoRetencion& dialogo) {
        EXPECT_EQ(nombreFoco(), "MskMonto");
        pulsa(Qt::Key_A, Qt::ControlModifier);
        escribe(c.montoModificado);
        if (c.retencionModificada) {
            EXPECT_EQ(dialogo.findChild<QLineEdit*>("MskRetencion")->text().toStdString(), c.retencionModificada);
        }
        EXPECT_TRUE(dialogo.Modificado());
        const char* pregunta = "¿El formulario ha sido modificado, desea guardar los cambios?";
        t.f.messages.expect(pregunta, MsgAnswer::Cancel);
        QTest::mouseClick(dialogo.findChild<QPushButton*>(salir), Qt::LeftButton);
        EXPECT_TRUE(dialogo.isVisible());
        t.f.messages.expect(pregunta, MsgAnswer::Yes).expect(kGrabado);
        QTest::mouseClick(dialogo.findChild<QPushButton*>(salir), Qt::LeftButton);
    };
    form.registerButton(c.registro, 1)->click();
    EXPECT_EQ(datos->currentRow(grid), 1);
    compruebaFila(datos, 1, c.filaModificada);
    compruebaTextos(form, c.totalesModificado);
    EXPECT_EQ(form.countLabel(c.registro)->text().toStdString(), c.conteoDespues);
    EXPECT_EQ(t.f.messages.pending(), 0u);
    EXPECT_TRUE(t.f.messages.failures().empty()) << t.f.messages.failures().front();
}

INSTANTIATE_TEST_SUITE_P(CadaRegistro, DesdeElFormularioPorTeclado, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoRegistro>& i) { return std::string(i.param.nombre); });

// Every register tab's "&Nuevo" asks the screen factory for its own dialog; leaving it
// without typing asks nothing and leaves the register as it was.
TEST(DesdeElFormulario, EachRegisterTabOpensItsOwnDialog)
{
    const struct {
        Registro registro;
        const char* pantalla;
    } casos[] = {
        {Registro::Segunda, "frm2daCateg"},
        {Registro::Tercera, "frm3raCateg"},
        {Registro::Dividendos, "frmDiv"},
        {Registro::NoDomiciliados, "frmNodomici"},
    };
    DesdeFormulario t;
    std::string pedida;
    const auto onShow = t.f.screens.onShow;
    t.f.screens.onShow = [&](const std::string& screen, QWidget* owner) {
        pedida = screen;
        return onShow(screen, owner);
    };
    frm746 form(t.f.state, t.f.messages, t.f.screens, &t.f.mainWindow);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pantalla);
        const QString antes = form.countLabel(c.registro)->text();
        pedida.clear();
        t.juega = [&c](DialogoRetencion& d) {
            const std::string salir = DescripcionDePantalla(c.pantalla)->botones + "_1";
            QTest::mouseClick(d.findChild<QPushButton*>(QString::fromStdString(salir)), Qt::LeftButton);
        };
        form.registerButton(c.registro, 0)->click();
        EXPECT_EQ(pedida, c.pantalla);
        EXPECT_EQ(form.countLabel(c.registro)->text(), antes);
    }
    EXPECT_TRUE(t.f.messages.failures().empty()) << t.f.messages.failures().front();
}
