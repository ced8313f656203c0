// Tab, Shift+Tab and Ctrl+Tab pressed as a person presses them, with the window active:
// Tab leaves a grid as it leaves any other control, so that what a chooser acts on is the
// row the person chose; the print dialog's options are reached and chosen by keyboard;
// Ctrl+Tab turns the form's tabs wherever the focus is.
#include "TodasLasPantallas.h"

#include "../shell_ui/WindowActivation.h"

#include "GridModel.h"
#include "frm746.h"
#include "frmImprimir.h"
#include "frmModFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

QWidget* foco() { return QApplication::focusWidget(); }

// The focus widget's name; a tab control's bar goes by the control's name.
std::string nombreFoco()
{
    QWidget* w = foco();
    if (!w) return "<none>";
    if (qobject_cast<QTabBar*>(w) && qobject_cast<QTabWidget*>(w->parentWidget())) w = w->parentWidget();
    return w->objectName().toStdString();
}

// Presses a key where the focus is; answers whether the focus then comes to `destino`.
bool pulsa(Qt::Key tecla, const char* destino, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(foco(), tecla, mods);
    return QTest::qWaitFor([destino] { return nombreFoco() == destino; });
}

bool tab(const char* destino) { return pulsa(Qt::Key_Tab, destino); }
bool shiftTab(const char* destino) { return pulsa(Qt::Key_Backtab, destino, Qt::ShiftModifier); }

int cabRows(Database& db, const char* ruc)
{
    return static_cast<int>(*db.queryInt("SELECT count(*) FROM CAB WHERE Doc_id_d = ?1 AND Periodo = '2010'", ruc));
}

struct Rejilla {
    const char* ventana;
    Pantalla pantalla;
    const char* grilla;
    int pestana;            // the form's tab that shows the grid; -1 for a window without tabs
    const char* siguiente;  // where Tab takes the focus from the grid
    const char* anterior;   // where Shift+Tab takes it
};

std::ostream& operator<<(std::ostream& o, const Rejilla& r) { return o << r.ventana; }

class TabLeavesTheGrid : public ::testing::TestWithParam<Rejilla> {};

// From a grid on its last row, Tab goes to the next control and Shift+Tab back to the
// grid, then Shift+Tab to the control before it and Tab back: the current cell never moves.
TEST_P(TabLeavesTheGrid, TheCurrentRowStaysAndTheFocusMovesOn)
{
    const Rejilla& r = GetParam();
    TodasLasPantallas f;
    // Two declarations in the saved lists, two sendings in the sent ones.
    f.state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                      "(6, '20603451288', '2010', '0747', 0)");
    f.state.db().exec("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, estado, fec_env, control) "
                      "VALUES (6, '20102998767', '2009', '0747', '002', 1, '2010-04-02 09:10:00', '87654321')");
    std::unique_ptr<QWidget> w = f.abre(r.pantalla);
    if (r.pestana >= 0) static_cast<frm746*>(w.get())->SSTab1()->setCurrentIndex(r.pestana);
    w->show();
    ASSERT_TRUE(activate(w.get()));
    auto* grilla = w->findChild<QTableView*>(QString::fromLatin1(r.grilla));
    ASSERT_NE(grilla, nullptr);
    ASSERT_GT(grilla->model()->rowCount(), 0);
    grilla->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grilla->hasFocus(); }));
    // The person goes to the last row, as the arrows move within the grid.
    for (int fila = grilla->currentIndex().row(); fila + 1 < grilla->model()->rowCount(); ++fila) {
        QTest::keyClick(grilla, Qt::Key_Down);
        ASSERT_EQ(grilla->currentIndex().row(), fila + 1);
    }
    const QModelIndex elegida = grilla->currentIndex();
    ASSERT_TRUE(elegida.isValid());

    EXPECT_TRUE(tab(r.siguiente)) << "Tab left the focus on " << nombreFoco();
    EXPECT_EQ(grilla->currentIndex(), elegida) << "after Tab";
    EXPECT_TRUE(shiftTab(r.grilla)) << "Shift+Tab left the focus on " << nombreFoco();
    EXPECT_TRUE(shiftTab(r.anterior)) << "Shift+Tab left the focus on " << nombreFoco();
    EXPECT_EQ(grilla->currentIndex(), elegida) << "after Shift+Tab";
    EXPECT_TRUE(tab(r.grilla)) << "Tab left the focus on " << nombreFoco();
    EXPECT_EQ(grilla->currentIndex(), elegida) << "back in the grid";
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    w->hide();
}

using P = Pantalla;
INSTANTIATE_TEST_SUITE_P(
    EveryGrid, TabLeavesTheGrid,
    ::testing::Values(
        Rejilla{"frmModFor modify", P::ModificarGuardadas, "GrdContrib", -1, "CmdOpciones_0", "CmdOpciones_1"},
        Rejilla{"frmModFor delete", P::EliminarGuardadas, "GrdContrib", -1, "CmdOpciones_0", "CmdOpciones_1"},
        Rejilla{"frmModFor delete sent", P::EliminarEnviadas, "GrdContrib", -1, "CmdOpciones_0", "CmdOpciones_1"},
        Rejilla{"frmAbrirEnv", P::RegistrarOrden, "grdContrib", -1, "CmdOpciones_0", "CmdOpciones_1"},
        // Tab comes into the options at the first of them, Shift+Tab at the last; the
        // arrows then choose (see the print dialog's test below).
        Rejilla{"frmImprimir", P::ImprimirAnexos, "grdContrib", -1, "OptImp_0", "CmdImprimir_2"},
        Rejilla{"frmImprimir sent", P::ImprimirEnviadas, "grdContrib", -1, "OptImp_0", "CmdImprimir_2"},
        Rejilla{"frmBancos", P::Bancos, "grdBancos", -1, "CmdSalir", "CmdSalir"},
        Rejilla{"frm746 second category", P::Formulario, "gridSegunda", 1, "cmd2daCateg_0", "SSTab1"},
        Rejilla{"frm746 third category", P::Formulario, "gridTercera", 2, "cmd3raCateg_0", "SSTab1"},
        Rejilla{"frm746 dividends", P::Formulario, "gridDiv", 3, "cmdDiv_0", "SSTab1"},
        Rejilla{"frm746 other income", P::Formulario, "GridNoDom", 5, "cmdNoDomiciliados_0", "SSTab1"}),
    [](const ::testing::TestParamInfo<Rejilla>& i) {
        std::string n = i.param.ventana;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// A keyboard user of "Eliminar Formularios" with two declarations reaches "&Eliminar" by
// Tab: eight of them go round the grid and the two buttons, and the declaration deleted is
// the one that was current, the first, and only it.
TEST(TabLeavesTheGrid, EightTabsThenEliminarDeleteTheCurrentDeclaration)
{
    ScreensFixture f;
    f.state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                      "(6, '20603451288', '2010', '0747', 0)");
    f.state.gOperacion = 3;
    f.state.gEnviadas = false;
    frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
    ASSERT_EQ(chooser.Dta1()->rowCount(), 2);
    chooser.show();
    ASSERT_TRUE(activate(&chooser));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.GrdContrib()->hasFocus(); }));
    ASSERT_EQ(chooser.Dta1()->currentRow(chooser.GrdContrib()), 0);
    ASSERT_EQ(chooser.Dta1()->storedText(0, 0), "20501234011");

    for (int i = 0; i < 8; ++i) QTest::keyClick(foco(), Qt::Key_Tab);
    EXPECT_EQ(nombreFoco(), "CmdOpciones_1");
    EXPECT_EQ(chooser.Dta1()->currentRow(chooser.GrdContrib()), 0);
    f.messages
        .expectBox({frmModFor::kPreguntaEliminar, "Eliminar Formulario", MsgIcon::Exclamation, MsgButtons::OKCancel, 2},
                   MsgAnswer::OK)
        .expectBox({frmModFor::kConfirmaEliminar, "Eliminar Formularios", MsgIcon::Question, MsgButtons::YesNo, 2},
                   MsgAnswer::Yes);
    QTest::keyClick(foco(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.messages.pending() == 0u; }));
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    EXPECT_EQ(cabRows(f.state.db(), "20501234011"), 0);
    EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM DET WHERE Doc_id_d = '20501234011'"), 0);
    EXPECT_EQ(cabRows(f.state.db(), "20603451288"), 1);
    EXPECT_EQ(chooser.Dta1()->rowCount(), 1);
}

// In the print dialog Tab goes from the list to the options, the annexes and the three
// buttons, and back to the list; the arrows choose an option, the space bar ticks an
// annex; the declaration printed stays the one chosen in the list.
TEST(TabLeavesTheGrid, ThePrintDialogsOptionsAreReachedAndChosenByKeyboard)
{
    TodasLasPantallas f;
    f.state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                      "(6, '20603451288', '2010', '0747', 0)");
    f.state.gEnviadas = false;
    frmImprimir dialogo(f.state, f.messages, &TodasLasPantallas::sinReporte, &f.mainWindow);
    ASSERT_EQ(dialogo.Dta1()->rowCount(), 2);
    dialogo.show();
    ASSERT_TRUE(activate(&dialogo));
    QTableView* lista = dialogo.grdContrib();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->hasFocus(); }));
    QTest::keyClick(lista, Qt::Key_Down);
    ASSERT_EQ(dialogo.Dta1()->currentRow(lista), 1);
    const std::string ruc = f.state.gRuc;
    ASSERT_EQ(ruc, dialogo.Dta1()->storedText(1, 0));

    // "Declaración" is chosen: the annexes are closed, Tab passes them by.
    ASSERT_TRUE(tab("OptImp_0")) << nombreFoco();
    EXPECT_EQ(dialogo.gCodRep(), "ZRB001");
    EXPECT_TRUE(tab("CmdImprimir_0")) << nombreFoco();
    EXPECT_TRUE(shiftTab("OptImp_0")) << nombreFoco();
    // The arrows choose among the three options.
    EXPECT_TRUE(pulsa(Qt::Key_Down, "OptImp_1")) << nombreFoco();
    EXPECT_TRUE(dialogo.OptImp(1)->isChecked());
    EXPECT_EQ(dialogo.gCodRep(), "ZRB003");
    EXPECT_TRUE(pulsa(Qt::Key_Down, "OptImp_2")) << nombreFoco();
    EXPECT_TRUE(dialogo.OptImp(2)->isChecked());
    EXPECT_EQ(dialogo.gCodRep(), "ZRB004");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(dialogo.chkAnexos(i)->isEnabled()) << i;
    // Each annex in turn, ticked with the space bar.
    for (int i = 0; i < 4; ++i) {
        const std::string anexo = "chkAnexos_" + std::to_string(i);
        ASSERT_TRUE(tab(anexo.c_str())) << nombreFoco();
        QTest::keyClick(foco(), Qt::Key_Space);
        EXPECT_TRUE(dialogo.chkAnexos(i)->isChecked()) << anexo;
    }
    QTest::keyClick(foco(), Qt::Key_Space);
    EXPECT_FALSE(dialogo.chkAnexos(3)->isChecked());
    for (const char* boton : {"CmdImprimir_0", "CmdImprimir_1", "CmdImprimir_2"}) EXPECT_TRUE(tab(boton)) << nombreFoco();
    EXPECT_TRUE(tab("grdContrib")) << nombreFoco();
    // Back to "Declaración": the annexes close and lose their ticks.
    EXPECT_TRUE(shiftTab("CmdImprimir_2")) << nombreFoco();
    for (const char* atras : {"CmdImprimir_1", "CmdImprimir_0", "chkAnexos_3", "chkAnexos_2", "chkAnexos_1",
                              "chkAnexos_0", "OptImp_2"})
        EXPECT_TRUE(shiftTab(atras)) << nombreFoco();
    EXPECT_TRUE(pulsa(Qt::Key_Up, "OptImp_1")) << nombreFoco();
    EXPECT_TRUE(pulsa(Qt::Key_Up, "OptImp_0")) << nombreFoco();
    EXPECT_TRUE(dialogo.OptImp(0)->isChecked());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(dialogo.chkAnexos(i)->isEnabled()) << i;
        EXPECT_FALSE(dialogo.chkAnexos(i)->isChecked()) << i;
    }
    EXPECT_EQ(dialogo.Dta1()->currentRow(lista), 1);
    EXPECT_EQ(f.state.gRuc, ruc);
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
}

// Ctrl+Tab and Ctrl+Shift+Tab as a keyboard sends them: Ctrl+Shift+Tab comes as Backtab
// where Shift turns Tab into it, and as Tab with Shift held where it does not.
struct TeclaDePestana {
    const char* nombre;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
};
const TeclaDePestana kAdelante{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier};
const TeclaDePestana kAtras[] = {{"Ctrl+Shift+Tab (Backtab)", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                                 {"Ctrl+Shift+Tab (Tab)", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}};

// A control of the form with the focus on it, and where each key takes the form from there.
struct Desde {
    const char* control; // "SSTab1": the tab bar
    int pestana;         // the tab on show while it has the focus
    int adelante;        // the tab Ctrl+Tab turns to
    int atras;           // the tab Ctrl+Shift+Tab turns to
};

// Each key pressed from the control itself, the form showing the tab `desde`: the form
// then shows `hacia`.
void turnaDesde(QWidget* form, QTabWidget* pestanas, const Desde& d, const TeclaDePestana& t, int hacia)
{
    SCOPED_TRACE(std::string(d.control) + " on tab " + std::to_string(d.pestana) + ", " + t.nombre);
    pestanas->setCurrentIndex(d.pestana);
    QWidget* control = std::string(d.control) == "SSTab1" ? pestanas->tabBar()
                                                          : form->findChild<QWidget*>(QString::fromLatin1(d.control));
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); })) << nombreFoco();
    QTest::keyClick(control, t.tecla, t.mods);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pestanas->currentIndex() == hacia; }))
        << "the form shows tab " << pestanas->currentIndex() << ", not " << hacia;
}

void turnaDesdeCadaControl(QWidget* form, QTabWidget* pestanas, std::initializer_list<Desde> desde)
{
    for (const Desde& d : desde) {
        turnaDesde(form, pestanas, d, kAdelante, d.adelante);
        for (const TeclaDePestana& t : kAtras) turnaDesde(form, pestanas, d, t, d.atras);
    }
}

// Ctrl+Tab turns to the next tab of the form and Ctrl+Shift+Tab to the one before, each
// pressed wherever the focus is in the form: a box, a grid, the tab bar, the three buttons
// under the tabs; from the first tab back to the last.
TEST(CtrlTab, TurnsTheFormsTabWhereverTheFocusIs)
{
    TodasLasPantallas f;
    std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
    auto* form = static_cast<frm746*>(w.get());
    QTabWidget* pestanas = form->SSTab1();
    w->show();
    ASSERT_TRUE(activate(w.get()));
    ASSERT_EQ(pestanas->count(), 7);
    for (int i = 0; i < pestanas->count(); ++i) ASSERT_TRUE(pestanas->isTabEnabled(i)) << i;
    turnaDesdeCadaControl(form, pestanas,
                          {{"txtTelefono", 0, 1, 6}, {"SSTab1", 1, 2, 0}, {"SSTab1", 0, 1, 6}, {"gridSegunda", 1, 2, 0},
                           {"cmdGeneral_0", 1, 2, 0}, {"cmdGeneral_1", 1, 2, 0}, {"cmdGeneral_2", 1, 2, 0},
                           {"cmdGeneral_0", 0, 1, 6}, {"cmdGeneral_1", 0, 1, 6}, {"cmdGeneral_2", 0, 1, 6},
                           {"cmdGeneral_2", 4, 5, 3}});
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    w->hide();
}

// A new declaration of 2011 has the second category's tabs (1 and 3) closed: Ctrl+Tab and
// Ctrl+Shift+Tab pass them by, from a button as from a box or the tab bar.
TEST(CtrlTab, PassesTheClosedTabsBy)
{
    TodasLasPantallas f;
    std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
    auto* form = static_cast<frm746*>(w.get());
    QTabWidget* pestanas = form->SSTab1();
    w->show();
    ASSERT_TRUE(activate(w.get()));
    TodasLasPantallas::identificaNueva(form);
    form->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2011"));
    for (int i = 0; i < pestanas->count(); ++i) ASSERT_EQ(pestanas->isTabEnabled(i), i != 1 && i != 3) << i;
    turnaDesdeCadaControl(form, pestanas,
                          {{"cmdGeneral_1", 0, 2, 6}, {"cmdGeneral_2", 2, 4, 0}, {"cmdGeneral_0", 4, 5, 2},
                           {"txtTelefono", 0, 2, 6}, {"SSTab1", 2, 4, 0}});
    EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
    w->hide();
}

} // namespace
