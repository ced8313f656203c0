#include "ReportFixture.h"

#include "LegacyError.h"
#include "PaginasReporte.h"
#include "Reportes.h"
#include "Twips.h"
#include "frmPreview.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Vista {
    ReportFixture f;
    ImpresoraReporte impresora{f.mensajes, f.alPdf()};
    std::unique_ptr<frmPreview> preview;

    explicit Vista(std::optional<RangoPaginas> rango = std::nullopt)
    {
        const std::string archivo = f.tresPaginas();
        preview = std::make_unique<frmPreview>(std::make_unique<PaginasReporte>(f.dir / archivo), rango, f.state,
                                               f.mensajes, impresora);
    }
    void boton(int indice) { preview->boton(indice)->trigger(); }
    // The window shown and active, as a person meets it.
    bool activa()
    {
        preview->show();
        preview->activateWindow();
        return QTest::qWaitForWindowActive(preview.get());
    }
};

} // namespace

TEST(frmPreview, TurnsPagesWithinTheReportAndResetsTheVerticalBars)
{
    Vista v;
    frmPreview& p = *v.preview;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Presentación Preliminar"));
    EXPECT_EQ(p.sRut, "00000001.PRN");
    EXPECT_EQ(p.sObject, "PresPrevia");
    EXPECT_EQ(p.paginaEnVista(), 0);

    struct Paso {
        int boton;
        int pagina;
    };
    const Paso pasos[] = {{2, 0}, {3, 1}, {3, 2}, {3, 2}, {2, 1}, {2, 0}};
    for (const Paso& paso : pasos) {
        p.vsbPic(0)->setValue(800);
        EXPECT_EQ(p.vsbPic(1)->value(), 800);
        v.boton(paso.boton);
        EXPECT_EQ(p.paginaEnVista(), paso.pagina);
        EXPECT_EQ(p.iNroHoja, paso.pagina);
        EXPECT_EQ(p.vsbPic(0)->value(), 0);
        EXPECT_EQ(p.vsbPic(1)->value(), 0);
    }
    // The page on view is drawn on the report's colour, in the preview's page box.
    EXPECT_EQ(p.picPrevia()->imagen().pixelColor(2, 2), QColor(0xC0, 0xFF, 0xFF));
    EXPECT_TRUE(v.f.mensajes.shown().empty());
}

TEST(frmPreview, ARangeShowsOnlyItsPagesFromTheFirstBox)
{
    Vista v(RangoPaginas{2, 3});
    frmPreview& p = *v.preview;
    EXPECT_EQ(p.paginaEnVista(), 1);
    v.boton(3);
    EXPECT_EQ(p.iNroHoja, 1);
    EXPECT_EQ(p.paginaEnVista(), 2);
    v.boton(3);
    EXPECT_EQ(p.paginaEnVista(), 2);
    v.boton(2);
    v.boton(2);
    EXPECT_EQ(p.paginaEnVista(), 1);
}

TEST(frmPreview, PrintingTheRangeLeavesTheViewAsItWas)
{
    Vista v(RangoPaginas{2, 3});
    frmPreview& p = *v.preview;
    v.boton(3);
    p.HScroll1()->setValue(450);
    const QPoint lugar = p.picPrevia()->pos();

    v.boton(4);
    EXPECT_EQ(v.f.impresoras, 1);
    EXPECT_EQ(v.f.paginasPdf(), (std::vector<std::string>{"595x842", "842x595"}));
    EXPECT_EQ(p.sObject, "IMPRIMIR");
    EXPECT_EQ(p.paginaEnVista(), 2);
    EXPECT_EQ(p.picPrevia()->pos(), lugar);
    v.boton(2);
    EXPECT_EQ(p.paginaEnVista(), 1); // browsing goes on
}

TEST(frmPreview, ScrollBarsMoveThePageInTwips)
{
    Vista v;
    frmPreview& p = *v.preview;
    const QPoint inicio = p.picPrevia()->pos();
    p.vsbPic(0)->setValue(1500); // 100 pixels at 96 dpi
    p.HScroll1()->setValue(1500);
    EXPECT_EQ(p.picPrevia()->pos(), inicio - QPoint(100, 100));
}

// The window keeps its size: maximised or stretched, its page area and scroll bars stay
// where they are, and the scroll bars show on top of the page.
TEST(frmPreview, KeepsItsSizeAndItsScrollBarsOverThePage)
{
    Vista v;
    frmPreview& p = *v.preview;
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    const QSize size = p.size();
    const QRect area = p.picFondo()->geometry();
    const QRect vertical = p.vsbPic(0)->geometry();
    const QRect horizontal = p.HScroll1()->geometry();
    EXPECT_EQ(p.minimumSize(), p.maximumSize());
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMaximizeButtonHint);

    p.showMaximized();
    QCoreApplication::processEvents();
    p.resize(size * 2);
    EXPECT_EQ(p.size(), size);
    EXPECT_EQ(p.picFondo()->geometry(), area);
    EXPECT_EQ(p.vsbPic(0)->geometry(), vertical);
    EXPECT_EQ(p.HScroll1()->geometry(), horizontal);

    // Where a scroll bar lies the window shows the bar: not one pixel of the page's colour.
    p.vsbPic(0)->setValue(1500);
    p.HScroll1()->setValue(1500);
    const QImage window = p.grab().toImage();
    const QRgb page = p.picPrevia()->imagen().pixel(2, 2);
    for (QScrollBar* bar : {p.vsbPic(0), p.HScroll1()}) {
        const QRect r(bar->mapTo(&p, QPoint(0, 0)), bar->size());
        int pagePixels = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) pagePixels += window.pixel(x, y) == page;
        EXPECT_EQ(pagePixels, 0) << bar->objectName().toStdString();
    }
    // Nor beyond the vertical bar: the window ends at its right edge.
    EXPECT_EQ(p.vsbPic(0)->geometry().right(), p.rect().right());
}

namespace {

// Where the page on view stands for the bars' values (in twips).
QPoint lugarDePagina(const frmPreview& p)
{
    return {Twips::toPixelsX(-100 - p.HScroll1()->value(), &p), Twips::toPixelsY(-p.vsbPic(0)->value(), &p)};
}

} // namespace

// The preview is read by keyboard as a document viewer: the keys typed on the focused
// window (also once a toolbar button was clicked) move the page through its bars; Page
// Down at the page's end turns to the next page, Page Up at its top to the previous one,
// shown at its end.
TEST(frmPreview, KeysScrollThePageAndTurnItAtItsEnds)
{
    Vista v;
    frmPreview& p = *v.preview;
    ASSERT_TRUE(v.activa());
    const auto teclea = [&p](Qt::Key tecla) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p, tecla);
    };

    struct Paso {
        Qt::Key tecla;
        int pagina, vertical, horizontal;
    };
    // Arrows: 400 twips; Page Down/Up: the view's 5040 twips less one arrow step; the
    // vertical bar ends at 11000, the horizontal one at 8000.
    const Paso pasos[] = {
        {Qt::Key_Down, 0, 400, 0},       {Qt::Key_Down, 0, 800, 0},       {Qt::Key_Up, 0, 400, 0},
        {Qt::Key_Right, 0, 400, 400},    {Qt::Key_Right, 0, 400, 800},    {Qt::Key_Left, 0, 400, 400},
        {Qt::Key_PageDown, 0, 5040, 400}, {Qt::Key_PageDown, 0, 9680, 400}, {Qt::Key_PageDown, 0, 11000, 400},
        {Qt::Key_PageDown, 1, 0, 400},    {Qt::Key_End, 1, 11000, 400},    {Qt::Key_Home, 1, 0, 400},
        {Qt::Key_PageUp, 0, 11000, 400},  {Qt::Key_PageUp, 0, 6360, 400},  {Qt::Key_Up, 0, 5960, 400},
        {Qt::Key_Home, 0, 0, 400},        {Qt::Key_PageUp, 0, 0, 400},     {Qt::Key_Left, 0, 0, 0},
        {Qt::Key_Left, 0, 0, 0},          {Qt::Key_Up, 0, 0, 0},
    };
    for (const Paso& paso : pasos) {
        teclea(paso.tecla);
        SCOPED_TRACE(QKeySequence(paso.tecla).toString().toStdString() + " to " + std::to_string(paso.vertical));
        EXPECT_EQ(p.paginaEnVista(), paso.pagina);
        EXPECT_EQ(p.vsbPic(0)->value(), paso.vertical);
        EXPECT_EQ(p.vsbPic(1)->value(), paso.vertical);
        EXPECT_EQ(p.HScroll1()->value(), paso.horizontal);
        EXPECT_EQ(p.picPrevia()->pos(), lugarDePagina(p));
    }

    // "Pag Sgt" clicked with the mouse to the last page: the keys still read it, and Page
    // Down at its end stays there.
    QWidget* sgt = p.tlbPrevia()->widgetForAction(p.boton(3));
    for (int i = 0; i < 2; ++i) QTest::mouseClick(sgt, Qt::LeftButton);
    ASSERT_EQ(p.paginaEnVista(), 2);
    for (Qt::Key tecla : {Qt::Key_Down, Qt::Key_Right}) teclea(tecla);
    EXPECT_EQ(p.vsbPic(0)->value(), 400);
    EXPECT_EQ(p.HScroll1()->value(), 400);
    for (Qt::Key tecla : {Qt::Key_End, Qt::Key_PageDown}) teclea(tecla);
    EXPECT_EQ(p.paginaEnVista(), 2);
    EXPECT_EQ(p.vsbPic(0)->value(), 11000);
    EXPECT_TRUE(v.f.mensajes.shown().empty());
}

// A keyboard reaches every button: Tab walks the four in their order, round again, and
// Space presses the one that has the focus, "Imprimir" as any; the arrows still read the
// page whichever button has the focus.
TEST(frmPreview, TabWalksTheButtonsAndSpacePressesTheOneReached)
{
    Vista v;
    frmPreview& p = *v.preview;
    ASSERT_TRUE(v.activa());
    std::vector<QWidget*> botones;
    for (int i = 2; i <= 5; ++i) botones.push_back(p.tlbPrevia()->widgetForAction(p.boton(i)));
    const auto enfocado = [&] {
        const auto donde = std::find(botones.begin(), botones.end(), QApplication::focusWidget());
        return donde == botones.end() ? -1 : static_cast<int>(donde - botones.begin());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return enfocado() >= 0; })) << "the window opens with the focus on no button";
    const int primero = enfocado();
    for (int paso = 1; paso <= 4; ++paso) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return enfocado() == (primero + paso) % 4; }))
            << "Tab " << paso << " from button " << primero << " reached " << enfocado();
    }
    for (int paso = 0; paso < 4 && enfocado() != 2; ++paso) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* imprimir = botones[2];
    ASSERT_TRUE(imprimir->hasFocus());
    QTest::keyClick(imprimir, Qt::Key_Down);
    EXPECT_EQ(p.vsbPic(0)->value(), 400);
    EXPECT_TRUE(imprimir->hasFocus());
    QTest::keyClick(imprimir, Qt::Key_Space);
    EXPECT_EQ(v.f.impresoras, 1);
    EXPECT_EQ(p.sObject, "IMPRIMIR");
    EXPECT_TRUE(v.f.mensajes.shown().empty());
}

// The wheel over the page area moves the page: a notch as far as the desktop's lines per
// notch times the bar's arrow step, a part of a notch (a touchpad) by its part; sideways
// with Shift or a sideways wheel. The horizontal bar's arrow and click beside its slider
// move a useful distance: 400 twips, and a view's width (9240 twips) less one arrow.
TEST(frmPreview, TheWheelOverThePageScrollsItAndTheHorizontalBarStepsUsefully)
{
    Vista v;
    frmPreview& p = *v.preview;
    EXPECT_EQ(p.HScroll1()->singleStep(), 400);
    EXPECT_EQ(p.HScroll1()->pageStep(), 8840);
    p.HScroll1()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(p.HScroll1()->value(), 8000); // the right edge in one click
    p.HScroll1()->setValue(0);

    const int muesca = QApplication::wheelScrollLines() * 400;
    struct Giro {
        QPoint angulo;
        Qt::KeyboardModifiers teclas;
        int vertical, horizontal;
    };
    const Giro giros[] = {
        {{0, -120}, Qt::NoModifier, muesca, 0},
        {{0, -240}, Qt::NoModifier, 3 * muesca, 0},
        {{0, 120}, Qt::NoModifier, 2 * muesca, 0},
        {{0, -15}, Qt::NoModifier, 2 * muesca + muesca / 8, 0},
        {{0, -120}, Qt::ShiftModifier, 2 * muesca + muesca / 8, muesca},
        {{-120, 0}, Qt::NoModifier, 2 * muesca + muesca / 8, 2 * muesca},
        {{120, 0}, Qt::ShiftModifier, 2 * muesca + muesca / 8, muesca},
        {{0, 1200}, Qt::NoModifier, 0, muesca},
    };
    for (QWidget* area : {static_cast<QWidget*>(p.picPrevia()), p.picFondo()}) {
        p.vsbPic(0)->setValue(0);
        p.HScroll1()->setValue(0);
        for (const Giro& giro : giros) {
            SCOPED_TRACE(area->objectName().toStdString() + " " + std::to_string(giro.angulo.x()) + "," +
                         std::to_string(giro.angulo.y()));
            QWheelEvent rueda(QPointF(20, 20), area->mapToGlobal(QPointF(20, 20)), QPoint(), giro.angulo,
                              Qt::NoButton, giro.teclas, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area, &rueda);
            EXPECT_EQ(p.vsbPic(0)->value(), giro.vertical);
            EXPECT_EQ(p.vsbPic(1)->value(), giro.vertical);
            EXPECT_EQ(p.HScroll1()->value(), giro.horizontal);
            EXPECT_EQ(p.picPrevia()->pos(), lugarDePagina(p));
        }
    }
    EXPECT_EQ(p.paginaEnVista(), 0); // the wheel never turns the page
}

TEST(frmPreview, UnreadableLinesAreNamedWithFileAndLineOnceTheReadingMeetsThem)
{
    ReportFixture f;
    {
        std::ofstream(f.dir / "00000005.PRN", std::ios::binary)
            << "pPos|10|175|uno|False|8|0|\r\npNuevaHoja\r\npPos|10|175|dos|Quizas|8|1|\r\n"
            << "pPos|10|350|dos|False|8|1|\r\n";
    }
    ImpresoraReporte impresora(f.mensajes, f.alPdf());
    f.mensajes.expectBox({"El reporte 00000005.PRN tiene líneas que no se pueden leer; no se dibujan:\n"
                          "Línea 3: la negrita no es True ni False",
                          "Presentación Preliminar", MsgIcon::Exclamation});
    frmPreview p(std::make_unique<PaginasReporte>(f.dir / "00000005.PRN"), std::nullopt, f.state, f.mensajes,
                 impresora);
    EXPECT_TRUE(f.mensajes.failures().empty());
    EXPECT_EQ(f.mensajes.pending(), 0u);
    p.boton(3)->trigger();
    EXPECT_EQ(p.paginaEnVista(), 1);
    EXPECT_EQ(p.picPrevia()->imagen().isNull(), false);
    p.boton(2)->trigger();
    p.boton(3)->trigger(); // said once
    EXPECT_EQ(f.mensajes.shown().size(), 1u);
}

TEST(frmPreview, EachBoxOfUnreadableLinesCountsOnlyTheLinesItLeavesUnnamed)
{
    // Page 1: lines 2 to 13 unreadable; page 2: lines 16 to 28.
    ReportFixture f;
    {
        std::ofstream salida(f.dir / "00000006.PRN", std::ios::binary);
        salida << "pPos|10|175|uno|False|8|0|\r\n";
        for (int i = 0; i < 12; ++i) salida << "pPos|10|350|mal|Quizas|8|0|\r\n";
        salida << "pNuevaHoja\r\npPos|10|175|dos|False|8|1|\r\n";
        for (int i = 0; i < 13; ++i) salida << "pPos|10|350|mal|Quizas|8|1|\r\n";
        salida << "pNuevaHoja\r\npPos|10|175|tres|False|8|2|\r\n";
    }
    const auto caja = [](int desde, int resto) {
        std::string texto = "El reporte 00000006.PRN tiene líneas que no se pueden leer; no se dibujan:";
        for (int linea = desde; linea < desde + 10; ++linea)
            texto += "\nLínea " + std::to_string(linea) + ": la negrita no es True ni False";
        return texto + "\ny " + std::to_string(resto) + " líneas más.";
    };
    ImpresoraReporte impresora(f.mensajes, f.alPdf());
    f.mensajes.expectBox({caja(2, 2), "Presentación Preliminar", MsgIcon::Exclamation});
    frmPreview p(std::make_unique<PaginasReporte>(f.dir / "00000006.PRN"), std::nullopt, f.state, f.mensajes,
                 impresora);
    f.mensajes.expectBox({caja(16, 3), "Presentación Preliminar", MsgIcon::Exclamation});
    p.boton(3)->trigger();
    EXPECT_EQ(p.paginaEnVista(), 1);
    EXPECT_TRUE(f.mensajes.failures().empty());
    EXPECT_EQ(f.mensajes.pending(), 0u);
}

TEST(Reportes, ABuildFailureIsShownTitledImpresionAndAnsweredFalse)
{
    struct Caso {
        long numero;
        std::optional<std::string> mensaje;
    };
    const Caso casos[] = {
        {20545, "La Impresión ha sido Cancelada."},
        {482, "No existe una impresora seleccionada.Verifique."},
        {380, "No Existe Información a Imprimir.Verifique."},
        {2055, std::nullopt},
        {57, "Error Técnico : (57) Device I/O error"},
        {53, "Error Técnico : (53) File not found"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.numero);
        ReportFixture f;
        Reportes reportes(f.state, f.mensajes, nullptr, f.alPdf());
        if (caso.mensaje) f.mensajes.expectBox({*caso.mensaje, "Impresión", MsgIcon::Critical});
        const std::string descripcion = caso.numero == 53 ? "File not found" : "Device I/O error";
        EXPECT_FALSE(reportes.ImprimeReporte([&] { throw LegacyError(caso.numero, descripcion); }));
        EXPECT_TRUE(f.mensajes.failures().empty());
        EXPECT_EQ(f.mensajes.pending(), 0u);
        EXPECT_EQ(f.mensajes.shown().size(), caso.mensaje ? 1u : 0u);
    }

    ReportFixture f;
    Reportes reportes(f.state, f.mensajes, nullptr, f.alPdf());
    bool construido = false;
    EXPECT_TRUE(reportes.ImprimeReporte([&] { construido = true; }));
    EXPECT_TRUE(construido);
    EXPECT_TRUE(f.mensajes.shown().empty());
}

TEST(Reportes, PrintsWithoutAWindowOrSaysTheFileIsMissing)
{
    ReportFixture f;
    Reportes reportes(f.state, f.mensajes, nullptr, f.alPdf());
    reportes.MuestraReporte(f.tresPaginas(), "xx");
    EXPECT_EQ(f.paginasPdf().size(), 3u);

    for (const char* tipo : {"xx", "Vprevia"}) {
        f.mensajes.expectBox({"Archivo Físico del Reporte no Existe", "Error al Imprimir", MsgIcon::Critical});
        reportes.MuestraReporte("00000077.PRN", tipo);
    }
    EXPECT_EQ(f.impresoras, 1);
    EXPECT_TRUE(f.mensajes.failures().empty());
    EXPECT_EQ(f.mensajes.pending(), 0u);
}

// A printer that cannot be opened (here a PDF file in a folder that does not exist) is
// named as such, not taken for a report with nothing to print.
TEST(frmPreview, APrinterThatCannotBeOpenedIsSaidSo)
{
    ReportFixture f;
    const std::string salida = (f.dir / "no-existe" / "salida.pdf").string();
    ImpresoraReporte impresora(f.mensajes, [&](QWidget*) {
        auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        pdf->setOutputFileName(QString::fromStdString(salida));
        return pdf;
    });
    frmPreview p(std::make_unique<PaginasReporte>(f.dir / f.tresPaginas()), std::nullopt, f.state, f.mensajes,
                 impresora);
    f.mensajes.expectBox({"Error Técnico : (0) No se pudo abrir la impresora " + salida, "Impresión",
                          MsgIcon::Critical});
    p.boton(4)->trigger();
    EXPECT_TRUE(f.mensajes.failures().empty()) << f.mensajes.failures().front();
    EXPECT_EQ(f.mensajes.pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(salida));
}

// A report file whose commands stand on pages far apart: the pages between hold nothing,
// so they are neither counted, shown nor sent to the printer.
TEST(Reportes, PagesThatHoldNothingAreNeitherCountedShownNorPrinted)
{
    ReportFixture f;
    {
        std::ofstream(f.dir / "00000009.PRN", std::ios::binary)
            << "<!nHojas!>1<!/nHojas!>\r\npPos|10|175|primera|False|8|0|\r\npNuevaHoja\r\n"
            << "<!Orientacion!>H<!/Orientacion!>\r\npPos|10|175|ultima|False|8|32767|\r\n";
    }
    Reportes reportes(f.state, f.mensajes, nullptr, f.alPdf());
    reportes.MuestraReporte("00000009.PRN", "xx");
    EXPECT_EQ(f.paginasPdf(), (std::vector<std::string>{"595x842", "842x595"}));

    PaginasReporte paginas(f.dir / "00000009.PRN");
    EXPECT_EQ(paginas.totalPaginas(), 2);
    ASSERT_TRUE(paginas.existePagina(1));
    EXPECT_FALSE(paginas.existePagina(2));
    EXPECT_EQ(paginas.pagina(1).comandos.at(0).texto, "ultima");
    EXPECT_TRUE(paginas.pagina(1).apaisada);

    ImpresoraReporte impresora(f.mensajes, f.alPdf());
    frmPreview p(std::make_unique<PaginasReporte>(f.dir / "00000009.PRN"), RangoPaginas{2, 9}, f.state, f.mensajes,
                 impresora);
    EXPECT_EQ(p.paginaEnVista(), 1);
    p.boton(3)->trigger();
    EXPECT_EQ(p.paginaEnVista(), 1); // the last page
    EXPECT_TRUE(f.mensajes.shown().empty());
}
