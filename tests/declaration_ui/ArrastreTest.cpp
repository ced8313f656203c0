// A window the user drags by its title bar partly past an edge of the screen stays where it is
// dropped; the program fits a window into the screen on show, on its own moves and resizes, and
// once the window manager has framed it (a window first shown near an edge, before its frame is
// known), never on a move the user makes.
//
// Every window of QV747 runs in a child process of this test program on the xcb platform, on a
// private X server managed by openbox; xdotool drags with the X pointer, as a person's mouse does.
#include "TodasLasPantallas.h"

#include "ArranqueQt.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "ScreenRegistry.h"
#include "ShellScreens.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QMoveEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr const char* kHijo = "ZEL_ARRASTRE_HIJO";

// Runs xdotool with `argumentos`; answers what it wrote, or nothing where it failed.
std::optional<QString> xdotool(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the X server has a window (its client area, without the frame), in the screen's pixels.
// Of the screen itself (its root window) where `ventana` is none.
std::optional<QRect> enElServidor(const QWidget* ventana)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), ventana ? QStringList{QStringLiteral("-id"), QString::number(ventana->winId())}
                                                : QStringList{QStringLiteral("-root")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    QRect r;
    for (const QString& linea : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int dos = linea.indexOf(QLatin1Char(':'));
        if (dos < 0) continue;
        const QString clave = linea.left(dos).trimmed();
        const int valor = linea.mid(dos + 1).trimmed().toInt();
        if (clave == QStringLiteral("Absolute upper-left X")) r.moveLeft(valor);
        else if (clave == QStringLiteral("Absolute upper-left Y")) r.moveTop(valor);
        else if (clave == QStringLiteral("Width")) r.setWidth(valor);
        else if (clave == QStringLiteral("Height")) r.setHeight(valor);
    }
    return r;
}

// The frame the window manager drew around a window, in the screen's pixels (_NET_FRAME_EXTENTS).
std::optional<QMargins> marcoEnElServidor(const QWidget* ventana)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(ventana->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList v = salida.mid(salida.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
    if (!salida.contains(QLatin1Char('=')) || v.size() != 4) return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(v[0].trimmed().toInt(), v[2].trimmed().toInt(), v[1].trimmed().toInt(), v[3].trimmed().toInt());
}

std::string texto(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

// Keeps where the window system last said a window stands (its spontaneous moves).
class Movimientos : public QObject {
public:
    explicit Movimientos(QWidget* ventana) : QObject(ventana) { ventana->installEventFilter(this); }
    int cuantos = 0;
    QPoint ultimo;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && event->spontaneous()) {
            ++cuantos;
            ultimo = static_cast<QMoveEvent*>(event)->pos();
        }
        return false;
    }
};

// Lets the window manager and the program handle what the X server holds for them: a round
// trip to the server, then the program's events until none is left.
void asienta()
{
    QGuiApplication::sync();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Drags a window by the middle of its title bar's part on the screen with the X pointer, by
// `cuanto` screen pixels (the pointer kept on the screen), a step at a time as a hand does:
// pressed, moved a little until the window manager moves the window along, moved to where it is
// dropped until the program has been told the window stands there, released. Answers where the
// window's client area should stand, in screen pixels, or why the pointer could not drag it.
enum Borde { Izquierdo, Derecho, Inferior, Superior };

std::variant<QPoint, std::string> arrastra(QWidget* ventana, const Movimientos& movimientos, const QRect& cliente,
                                           Borde borde)
{
    const double escala = ventana->devicePixelRatioF();
    const std::optional<QMargins> extension = marcoEnElServidor(ventana);
    if (!extension) return std::string("the window manager gives no frame extents");
    const QMargins m = *extension;
    const QRect marco = cliente.marginsAdded(m);
    const std::optional<QRect> raiz = enElServidor(nullptr);
    if (!raiz) return std::string("xwininfo failed");
    const QRect pantalla(QPoint(0, 0), raiz->size());
    const QRect titulo = QRect(marco.left(), marco.top(), marco.width(), m.top()).intersected(pantalla);
    if (titulo.isEmpty()) return std::string("its title bar is off the screen");
    const QPoint agarra = titulo.center();
    // A third of the window past the edge; to the top as far as the title bar goes.
    QPoint cuanto;
    if (borde == Izquierdo) cuanto.setX(-marco.left() - marco.width() / 3);
    if (borde == Derecho) cuanto.setX(pantalla.right() + marco.width() / 3 - marco.right());
    if (borde == Inferior) cuanto.setY(pantalla.bottom() - marco.height() / 2 - marco.top());
    if (borde == Superior) cuanto.setY(-marco.top());
    QPoint suelta = agarra + cuanto;
    suelta.setX(std::clamp(suelta.x(), 0, pantalla.right()));
    suelta.setY(std::clamp(suelta.y(), 0, pantalla.bottom()));
    const QPoint esperado = cliente.topLeft() + (suelta - agarra);
    const auto puntero = [](const QString& que, const QPoint& p) {
        return xdotool({que, QString::number(p.x()), QString::number(p.y())}).has_value();
    };
    // Where the window system last told the program the window stands, in screen pixels.
    const auto dicho = [&] { return QPointF(movimientos.ultimo) * escala; };
    const auto alli = [&](const QPoint& p) { return (dicho() - QPointF(p)).manhattanLength() < 2; };
    const int vistos = movimientos.cuantos;
    if (!puntero(QStringLiteral("mousemove"), agarra) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return std::string("xdotool failed");
    // The window manager starts a drag on the pointer's first move with the button down and
    // moves the frame along from there on (the moves it has not yet read count as one, so the
    // pointer keeps moving, a pixel aside and back, until the frame is there); it tells the
    // program where the window stands once the button is released.
    const QPoint paso(cuanto.x() < 0 ? -4 : 4, cuanto.y() < 0 ? -4 : 4);
    const QPoint aparte = suelta + QPoint(suelta.x() > 0 ? -1 : 1, 0);
    const bool movida = puntero(QStringLiteral("mousemove"), agarra + paso) &&
                        QTest::qWaitFor([&] {
                            if (!puntero(QStringLiteral("mousemove"), aparte) || !puntero(QStringLiteral("mousemove"), suelta))
                                return false;
                            const std::optional<QRect> ahora = enElServidor(ventana);
                            return ahora && ahora->topLeft() == esperado;
                        }, 30000);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!movida) return "the window manager did not move it to " + texto(esperado) + " (grabbed at " + texto(agarra) + ")";
    if (!QTest::qWaitFor([&] { return movimientos.cuantos > vistos && alli(esperado); }, 30000))
    {
        const std::optional<QRect> servidor = enElServidor(ventana);
        return "the program was never told the window stands at " + texto(esperado) + " (" +
               std::to_string(movimientos.cuantos - vistos) + " moves, last " + texto(movimientos.ultimo) +
               "; the program has it at " + texto(ventana->geometry().topLeft()) + ", the X server at " +
               (servidor ? texto(servidor->topLeft()) : std::string("?")) + ", grabbed at " + texto(agarra) +
               ", dropped at " + texto(suelta) + ", scale " + std::to_string(escala) + ")";
    }
    return esperado;
}

} // namespace

// The child: every window, shown where the program shows it and dragged past each edge in
// turn; then shown again with its client area in the free area's bottom right corner, where
// its frame is known only once the window manager has drawn it.
TEST(ArrastreBajoX, DISABLED_CadaVentana)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ArranqueQt arranque(*qApp);
    std::vector<std::string> faltas;
    const auto prueba = [&](QWidget* ventana, const std::string& nombre, bool abierta) {
        Movimientos movimientos(ventana);
        const QRect libre = ventana->screen()->availableGeometry();
        // Framed once the window manager tells the frame it drew (the program may learn it later).
        const auto enmarcada = [&] {
            return QTest::qWaitFor([&] { return marcoEnElServidor(ventana).has_value(); }, 30000);
        };
        // A dialog the program opens is dragged as soon as the window manager has framed it, as
        // a person may: the program is given no round trip nor events of its own first. A
        // window shown here is shown and settled first.
        if (abierta) {
            ASSERT_TRUE(enmarcada()) << nombre << ": never framed";
        } else {
            if (!ventana->isVisible()) ventana->show();
            activate(ventana);
            ASSERT_TRUE(enmarcada()) << nombre << ": never framed";
            asienta();
        }
        bool primera = true;
        // A dialog first past the right edge, where a window the program fitted would come back.
        const std::vector<Borde> bordes = abierta ? std::vector{Derecho, Inferior, Izquierdo, Superior}
                                                  : std::vector{Izquierdo, Derecho, Inferior, Superior};
        for (const Borde borde : bordes) {
            const char* cual = borde == Izquierdo ? "left" : borde == Derecho ? "right" : borde == Inferior ? "bottom" : "top";
            if (!primera || !abierta) asienta();
            primera = false;
            // The window manager has carried out the program's last move of the window (a drag
            // started before it would end where the program asked, not where it is dropped).
            std::optional<QRect> antes = enElServidor(ventana);
            const auto enSuLugar = [&] {
                antes = enElServidor(ventana);
                const QPointF programa = QPointF(ventana->geometry().topLeft()) * ventana->devicePixelRatioF();
                // Its title bar on the screen: the window manager may first put a window larger
                // than the screen with its client area in the corner, then its frame.
                const std::optional<QMargins> m = marcoEnElServidor(ventana);
                return antes && m && antes->top() - m->top() > -m->top() &&
                       (programa - QPointF(antes->topLeft())).manhattanLength() < 2;
            };
            // A dialog's first drag waits for nothing more than its frame, as a person's hand.
            if (!(abierta && borde == bordes.front()) && !QTest::qWaitFor(enSuLugar, 30000)) {
                // What each side knows of the frame, and where the program last fitted the
                // window, to tell which of them was not told.
                const std::optional<QMargins> m = marcoEnElServidor(ventana);
                const QRect fuera = ventana->frameGeometry();
                const QRect dentro = ventana->geometry();
                faltas.push_back(nombre + ": before the drag past the " + cual + " edge the X server has it at " +
                                 (antes ? texto(antes->topLeft()) : std::string("?")) + " framed " +
                                 (m ? texto({m->left(), m->top()}) : std::string("?")) + ", the program at " +
                                 texto(dentro.topLeft()) + " framed " +
                                 texto(dentro.topLeft() - fuera.topLeft()) + ", fitted last at " +
                                 texto(ventana->property("zelLugarAjustado").toPoint()) + ", size " +
                                 texto({dentro.width(), dentro.height()}));
                continue;
            }
            ASSERT_TRUE(antes) << nombre << ": xwininfo failed";
            const std::variant<QPoint, std::string> arrastre = arrastra(ventana, movimientos, *antes, borde);
            if (const auto* por = std::get_if<std::string>(&arrastre)) {
                faltas.push_back(nombre + ": not dragged past the " + cual + " edge: " + *por);
                continue;
            }
            const QPoint* esperado = std::get_if<QPoint>(&arrastre);
            asienta();
            const std::optional<QRect> despues = enElServidor(ventana);
            ASSERT_TRUE(despues) << nombre;
            // ZEL_ARRASTRE_CAPTURAS=folder keeps the screen after each drop.
            if (const QString carpeta = qEnvironmentVariable("ZEL_ARRASTRE_CAPTURAS"); !carpeta.isEmpty()) {
                std::string archivo = nombre + " " + cual;
                for (char& c : archivo)
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                ventana->screen()->grabWindow(0).save(carpeta + QLatin1Char('/') + QString::fromStdString(archivo) +
                                                      QStringLiteral(".png"));
            }
            if (despues->topLeft() != *esperado)
                faltas.push_back(nombre + ": dragged past the " + cual + " edge to " + texto(*esperado) +
                                 ", stands at " + texto(despues->topLeft()));
        }
        // Shown again with its client area in the free area's bottom right corner: its frame
        // then stands past the corner until the window manager has framed it.
        ventana->hide();
        ventana->move(libre.right() + 1 - ventana->width(), libre.bottom() + 1 - ventana->height());
        ventana->show();
        // Its frame on the X server within the free area; past its top-left corner no more than
        // the frame's border, where the program puts a window of its own (the main window, on
        // activation); a pixel more on each side where the screen's scale rounds (the main
        // window's border of one pixel stands 1.5 pixels past the corner at 150 %).
        const double escala = ventana->devicePixelRatioF();
        const QRect area(QPoint(std::lround(libre.left() * escala), std::lround(libre.top() * escala)),
                         QSize(std::lround(libre.width() * escala), std::lround(libre.height() * escala)));
        QRect marco;
        const auto dentro = [&] {
            const std::optional<QRect> cliente = enElServidor(ventana);
            const std::optional<QMargins> m = marcoEnElServidor(ventana);
            if (!cliente || !m) return false;
            marco = cliente->marginsAdded(*m);
            const int redondeo = escala == std::floor(escala) ? 0 : 1;
            return area.adjusted(-m->left() - redondeo, -m->left() - redondeo, 1, 1).contains(marco);
        };
        if (!QTest::qWaitFor(dentro, 30000))
            faltas.push_back(nombre + ": shown in the corner, its frame stands at " + texto(marco.topLeft()) + " size " +
                             texto(QPoint(marco.width(), marco.height())) + " past the free area " +
                             texto(area.topLeft()) + " size " + texto(QPoint(area.width(), area.height())));
        ventana->hide();
    };
    for (Pantalla p : kTodasLasPantallas) {
        TodasLasPantallas f;
        // Over its owner, as the program shows it.
        f.mainWindow.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marcoEnElServidor(&f.mainWindow).has_value(); }, 30000));
        if (p == Pantalla::Bancos || p == Pantalla::Acercade) {
            // Opened from the main window's menu as the program opens them: modal, over
            // their owner, in a loop of their own.
            ScreenRegistry registro;
            ShellScreens::registerIn(registro, f.state);
            QTimer::singleShot(0, [&] {
                QWidget* dialogo = nullptr;
                if (QTest::qWaitFor([&] { return (dialogo = QApplication::activeModalWidget()) && dialogo->isVisible(); }, 30000))
                    prueba(dialogo, nombre(p), true);
                else
                    faltas.push_back(std::string(nombre(p)) + ": never shown");
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(0);
            });
            registro.show(nombre(p), true, &f.mainWindow);
            continue;
        }
        std::unique_ptr<QWidget> w = f.abre(p);
        prueba(w.get(), nombre(p), false);
    }
    for (const std::string& falta : faltas) ADD_FAILURE() << falta;
}

// Each screen, in a child process on its own X server with openbox managing it.
struct Monitor {
    const char* tamano;
    const char* escala;
};

class ArrastreEnPantalla : public ::testing::TestWithParam<Monitor> {};

TEST_P(ArrastreEnPantalla, EveryWindowStaysWhereTheUserDropsIt)
{
    if (qEnvironmentVariableIsSet(kHijo)) GTEST_SKIP() << "a child process runs no children";
    const bool ci = qEnvironmentVariableIsSet("CI");
    for (const char* herramienta : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(herramienta)).isEmpty()) {
            if (ci) FAIL() << herramienta << " is not installed: scripts/setup.sh installs it";
            GTEST_SKIP() << herramienta << " is not installed (scripts/setup.sh installs it)";
        }
    const auto [tamano, escala] = GetParam();
    XvfbServer xvfb(tamano);
    ASSERT_TRUE(xvfb.running()) << xvfb.problem();
    const QString display = QString::fromStdString(xvfb.display());
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // Openbox's own settings, not the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess openbox;
    openbox.setProcessEnvironment(env);
    openbox.setProcessChannelMode(QProcess::MergedChannels);
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(openbox.waitForStarted()) << "openbox did not start";
    // Openbox manages the screen once it names itself on the root window.
    const auto gestiona = [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return gestiona() || openbox.state() == QProcess::NotRunning; }, 30000) &&
                openbox.state() == QProcess::Running)
        << "openbox did not take the screen: " << openbox.readAll().toStdString();

    QProcess hijo;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* v : {"QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(escala));
    env.insert(QString::fromLatin1(kHijo), QStringLiteral("1"));
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ArrastreBajoX.*")});
    const std::string donde = std::string(tamano) + " at scale " + escala;
    ASSERT_TRUE(hijo.waitForFinished(300000)) << "the windows on " << donde << " did not finish";
    const std::string salida = hijo.readAll().toStdString();
    EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << donde << ":\n" << salida;
    EXPECT_EQ(hijo.exitCode(), 0) << donde << ":\n" << salida;
    EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << donde << ":\n" << salida;
    openbox.terminate();
    openbox.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Arrastre, ArrastreEnPantalla,
                         ::testing::Values(Monitor{"800x600", "1"}, Monitor{"800x600", "1.5"}, Monitor{"1024x768", "1"},
                                           Monitor{"1024x768", "1.5"}),
                         [](const ::testing::TestParamInfo<Monitor>& info) {
                             return std::string("On") + info.param.tamano + "At" +
                                    (std::string(info.param.escala) == "1" ? "100" : "150") + "Percent";
                         });
