// The main window: menus, toolbar, the command table, Exit, help and placement.
#include "ShellFixture.h"
#include "WindowActivation.h"

#include "../controls/PaletasGeneradas.h"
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
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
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

namespace {

// How a toolbar button's picture stands from the face drawn behind it: the button is captured
// as it is and again with a blank picture, in the same state; the picture is every pixel that
// differs, and the face what the blank capture shows about those pixels (its lightest and
// darkest, a style's face being shaded). A picture's pixel stands from the face by its least
// contrast with any of the face's pixels there.
struct Destaque {
    double mayor = 1.0; // the picture pixel standing furthest from the face, and by how much
    QRgb figura = 0, cara = 0;
    int destacan = 0; // picture pixels 3:1 or more from all of the face
};

Destaque destaqueDe(QWidget& ventana, QAction* accion, QWidget* boton, QImage* captura)
{
    const QRect area(boton->mapTo(&ventana, QPoint(0, 0)), boton->size());
    const auto toma = [&] { return ventana.grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage con = toma();
    if (captura) *captura = con;
    const QIcon propia = accion->icon();
    QPixmap blanca(boton->size() * con.devicePixelRatio());
    blanca.fill(Qt::transparent);
    accion->setIcon(QIcon(blanca));
    const QImage sin = toma();
    accion->setIcon(propia);
    QRect figura;
    for (int y = 0; y < con.height(); ++y)
        for (int x = 0; x < con.width(); ++x)
            if (con.pixel(x, y) != sin.pixel(x, y)) figura |= QRect(x, y, 1, 1);
    QRgb clara = 0, oscura = 0;
    for (int y = figura.top(); y <= figura.bottom(); ++y)
        for (int x = figura.left(); x <= figura.right(); ++x) {
            const QRgb c = sin.pixel(x, y);
            if (x == figura.left() && y == figura.top()) clara = oscura = c;
            if (luminance(c) > luminance(clara)) clara = c;
            if (luminance(c) < luminance(oscura)) oscura = c;
        }
    Destaque d;
    for (int y = figura.top(); y <= figura.bottom(); ++y)
        for (int x = figura.left(); x <= figura.right(); ++x) {
            const QRgb p = con.pixel(x, y);
            if (p == sin.pixel(x, y)) continue;
            const double l = luminance(p);
            const QRgb cara = l > luminance(clara) ? clara : l < luminance(oscura) ? oscura : p;
            const double r = ratio(p, cara);
            if (r >= 3.0) ++d.destacan;
            if (r > d.mayor) d = Destaque{r, p, cara, d.destacan};
        }
    return d;
}

} // namespace

// Each toolbar picture, as drawn on its button at rest, under the pointer and pressed, stands
// at least 3:1 from the face drawn behind it there (the bar at rest, the style's hovered and
// pressed faces, which are not the bar's colour): its strongest pixel, and at least as many
// such pixels as the picture is high, so that its shape is seen. Under every dark palette among
// the desktop's default one, every scheme of the colour-scheme tool's folder (the stock
// "darker" one where the folder lacks it), black-and-yellow high contrast, the schemes no
// desktop ships (solarized dark among them) and the generated ones (PALETA_SEMILLA=n for one).
// The pictures were drawn for the light grey bar of a light palette, where they keep their
// look: the bar is drawn again as it was once the default palette is back.
TEST_F(MainWindowTest, EveryToolbarPictureStandsOutFromItsFaceAtRestHoveredAndPressedInEveryDarkPalette)
{
    ArranqueQt arranque(*qApp);
    const QPalette escritorio = QApplication::palette();
    const QString carpeta = QStringLiteral("/usr/share/qt6ct/colors");
    // Each palette's short name (for the captures) and how a failure names it.
    struct Esquema {
        std::string nombre, dicho;
        QPalette paleta;
    };
    std::vector<Esquema> esquemas = {{"default", "default", escritorio},
                                     {"black and yellow", "black and yellow", negroYAmarilloPalette()}};
    for (const auto& [nombre, paleta] : esquemasNombrados()) esquemas.push_back({nombre, nombre, paleta});
    if (!QFile::exists(carpeta + QStringLiteral("/darker.conf")))
        esquemas.push_back({"darker", "darker", darkerPalette()});
    for (const QString& archivo : QDir(carpeta).entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
        const auto paleta = paletaDeArchivo(carpeta + QLatin1Char('/') + archivo);
        ASSERT_TRUE(paleta) << archivo.toStdString() << " holds no colour scheme";
        const std::string nombre = QFileInfo(archivo).completeBaseName().toStdString();
        esquemas.push_back({nombre, nombre, *paleta});
    }
    for (const std::uint32_t semilla : semillasGeneradas())
        esquemas.push_back({"seed " + std::to_string(semilla), describePaleta(semilla), paletaGenerada(semilla)});
    esquemas.push_back({"default again", "default again", escritorio});

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolBar* barra = window.Toolbar1();
    QWidget* fuera = window.centralWidget();
    const QString capturas = qEnvironmentVariable("PALETAS_CAPTURAS");
    std::map<std::string, QImage> claras;
    int oscuras = 0;
    for (const auto& [nombre, dicho, paleta] : esquemas) {
        QApplication::setPalette(paleta);
        QCoreApplication::processEvents();
        const qreal escala = window.devicePixelRatio();
        const int alto = qRound(barra->iconSize().height() * escala);
        const QImage enReposo = window.grab(barra->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        if (nombre.rfind("default", 0) == 0) claras[nombre] = enReposo;
        // PALETAS_CAPTURAS=folder keeps the bar at rest and each button in each state as drawn.
        const auto guarda = [&](const QImage& imagen, QString que) {
            if (capturas.isEmpty()) return;
            que = QString::fromStdString(nombre) + que;
            imagen.save(capturas + QStringLiteral("/Toolbar1_") + que.replace(QLatin1Char(' '), QLatin1Char('_')) +
                        QStringLiteral(".png"));
        };
        guarda(enReposo, QString());
        // The pictures were drawn for the light grey bar of a light palette, where they keep their look.
        if (luminance(paleta.color(QPalette::Active, QPalette::Window).rgb()) >=
            luminance(paleta.color(QPalette::Active, QPalette::WindowText).rgb()))
            continue;
        ++oscuras;
        for (int indice : {1, 2, 3, 4, 5, 7, 10}) {
            QAction* accion = window.toolbarButton(indice);
            auto* boton = qobject_cast<QAbstractButton*>(barra->widgetForAction(accion));
            ASSERT_NE(boton, nullptr) << indice;
            const QPoint medio = boton->rect().center();
            QSignalSpy pulsado(accion, &QAction::triggered);
            for (const char* estado : {"at rest", "hovered", "pressed"}) {
                const std::string cual = estado;
                if (cual == "at rest") {
                    QTest::mouseMove(fuera, fuera->rect().center());
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !boton->underMouse(); })) << nombre << " " << indice;
                } else if (cual == "hovered") {
                    QTest::mouseMove(boton, medio);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return boton->underMouse(); })) << nombre << " " << indice;
                } else {
                    QTest::mousePress(boton, Qt::LeftButton, {}, medio);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return boton->isDown(); })) << nombre << " " << indice;
                }
                QImage captura;
                const Destaque d = destaqueDe(window, accion, boton, &captura);
                guarda(captura, QStringLiteral(" %1 %2").arg(indice).arg(QString::fromLatin1(estado)));
                const std::string que =
                    "under " + dicho + " the picture of button " + std::to_string(indice) + " " + cual;
                EXPECT_GE(d.mayor, 3.0) << que << ": its strongest pixel " << QColor(d.figura).name().toStdString()
                                        << " on the face's " << QColor(d.cara).name().toStdString() << ", " << d.mayor
                                        << ":1";
                EXPECT_GE(d.destacan, alto) << que << ": " << d.destacan << " pixels stand 3:1 from the face";
                if (cual == "pressed") {
                    // Let go without a click: the button is raised first.
                    boton->setDown(false);
                    QTest::mouseRelease(boton, Qt::LeftButton, {}, medio);
                }
            }
            EXPECT_EQ(pulsado.count(), 0) << "button " << indice << " acted";
        }
        QTest::mouseMove(fuera, fuera->rect().center());
    }
    EXPECT_GE(oscuras, 3) << "\"darker\", black-and-yellow and solarized dark are dark";
    EXPECT_TRUE(claras["default again"] == claras["default"]) << "the bar looks otherwise after the other palettes";
    QApplication::setPalette(escritorio);
    window.hide();
}
