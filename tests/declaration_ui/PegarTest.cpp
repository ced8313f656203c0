// No box of any screen of QV747 takes a pasted text, by any route a desktop offers: Ctrl+V,
// Shift+Insert, the middle button (the primary selection, which only a platform with a
// selection pastes: X, where the walk runs again), the context menu's paste entry, a drop.
// The clipboard and the selection keep what they held.
#include "TodasLasPantallas.h"

#include "XvfbServer.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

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
void pruebaCadaVia(QWidget* ventana, const std::string& pantalla)
{
    for (QLineEdit* caja : ventana->findChildren<QLineEdit*>()) {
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
        if (p == Pantalla::Nueva) TodasLasPantallas::identificaNueva(w.get());
        pruebaCadaVia(w.get(), nombre(p));
        w->hide();
    }

    // The withholding dialogs, new and to modify, as the form opens them.
    Portapapeles portapapeles;
    TodasLasPantallas f;
    const int dialogos = f.recorreDialogosRetencion([](QDialog& dialogo, const std::string& nombre) {
        dialogo.show();
        pruebaCadaVia(&dialogo, nombre);
    });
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
