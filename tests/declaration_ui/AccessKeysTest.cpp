// The access keys and Enter of the program's choosers, dialogs, the preview and the main
// window's menus, pressed as a user presses them with the window active.
#include "PantallasFixture.h"

#include "../controls/Mnemonics.h"
#include "../shell_ui/WindowActivation.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr const char* kSinAnexo = "Debe seleccionar algún anexo";

using Teclado = PantallasAbiertas;

// The widget with keyboard focus, or null when no window of the application is active.
QWidget* foco() { return QApplication::focusWidget(); }

// Name of the focused widget for failure messages, or "none" when nothing has focus.
std::string nombreFoco() { return foco() ? foco()->objectName().toStdString() : "none"; }

} // namespace

// No two controls of a window claim the same access key (on each page of its tabs), nor
// two items of one menu.
TEST(AccessKeys, NoTwoControlsOfAScreenShareAKey)
{
    // Each screen gets its own fixture and window, so nothing from one screen's check carries over
    // to the next.
    for (Pantalla p : {Pantalla::ModificarGuardadas, Pantalla::EliminarGuardadas, Pantalla::EliminarEnviadas,
                       Pantalla::RegistrarOrden, Pantalla::ImprimirAnexos, Pantalla::ImprimirEnviadas,
                       Pantalla::Inconsistencias, Pantalla::Bancos, Pantalla::Acercade, Pantalla::Preliminar,
                       Pantalla::Resultado, Pantalla::Principal, Pantalla::Formulario, Pantalla::VistaEnviada}) {
        // Puts the screen's name on every failure reported inside this iteration.
        SCOPED_TRACE(nombre(p));
        Teclado f;
        std::unique_ptr<QWidget> w = f.abre(p);
        w->show();
        // Compared with an empty vector, so a failure prints whatever clashes returned.
        EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofWindow(w.get())), std::vector<std::string>{});
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                // Each tab page is made current before the window is checked again, so the keys
                // are checked page by page.
                tabs->setCurrentIndex(i);
                EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofWindow(w.get())), std::vector<std::string>{})
                    << tabs->tabText(i).toStdString();
            }
        }
        // Menus are checked on their own, each by its items only, since two menus may reuse a key
        // among their items.
        for (QMenu* menu : w->findChildren<QMenu*>())
            EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofMenu(menu)), std::vector<std::string>{})
                << menu->objectName().toStdString();
        // Hidden before the window and its fixture are destroyed at the end of the iteration.
        w->hide();
    }
}

// Each access key of each screen reaches its control with the window active: the button
// acts (what it opens is asked of the screen factory, its message is shown, or the window
// closes), the menu opens and its item's key runs the item. Enter acts where the window
// says so: on a chooser's grid as its first button, in the print dialog as "&Preliminar",
// in the About box as its default button.
TEST(AccessKeys, EachKeyAndEnterReachTheirControl)
{
    // One row of the table: the screen, the key pressed and every effect the press must have.
    struct Tecla {
        Pantalla pantalla;
        Qt::Key tecla;           // with Alt; Qt::Key_Return alone for Enter
        const char* control;     // the button clicked, or the menu opened
        Qt::Key item;            // in the menu opened: the item's key
        const char* accion;      // and the menu item that runs
        const char* pantallaPedida;  // the screen asked of the factory
        const char* mensaje;     // the message shown ("" any)
        // The answer given to the expected message; it is only used when mensaje is not null.
        int respuesta;
        bool cierra;             // the window closes
        const char* enfoca = nullptr;  // the button the focus is put on first, as by Tab
    };
    using P = Pantalla;
    // Short names for the table rows; no marks rows that open no menu, so there is no item key.
    constexpr Qt::Key enter = Qt::Key_Return;
    constexpr Qt::Key no = Qt::Key_unknown;
    // A row with Enter and a null control presses Enter wherever the window put the focus on
    // opening. A mensaje of "" expects a message of any text, and null expects none at all.
    const Tecla teclas[] = {
        {P::ModificarGuardadas, Qt::Key_M, "CmdOpciones_0", no, nullptr, "frm746", nullptr, 0, false},
        {P::ModificarGuardadas, enter, nullptr, no, nullptr, "frm746", nullptr, 0, false},
        {P::ModificarGuardadas, Qt::Key_S, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true},
        {P::EliminarGuardadas, Qt::Key_E, "CmdOpciones_0", no, nullptr, nullptr, frmModFor::kPreguntaEliminar,
         MsgAnswer::Cancel, false},
        {P::EliminarGuardadas, enter, nullptr, no, nullptr, nullptr, frmModFor::kPreguntaEliminar, MsgAnswer::Cancel,
         false},
        {P::EliminarGuardadas, Qt::Key_S, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true},
        {P::EliminarEnviadas, Qt::Key_E, "CmdOpciones_0", no, nullptr, nullptr, frmModFor::kPreguntaEliminar,
         MsgAnswer::Cancel, false},
        {P::EliminarEnviadas, enter, nullptr, no, nullptr, nullptr, frmModFor::kPreguntaEliminar, MsgAnswer::Cancel,
         false},
        {P::EliminarEnviadas, Qt::Key_S, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true},
        {P::RegistrarOrden, Qt::Key_R, "CmdOpciones_0", no, nullptr, "frm746", nullptr, 0, false},
        {P::RegistrarOrden, Qt::Key_S, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true},
        {P::ImprimirAnexos, Qt::Key_P, "CmdImprimir_0", no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false},
        {P::ImprimirAnexos, Qt::Key_I, "CmdImprimir_1", no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false},
        {P::ImprimirAnexos, enter, nullptr, no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false},
        {P::ImprimirAnexos, Qt::Key_S, "CmdImprimir_2", no, nullptr, nullptr, nullptr, 0, true},
        {P::ImprimirEnviadas, Qt::Key_P, "CmdImprimir_0", no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false},
        {P::ImprimirEnviadas, enter, nullptr, no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false},
        {P::ImprimirEnviadas, Qt::Key_S, "CmdImprimir_2", no, nullptr, nullptr, nullptr, 0, true},
        {P::Inconsistencias, Qt::Key_I, "cmdImprimir", no, nullptr, nullptr, nullptr, 0, false},
        {P::Inconsistencias, Qt::Key_A, "CmdGrabar", no, nullptr, nullptr, nullptr, 0, true},
        {P::Bancos, Qt::Key_S, "CmdSalir", no, nullptr, nullptr, nullptr, 0, true},
        // Enter on a button that has the focus chooses that button.
        {P::ModificarGuardadas, enter, "CmdOpciones_0", no, nullptr, "frm746", nullptr, 0, false, "CmdOpciones_0"},
        {P::ModificarGuardadas, enter, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true, "CmdOpciones_1"},
        {P::RegistrarOrden, enter, "CmdOpciones_0", no, nullptr, "frm746", nullptr, 0, false, "CmdOpciones_0"},
        {P::RegistrarOrden, enter, "CmdOpciones_1", no, nullptr, nullptr, nullptr, 0, true, "CmdOpciones_1"},
        {P::ImprimirAnexos, enter, "CmdImprimir_1", no, nullptr, nullptr, kSinAnexo, MsgAnswer::OK, false,
         "CmdImprimir_1"},
        {P::ImprimirAnexos, enter, "CmdImprimir_2", no, nullptr, nullptr, nullptr, 0, true, "CmdImprimir_2"},
        {P::Inconsistencias, enter, "cmdImprimir", no, nullptr, nullptr, nullptr, 0, false, "cmdImprimir"},
        {P::Bancos, enter, "CmdSalir", no, nullptr, nullptr, nullptr, 0, true, "CmdSalir"},
        {P::Resultado, enter, "cmdAccion_2", no, nullptr, nullptr, nullptr, 0, true, "cmdAccion_2"},
        {P::Formulario, enter, "cmdGeneral_0", no, nullptr, nullptr, "", MsgAnswer::OK, false, "cmdGeneral_0"},
        {P::Resultado, Qt::Key_P, "cmdAccion_0", no, nullptr, nullptr, nullptr, 0, true},
        {P::Resultado, Qt::Key_I, "cmdAccion_1", no, nullptr, nullptr, nullptr, 0, true},
        {P::Resultado, Qt::Key_S, "cmdAccion_2", no, nullptr, nullptr, nullptr, 0, true},
        {P::Acercade, Qt::Key_A, "cmdAceptar", no, nullptr, nullptr, nullptr, 0, true},
        {P::Acercade, enter, nullptr, no, nullptr, nullptr, nullptr, 0, true},
        {P::Principal, Qt::Key_D, "mnuDeclara", Qt::Key_N, "mnuNueva", "frm746", nullptr, 0, false},
        {P::Principal, Qt::Key_D, "mnuDeclara", Qt::Key_M, "mnuModificar", "frmModFor", nullptr, 0, false},
        {P::Principal, Qt::Key_D, "mnuDeclara", Qt::Key_E, "mnuEliminar", "frmModFor", nullptr, 0, false},
        {P::Principal, Qt::Key_D, "mnuDeclara", Qt::Key_I, "mnuImprimir", "frmImprimir", nullptr, 0, false},
        {P::Principal, Qt::Key_D, "mnuDeclara", Qt::Key_S, "mnuSalir", nullptr, nullptr, 0, true},
        {P::Principal, Qt::Key_E, "mnuDeclaraE", Qt::Key_R, "mnuRegistrar", "frmAbrirEnv", nullptr, 0, false},
        {P::Principal, Qt::Key_E, "mnuDeclaraE", Qt::Key_E, "mnuEliminarE", "frmModFor", nullptr, 0, false},
        {P::Principal, Qt::Key_E, "mnuDeclaraE", Qt::Key_I, "mnuImprimirE", "frmImprimir", nullptr, 0, false},
        {P::Principal, Qt::Key_C, "mnuConsultas", Qt::Key_B, "mnuBancos", "frmBancos", nullptr, 0, false},
        {P::Principal, Qt::Key_A, "mnuayuda", Qt::Key_C, "mnuContenido", nullptr, "", MsgAnswer::OK, false},
        {P::Principal, Qt::Key_A, "mnuayuda", Qt::Key_A, "mnuAcerca", "frmAcercade", nullptr, 0, false},
    };
    // Each row opens a fresh fixture and window, so a window closed or a message left pending by
    // one row cannot affect the next.
    for (const Tecla& t : teclas) {
        // For the row Principal, Qt::Key_D, mnuNueva the trace ends in " Alt+D then mnuNueva",
        // since QKeySequence(Qt::Key_D) renders as "D".
        SCOPED_TRACE(std::string(nombre(t.pantalla)) + " " +
                     (t.tecla == enter ? std::string("Enter") : "Alt+" + QKeySequence(t.tecla).toString().toStdString()) +
                     (t.accion ? std::string(" then ") + t.accion : std::string()) +
                     (t.enfoca ? std::string(" on ") + t.enfoca : std::string()));
        Teclado f;
        std::unique_ptr<QWidget> w = f.abre(t.pantalla);
        w->show();
        // Key clicks go to the focus widget, which exists only in an active window, so the row
        // cannot go on without activation.
        ASSERT_TRUE(activate(w.get()));
        // Enter is pressed where the window puts the focus when it opens.
        if (t.enfoca) {
            auto* destino = w->findChild<QWidget*>(QString::fromLatin1(t.enfoca));
            ASSERT_NE(destino, nullptr) << t.enfoca;
            // Focus is given with the Tab reason, as a user tabbing to the button would.
            destino->setFocus(Qt::TabFocusReason);
        }
        if (t.tecla == enter) {
            // Focus can arrive after activate returns, so the test waits for it. When enfoca is
            // set, the focus must also be on that very button before Enter is pressed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return foco() != nullptr && (!t.enfoca || foco()->objectName() == t.enfoca); }))
                << "the focus is on " << nombreFoco();
        }
        // Screens asked for by the main window are recorded in pantallasPrincipal; those asked for
        // by every other screen are recorded in screens.
        RecordingScreens& pantallas = t.pantalla == P::Principal ? f.pantallasPrincipal : f.screens;
        // The expectation is registered before the key is pressed, since the message may be shown
        // while keyClick is still running. An empty text becomes nullopt, meaning any text.
        if (t.mensaje) f.messages.expect(*t.mensaje ? std::optional<std::string>(t.mensaje) : std::nullopt, t.respuesta);

        QPushButton* boton = nullptr;
        std::optional<QSignalSpy> pulsado;
        // Only plain button rows get a click spy; in menu rows, control names the QMenu instead.
        if (t.control && !t.accion) {
            boton = w->findChild<QPushButton*>(QString::fromLatin1(t.control));
            ASSERT_NE(boton, nullptr) << t.control;
            pulsado.emplace(boton, &QPushButton::clicked);
        }
        // Enter goes to the focus widget itself. Alt+key goes to the focus widget, or to the
        // window when nothing has focus.
        if (t.tecla == enter)
            QTest::keyClick(foco(), enter);
        else
            QTest::keyClick(foco() ? foco() : w.get(), t.tecla, Qt::AltModifier);

        // Exactly one click shows the key reached the button once and only once.
        if (pulsado) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pulsado->count() == 1; })) << "the focus is on " << nombreFoco();
        }
        // The Alt key must open the named menu. Then the item's key, pressed inside the menu, must
        // trigger the action once and close the menu.
        if (t.accion) {
            auto* menu = w->findChild<QMenu*>(QString::fromLatin1(t.control));
            ASSERT_NE(menu, nullptr) << t.control;
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << "the menu did not open";
            auto* accion = w->findChild<QAction*>(QString::fromLatin1(t.accion));
            ASSERT_NE(accion, nullptr) << t.accion;
            QSignalSpy elegida(accion, &QAction::triggered);
            QTest::keyClick(menu, t.item);
            EXPECT_TRUE(QTest::qWaitFor([&] { return elegida.count() == 1; }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
        }
        // When a screen is expected, the factory must get exactly one request, for that screen;
        // otherwise it must get none.
        if (t.pantallaPedida) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pantallas.requests.size() == 1u; }));
            if (!pantallas.requests.empty()) {
                EXPECT_EQ(pantallas.requests.back().screen, t.pantallaPedida);
            }
        } else {
            EXPECT_TRUE(pantallas.requests.empty());
        }
        // Only mnuSalir is checked for ending the program, with exit code 0 recorded by the
        // fixture.
        if (t.accion && std::string(t.accion) == "mnuSalir") {
            EXPECT_EQ(f.finPrograma, std::optional<int>(0));
        }
        // Every expected message must have been shown, and none may remain pending.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0u; }));
        // The streamed text is evaluated only when the expectation fails, so front() is reached
        // only when the list has an entry.
        EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
        // Rows marked cierra must see the window hidden within the wait; all other rows must leave
        // it visible.
        if (t.cierra) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); })) << "the window stays open";
        } else {
            EXPECT_TRUE(w->isVisible());
        }
        // Hidden before the window is destroyed at the end of the iteration, as in the clash test.
        w->hide();
    }
}

