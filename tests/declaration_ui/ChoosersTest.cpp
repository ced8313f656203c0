// The declaration chooser and the sent-declaration chooser driven as a person does.
#include "ScreensFixture.h"

#include "../controls/PixelContrast.h"
#include "../shell_ui/WindowActivation.h"

#include "ArranqueQt.h"
#include "GridModel.h"
#include "SelectorDeclaraciones.h"
#include "frmAbrirEnv.h"
#include "frmModFor.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Finds a descendant widget by object name. A missing one records a non-fatal failure naming it
// and comes back as null, so the test goes on to its next check.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Counts the CAB rows for one document id and period. A count(*) query always yields one row, so
// the answer is read out of queryInt's optional without a check.
int cabRows(Database& db, const char* ruc, const char* periodo)
{
    return static_cast<int>(*db.queryInt("SELECT count(*) FROM CAB WHERE Doc_id_d = ?1 AND Periodo = ?2", ruc, periodo));
}

// Adds two CAB rows for period 2010 to what ScreensFixture already stores, one with Estado 9 and
// one with 0. The delete test counts three saved rows with them.
struct Chooser : ScreensFixture {
    Chooser()
    {
        state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                        "(6, '20102998767', '2010', '0747', 9), (6, '20603451288', '2010', '0747', 0)");
    }
};

TEST(frmModFor, DeleteModeAsksTwiceAndDeletesOnlyTheChosenDeclaration)
{
    Chooser f;
    // Operation 3 with gEnviadas false puts the chooser in its delete mode over saved
    // declarations. The title, button caption, label and frame caption checked below all follow
    // from this.
    f.state.gOperacion = 3;
    f.state.gEnviadas = false;
    frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(chooser.windowTitle(), "Eliminar Formularios");
    EXPECT_EQ(child<QPushButton>(&chooser, "CmdOpciones_0")->text(), "&Eliminar");
    EXPECT_EQ(child<QLabel>(&chooser, "Label1_0")->text(), QString::fromUtf8("Seleccione la Declaración que desea eliminar :"));
    EXPECT_EQ(child<QGroupBox>(&chooser, "fradecreg")->title(), "Declaraciones Registradas");
    auto* grid = child<QTableView>(&chooser, "GrdContrib");
    ASSERT_EQ(chooser.Dta1()->rowCount(), 3);
    // In the saved list column 4 shows and columns 5 to 10 stay hidden. The sent list below hides
    // 4 and shows 6 instead.
    EXPECT_FALSE(grid->isColumnHidden(4));
    for (int hidden : {5, 6, 7, 8, 9, 10}) EXPECT_TRUE(grid->isColumnHidden(hidden)) << hidden;

    // The second row: ÑANDÚ 2010 is first (by number); 20501234011 second.
    chooser.Dta1()->setCurrentRow(grid, 1);
    // Choosing a row copies that row's id and period into the shared state and its name into the
    // status bar before any button is pressed.
    EXPECT_EQ(f.state.gRuc, "20501234011");
    EXPECT_EQ(f.state.gPeriodo, "2010");
    EXPECT_EQ(f.barra->numdoc(), "20501234011");
    EXPECT_EQ(f.barra->razonsocial(), "ADMINISTRADORA DE FONDOS ZORBA S.A.");

    // The two prompts of a deletion, an OK/Cancel one and then a Yes/No one. Each expected box
    // must match what the chooser shows, in the order it shows them.
    const MessageBoxRequest first{frmModFor::kPreguntaEliminar, "Eliminar Formulario", MsgIcon::Exclamation,
                                  MsgButtons::OKCancel, 2};
    const MessageBoxRequest second{frmModFor::kConfirmaEliminar, "Eliminar Formularios", MsgIcon::Question,
                                   MsgButtons::YesNo, 2};
    // Cancel, then No: nothing deleted. Enter on the grid acts as the button.
    f.messages.expectBox(first, MsgAnswer::Cancel);
    QTest::mouseClick(child<QPushButton>(&chooser, "CmdOpciones_0"), Qt::LeftButton);
    // Answers queue in call order: OK goes to the first prompt and No to the second. Cancel on the
    // first prompt never reaches the second, so only one answer was queued for the click above.
    f.messages.expectBox(first, MsgAnswer::OK).expectBox(second, MsgAnswer::No);
    // Return on the grid takes the same path as the first button. With No at the second prompt the
    // row is still there afterwards.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cabRows(f.state.db(), "20501234011", "2010"), 1);

    f.messages.expectBox(first, MsgAnswer::OK).expectBox(second, MsgAnswer::Yes);
    // A double-click is the third way in. The signal is emitted directly, so row geometry plays no
    // part.
    emit grid->doubleClicked(chooser.Dta1()->index(1, 0));
    // No shown box differed from its expectation, and every queued answer was used.
    EXPECT_TRUE(f.messages.failures().empty());
    EXPECT_EQ(f.messages.pending(), 0u);
    EXPECT_EQ(cabRows(f.state.db(), "20501234011", "2010"), 0);
    // The deletion also clears the DET and F747ZORBATE2 rows of that id. The other 2010
    // declaration keeps its CAB row.
    EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM DET WHERE Doc_id_d = '20501234011'"), 0);
    EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE doc_id_d = '20501234011'"), 0);
    EXPECT_EQ(cabRows(f.state.db(), "20102998767", "2010"), 1);
    // The list reloads after the deletion: 3 rows become 2.
    EXPECT_EQ(chooser.Dta1()->rowCount(), 2);

    // Salir empties the status bar.
    QTest::mouseClick(child<QPushButton>(&chooser, "CmdOpciones_1"), Qt::LeftButton);
    // The second button empties the status bar and unloads the chooser.
    EXPECT_EQ(f.barra->numdoc(), "");
    EXPECT_TRUE(ScreenFactory::isUnloaded(&chooser));
}

TEST(frmModFor, ModifyOpensTheFormForTheChosenRowAndComesBackToIt)
{
    Chooser f;
    // Operation 2 is the modify mode, whose first button opens the chosen declaration's form.
    f.state.gOperacion = 2;
    frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(chooser.windowTitle(), "Modificar Formulario");
    EXPECT_EQ(chooser.CmdOpciones(0)->text(), "&Modificar");
    chooser.Dta1()->setCurrentRow(chooser.GrdContrib(), 2);
    bool disabledWhileOpen = false;
    // The stub stands for the form while it is shown. It records whether the chooser was disabled
    // meanwhile, adds a declaration as a saving form would, and answers 0 as the form's result.
    f.screens.onShow = [&](const std::string&, QWidget*) {
        disabledWhileOpen = !chooser.isEnabled();
        // The form saved another declaration meanwhile: the list grows before the chosen row.
        f.state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                          "(6, '20603451288', '2011', '0747', 0)");
        return std::optional<int>(0);
    };
    chooser.CmdOpciones(0)->click();
    // Exactly one screen was asked for: a fresh frm746, carrying a state in which the operation
    // stays 2, gFormCargado is false and the id and name are those of row 2.
    ASSERT_EQ(f.screens.requests.size(), 1u);
    const auto& r = f.screens.requests[0];
    EXPECT_EQ(r.screen, "frm746");
    EXPECT_TRUE(r.fresh);
    EXPECT_EQ(r.state.gOperacion, 2);
    EXPECT_FALSE(r.state.gFormCargado);
    EXPECT_EQ(r.state.gRuc, "20603451288");
    EXPECT_EQ(r.state.gNombre, QString::fromUtf8("FIDUCIARIA DEL PACÍFICO S.A.").toStdString());
    EXPECT_TRUE(disabledWhileOpen);
    // Once the form returns, the chooser is enabled again, reloaded to four rows, and still has
    // row 2 current.
    EXPECT_TRUE(chooser.isEnabled());
    EXPECT_EQ(chooser.Dta1()->rowCount(), 4);
    EXPECT_EQ(chooser.Dta1()->currentRow(chooser.GrdContrib()), 2);
}

TEST(frmModFor, SentListDeletesOneSending)
{
    // The plain fixture, without the Chooser rows, holds a single sent declaration.
    ScreensFixture f;
    f.state.gOperacion = 3;
    f.state.gEnviadas = true;
    frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(chooser.fradecreg()->title(), "Declaraciones Enviadas");
    ASSERT_EQ(chooser.Dta1()->rowCount(), 1);
    EXPECT_TRUE(chooser.GrdContrib()->isColumnHidden(4));
    EXPECT_FALSE(chooser.GrdContrib()->isColumnHidden(6));
    // Column 6 of the sent list shows a date as dd/mm/yyyy.
    EXPECT_EQ(chooser.Dta1()->text(0, 6), "20/03/2010");
    // Any text is accepted for the two boxes here; only the answers OK then Yes are given.
    f.messages.expect(std::nullopt, MsgAnswer::OK).expect(std::nullopt, MsgAnswer::Yes);
    chooser.CmdOpciones(0)->click();
    // Deleting a sending first takes the correlative of the chosen row into the state, then
    // empties HCAB and HDET.
    EXPECT_EQ(f.state.gCorrel, "001");
    EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM HCAB"), 0);
    EXPECT_EQ(*f.state.db().queryInt("SELECT count(*) FROM HDET"), 0);
    EXPECT_EQ(chooser.Dta1()->rowCount(), 0);
    // The first button does nothing on an emptied list.
    chooser.CmdOpciones(0)->click();
    EXPECT_TRUE(f.messages.failures().empty());
}

TEST(frmAbrirEnv, RegistrarOpensTheSentViewOfTheChosenSendingAndSalirLeavesIt)
{
    ScreensFixture f;
    f.state.gOperacion = 2;
    f.state.gEnviadas = true;
    // With gRegistraOrden set, the sent-declaration chooser is titled for registering an order
    // number and fills the status bar from its first row.
    f.state.gRegistraOrden = true;
    frmAbrirEnv chooser(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_EQ(chooser.windowTitle(), QString::fromUtf8("Registrar número de orden"));
    ASSERT_EQ(chooser.DtaNew()->rowCount(), 1);
    EXPECT_TRUE(chooser.grdContrib()->isColumnHidden(7));
    EXPECT_TRUE(chooser.grdContrib()->isColumnHidden(8));
    EXPECT_EQ(f.barra->numdoc(), "20102998767");
    EXPECT_EQ(f.barra->formulario(), "0747");

    // Alt+R is the first button's mnemonic. Where a platform ignores it no request is made, and
    // the click below stands in for it.
    QTest::keyClick(&chooser, Qt::Key_R, Qt::AltModifier);
    if (f.screens.requests.empty()) chooser.CmdOpciones(0)->click(); // platforms without mnemonics
    ASSERT_EQ(f.screens.requests.size(), 1u);
    // The sent view receives the sending's id, period, correlative and control number, with an
    // empty order number and gFormCargado false.
    const auto& r = f.screens.requests[0].state;
    EXPECT_TRUE(r.gRegistraOrden);
    EXPECT_FALSE(r.gFormCargado);
    EXPECT_EQ(r.gRuc, "20102998767");
    EXPECT_EQ(r.gPeriodo, "2009");
    EXPECT_EQ(r.gCorrel, "001");
    EXPECT_EQ(r.gControl, "12345678");
    EXPECT_EQ(r.gNorden, "");

    chooser.CmdOpciones(1)->click();
    // The second button leaves the chooser and clears gRegistraOrden in the shared state.
    EXPECT_FALSE(f.state.gRegistraOrden);
    EXPECT_TRUE(f.messages.failures().empty());
}

TEST(frmAbrirEnv, AnEmptyListDisablesTheGridAndRegistrarDoesNothing)
{
    // Built with this argument, the fixture gives the chooser no sendings. The grid is then
    // disabled, and the first button asks for no screen.
    ScreensFixture f("RVEGA");
    frmAbrirEnv chooser(f.state, f.messages, f.screens, &f.mainWindow);
    EXPECT_FALSE(chooser.grdContrib()->isEnabled());
    chooser.CmdOpciones(0)->click();
    EXPECT_TRUE(f.screens.requests.empty());
}

// Every column on show of either chooser, saved or sent, shows its whole caption and
// values: the chooser keeps its own size, and where its columns need more room than its
// grid has, each column scrolls into view whole, behind neither the grid's edge nor a
// scroll bar.
TEST(frmAbrirEnv, EveryColumnAndStateOfTheChoosersShowsWhole)
{
    Chooser f;
    // Shows the chooser so its layout is real, then checks that every header and cell shows whole.
    // It then scrolls each visible column into view in turn and requires its section to lie
    // between the viewport's left edge and its width.
    const auto everyColumnInView = [](QDialog& chooser, const char* name) {
        chooser.show();
        auto* grid = child<QTableView>(&chooser, name);
        ASSERT_GT(grid->model()->rowCount(), 0);
        everyHeaderShowsWhole(grid);
        everyTranslatedCellShowsWhole(grid);
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            grid->scrollTo(grid->model()->index(0, c));
            const std::string caption = grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            EXPECT_GE(header->sectionViewportPosition(c), 0) << name << ": " << caption;
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), grid->viewport()->width())
                << name << ": " << caption;
        }
        chooser.hide();
    };
    f.state.gOperacion = 2;
    // Covers both lists of frmModFor in modify mode, saved and sent, and then the grid of
    // frmAbrirEnv.
    for (bool enviadas : {false, true}) {
        f.state.gEnviadas = enviadas;
        frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
        everyColumnInView(chooser, "GrdContrib");
    }
    frmAbrirEnv sent(f.state, f.messages, f.screens, &f.mainWindow);
    everyColumnInView(sent, "grdContrib");
}

// A picture as drawn on a plain back in `celda` (the back is its commonest colour): its
// outline, each pixel of it beside the back, and how many of those stand 3:1 from the back.
struct Contorno {
    // The number of outline pixels: those of the picture touching the background on at least one
    // side.
    int pixeles = 0;
    // How many outline pixels stand at least 3:1 from the background.
    int claros = 0;
    // The lowest and highest ratio met. They start at the far ends of the ratio range, so the
    // first outline pixel sets both.
    double menor = 21.0, mayor = 1.0;
};

// Takes the background as the cell's commonest colour and visits every pixel of the cell. A pixel
// of another colour counts as outline when one of its four neighbours inside the cell is
// background; neighbours outside the cell are ignored. A lone dot surrounded by background
// therefore counts as one outline pixel.
Contorno contornoDeFigura(const QImage& imagen, const QRect& celda)
{
    const QRgb fondo = drawn(imagen, celda).background;
    Contorno c;
    for (int y = celda.top(); y <= celda.bottom(); ++y)
        for (int x = celda.left(); x <= celda.right(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            if (p == fondo) continue;
            bool borde = false;
            for (const QPoint v : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                borde = borde || (celda.contains(v) && imagen.pixel(v) == fondo);
            if (!borde) continue;
            const double r = ratio(p, fondo);
            ++c.pixeles;
            if (r >= 3.0) ++c.claros;
            c.menor = std::min(c.menor, r);
            c.mayor = std::max(c.mayor, r);
        }
    return c;
}

// The state picture of the chosen row, as the grid draws it on the row's highlight: its
// outline stands 3:1 from the highlight all round, so its shape is seen there as on any
// other row; under the desktop's palette and two dark ones, at each scale (the scales'
// child processes run it), for each state, the row chosen by the arrows.
TEST(Escalas, TheStatePictureStandsOutOnTheChosenRowsHighlight)
{
    // Each palette is set before the fixture and chooser are built, so the grid draws under it
    // from the start.
    ArranqueQt arranque(*qApp);
    const QPalette escritorio = QApplication::palette();
    const std::pair<const char*, QPalette> paletas[] = {
        {"default", escritorio}, {"dark", darkPalette()}, {"darker", darkerPalette()}};
    for (const auto& paleta : paletas) {
        SCOPED_TRACE(std::string(paleta.first) + " palette");
        QApplication::setPalette(paleta.second);
        Chooser f;
        f.state.gOperacion = 2;
        frmModFor chooser(f.state, f.messages, f.screens, &f.mainWindow);
        chooser.show();
        ASSERT_TRUE(activate(&chooser));
        auto* grid = child<QTableView>(&chooser, "GrdContrib");
        // The grid takes focus so that the Down key moves its current row.
        grid->setFocus();
        ASSERT_GE(grid->model()->rowCount(), 2);
        for (int fila = 0; fila < grid->model()->rowCount(); ++fila) {
            if (fila > 0) QTest::keyClick(grid, Qt::Key_Down);
            // The current row is followed only once the view reports it, as a person pressing
            // arrows would see it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->currentIndex().row() == fila; }));
            const QModelIndex estado = grid->model()->index(fila, SelectorDeclaraciones::kEstado);
            // The state cell's tooltip names the state for the failure messages.
            const std::string cual = grid->model()->data(estado, Qt::ToolTipRole).toString().toStdString();
            // Grabbing the viewport and converting it to RGB32 makes each pixel() an exact 32-bit
            // colour to compare.
            const QImage imagen = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The cell in the image's pixels (a scaled screen has more of them), within its
            // focus ring's room.
            const QRect celda = QRectF(QPointF(grid->visualRect(estado).topLeft()) * imagen.devicePixelRatio(),
                                       QSizeF(grid->visualRect(estado).size()) * imagen.devicePixelRatio())
                                    .toAlignedRect()
                                    .adjusted(3, 3, -3, -3);
            // With ZEL_CAPTURAS set to a folder, each grabbed image is kept there, named by
            // palette, row and image width.
            if (qEnvironmentVariableIsSet("ZEL_CAPTURAS"))
                imagen.save(QDir(qEnvironmentVariable("ZEL_CAPTURAS"))
                                .filePath(QStringLiteral("estado-%1-%2-%3w.png")
                                              .arg(QString::fromLatin1(paleta.first))
                                              .arg(fila)
                                              .arg(imagen.width())));
            const Contorno c = contornoDeFigura(imagen, celda);
            EXPECT_GT(c.pixeles, 0) << cual << ": no picture drawn";
            // Integer arithmetic: 37 outline pixels need 37*95/100 = 35 of them at 3:1.
            EXPECT_GE(c.claros, c.pixeles * 95 / 100)
                << cual << ": " << c.claros << " of the picture's " << c.pixeles << " outline pixels stand 3:1 from "
                << "the highlight (from " << c.menor << ":1 to " << c.mayor << ":1)";
        }
        chooser.hide();
    }
    // Puts the desktop palette back for the tests that follow.
    QApplication::setPalette(escritorio);
}

} // namespace
