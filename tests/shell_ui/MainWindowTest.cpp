// The main window: menus, toolbar, the command table, Exit, help and placement.
#include "ShellFixture.h"
#include "WindowActivation.h"

#include "../controls/PixelContrast.h"

#include "ArranqueQt.h"

#include "BarradeEstadoZEL.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "MDIFrm.h"
#include "ScriptedMessageService.h"
#include "frmAcercade.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

class MainWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window.setEndProgram([this](int code) { endedWith = code; });
        ASSERT_TRUE(window.Form_Load());
        ASSERT_TRUE(messages.shown().empty());
    }

    void clickToolbar(int index)
    {
        QAction* action = window.toolbarButton(index);
        ASSERT_NE(action, nullptr) << "no toolbar button " << index;
        auto* button = qobject_cast<QAbstractButton*>(window.Toolbar1()->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    void triggerMenu(const char* name)
    {
        QAction* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << "no menu item " << name;
        action->trigger();
    }

    SampleIntegratorFolder setup;
    ProgramState state;
    RecordingScreens screens{state};
    ScriptedMessageService messages;
    MDIFrm window{state, messages, screens, ShellSettings(setup.ini())};
    std::optional<int> endedWith;
};

std::vector<std::string> captionsOf(const QList<QAction*>& actions)
{
    std::vector<std::string> captions;
    for (QAction* action : actions) captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return captions;
}

TEST_F(MainWindowTest, MenusHaveTheirCaptionsAccessKeysAndSeparators)
{
    using Captions = std::vector<std::string>;
    EXPECT_EQ(captionsOf(window.menuBar()->actions()),
              (Captions{"&Declaraciones", "Declaraciones &Enviadas", "&Consultas", "&Ayuda"}));
    const std::pair<const char*, Captions> menus[] = {
        {"mnuDeclara", {"&Nueva", "&Modificar", "&Eliminar", "-", "&Imprimir", "-", "&Salir"}},
        {"mnuDeclaraE", {"&Registrar número de orden", "&Eliminar", "-", "&Imprimir"}},
        {"mnuConsultas", {"&Bancos"}},
        {"mnuayuda", {"&Contenido de la Ayuda", "-", "&Acerca de ..."}},
    };
    for (const auto& [name, captions] : menus) {
        QMenu* menu = window.findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(captionsOf(menu->actions()), captions) << name;
    }
    // Items keep the system's names.
    const char* names[] = {"mnuNueva", "mnuModificar", "mnuEliminar", "mnuImprimir", "mnuSalir", "mnuRegistrar",
                           "mnuEliminarE", "mnuImprimirE", "mnuBancos", "mnuContenido", "mnuAcerca"};
    for (const char* name : names) EXPECT_NE(window.findChild<QAction*>(name), nullptr) << name;
}

TEST_F(MainWindowTest, ToolbarButtonsSitAtTheirIndices)
{
    const std::pair<int, const char*> buttons[] = {{1, "Nueva"},    {2, "Abrir"}, {3, "Eliminar"},
                                                   {4, "Imprimir"}, {5, "Salir"}, {7, "Numero de orden"}};
    for (const auto& [index, caption] : buttons) {
        ASSERT_NE(window.toolbarButton(index), nullptr) << index;
        EXPECT_EQ(window.toolbarButton(index)->text().toStdString(), caption);
    }
    EXPECT_NE(window.toolbarButton(10), nullptr);
    for (int empty : {6, 8, 9}) EXPECT_EQ(window.toolbarButton(empty), nullptr);
    // Button n is the n-th item of the toolbar (separators hold the empty places).
    const QList<QAction*> items = window.Toolbar1()->actions();
    ASSERT_EQ(items.size(), 10);
    for (int index : {1, 2, 3, 4, 5, 7, 10}) EXPECT_EQ(items[index - 1], window.toolbarButton(index)) << index;
    for (int empty : {6, 8, 9}) EXPECT_TRUE(items[empty - 1]->isSeparator());
}

TEST_F(MainWindowTest, EveryCommandSetsItsStateAndAsksForItsScreen)
{
    struct Command {
        const char* name;
        std::function<void(MainWindowTest&)> run;
        std::optional<int> gOperacion; // nullopt: left as it was
        std::optional<bool> gEnviadas;
        std::optional<bool> gRegistraOrden;
        const char* screen;
        bool fresh;
    };
    auto menu = [](const char* name) { return [name](MainWindowTest& t) { t.triggerMenu(name); }; };
    auto button = [](int index) { return [index](MainWindowTest& t) { t.clickToolbar(index); }; };
    const Command commands[] = {
        {"mnuNueva", menu("mnuNueva"), 1, {}, {}, "frm746", true},
        {"button 1", button(1), 1, {}, {}, "frm746", true},
        {"mnuModificar", menu("mnuModificar"), 2, false, {}, "frmModFor", false},
        {"button 2", button(2), 2, false, {}, "frmModFor", false},
        {"mnuEliminar", menu("mnuEliminar"), 3, false, false, "frmModFor", false},
        {"button 3", button(3), 3, false, false, "frmModFor", false},
        {"mnuImprimir", menu("mnuImprimir"), {}, false, false, "frmImprimir", true},
        {"button 4", button(4), {}, false, {}, "frmImprimir", true},
        {"mnuRegistrar", menu("mnuRegistrar"), 2, true, true, "frmAbrirEnv", true},
        {"button 7", button(7), 2, true, true, "frmAbrirEnv", true},
        {"mnuEliminarE", menu("mnuEliminarE"), 3, true, false, "frmModFor", false},
        {"mnuImprimirE", menu("mnuImprimirE"), {}, true, false, "frmImprimir", true},
        {"mnuBancos", menu("mnuBancos"), {}, {}, {}, "frmBancos", true},
        {"mnuAcerca", menu("mnuAcerca"), {}, {}, {}, "frmAcercade", false},
    };
    for (const Command& command : commands) {
        // From both settings of the flags, so that a flag the command leaves alone shows.
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (before ? " from True" : " from False"));
            state.gOperacion = 99;
            state.gEnviadas = before;
            state.gRegistraOrden = before;
            screens.requests.clear();
            command.run(*this);
            ASSERT_EQ(screens.requests.size(), 1u);
            const RecordingScreens::Request& asked = screens.requests[0];
            EXPECT_EQ(asked.screen, command.screen);
            EXPECT_EQ(asked.fresh, command.fresh);
            EXPECT_EQ(asked.gOperacion, command.gOperacion.value_or(99));
            EXPECT_EQ(asked.gEnviadas, command.gEnviadas.value_or(before));
            EXPECT_EQ(asked.gRegistraOrden, command.gRegistraOrden.value_or(before));
        }
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(endedWith);
}

TEST_F(MainWindowTest, OtherToolbarIndicesDoNothing)
{
    state.gOperacion = 99;
    for (int index : {0, 6, 8, 9, 11, -1}) window.Toolbar1_ButtonClick(index);
    EXPECT_TRUE(screens.requests.empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(state.gOperacion, 99);
    EXPECT_FALSE(endedWith);
}

TEST_F(MainWindowTest, MenuExitUnloadsTheWindowClosesTheDatabaseAndEnds)
{
    triggerMenu("mnuSalir");
    EXPECT_EQ(endedWith, 0);
    EXPECT_FALSE(state.gDB.has_value());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, ToolbarExitClosesTheDatabaseAndEnds)
{
    clickToolbar(5);
    EXPECT_EQ(endedWith, 0);
    EXPECT_FALSE(state.gDB.has_value());
    EXPECT_TRUE(window.isVisible()) << "the toolbar does not unload the window first";
}

TEST_F(MainWindowTest, HelpContentsComeFromTheHelpFolder)
{
    // The pages lie outside the program: without them, a message.
    messages.expect(std::nullopt);
    triggerMenu("mnuContenido");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Ayuda");
    EXPECT_NE(messages.shown()[0].text.find("index.html"), std::string::npos);
    EXPECT_FALSE(window.CMDlgHlp()->isVisible());

    const fs::path folder = setup.sysPath() / "0747" / "QV747";
    fs::create_directories(folder);
    LegacyText::writeTextFile(folder / "index.html", "<html><body><h1>Contenido</h1></body></html>");
    LegacyText::writeTextFile(folder / "1017.html", "<html><body><h1>Modificar</h1></body></html>");
    clickToolbar(10);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(window.CMDlgHlp()->isVisible());
    EXPECT_EQ(window.CMDlgHlp()->currentPage().filename(), "index.html");

    // F1 opens the page of the focused control's help context.
    QDialog screen(&window);
    auto* edit = new QLineEdit(&screen);
    HelpWindow::setHelpContextID(&screen, 1017);
    screen.show();
    QApplication::setActiveWindow(&screen);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(window.CMDlgHlp()->currentPage().filename(), "1017.html");
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(MainWindowTest, PCuadraPutsTheWindowJustOutsideTheTopLeftCorner)
{
    window.move(200, 150);
    window.resize(300, 200);
    // What the screens write in the status bar does not widen the window.
    window.BarradeEstadoZEL1()->setProperty("razonsocial", QString(120, QChar('N')));
    window.BarradeEstadoZEL1()->setProperty("numdoc", "20100066603");
    QCoreApplication::processEvents();
    window.pCuadra();
    // -60, 9720 and 7420 twips at 96 dpi: -4, 648 and 495 (494.7 rounded) pixels. Of the 4
    // only the frame's border goes past the corner (2 pixels on the offscreen platform): the
    // title bar and the menus stay on the screen.
    ASSERT_EQ(window.logicalDpiX(), 96);
    ASSERT_EQ(window.logicalDpiY(), 96);
    const int borde = window.geometry().x() - window.frameGeometry().x();
    ASSERT_LT(borde, 4);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(-borde, -borde));
    EXPECT_EQ(window.frameGeometry().size(), QSize(648, 495));
}

TEST_F(MainWindowTest, ComingBackFromAScreenPlacesTheWindowAgainButNotFromAMessageBox)
{
    if (!activate(&window)) GTEST_SKIP() << "the platform does not activate windows";

    window.move(200, 150);
    {
        QMessageBox box(QMessageBox::Information, "Mensaje", "texto", QMessageBox::Ok, &window);
        box.show();
        ASSERT_TRUE(activate(&box));
        box.hide();
    }
    ASSERT_TRUE(activate(&window));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(200, 150));

    {
        QDialog screen(&window);
        screen.show();
        ASSERT_TRUE(activate(&screen));
        screen.hide();
    }
    ASSERT_TRUE(activate(&window));
    // The platform may keep the frame on the screen; the place is the top-left corner.
    EXPECT_LE(window.frameGeometry().x(), 0);
    EXPECT_LE(window.frameGeometry().y(), 0);
    EXPECT_EQ(window.frameGeometry().size(), QSize(648, 495));
}

TEST_F(MainWindowTest, AFailingScreenShowsOneBoxAndTheProgramGoesOn)
{
    class ThrowingScreens final : public ScreenFactory {
    public:
        std::optional<int> show(const std::string&, bool, QWidget*) override
        {
            throw DbError(1, 0, "no such table: PARAM");
        }
    } throwing;
    MDIFrm other(state, messages, throwing, ShellSettings(setup.ini()));
    other.setEndProgram([this](int code) { endedWith = code; });
    messages.expect("no such table: PARAM");
    other.mnuBancos_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, MDIFrm::kCaption);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(endedWith);
}

} // namespace

// The main window's menu and status bars, its picture box and the About box as drawn, under the desktop's
// light palette and under the stock "darker" scheme: the light grey the two windows are
// given stands where the palette is light; where it is dark they take the palette's own
// window colour, as every other screen does, the main window made before the palette
// changed as the About box made after; and the grey again when the light palette is back.
TEST_F(MainWindowTest, TheBarsAndTheAboutBoxAreGreyOnALightPaletteAndTakeTheWindowColourOfADarkOne)
{
    ArranqueQt arranque(*qApp);
    const QPalette escritorio = QApplication::palette();
    if (state.gFormulario.empty()) state.gFormulario = "0747";
    const QPalette oscura = darkerPalette();
    const struct {
        const char* paleta;
        QPalette colores;
        QRgb fondo;
    } casos[] = {{"default", escritorio, qRgb(0xC0, 0xC0, 0xC0)},
                 {"darker", oscura, oscura.color(QPalette::Active, QPalette::Window).rgb()},
                 {"default again", escritorio, qRgb(0xC0, 0xC0, 0xC0)}};
    window.show();
    for (const auto& c : casos) {
        QApplication::setPalette(c.colores);
        frmAcercade acerca(state, &window);
        acerca.show();
        QCoreApplication::processEvents();
        const QImage principal = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage caja = acerca.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // PALETAS_CAPTURAS=folder keeps the two windows as drawn under each palette.
        if (const QString carpeta = qEnvironmentVariable("PALETAS_CAPTURAS"); !carpeta.isEmpty()) {
            const QString paleta = QString::fromLatin1(c.paleta).replace(QLatin1Char(' '), QLatin1Char('_'));
            principal.save(carpeta + QStringLiteral("/MDIFrm_") + paleta + QStringLiteral(".png"));
            caja.save(carpeta + QStringLiteral("/frmAcercade_") + paleta + QStringLiteral(".png"));
        }
        const auto fondo = [](const QImage& imagen, const QRect& r) {
            const qreal escala = imagen.devicePixelRatio();
            return drawn(imagen, QRect((QPointF(r.topLeft()) * escala).toPoint(), (QSizeF(r.size()) * escala).toSize()))
                .background;
        };
        const std::pair<const char*, QRgb> medidos[] = {
            {"the menu bar", fondo(principal, window.menuBar()->geometry())},
            {"the status bar", fondo(principal, window.statusBar()->geometry())},
            {"the picture box", fondo(principal, window.centralWidget()->geometry())},
            {"the About box", fondo(caja, acerca.rect())}};
        for (const auto& [que, pixel] : medidos)
            EXPECT_LT(ratio(pixel, c.fondo), 1.1) << "under the " << c.paleta << " palette " << que << " is drawn on "
                                                  << QColor(pixel).name().toStdString() << ", not near "
                                                  << QColor(c.fondo).name().toStdString();
        acerca.hide();
    }
    QApplication::setPalette(escritorio);
    window.hide();
}

// The toolbar as drawn under the desktop's default palette, the stock "darker" scheme (from
// the desktop's colour-scheme folder where it is there), a black-and-yellow high-contrast one
// and every scheme of that folder. Under every dark one (a window darker than its text) each
// picture, as drawn on the bar, stands at least 3:1 from the bar's back: its strongest pixel,
// and at least as many such pixels as the picture is high, so that its shape is seen. The
// pictures were drawn for the light grey bar of a light palette, where they keep their look:
// the bar is drawn again as it was once the default palette is back.
TEST_F(MainWindowTest, EveryToolbarPictureStandsOutFromTheBarInEveryDarkColourScheme)
{
    ArranqueQt arranque(*qApp);
    const QPalette escritorio = QApplication::palette();
    const QString carpeta = QStringLiteral("/usr/share/qt6ct/colors");
    std::vector<std::pair<std::string, QPalette>> esquemas = {{"default", escritorio},
                                                              {"black and yellow", negroYAmarilloPalette()}};
    if (!QFile::exists(carpeta + QStringLiteral("/darker.conf"))) esquemas.emplace_back("darker", darkerPalette());
    for (const QString& archivo : QDir(carpeta).entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
        const auto paleta = paletaDeArchivo(carpeta + QLatin1Char('/') + archivo);
        ASSERT_TRUE(paleta) << archivo.toStdString() << " holds no colour scheme";
        esquemas.emplace_back(QFileInfo(archivo).completeBaseName().toStdString(), *paleta);
    }
    esquemas.emplace_back("default again", escritorio);

    window.show();
    QToolBar* barra = window.Toolbar1();
    std::map<std::string, QImage> claras;
    int oscuras = 0;
    for (const auto& [nombre, paleta] : esquemas) {
        QApplication::setPalette(paleta);
        QCoreApplication::processEvents();
        const QImage principal = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal escala = principal.devicePixelRatio();
        const auto enPixeles = [escala](const QRect& r) {
            return QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toAlignedRect();
        };
        const QImage dibujada = principal.copy(enPixeles(barra->geometry()));
        // PALETAS_CAPTURAS=folder keeps the toolbar as drawn under each scheme.
        if (const QString capturas = qEnvironmentVariable("PALETAS_CAPTURAS"); !capturas.isEmpty())
            dibujada.save(capturas + QStringLiteral("/Toolbar1_") +
                          QString::fromStdString(nombre).replace(QLatin1Char(' '), QLatin1Char('_')) +
                          QStringLiteral(".png"));
        if (nombre.rfind("default", 0) == 0) claras[nombre] = dibujada;
        if (luminance(paleta.color(QPalette::Active, QPalette::Window).rgb()) >=
            luminance(paleta.color(QPalette::Active, QPalette::WindowText).rgb()))
            continue;
        ++oscuras;
        const int alto = qRound(barra->iconSize().height() * escala);
        for (int indice : {1, 2, 3, 4, 5, 7, 10}) {
            QWidget* boton = barra->widgetForAction(window.toolbarButton(indice));
            ASSERT_NE(boton, nullptr) << indice;
            const QRect area = enPixeles(QRect(boton->mapTo(&window, QPoint(0, 0)), boton->size()));
            const Drawn d = drawn(principal, area);
            int destacan = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (ratio(principal.pixel(x, y), d.background) >= 3.0) ++destacan;
            EXPECT_GE(d.contrast, 3.0) << "under " << nombre << " the picture of button " << indice
                                       << ": its strongest pixel " << QColor(d.text).name().toStdString()
                                       << " on the bar's " << QColor(d.background).name().toStdString();
            EXPECT_GE(destacan, alto) << "under " << nombre << " the picture of button " << indice << ": "
                                      << destacan << " pixels stand 3:1 from the bar";
        }
    }
    EXPECT_GE(oscuras, 2) << "\"darker\" and the black-and-yellow scheme are dark";
    EXPECT_TRUE(claras["default again"] == claras["default"]) << "the bar looks otherwise after a dark scheme";
    QApplication::setPalette(escritorio);
    window.hide();
}
