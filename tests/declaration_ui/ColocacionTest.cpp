// A window opens with its whole frame, title bar included, on the screen, whatever the height
// of the title bar the window manager gives it: a withholding dialog over its form, and the
// first window a program shows, before any other has a frame.
//
// The windows run in a child process of this test program on the xcb platform, on a private X
// server managed by each window manager in turn (see BajoGestor.h).
#include "BajoGestor.h"
#include "TodasLasPantallas.h"

#include "ArranqueQt.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string texto(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The screen's free area in the X server's pixels.
QRect areaEnElServidor(const QWidget* ventana)
{
    const QRect libre = ventana->screen()->availableGeometry();
    const double escala = ventana->devicePixelRatioF();
    return {QPoint(std::lround(libre.left() * escala), std::lround(libre.top() * escala)),
            QSize(std::lround(libre.width() * escala), std::lround(libre.height() * escala))};
}

// Waits until the window manager has framed `ventana`, the program knows that frame, and the
// frame stands where the program has it: as the program last heard from the window system, or
// where the program last put it (a window manager may move a frame it has just drawn without a
// word). Answers the frame, title bar included, in the X server's pixels; or why it never settled.
std::variant<QRect, std::string> enmarcadaYQuieta(QWidget* ventana)
{
    QRect marco;
    std::string visto = "never framed";
    const auto quieta = [&] {
        asienta();
        const std::optional<QRect> cliente = enElServidor(ventana);
        const std::optional<QMargins> m = marcoEnElServidor(ventana);
        if (!cliente || !m) return false;
        marco = cliente->marginsAdded(*m);
        const double escala = ventana->devicePixelRatioF();
        const auto enPixeles = [escala](const QPoint& p) {
            return QPoint(std::lround(p.x() * escala), std::lround(p.y() * escala));
        };
        // The program has been told of the frame (and fitted the window to it) once its frame
        // is as large as the X server's.
        const QSize suyo = QSize(std::lround(ventana->frameGeometry().width() * escala),
                                 std::lround(ventana->frameGeometry().height() * escala));
        const QPoint oido = enPixeles(ventana->frameGeometry().topLeft());
        const QVariant puesto = ventana->property("zelLugarAjustado");
        visto = "the X server has the frame at " + texto(marco) + ", the program at " + texto({oido, suyo}) +
                (puesto.isValid() ? ", put last at " + texto({enPixeles(puesto.toPoint()), marco.size()}) : "");
        const auto cerca = [&](const QPoint& p) { return (marco.topLeft() - p).manhattanLength() <= 2; };
        const bool sabe = std::abs(suyo.width() - marco.width()) <= 2 && std::abs(suyo.height() - marco.height()) <= 2;
        return sabe && (cerca(oido) || (puesto.isValid() && cerca(enPixeles(puesto.toPoint()))));
    };
    if (!QTest::qWaitFor(quieta, 30000)) return visto;
    return marco;
}

// Whether a window's frame, as the X server has it, lies within the free area; why not, if not.
std::optional<std::string> fueraDelArea(QWidget* ventana, const std::string& nombre)
{
    const std::variant<QRect, std::string> quieta = enmarcadaYQuieta(ventana);
    if (const auto* por = std::get_if<std::string>(&quieta)) return nombre + ": " + *por;
    const QRect marco = std::get<QRect>(quieta);
    const QRect area = areaEnElServidor(ventana);
    // A pixel to spare where the scale rounds.
    const int redondeo = ventana->devicePixelRatioF() == std::floor(ventana->devicePixelRatioF()) ? 0 : 1;
    if (area.adjusted(-redondeo, -redondeo, redondeo, redondeo).contains(marco)) return std::nullopt;
    return nombre + ": its frame stands at " + texto(marco) + ", past the free area " + texto(area);
}

} // namespace

// The child: a withholding dialog of each register opened from the form as a person opens
// them, the main window and the form framed by then: with the form where it opens (at the top
// of the screen), and with the main window moved to the free area's bottom right corner.
TEST(ColocacionBajoX, DISABLED_DialogoDeRetencion)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ArranqueQt arranque(*qApp);
    std::vector<std::string> faltas;
    for (const bool enLaEsquina : {false, true}) {
        TodasLasPantallas f;
        f.mainWindow.show();
        const auto principal = enmarcadaYQuieta(&f.mainWindow);
        ASSERT_TRUE(std::holds_alternative<QRect>(principal)) << "the main window: " << std::get<std::string>(principal);
        if (enLaEsquina) {
            const QRect libre = f.mainWindow.screen()->availableGeometry();
            f.mainWindow.move(libre.right() + 1 - f.mainWindow.frameGeometry().width(),
                              libre.bottom() + 1 - f.mainWindow.frameGeometry().height());
            const auto enLaEsquinaQuieta = enmarcadaYQuieta(&f.mainWindow);
            ASSERT_TRUE(std::holds_alternative<QRect>(enLaEsquinaQuieta))
                << "the main window in the corner: " << std::get<std::string>(enLaEsquinaQuieta);
        }
        const std::string donde = enLaEsquina ? " (main window in the corner)" : "";
        f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombre) {
            // The form framed and still, as a person sees it before pressing its button.
            const std::variant<QRect, std::string> formulario = enmarcadaYQuieta(dialogo.parentWidget()->window());
            if (const auto* por = std::get_if<std::string>(&formulario)) faltas.push_back("the form: " + *por);
            dialogo.show();
            if (auto falta = fueraDelArea(&dialogo, nombre + donde)) faltas.push_back(*falta);
            // ZEL_COLOCACION_CAPTURAS=folder keeps the screen with each dialog on it.
            if (const QString carpeta = qEnvironmentVariable("ZEL_COLOCACION_CAPTURAS"); !carpeta.isEmpty()) {
                std::string archivo = nombre + donde;
                for (char& c : archivo)
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                dialogo.screen()->grabWindow(0).save(carpeta + QLatin1Char('/') + QString::fromStdString(archivo) +
                                                     QStringLiteral(".png"));
            }
            dialogo.hide();
        });
    }
    for (const std::string& falta : faltas) ADD_FAILURE() << falta;
}

// The child: a dialog that is the program's first window, put near the top of the free area,
// and with its client area in the free area's bottom right corner: no window of the program has
// a frame yet to tell the one it will get, so the frame is known only once drawn. Each dialog
// is gone before the next shows, which then is again the only window.
TEST(ColocacionBajoX, DISABLED_PrimeraVentana)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ArranqueQt arranque(*qApp);
    struct Caso {
        const char* nombre;
        QPoint (*donde)(const QRect& libre, const QSize& tamano);
    };
    const Caso casos[] = {
        {"near the top", [](const QRect& libre, const QSize&) { return libre.topLeft() + QPoint(40, 2); }},
        {"in the bottom right corner",
         [](const QRect& libre, const QSize& tamano) {
             return libre.bottomRight() + QPoint(1, 1) - QPoint(tamano.width(), tamano.height());
         }},
    };
    for (const Caso& caso : casos) {
        QDialog dialogo;
        dialogo.setWindowTitle(QStringLiteral("Primera"));
        dialogo.resize(300, 200);
        dialogo.move(caso.donde(dialogo.screen()->availableGeometry(), dialogo.size()));
        dialogo.show();
        if (auto falta = fueraDelArea(&dialogo, std::string("the first window, ") + caso.nombre)) ADD_FAILURE() << *falta;
    }
}

class ColocacionEnPantalla : public BajoGestorTest {};

TEST_P(ColocacionEnPantalla, EveryFrameOpensOnTheScreen) { corre(QStringLiteral("ColocacionBajoX.*")); }

INSTANTIATE_TEST_SUITE_P(Colocacion, ColocacionEnPantalla,
                         ::testing::Combine(::testing::ValuesIn(kGestores), ::testing::ValuesIn(kMonitores)),
                         BajoGestorTest::nombre);
