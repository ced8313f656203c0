// Every screen of the program shows each of its texts whole, in the screens' font, at the
// desktop's default font and when the desktop sets a larger one, as a desktop does: before
// the program starts (for the application and for classes of widgets) and once more when
// the program runs, or only for classes of widgets before the program starts.
#include "TodasLasPantallas.h"

#include "../controls/TextosEnteros.h"

#include "ArranqueQt.h"
#include "BarradeEstadoZEL.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "LetraPantallas.h"
#include "ReporteEscrito.h"
#include "frmImportar.h"
#include "frmImpxPag.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The desktop's font: none (the platform's default) or a larger one.
struct Escritorio {
    const char* nombre;
    double puntos; // 0: the platform's default
    // The desktop sets its font for the application too, and once more when the program
    // runs; else it gives its font only to classes of widgets, before the program starts,
    // and changes nothing after (as a platform theme does).
    bool aplicacion = true;
    const char* familia = nullptr; // the platform default's family when none
};

// The classes a platform theme gives fonts of their own.
const char* const kClasesConLetra[] = {"QMenu",     "QMenuBar",        "QMessageBox", "QLabel",
                                       "QStatusBar", "QPushButton",    "QCheckBox",   "QRadioButton",
                                       "QToolButton", "QAbstractItemView", "QHeaderView", "QComboMenuItem"};

void ponLetraDeEscritorio(const QFont& letra, bool aplicacion, bool clases)
{
    if (aplicacion) QApplication::setFont(letra);
    if (clases)
        for (const char* clase : kClasesConLetra) QApplication::setFont(letra, clase);
}

// The controls of a window on show not drawn in the screens' font (but for those a
// screen gives a font of their own, as a report's fixed-width text, and what they hold).
std::vector<std::string> otraLetra(QWidget* ventana)
{
    const QString familia = LetraPantallas::fuente().family();
    const auto propia = [ventana](const QWidget* w) {
        for (; w && w != ventana; w = w->parentWidget())
            if (w->testAttribute(Qt::WA_SetFont)) return true;
        return false;
    };
    std::vector<std::string> otras;
    for (QWidget* w : ventana->findChildren<QWidget*>())
        if (w->isVisibleTo(ventana) && !propia(w) && w->font().family() != familia)
            otras.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() +
                            ": drawn in " + w->font().family().toStdString() + ", not " + familia.toStdString());
    return otras;
}

// Every text of a window on show, on each tab of each of its tab controls, and every
// control not drawn in the screens' font.
std::vector<std::string> mide(QWidget* ventana)
{
    ventana->show();
    QCoreApplication::processEvents();
    std::set<std::string> cortes;
    for (const std::string& c : TextosEnteros::cortados(ventana)) cortes.insert(c);
    for (const std::string& c : otraLetra(ventana)) cortes.insert(c);
    for (QTabWidget* pestanas : ventana->findChildren<QTabWidget*>()) {
        if (!pestanas->isVisibleTo(ventana)) continue;
        for (int i = 0; i < pestanas->count(); ++i) {
            if (!pestanas->isTabEnabled(i)) continue;
            pestanas->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const std::string& c : TextosEnteros::cortados(ventana))
                cortes.insert("[" + pestanas->tabText(i).toStdString() + "] " + c);
        }
    }
    ventana->hide();
    return {cortes.begin(), cortes.end()};
}

struct Fila {
    const char* nombre;
    std::function<std::vector<std::string>(TodasLasPantallas&)> mide;
};

std::function<std::vector<std::string>(TodasLasPantallas&)> abierta(::Pantalla p)
{
    return [p](TodasLasPantallas& f) {
        std::unique_ptr<QWidget> w = f.abre(p);
        return mide(w.get());
    };
}

// A withholding dialog opened in new mode from the saved declaration of 2010.
std::function<std::vector<std::string>(TodasLasPantallas&)> retencion(Registro registro)
{
    return [registro](TodasLasPantallas& f) {
        f.modificaDeclaracion2010();
        frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
        f.state.gModoDetalle = "0";
        DialogoRetencion dialogo(Descripcion(registro), f.state, std::make_shared<DialogoRetencion::Miembros>(),
                                 &formulario);
        return mide(&dialogo);
    };
}

const std::vector<Fila>& pantallas()
{
    using P = ::Pantalla;
    static const std::vector<Fila> lista = {
        {"MDIFrm and its status bar",
         [](TodasLasPantallas& f) {
             std::unique_ptr<QWidget> w = f.abre(P::Principal);
             auto* barra = w->findChild<BarradeEstadoZEL*>();
             barra->setNumdoc(QStringLiteral("20501234011"));
             barra->setRazonsocial(QStringLiteral("ADMINISTRADORA DE FONDOS ZORBA S.A."));
             barra->setPeriodo_ejercicio(QStringLiteral("2010"));
             return mide(w.get());
         }},
        {"frm746 new",
         [](TodasLasPantallas& f) {
             f.state.gOperacion = 1;
             frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
             auto* ruc = form.findChild<QComboBox*>(QStringLiteral("cmbruc"));
             ruc->setCurrentIndex(ruc->findText(QStringLiteral("20603451288"), Qt::MatchStartsWith));
             auto* periodo = form.findChild<QLineEdit*>(QStringLiteral("mkeperiodo"));
             periodo->clear();
             QTest::keyClicks(periodo, QStringLiteral("2010"));
             return mide(&form);
         }},
        {"frm746 saved", abierta(P::Formulario)},
        {"frm746 sent view", abierta(P::VistaEnviada)},
        {"frmModFor modify", abierta(P::ModificarGuardadas)},
        {"frmModFor delete", abierta(P::EliminarGuardadas)},
        {"frmModFor delete sent", abierta(P::EliminarEnviadas)},
        {"frmAbrirEnv", abierta(P::RegistrarOrden)},
        {"frm2daCateg", retencion(Registro::Segunda)},
        {"frm3raCateg", retencion(Registro::Tercera)},
        {"frmDiv", retencion(Registro::Dividendos)},
        {"frmNodomici", retencion(Registro::NoDomiciliados)},
        {"frmImportar",
         [](TodasLasPantallas& f) {
             f.modificaDeclaracion2010();
             f.state.gTipoImporta = 1;
             frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
             frmImportar dialogo(f.state, [](QWidget*, const ReporteEscrito&, bool) {}, &formulario);
             return mide(&dialogo);
         }},
        {"frmMensaje", abierta(P::Resultado)},
        {"frmImprimir", abierta(P::ImprimirAnexos)},
        {"frmImprimir sent", abierta(P::ImprimirEnviadas)},
        {"frmImpxPag",
         [](TodasLasPantallas& f) {
             frmImpxPag dialogo(f.reportes.state, f.reportes.mensajes, "00000007.PRN", 4,
                                [](const std::string&, const RangoPaginas&) {});
             return mide(&dialogo);
         }},
        {"frmPreview", abierta(P::Preliminar)},
        {"FrmConsist", abierta(P::Inconsistencias)},
        {"frmBancos", abierta(P::Bancos)},
        {"frmAcercade", abierta(P::Acercade)},
    };
    return lista;
}

} // namespace

// The table screen x desktop font: each cell lists the texts that do not show whole and
// the controls not drawn in the screens' font.
TEST(TextosEnteros, NoTextOfAnyScreenIsCutAtTheDefaultOrALargerDesktopFont)
{
    const Escritorio escritorios[] = {
        {"default", 0}, {"larger (12 pt)", 12}, {"classes' (12 pt)", 12, false, "DejaVu Serif"}};
    const QFont original = QApplication::font();
    std::map<std::string, std::map<std::string, std::vector<std::string>>> tabla;
    for (const Escritorio& e : escritorios) {
        QFont letra = original;
        if (e.familia) letra.setFamily(QString::fromLatin1(e.familia));
        if (e.puntos > 0) {
            letra.setPointSizeF(e.puntos);
            // The desktop's font as the program finds it when it starts...
            ponLetraDeEscritorio(letra, e.aplicacion, true);
        }
        {
            ArranqueQt arranque(*qApp);
            // ... and as a platform theme sets it again once the program runs.
            if (e.puntos > 0 && e.aplicacion) {
                ponLetraDeEscritorio(letra, true, false);
                QGuiApplication::setFont(letra);
                QCoreApplication::processEvents();
            }
            for (const Fila& p : pantallas()) {
                TodasLasPantallas f;
                tabla[p.nombre][e.nombre] = p.mide(f);
            }
        }
        QApplication::setFont(original);
    }

    std::ostringstream resumen;
    resumen << std::left << std::setw(28) << "screen";
    for (const Escritorio& e : escritorios) resumen << std::setw(18) << e.nombre;
    resumen << '\n';
    for (const Fila& p : pantallas()) {
        resumen << std::setw(28) << p.nombre;
        for (const Escritorio& e : escritorios) {
            const auto& cortes = tabla[p.nombre][e.nombre];
            resumen << std::setw(18) << (cortes.empty() ? std::string("whole") : std::to_string(cortes.size()) + " cut");
        }
        resumen << '\n';
    }
    std::cout << resumen.str();
    for (const Fila& p : pantallas())
        for (const Escritorio& e : escritorios)
            for (const std::string& corte : tabla[p.nombre][e.nombre])
                ADD_FAILURE() << p.nombre << " at the " << e.nombre << " font: " << corte;
}

// The desktop's font changed while the program runs, through either of Qt's calls,
// leaves the screens' font as it was; the program's end gives the desktop's back.
TEST(TextosEnteros, TheScreensKeepTheirFontWhenTheDesktopChangesItsOwn)
{
    const QFont original = QApplication::font();
    {
        ArranqueQt arranque(*qApp);
        const QFont pantallas = QApplication::font();
        EXPECT_EQ(pantallas.pointSizeF(), LetraPantallas::kPuntos);
        QFont mayor = original;
        mayor.setPointSizeF(14);
        QApplication::setFont(mayor);
        EXPECT_EQ(QApplication::font(), pantallas);
        QGuiApplication::setFont(mayor);
        EXPECT_EQ(QApplication::font(), pantallas);
    }
    EXPECT_EQ(QApplication::font(), original);
}
