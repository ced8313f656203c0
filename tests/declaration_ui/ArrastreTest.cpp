// A window the user drags by its title bar partly past an edge of the screen stays where it is
// dropped; the program fits a window into the screen on show, on its own moves and resizes, and
// once the window manager has framed it (a window first shown near an edge, before its frame is
// known), never on a move the user makes.
//
// Every window of QV747 runs in a child process of this test program on the xcb platform, on a
// private X server managed by each window manager in turn (see BajoGestor.h); xdotool drags
// with the X pointer, as a person's mouse does. Before each drag the program has the window
// where the X server has it (a window manager may move a frame it has just drawn without a
// word); a window hidden and at once shown again comes back framed.
#include "BajoGestor.h"
#include "TodasLasPantallas.h"

#include "ArranqueQt.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "ScreenRegistry.h"
#include "ShellScreens.h"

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
    if (!movida) {
        const std::optional<QRect> servidor = enElServidor(ventana);
        return "the window manager did not move it to " + texto(esperado) + " (grabbed at " + texto(agarra) +
               ", dropped at " + texto(suelta) + "; it stands at " + (servidor ? texto(servidor->topLeft()) : "?") + ")";
    }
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
    // ZEL_ARRASTRE_CAPTURAS=folder keeps the screen after each drop, and with each window shown
    // in the corner.
    const auto captura = [](const std::string& que) {
        const QString carpeta = qEnvironmentVariable("ZEL_ARRASTRE_CAPTURAS");
        if (carpeta.isEmpty()) return;
        std::string archivo = que;
        for (char& c : archivo)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        QGuiApplication::primaryScreen()->grabWindow(0).save(carpeta + QLatin1Char('/') + QString::fromStdString(archivo) +
                                                             QStringLiteral(".png"));
    };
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
            captura(nombre + " " + cual);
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
        if (!qEnvironmentVariableIsEmpty("ZEL_ARRASTRE_CAPTURAS")) {
            // Drawn, as a person sees it.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana)) << nombre;
            asienta();
            captura(nombre + " in the corner");
        }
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

// Each screen, in a child process on its own X server with a window manager managing it.
class ArrastreEnPantalla : public BajoGestorTest {};

TEST_P(ArrastreEnPantalla, EveryWindowStaysWhereTheUserDropsIt) { corre(QStringLiteral("ArrastreBajoX.*")); }

INSTANTIATE_TEST_SUITE_P(Arrastre, ArrastreEnPantalla,
                         ::testing::Combine(::testing::ValuesIn(kGestores), ::testing::ValuesIn(kMonitores)),
                         BajoGestorTest::nombre);
