// No box of any screen of QV747 takes a pasted text, by any route a desktop offers: Ctrl+V,
// Shift+Insert, the middle button (the primary selection, which only a platform with a
// selection pastes: X, where the walk runs again), the context menu's paste entry, a drop.
// The clipboard and the selection keep what they held.
#include "TodasLasPantallas.h"

#include "DialogoRetencion.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const QString kPegado = QString::fromUtf8("17ab-9ñ€");

struct Portapapeles {
    Portapapeles()
    {
        QApplication::clipboard()->setText(kPegado);
        if (QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(kPegado, QClipboard::Selection);
    }
    ~Portapapeles()
    {
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kPegado.toStdString());
        if (QApplication::clipboard()->supportsSelection()) {
            EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection).toStdString(), kPegado.toStdString());
        }
    }
};

// The paste entry of a box's context menu, in English or in Spanish.
bool esPegar(const QAction* accion)
{
    const QString texto = QString(accion->text()).remove(QLatin1Char('&'));
    return accion->objectName() == QLatin1String("edit-paste") || texto.startsWith(QLatin1String("Paste")) ||
           texto.startsWith(QLatin1String("Pegar"));
}

// Brings forward the tab page that holds the box, when that tab can be chosen.
void muestraSuPagina(QWidget* caja)
{
    for (QWidget* w = caja; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pila = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* pestanas = qobject_cast<QTabWidget*>(pila->parentWidget())) {
                const int i = pestanas->indexOf(w);
                if (i >= 0 && pestanas->isTabEnabled(i)) pestanas->setCurrentIndex(i);
            }
}

// Each paste route on every line edit of the window; the text of each box stays as it was.
void pruebaCadaVia(QWidget* ventana, const std::string& pantalla, std::set<const QLineEdit*>& probadas)
{
    for (QLineEdit* caja : ventana->findChildren<QLineEdit*>()) {
        if (!probadas.insert(caja).second) continue;
        muestraSuPagina(caja);
        SCOPED_TRACE(pantalla + ": " + caja->objectName().toStdString());
        const QString antes = caja->text();
        const auto igual = [&](const char* via) {
            EXPECT_EQ(caja->text().toStdString(), antes.toStdString()) << "pasted by " << via;
            if (caja->text() != antes) caja->setText(antes);
        };
        QTest::keyClick(caja, Qt::Key_V, Qt::ControlModifier);
        igual("Ctrl+V");
        QTest::keyClick(caja, Qt::Key_Insert, Qt::ShiftModifier);
        igual("Shift+Insert");
        QTest::mouseClick(caja, Qt::MiddleButton, Qt::NoModifier, caja->rect().center());
        igual("the middle button");

        QMimeData arrastrado;
        arrastrado.setText(kPegado);
        const QPointF punto = caja->rect().center();
        QDragEnterEvent entra(punto.toPoint(), Qt::CopyAction, &arrastrado, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(caja, &entra);
        QDropEvent suelta(punto, Qt::CopyAction, &arrastrado, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(caja, &suelta);
        igual("a drop");

        // The context menu, from the keyboard's menu key: its paste entry, where it has one.
        QContextMenuEvent menuPedido(QContextMenuEvent::Keyboard, QPoint(2, 2), caja->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(caja, &menuPedido);
        for (QMenu* menu : caja->findChildren<QMenu*>()) {
            for (QAction* accion : menu->actions())
                if (esPegar(accion) && accion->isEnabled()) accion->trigger();
            menu->close();
            delete menu;
        }
        igual("the context menu");
    }
}

// The screens as a person reaches them; the declaration form on each of its tabs.
void recorreTodasLasPantallas()
{
    for (Pantalla p : {Pantalla::Principal, Pantalla::ModificarGuardadas, Pantalla::EliminarGuardadas,
                       Pantalla::EliminarEnviadas, Pantalla::RegistrarOrden, Pantalla::ImprimirAnexos,
                       Pantalla::ImprimirEnviadas, Pantalla::Inconsistencias, Pantalla::Bancos, Pantalla::Acercade,
                       Pantalla::Preliminar, Pantalla::Resultado, Pantalla::Importar, Pantalla::RangoPaginas,
                       Pantalla::Nueva, Pantalla::Formulario, Pantalla::VistaEnviada}) {
        Portapapeles portapapeles;
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(p);
        ASSERT_NE(w, nullptr) << nombre(p);
        w->show();
        if (p == Pantalla::Nueva) {
            // A taxpayer, an exercise and a telephone open the other tabs.
            auto* ruc = w->findChild<QComboBox*>(QStringLiteral("cmbruc"));
            ASSERT_NE(ruc, nullptr);
            ruc->setCurrentIndex(ruc->findText(QStringLiteral("20603451288"), Qt::MatchStartsWith));
            w->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2010"));
            w->findChild<QLineEdit*>(QStringLiteral("txtTelefono"))->setText(QStringLiteral("4412345"));
        }
        std::set<const QLineEdit*> probadas;
        pruebaCadaVia(w.get(), nombre(p), probadas);
        w->hide();
    }

    // The withholding dialogs, new and to modify, as the form opens them.
    Portapapeles portapapeles;
    TodasLasPantallas f;
    f.modificaDeclaracion2010();
    int dialogos = 0;
    f.screens.onShow = [&](const std::string& screen, QWidget* owner) -> std::optional<int> {
        const DescripcionRegistro* d = DescripcionDePantalla(screen);
        if (!d) return std::nullopt;
        DialogoRetencion dialogo(*d, f.state, std::make_shared<DialogoRetencion::Miembros>(), owner);
        dialogo.show();
        std::set<const QLineEdit*> probadas;
        pruebaCadaVia(&dialogo, screen + (f.state.gModoDetalle == "1" ? " modify" : " new"), probadas);
        ++dialogos;
        return 0;
    };
    frm746 form(f.state, f.messages, f.screens, &f.mainWindow);
    form.show();
    const std::pair<Registro, int> registros[] = {
        {Registro::Segunda, 1}, {Registro::Tercera, 2}, {Registro::Dividendos, 3}, {Registro::NoDomiciliados, 5}};
    for (const auto& [registro, tab] : registros) {
        form.SSTab1()->setCurrentIndex(tab);
        form.registerButton(registro, 0)->click();
    }
    form.SSTab1()->setCurrentIndex(1);
    form.registerButton(Registro::Segunda, 1)->click();
    EXPECT_EQ(dialogos, 5);
}

constexpr const char* kHijo = "ZEL_PEGAR_CHILD";

} // namespace

TEST(Pegar, NoLineEditOfAnyScreenTakesAPasteByAnyRoute)
{
    recorreTodasLasPantallas();
}

// The same on a real X server, where the middle button pastes the primary selection.
TEST(Pegar, NoLineEditOfAnyScreenTakesThePrimarySelectionUnderX)
{
    XvfbServer xvfb;
    if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.running()) << xvfb.problem();
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kHijo), QStringLiteral("1"));
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=Pegar.DISABLED_EveryScreenUnderX")});
    ASSERT_TRUE(hijo.waitForFinished(300000)) << "the screens under X did not finish";
    const std::string salida = hijo.readAll().toStdString();
    EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << salida;
    EXPECT_EQ(hijo.exitCode(), 0) << salida;
    EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

// The child: run only by the test above, on its X server.
TEST(Pegar, DISABLED_EveryScreenUnderX)
{
    if (!qEnvironmentVariableIsSet(kHijo)) GTEST_SKIP() << "runs only under the X server of its parent test";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection());
    recorreTodasLasPantallas();
}
