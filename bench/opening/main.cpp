// The CPU time a first opening of the declaration form takes, shown, drawn and each of its
// tabs chosen, with a withholding dialog opened from it and drawn, on a screen at 100 % and
// at 150 %: ours with every start-up filter of the programs in place, the baseline the same
// windows with the desktop's colours untouched (no CajasLegibles), everything else alike.
// A first opening is the first of its process: each run is a program of its own, the two
// kinds taking turns, and each kind's median is taken. A second opening in the same process
// is timed too and shown beside it.
//
//   bench_opening [RUNS]          (RUNS per kind and scale, 7 by default)
#include "BenchReport.h"
#include "TempDir.h"

#include "../../tests/declaration_ui/ScreensFixture.h"

#include "CabeEnPantalla.h"
#include "CajasLegibles.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "LetraPantallas.h"
#include "MarcaDeFoco.h"
#include "frm746.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kHijo = "--una-apertura";

double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The form opened on the sample's saved declaration, drawn, each tab chosen and drawn, and a
// new row of the second category's dialog opened from its tab and drawn: its CPU time.
double abre(ScreensFixture& f)
{
    f.modificaDeclaracion2010();
    int dialogos = 0;
    f.screens.onShow = [&](const std::string& screen, QWidget* owner) -> std::optional<int> {
        const DescripcionRegistro* d = DescripcionDePantalla(screen);
        if (!d) return std::nullopt;
        DialogoRetencion dialogo(*d, f.state, std::make_shared<DialogoRetencion::Miembros>(), owner);
        dialogo.show();
        QCoreApplication::processEvents();
        dialogo.grab();
        ++dialogos;
        return 0;
    };
    const double inicio = cpu();
    {
        frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
        form.show();
        QCoreApplication::processEvents();
        form.grab();
        for (int i = 1; i < form.SSTab1()->count(); ++i) {
            if (!form.SSTab1()->isTabEnabled(i)) continue;
            form.SSTab1()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            form.grab();
        }
        form.SSTab1()->setCurrentIndex(1);
        form.registerButton(Registro::Segunda, 0)->click();
        form.hide();
    }
    const double tiempo = cpu() - inicio;
    f.screens.onShow = nullptr;
    if (dialogos != 1) {
        std::fprintf(stderr, "the withholding dialog did not open\n");
        std::exit(1);
    }
    return tiempo;
}

// One run: the start-up filters of the programs, the colour rule among them or not; prints
// the first opening's CPU time and a second one's.
int unaApertura(int argc, char** argv, bool conRegla)
{
    QApplication app(argc, argv);
    LetraPantallas letra;
    std::optional<CajasLegibles> cajas;
    if (conRegla) {
        cajas.emplace();
        app.installEventFilter(&*cajas);
    }
    CabeEnPantalla cabe;
    MarcaDeFoco marca;
    app.installEventFilter(&cabe);
    app.installEventFilter(&marca);
    ScreensFixture f;
    const double primera = abre(f);
    const double segunda = abre(f);
    if (cajas) app.removeEventFilter(&*cajas);
    app.removeEventFilter(&cabe);
    app.removeEventFilter(&marca);
    std::printf("%.6f %.6f\n", primera, segunda);
    return 0;
}

struct Tiempos {
    double primera = 0;
    double segunda = 0;
};

// A run of this program on a 1024x768 screen of `dpi` dots per inch (144: 150 %).
Tiempos corre(const QString& config, bool conRegla)
{
    QProcess proceso;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    for (const char* v : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING"})
        env.remove(QString::fromLatin1(v));
    proceso.setProcessEnvironment(env);
    proceso.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kHijo), conRegla ? QStringLiteral("1") : QStringLiteral("0")});
    Tiempos t;
    if (!proceso.waitForFinished(600000) || proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0 ||
        std::sscanf(proceso.readAllStandardOutput().constData(), "%lf %lf", &t.primera, &t.segunda) != 2) {
        std::fprintf(stderr, "a run failed:\n%s\n", proceso.readAllStandardError().constData());
        std::exit(1);
    }
    return t;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], kHijo) == 0) return unaApertura(argc, argv, std::strcmp(argv[2], "1") == 0);
    QCoreApplication app(argc, argv);
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    TempDir dir;
    double nuestro = 0;
    double base = 0;
    for (const int dpi : {96, 144}) {
        const QString config = QString::fromStdString((dir / ("pantalla" + std::to_string(dpi) + ".json")).string());
        {
            QFile archivo(config);
            if (!archivo.open(QIODevice::WriteOnly)) return 1;
            archivo.write(QStringLiteral(R"({"screens": [{"name": "1024x768", "x": 0, "y": 0, "width": 1024, )"
                                         R"("height": 768, "logicalDpi": %1, "logicalBaseDpi": 96, "dpr": 1}]})")
                              .arg(dpi)
                              .toUtf8());
        }
        std::vector<double> con, sin, conSegunda, sinSegunda;
        for (int i = 0; i < veces; ++i) {
            const Tiempos a = corre(config, true);
            const Tiempos b = corre(config, false);
            con.push_back(a.primera);
            conSegunda.push_back(a.segunda);
            sin.push_back(b.primera);
            sinSegunda.push_back(b.segunda);
        }
        const double c = mediana(con);
        const double s = mediana(sin);
        std::printf("at %d %%: first opening %.4f s (scheme's colours untouched %.4f s, ratio %.2f); "
                    "second opening %.4f s (untouched %.4f s)\n",
                    dpi * 100 / 96, c, s, c / s, mediana(conSegunda), mediana(sinSegunda));
        nuestro += c;
        base += s;
    }
    std::printf("goal: ratio at most 1.25\n");
    BenchReport::printRatio("opening", nuestro, base);
    return 0;
}
