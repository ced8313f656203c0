/*
 * Tests for the page-range dialog frmImpxPag over a fixture whose report file "00000007.PRN" has
 * four pages, with every range the dialog accepts recorded in Dialogo::mostrados by its callback.
 * Values reach the "desde" and "hasta" boxes either directly through setText or as keys and
 * input-method commits through each InputRoutes route. The tests then press button 0 (Preliminar)
 * or button 1 (Cancelar) and check the recorded ranges, focus moves and layout. Each expected
 * message box is registered on f.mensajes before the click. After the click, failures() and
 * pending() show whether it matched and was used up.
 */
#include "ReportFixture.h"

#include "frmImpxPag.h"

#include "../controls/InputRoutes.h"
#include "../controls/Mnemonics.h"

#include <QApplication>
#include <QGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Member order matters: dialogo's initializer reads f.state and f.mensajes, and its callback
// pushes into mostrados, so f and mostrados must be built before dialogo.
struct Dialogo {
    ReportFixture f;
    std::vector<std::pair<std::string, RangoPaginas>> mostrados;
    // The 4 is the report's page count; it shows up in the window title "Impresión de 4 páginas"
    // and caps every accepted range.
    frmImpxPag dialogo{f.state, f.mensajes, "00000007.PRN", 4,
                       [this](const std::string& archivo, const RangoPaginas& r) { mostrados.push_back({archivo, r}); }};

    // Sets both boxes with setText rather than keystrokes, so strings such as "  " or "1.5" reach
    // the range checks exactly as written.
    void escribe(const char* desde, const char* hasta)
    {
        dialogo.txtPagDesde()->setText(QString::fromUtf8(desde));
        dialogo.txtPagHasta()->setText(QString::fromUtf8(hasta));
    }
};

} // namespace

TEST(frmImpxPag, OpensWithItsNoticeAndPageOneToOne)
{
    Dialogo d;
    EXPECT_EQ(d.dialogo.windowTitle(), QStringLiteral("Impresión de 4 páginas"));
    EXPECT_EQ(d.dialogo.txtTotPaginas()->text(), QStringLiteral("4"));
    // The notice leaves blank columns between "contiene" and "página(s)", where the count box is
    // laid over the text.
    EXPECT_TRUE(d.dialogo.Text1()->toPlainText().startsWith(
        QStringLiteral("El   reporte   generado   contiene                  página(s).\n\nSi  su")));
    // The default range is page 1 to page 1, so pressing Preliminar at once previews just the
    // first page.
    EXPECT_TRUE(d.dialogo.cmdAccion(0)->isDefault());

    QTest::mouseClick(d.dialogo.cmdAccion(0), Qt::LeftButton);
    ASSERT_EQ(d.mostrados.size(), 1u);
    EXPECT_EQ(d.mostrados[0].first, "00000007.PRN");
    EXPECT_EQ(d.mostrados[0].second.desde, 1);
    EXPECT_EQ(d.mostrados[0].second.hasta, 1);
}

// The notice shows whole, each line on one line of its box, and the page count stands in
// the gap of its first line, over no other text; the range and the buttons come below.
TEST(frmImpxPag, TheWholeNoticeShowsWithThePageCountInTheGapOfItsFirstLine)
{
    // A one-digit count and a five-digit one, so the count box must fit the widest text this test
    // uses as well as the narrowest.
    for (int paginas : {4, 32767}) {
        SCOPED_TRACE(paginas);
        ReportFixture f;
        frmImpxPag dialogo(f.state, f.mensajes, "00000007.PRN", paginas, {});
        dialogo.show();
        QPlainTextEdit* aviso = dialogo.Text1();
        QWidget* vista = aviso->viewport();
        const QRect dentro = vista->rect();
        const QStringList lineas = QString::fromUtf8(frmImpxPag::kAviso).split(QLatin1Char('\n'));
        ASSERT_EQ(aviso->document()->blockCount(), lineas.size());
        // Where the caret would stand before the character `columna` of line `linea`.
        const auto en = [&](int linea, int columna) {
            // cursorRect gives viewport coordinates, the same space as vista->rect() and the
            // mapped count box below.
            QTextCursor c(aviso->document()->findBlockByNumber(linea));
            c.setPosition(c.block().position() + columna);
            return aviso->cursorRect(c);
        };
        for (int i = 0; i < lineas.size(); ++i) {
            SCOPED_TRACE(lineas[i].toStdString());
            const QRect inicio = en(i, 0);
            const QRect fin = en(i, static_cast<int>(lineas[i].size()));
            // If a line wrapped, its last character's caret would sit lower than its first.
            EXPECT_EQ(inicio.top(), fin.top()); // not wrapped
            EXPECT_TRUE(dentro.contains(inicio.topLeft()));
            EXPECT_TRUE(dentro.contains(fin.bottomLeft()));
        }
        EXPECT_TRUE(dialogo.rect().contains(aviso->geometry()));

        const QString primera = lineas.front();
        // 8 is the length of "contiene"; the gap starts right after that word and ends where
        // "página(s)" begins.
        const int finContiene = static_cast<int>(primera.indexOf(QStringLiteral("contiene")) + 8);
        const int inicioPaginas = static_cast<int>(primera.indexOf(QStringLiteral("página(s)")));
        const QRect hueco(en(0, finContiene).topLeft(), en(0, inicioPaginas).bottomLeft());
        QLineEdit* total = dialogo.txtTotPaginas();
        // The box's geometry is in dialog coordinates; mapping its corner into the viewport lets
        // it be compared with the caret rectangles of the gap.
        const QRect caja(vista->mapFrom(&dialogo, total->geometry().topLeft()), total->size());
        EXPECT_GE(caja.left(), hueco.left());
        EXPECT_LE(caja.right(), hueco.right());
        EXPECT_LE(caja.top(), hueco.bottom());
        EXPECT_GE(caja.bottom(), hueco.top());
        EXPECT_LT(caja.bottom(), en(2, 0).top()); // the blank line's room at most
        EXPECT_EQ(total->text(), QString::number(paginas));
        // The number must fit the box's inner width, or its leading digits would scroll out of
        // sight.
        EXPECT_LE(total->fontMetrics().horizontalAdvance(total->text()), total->contentsRect().width());

        for (QWidget* w : {static_cast<QWidget*>(dialogo.Frame1()), static_cast<QWidget*>(dialogo.cmdAccion(0)),
                           static_cast<QWidget*>(dialogo.cmdAccion(1))}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_GT(w->geometry().top(), aviso->geometry().bottom());
            EXPECT_TRUE(dialogo.rect().contains(w->geometry()));
        }
        EXPECT_GT(dialogo.cmdAccion(0)->geometry().top(), dialogo.Frame1()->geometry().bottom());
    }
}

TEST(frmImpxPag, RefusesARangeWithTheFirstFailingCheck)
{
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* mensaje;
    };
    // Each case trips exactly one check. For example, "5"-"9" passes the first two but starts past
    // page 4, and "2"-"1" gets through to the last check only.
    const Caso casos[] = {
        {"  ", "2", "Ingrese página de inicio"},
        {"0", "2", "Página inicial debe ser a partir de 1"},
        {"5", "9", "Página inicial no debe ser mayor a total de páginas del reporte"},
        {"2", " ", "Ingrese página de Fin"},
        {"2", "1", "Página final no debe ser menor a página inicial"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.desde + std::string("-") + caso.hasta);
        Dialogo d;
        d.escribe(caso.desde, caso.hasta);
        // The box is titled with the dialog's own window title and uses the critical icon.
        d.f.mensajes.expectBox({caso.mensaje, "Impresión de 4 páginas", MsgIcon::Critical});
        d.dialogo.cmdAccion(0)->click();
        EXPECT_TRUE(d.f.mensajes.failures().empty()) << d.f.mensajes.failures().front();
        EXPECT_EQ(d.f.mensajes.pending(), 0u);
        EXPECT_TRUE(d.mostrados.empty());
        // A refused range leaves the box as typed, blanks included.
        EXPECT_EQ(d.dialogo.txtPagDesde()->text(), QString::fromUtf8(caso.desde));
    }
}

TEST(frmImpxPag, AcceptedRangesAreRoundedAndCutToThePageCount)
{
    struct Caso {
        const char* desde;
        const char* hasta;
        int esperadoDesde;
        int esperadoHasta;
    };
    // "1.5" rounds to 2. An end past the count, whether 99 or 70000, is cut to 4. " 4 " has its
    // blanks trimmed.
    const Caso casos[] = {
        {"3", "99", 3, 4},
        {"1.5", "2", 2, 2},
        {"2", "70000", 2, 4},
        {" 4 ", "4", 4, 4},
    };
    // One dialog serves every case, so the ranges pile up in mostrados in case order and are
    // checked by index afterwards.
    Dialogo d;
    for (const Caso& caso : casos) {
        d.escribe(caso.desde, caso.hasta);
        d.dialogo.cmdAccion(0)->click();
    }
    ASSERT_EQ(d.mostrados.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].desde);
        EXPECT_EQ(d.mostrados[i].second.desde, casos[i].esperadoDesde);
        EXPECT_EQ(d.mostrados[i].second.hasta, casos[i].esperadoHasta);
    }
    EXPECT_TRUE(d.f.mensajes.shown().empty());
}

// Typed, or committed by an input method (a dead key then a letter included), the page
// boxes keep digits, the point and the blank; Enter of either keyboard moves on.
TEST(frmImpxPag, PageBoxesTakeDigitsPointAndBlankAndEnterMovesOn)
{
    // The route index also picks the Enter key: even routes press Return in "desde" and keypad
    // Enter in "hasta", odd routes the reverse. This way both keys meet both boxes.
    for (std::size_t route = 0; route < std::size(InputRoutes::kAll); ++route) {
        SCOPED_TRACE(InputRoutes::name(InputRoutes::kAll[route]));
        Dialogo d;
        d.dialogo.show();
        QApplication::setActiveWindow(&d.dialogo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialogo));
        QLineEdit* desde = d.dialogo.txtPagDesde();
        desde->setFocus();
        desde->clear();
        // Only "1", ".", "5" and the blank survive. The letters and the accented character are
        // dropped whichever way they arrive.
        InputRoutes::enter(desde, "1a.5 x\u00e1", InputRoutes::kAll[route]);
        // Comparing hex bytes makes a stray invisible or composed character show up in the failure
        // message.
        EXPECT_EQ(desde->text().toUtf8().toHex().toStdString(), QByteArray("1.5 ").toHex().toStdString());
        QTest::keyClick(desde, Qt::Key_Backspace);
        EXPECT_EQ(desde->text(), QStringLiteral("1.5"));

        if (route % 2 == 0) QTest::keyClick(desde, Qt::Key_Return);
        else QTest::keyClick(desde, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(desde->text(), QStringLiteral("1.5"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.dialogo.txtPagHasta()->hasFocus(); }));
        EXPECT_TRUE(d.mostrados.empty()); // Enter is not the default button's click here
        // "ñ" is dropped, leaving "3". Together with "1.5" rounded up, the preview then receives 2
        // to 3.
        InputRoutes::enter(d.dialogo.txtPagHasta(), "\u00f13", InputRoutes::kAll[route]);
        if (route % 2 == 0) QTest::keyClick(d.dialogo.txtPagHasta(), Qt::Key_Enter, Qt::KeypadModifier);
        else QTest::keyClick(d.dialogo.txtPagHasta(), Qt::Key_Return);
        // The second Enter only moves focus to Preliminar; mostrados stays empty until the button
        // is clicked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.dialogo.cmdAccion(0)->hasFocus(); }));
        EXPECT_TRUE(d.mostrados.empty());
        d.dialogo.cmdAccion(0)->click();
        ASSERT_EQ(d.mostrados.size(), 1u);
        EXPECT_EQ(d.mostrados[0].second.desde, 2);
        EXPECT_EQ(d.mostrados[0].second.hasta, 3);
    }
}

// A 0 is a digit like any other, wherever it stands; number characters that are not the
// digits 0-9 (½ ¹ ² ³ as AltGr or compose types them, an Arabic-Indic three, a circled
// one) are refused by every route, as any other character the boxes do not take.
TEST(frmImpxPag, PageBoxesKeepEveryZeroAndOnlyTheDigitsZeroToNine)
{
    struct Caso {
        const char* desde;
        const char* desdeMostrado;
        const char* hasta;
        const char* hastaMostrado;
        int esperadoDesde;
        int esperadoHasta;
    };
    // In the third and fourth cases only the ASCII digits and the point are kept. "½1¹.²0³"
    // becomes "1.0" and "٣3①" becomes "3", while the last case leaves both boxes empty. In the
    // first case "10" is cut to the 4 pages.
    const Caso casos[] = {
        {"2.0", "2.0", "10", "10", 2, 4},
        {"0", "0", "0", "0", 0, 0},
        {"\u00bd1\u00b9.\u00b20\u00b3", "1.0", "\u06633\u2460", "3", 1, 3},
        {"\u00b2\u00b3\u0663", "", "\u2460\u00bd", "", 0, 0},
    };
    for (const InputRoutes::Route ruta : InputRoutes::kAll)
        for (const Caso& caso : casos) {
            SCOPED_TRACE(InputRoutes::name(ruta) + ": " + caso.desde + " - " + caso.hasta);
            Dialogo d;
            d.dialogo.show();
            QApplication::setActiveWindow(&d.dialogo);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialogo));
            for (QLineEdit* caja : {d.dialogo.txtPagDesde(), d.dialogo.txtPagHasta()}) caja->clear();
            d.dialogo.txtPagDesde()->setFocus();
            InputRoutes::enter(d.dialogo.txtPagDesde(), caso.desde, ruta);
            d.dialogo.txtPagHasta()->setFocus();
            InputRoutes::enter(d.dialogo.txtPagHasta(), caso.hasta, ruta);
            EXPECT_EQ(d.dialogo.txtPagDesde()->text().toUtf8().toHex().toStdString(),
                      QByteArray(caso.desdeMostrado).toHex().toStdString());
            EXPECT_EQ(d.dialogo.txtPagHasta()->text().toUtf8().toHex().toStdString(),
                      QByteArray(caso.hastaMostrado).toHex().toStdString());
            // An expected start of 0 marks a range the dialog refuses (a 0 start or empty boxes).
            // Those cases check only what the boxes kept and are not clicked.
            if (caso.esperadoDesde == 0) continue; // a range the dialog refuses, as its own test shows
            d.dialogo.cmdAccion(0)->click();
            ASSERT_EQ(d.mostrados.size(), 1u);
            EXPECT_EQ(d.mostrados[0].second.desde, caso.esperadoDesde);
            EXPECT_EQ(d.mostrados[0].second.hasta, caso.esperadoHasta);
        }
}

TEST(frmImpxPag, CancelarLeavesTheDialog)
{
    Dialogo d;
    d.dialogo.show();
    d.dialogo.cmdAccion(1)->click();
    EXPECT_FALSE(d.dialogo.isVisible());
    // Cancelar hides the dialog with the Rejected result and calls no preview.
    EXPECT_EQ(d.dialogo.result(), QDialog::Rejected);
}

// Enter moves on from both page boxes (to "&Preliminar" without pressing it), and each
// access key reaches its control: Alt+D and Alt+H the page boxes, Alt+P previews the
// range typed in the box that still has the focus, Alt+C leaves.
TEST(frmImpxPag, EnterAndEachAccessKeyReachTheirControls)
{
    Dialogo d;
    d.dialogo.show();
    QApplication::setActiveWindow(&d.dialogo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialogo));
    const auto foco = [] { return QApplication::focusWidget(); };
    // No two controls of the window share an access key, so each Alt shortcut below has one
    // target.
    EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofWindow(&d.dialogo)), std::vector<std::string>{});

    // Keys go to whatever widget holds focus, as a person's keystrokes would.
    QTest::keyClick(foco(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(foco(), d.dialogo.txtPagHasta());
    QTest::keyClick(foco(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(foco(), d.dialogo.txtPagDesde());
    QTest::keyClick(foco(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return foco() == d.dialogo.txtPagHasta(); }, 2000));
    QTest::keyClick(foco(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return foco() == static_cast<QWidget*>(d.dialogo.cmdAccion(0)); }, 2000));
    EXPECT_TRUE(d.mostrados.empty());
    // Enter moved through both boxes without changing their text, so "hasta" still holds the
    // default 1.
    EXPECT_EQ(d.dialogo.txtPagHasta()->text(), QStringLiteral("1"));

    QTest::keyClick(foco(), Qt::Key_H, Qt::AltModifier);
    // Selecting all first makes the typed "3" replace the 1 instead of appending to it.
    d.dialogo.txtPagHasta()->selectAll();
    QTest::keyClicks(foco(), "3");
    // Alt+P fires while "hasta" still has focus, and the range it sends already includes the "3"
    // just typed.
    QTest::keyClick(foco(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.mostrados.size() == 1u; }, 2000));
    EXPECT_EQ(d.mostrados[0].second.desde, 1);
    EXPECT_EQ(d.mostrados[0].second.hasta, 3);

    // Alt+C leaves like the Cancelar button, and no message box appeared during the whole walk.
    QTest::keyClick(foco(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.dialogo.isVisible(); }, 2000));
    EXPECT_EQ(d.dialogo.result(), QDialog::Rejected);
    EXPECT_TRUE(d.f.mensajes.shown().empty());
}
