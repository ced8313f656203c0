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
void enter()
{
    QTest::keyClick(foco(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

TEST(DesdeElFormulario, SecondCategoryRowsAddedAndModified)
{
    DesdeFormulario t;
    frm746 form(t.f.state, t.f.messages, t.f.screens, &t.f.mainWindow);
    ASSERT_EQ(form.countLabel(Registro::Segunda)->text(), "2 registro(s)");

    // "&Nuevo": a domiciled person by RUC with income type 1 (rate 0.05 in 2010).
    t.juega = [&t](DialogoRetencion& d) {
        escribe("10400000005");
        enter();
        escribe("rojas");
        enter();
        enter();
        escribe("ana");
        auto* tipo = d.findChild<QComboBox*>("CboTipoRenta_1");
        tipo->setCurrentIndex(tipo->findText("1", Qt::MatchStartsWith));
        d.findChild<QLineEdit*>("MskMonto")->setFocus();
        escribe("1000");
        EXPECT_EQ(d.findChild<QLineEdit*>("MskRetencion")->text(), "45");
        t.f.messages.expect(kGrabado);
        QTest::mouseClick(d.findChild<QPushButton*>("cmd2daCateg_0"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.findChild<QPushButton*>("cmd2daCateg_1"), Qt::LeftButton);
    };
    form.registerButton(Registro::Segunda, 0)->click();
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "3 registro(s)");
    GridModel* datos = form.registerData(Registro::Segunda);
    EXPECT_EQ(datos->storedText(2, 2), "10400000005");
    EXPECT_EQ(datos->storedText(2, 6), "ROJAS");

    // "&Modificar" on the second row, a person not domiciled: the withholding follows the
    // new amount at that rate (0.25 in 2010) and the row stays current.
    QTableView* grid = form.registerGrid(Registro::Segunda);
    datos->setCurrentRow(grid, 1);
    t.juega = [&t](DialogoRetencion& d) {
        EXPECT_EQ(foco()->objectName(), "MskMonto");
        EXPECT_EQ(d.findChild<QLineEdit*>("TxtApePat")->text(), "WALKER");
        static_cast<QLineEdit*>(foco())->selectAll();
        escribe("6000");
        EXPECT_EQ(d.findChild<QLineEdit*>("MskRetencion")->text(), "1500");
        t.f.messages.expect(kGrabado);
        QTest::mouseClick(d.findChild<QPushButton*>("cmd2daCateg_0"), Qt::LeftButton);
    };
    form.registerButton(Registro::Segunda, 1)->click();
    EXPECT_EQ(datos->currentRow(grid), 1);
    EXPECT_EQ(datos->storedText(1, 9), "6000.00");
    EXPECT_EQ(datos->storedText(1, 10), "1500.00");
    EXPECT_EQ(datos->storedText(1, 2), "00000001");
    EXPECT_EQ(form.countLabel(Registro::Segunda)->text(), "3 registro(s)");
    EXPECT_TRUE(t.f.messages.failures().empty()) << t.f.messages.failures().front();
}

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
