// The banks query and the About box.
#include "ShellFixture.h"

#include "AcercaDe.h"
#include "BancosQuery.h"
#include "GridModel.h"
#include "LegacyText.h"
#include "MDIFrm.h"
#include "ScreenRegistry.h"
#include "ScriptedMessageService.h"
#include "ShellScreens.h"
#include "frmAcercade.h"
#include "frmBancos.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class BancosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gFormulario "0747" picks the form's own row in list 856, which the About box reads.
        state.gDB.emplace(setup.open());
        state.gFormulario = "0747";
        // A code "00" with blanks around it, a long name, and a row of another list.
        state.db().execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?1, ?2, ?3, ?4)",
                           "004", " 00 ", "NINGUNO CON BLANCOS", "001");
        // A 49-character name, for checking the cut at 36 characters.
        state.db().execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?1, ?2, ?3, ?4)",
                           "004", "14", "BANCO DE LAS CUMBRES NEVADAS Y LOS VALLES DEL SUR", "001");
        // This row is in list 005, so the banks query must leave it out.
        state.db().execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?1, ?2, ?3, ?4)",
                           "005", "07", "NO ES UN BANCO", "001");
    }

    SampleIntegratorFolder setup;
    ProgramState state;
};

TEST_F(BancosTest, TheQueryLeavesOutCode00AndCutsNamesAt36Characters)
{
    // Code " 00 " is left out even with blanks around it, and the results come in code order.
    const std::vector<Banco> bancos = BancosQuery::Consulta(state.db());
    std::vector<std::string> codigos;
    for (const Banco& banco : bancos) {
        codigos.push_back(banco.codigo);
        EXPECT_LE(LegacyText::Len(banco.descrip), 36) << banco.descrip;
    }
    EXPECT_EQ(codigos, (std::vector<std::string>{"02", "03", "05", "09", "11", "14"}));
    // Characters, not bytes: a name with "Ñ" keeps its 36 characters.
    EXPECT_EQ(bancos[3].descrip, "CAJA NORTEÑA DE AHORRO Y CREDITO    ");
    // The cut counts characters: B-A-N-C-O plus blank is 6, and so on up to the "V" at 36. Unlike
    // DescBanco, the query keeps trailing blanks.
    EXPECT_EQ(bancos[5].descrip, "BANCO DE LAS CUMBRES NEVADAS Y LOS V");
}

TEST_F(BancosTest, TheScreenShowsTheBanksInItsGrid)
{
    frmBancos screen(state);
    EXPECT_EQ(screen.windowTitle().toStdString(), "Consulta de Bancos");
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes stop the user from resizing the dialog.
    EXPECT_EQ(screen.minimumSize(), screen.maximumSize()) << "a fixed dialog";
    QTableView* grid = screen.findChild<QTableView*>("grdBancos");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isEnabled());
    const QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Código");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Descripción");
    EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "02");
    // The grid shows the untrimmed 36-character name.
    EXPECT_EQ(model->index(0, 1).data().toString().toStdString(), "BANCO DEL VALLE ALTO                ");
    EXPECT_EQ(screen.findChild<QPushButton*>("CmdSalir")->text().toStdString(), "&Salir");

    // The grid takes the focus when the screen comes up.
    screen.show();
    QApplication::setActiveWindow(&screen);
    // Activation can fail on some display platforms, so the focus is checked only when the window
    // became active.
    if (QTest::qWaitForWindowActive(&screen)) {
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
}

TEST_F(BancosTest, WithoutBanksTheGridIsDisabledAndTakesNoFocus)
{
    // Since "00" is always left out, keeping only that row leaves the query empty.
    state.db().execute("DELETE FROM PARAM WHERE Numero = ?1 AND trim(Argumento) <> ?2", "004", "00");
    frmBancos screen(state);
    QTableView* grid = screen.findChild<QTableView*>("grdBancos");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_FALSE(grid->isEnabled());
    screen.show();
    QApplication::setActiveWindow(&screen);
    (void)QTest::qWaitForWindowActive(&screen);
    EXPECT_NE(QApplication::focusWidget(), grid);
}

// Runs `act` on the modal screen as soon as it is up.
void whenModalUp(std::function<void(QWidget*)> act)
{
    // A zero-delay single shot fires once an event loop runs, here the modal dialog's own loop, so
    // `act` runs while the menu call is still blocked.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        // If no modal is up, `act` is skipped, and the test's flags keep their initial values so
        // its checks fail.
        if (modal) act(modal);
    });
}

TEST_F(BancosTest, TheMenuOpensTheQueryFreshAndSalirUnloadsIt)
{
    ScriptedMessageService messages;
    ScreenRegistry registry;
    ShellScreens::registerIn(registry, state);
    MDIFrm window(state, messages, registry, ShellSettings(setup.ini()));

    // -1 shows that the callback never ran.
    int rowsSeen = -1;
    whenModalUp([&](QWidget* modal) {
        rowsSeen = modal->findChild<QTableView*>("grdBancos")->model()->rowCount();
        modal->findChild<QPushButton*>("CmdSalir")->click();
    });
    // The call returns only after the modal closes, so rowsSeen is already set.
    window.mnuBancos_Click();
    EXPECT_EQ(rowsSeen, 6);
    EXPECT_EQ(registry.loaded("frmBancos"), nullptr) << "the screen unloads itself";

    // Escape leaves through "&Salir" as well.
    bool escaped = false;
    whenModalUp([&](QWidget* modal) {
        escaped = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Opening again builds a fresh screen, since the first one was unloaded.
    window.mnuBancos_Click();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(registry.loaded("frmBancos"), nullptr);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(BancosTest, AQueryThatFailsShowsOneBoxAndTheProgramGoesOn)
{
    // Without a PARAM table the banks query fails.
    state.db().exec("ALTER TABLE PARAM RENAME TO PARAM_OTRA");
    ScriptedMessageService messages;
    // Scripts the single box that the failure is expected to raise.
    messages.expect(std::nullopt);
    ScreenRegistry registry;
    ShellScreens::registerIn(registry, state);
    MDIFrm window(state, messages, registry, ShellSettings(setup.ini()));
    window.mnuBancos_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(messages.shown()[0].title, MDIFrm::kCaption);
    // After the failure the menu leaves no screen loaded.
    EXPECT_EQ(registry.loaded("frmBancos"), nullptr);
}

TEST_F(BancosTest, TheAboutBoxShowsTheVersionAndTheInstalledDate)
{
    // From this Funcion, "V1.2" becomes "Versión 1.2" and "15/03/2024" becomes the update date.
    state.db().execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?1, ?2, ?3, ?4)",
                       "856", "0747", "V1.215/03/2024 resto", "001");
    frmAcercade about(state);
    // The title keeps its trailing blank.
    EXPECT_EQ(about.windowTitle().toStdString(), "Acerca de Zelvanto ");
    // A fixed dialog without minimise, maximise or control box.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                        Qt::WindowCloseButtonHint));
    auto text = [&](const char* name) { return about.findChild<QLabel*>(name)->text().toStdString(); };
    EXPECT_EQ(text("txtVersion"), "Versión 1.2");
    EXPECT_EQ(text("txtAct"), "Actualización al 15/03/2024");
    EXPECT_EQ(text("Text3"), "Zelvanto");
    EXPECT_EQ(text("Text1"), "Zoduza y Zorbatemilos");
    QPushButton* aceptar = about.findChild<QPushButton*>("cmdAceptar");
    EXPECT_EQ(aceptar->text().toStdString(), "&Aceptar");
    EXPECT_TRUE(aceptar->isDefault());
    // The panel and the version label are disabled, yet both still show.
    EXPECT_FALSE(about.findChild<QWidget*>("SSPanel1")->isEnabled());
    EXPECT_FALSE(about.findChild<QWidget*>("txtVersion")->isEnabled());
}

// The raised panel of the About box shows its four edges on the grey background,
// though it is disabled: the middle of each edge stands out from the grey.
TEST_F(BancosTest, TheAboutBoxPanelShowsItsWholeFrame)
{
    frmAcercade about(state);
    about.show();
    QWidget* panel = about.findChild<QWidget*>("SSPanel1");
    const QImage image = panel->grab().toImage();
    // The background grey the edges are compared against.
    const QColor grey(0xC0, 0xC0, 0xC0);
    const int w = image.width();
    const int h = image.height();
    const struct {
        const char* edge;
        QPoint point;
    } edges[] = {{"top", {w / 2, 0}}, {"left", {0, h / 2}}, {"bottom", {w / 2, h - 1}}, {"right", {w - 1, h / 2}}};
    // Each edge stands out from the grey, as the light top and left edges do.
    for (const auto& e : edges)
        EXPECT_GE(std::abs(qGray(image.pixel(e.point)) - qGray(grey.rgb())), 48) << e.edge;
    about.hide();
}

TEST_F(BancosTest, WithoutItsParameterRowTheUpdateLineEndsAfterTheBlank)
{
    // Only the form's own row counts: Argumento must be "0747" exactly.
    state.db().execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?1, ?2, ?3, ?4)",
                       "856", "0748", "V1.201/01/2020", "001");
    // With no 0747 row there is no date: "  Actualización al  " loses its leading blanks and keeps
    // one trailing blank.
    const AcercaDe values = AcercaDe::Carga(state.db(), "0747", "  Actualización al  ");
    EXPECT_EQ(values.version, "Versión 1.2");
    EXPECT_EQ(values.actualizacion, "Actualización al ");
    frmAcercade about(state);
    EXPECT_EQ(about.findChild<QLabel*>("txtAct")->text().toStdString(), "Actualización al ");
}

TEST_F(BancosTest, TheAboutBoxIsKeptByTheMenuButUnloadsItselfOnAceptar)
{
    ScriptedMessageService messages;
    ScreenRegistry registry;
    ShellScreens::registerIn(registry, state);
    MDIFrm window(state, messages, registry, ShellSettings(setup.ini()));
    bool shown = false;
    whenModalUp([&](QWidget* modal) {
        // Checking the object name confirms that the modal is the About box.
        shown = modal->objectName() == "frmAcercade";
        modal->findChild<QPushButton*>("cmdAceptar")->click();
    });
    window.mnuAcerca_Click();
    EXPECT_TRUE(shown);
    // Aceptar unloads the About box from the registry.
    EXPECT_EQ(registry.loaded("frmAcercade"), nullptr);
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
