#pragma once

// Runs part of this test program again in a child process on the xcb platform, on a private X
// server of a given size managed by a real window manager, at a given scale: the frames, the
// title bars and the placement a person gets under that window manager. A child is told by
// ZEL_GESTOR_HIJO and runs no children of its own.
#include "XvfbServer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <tuple>

inline constexpr const char* kHijoDeGestor = "ZEL_GESTOR_HIJO";

// A window manager as the tests start it: its program, its arguments, the variable that points
// it at a folder of its own settings (it reads none of the user's), and the one file of settings
// written there, if any (its name and its text).
struct Gestor {
    const char* programa;
    const char* argumentos;
    const char* configuracion;
    const char* ajustes = nullptr;
    const char* textoDeAjustes = nullptr;
};

// Openbox, and icewm, whose title bar (24 pixels) is taller than openbox's. Icewm, as it comes,
// snaps a window dragged within a few pixels of an edge of the screen to that edge and holds one
// back at an edge it is dragged past, so that the window lands some pixels from where the pointer
// drops it, which the tests could not tell from a move of the program's own: here its drags land
// where the pointer drops them.
inline constexpr Gestor kOpenbox{"openbox", "--sm-disable", "XDG_CONFIG_HOME"};
inline constexpr Gestor kIcewm{"icewm", "", "ICEWM_PRIVCFG", "preferences", "SnapMove=0\nEdgeResistance=0\n"};
inline constexpr Gestor kGestores[] = {kOpenbox, kIcewm};

// A screen: its size ("800x600") and the program's scale ("1", "1.5").
struct Monitor {
    const char* tamano;
    const char* escala;
};

inline constexpr Monitor kMonitores[] = {{"800x600", "1"}, {"800x600", "1.5"}, {"1024x768", "1"}, {"1024x768", "1.5"}};

inline std::string nombreDe(const Gestor& g, const Monitor& m)
{
    std::string tamano = m.tamano;
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(g.programa[0])))) + (g.programa + 1) +
           "On" + tamano + "At" + (std::string(m.escala) == "1" ? "100" : "150") + "Percent";
}

// The first tool the child needs under `g` that this machine lacks, if any.
inline std::optional<std::string> faltaPara(const Gestor& g)
{
    for (const char* herramienta : {"Xvfb", g.programa, "xdotool", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(herramienta)).isEmpty()) return std::string(herramienta);
    return std::nullopt;
}

// Runs xdotool with `argumentos`; answers what it wrote, or nothing where it failed.
inline std::optional<QString> xdotool(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the X server has a window (its client area, without the frame), in the screen's pixels.
// Of the screen itself (its root window) where `ventana` is none.
inline std::optional<QRect> enElServidor(const QWidget* ventana)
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
inline std::optional<QMargins> marcoEnElServidor(const QWidget* ventana)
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

// Lets the window manager and the program handle what the X server holds for them: a round
// trip to the server, then the program's events until none is left.
inline void asienta()
{
    QGuiApplication::sync();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the child printed and how it ended; `problema` says why it never ran.
struct HijoBajoGestor {
    std::string problema;
    bool termino = false;
    bool normal = false;
    int codigo = -1;
    std::string salida;
    // Ended by itself having run some tests, every one passed and none skipped.
    bool paso() const
    {
        return problema.empty() && termino && normal && codigo == 0 && salida.find("[  PASSED  ]") != std::string::npos &&
               salida.find("[  PASSED  ] 0 tests") == std::string::npos &&
               salida.find("[  SKIPPED ]") == std::string::npos;
    }
};

// Runs the tests `filtro` names (disabled ones too) in a child on a screen of `m` that `g` manages.
inline HijoBajoGestor bajoGestor(const Gestor& g, const Monitor& m, const QString& filtro)
{
    HijoBajoGestor hijo;
    XvfbServer xvfb(m.tamano);
    if (!xvfb.running()) {
        hijo.problema = "Xvfb did not start: " + xvfb.problem();
        return hijo;
    }
    const QString display = QString::fromStdString(xvfb.display());
    QTemporaryDir config;
    if (!config.isValid()) {
        hijo.problema = "no folder for the window manager's settings";
        return hijo;
    }
    if (g.ajustes) {
        QFile ajustes(config.filePath(QString::fromLatin1(g.ajustes)));
        if (!ajustes.open(QIODevice::WriteOnly) || ajustes.write(g.textoDeAjustes) < 0 || !ajustes.flush()) {
            hijo.problema = "the window manager's settings could not be written";
            return hijo;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QString::fromLatin1(g.configuracion), config.path());
    QProcess gestor;
    gestor.setProcessEnvironment(env);
    gestor.setProcessChannelMode(QProcess::MergedChannels);
    const QString argumentos = QString::fromLatin1(g.argumentos);
    gestor.start(QString::fromLatin1(g.programa), argumentos.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (!gestor.waitForStarted()) {
        hijo.problema = std::string(g.programa) + " did not start";
        return hijo;
    }
    // The window manager manages the screen once it names itself on the root window.
    const auto gestiona = [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
    };
    const auto termina = [&] {
        gestor.terminate();
        if (!gestor.waitForFinished(30000)) {
            gestor.kill();
            gestor.waitForFinished();
        }
    };
    if (!QTest::qWaitFor([&] { return gestiona() || gestor.state() == QProcess::NotRunning; }, 30000) ||
        gestor.state() != QProcess::Running) {
        hijo.problema = std::string(g.programa) + " did not take the screen: " + gestor.readAll().toStdString();
        termina();
        return hijo;
    }

    QProcess proceso;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* v : {"QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(m.escala));
    env.insert(QString::fromLatin1(kHijoDeGestor), QStringLiteral("1"));
    proceso.setProcessEnvironment(env);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filtro});
    // Five minutes at the most: one that hangs is killed and told as not ended.
    hijo.termino = proceso.waitForFinished(300000);
    if (!hijo.termino) {
        proceso.kill();
        proceso.waitForFinished();
    }
    hijo.salida = proceso.readAll().toStdString();
    hijo.normal = proceso.exitStatus() == QProcess::NormalExit;
    hijo.codigo = proceso.exitCode();
    termina();
    return hijo;
}

// A test that runs part of this program on each screen under each window manager of its
// parameter. Skipped in a child, and where a tool is missing off CI (CI installs them through
// scripts/setup.sh, so there a missing tool fails).
class BajoGestorTest : public ::testing::TestWithParam<std::tuple<Gestor, Monitor>> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet(kHijoDeGestor)) GTEST_SKIP() << "a child process runs no children";
        if (const std::optional<std::string> falta = faltaPara(std::get<0>(GetParam()))) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << *falta << " is not installed: scripts/setup.sh installs it";
            GTEST_SKIP() << *falta << " is not installed (scripts/setup.sh installs it)";
        }
    }

    // Runs the tests `filtro` names in the child, and expects every one of them to pass.
    void corre(const QString& filtro)
    {
        const auto [gestor, monitor] = GetParam();
        const HijoBajoGestor hijo = bajoGestor(gestor, monitor, filtro);
        EXPECT_TRUE(hijo.paso()) << nombreDe(gestor, monitor) << ": " << hijo.problema << "\n" << hijo.salida;
    }

public:
    static std::string nombre(const ::testing::TestParamInfo<std::tuple<Gestor, Monitor>>& info)
    {
        return nombreDe(std::get<0>(info.param), std::get<1>(info.param));
    }
};
