/*
 * Checks how a report's pages are printed and painted. ImpresoraReporte prints a PaginasReporte
 * through the fixture's PDF printer, and the sheets are checked by the page sizes read back from
 * that PDF. PintorReporte paints one page into a QImage at a given dpi, and the image is checked
 * by counting dark pixels inside rectangles given in twips. PintorReporte::fondo turns a page's
 * optional colour value into its background colour.
 */
#include "ReportFixture.h"

#include "PaginasReporte.h"
#include "PintorReporte.h"

#include <gtest/gtest.h>

namespace {

// Dark pixels inside a rectangle given in twips.
int oscuros(const QImage& imagen, double dpi, int x1, int y1, int x2, int y2)
{
    // Twips to pixels at 1440 twips per inch, truncated: at 96 dpi, 1000 twips gives 1000 * 96 /
    // 1440 = 66.67, so 66.
    auto px = [dpi](int twips) { return static_cast<int>(twips * dpi / 1440); };
    int cuenta = 0;
    for (int y = px(y1); y < px(y2); ++y)
        for (int x = px(x1); x < px(x2); ++x) cuenta += qGray(imagen.pixel(x, y)) < 100;
    return cuenta;
}

} // namespace

TEST(PintorReporte, PrintsOneSheetPerPageInItsOrientationAndOnlyTheRange)
{
    ReportFixture f;
    PaginasReporte paginas(f.dir / f.tresPaginas());
    ImpresoraReporte impresora(f.mensajes, f.alPdf());

    // With no range every page prints and the call answers the sheet count; the third page is
    // landscape, so its sheet is 842x595 points.
    EXPECT_EQ(impresora.imprime(paginas, std::nullopt, nullptr), 3);
    EXPECT_EQ(f.paginasPdf(), (std::vector<std::string>{"595x842", "595x842", "842x595"}));

    // The range {2, 3} takes the second and third pages, two sheets, and the new PDF replaces the
    // earlier one.
    EXPECT_EQ(impresora.imprime(paginas, RangoPaginas{2, 3}, nullptr), 2);
    EXPECT_EQ(f.paginasPdf(), (std::vector<std::string>{"595x842", "842x595"}));
    EXPECT_TRUE(f.mensajes.shown().empty());
}

TEST(PintorReporte, NoPageInTheRangeSaysThereIsNothingToPrint)
{
    ReportFixture f;
    PaginasReporte paginas(f.dir / f.tresPaginas());
    ImpresoraReporte impresora(f.mensajes, f.alPdf());
    f.mensajes.expectBox({"No Existe Información a Imprimir.Verifique.", "Impresión", MsgIcon::Critical});
    // No page of the report falls in 4..9, so the box is shown, 0 is answered and no PDF is made.
    EXPECT_EQ(impresora.imprime(paginas, RangoPaginas{4, 9}, nullptr), 0);
    EXPECT_TRUE(f.mensajes.failures().empty());
    EXPECT_FALSE(std::filesystem::exists(f.pdf));
}

TEST(PintorReporte, DrawsTextsByTheirTopLeftCornerAndRectanglesOnThePageColour)
{
    ReportFixture f;
    PaginasReporte paginas(f.dir / f.tresPaginas());
    PintorReporte pintor;
    const double dpi = 96;
    const QImage imagen = pintor.imagen(paginas.pagina(0), dpi);
    const auto salida = std::filesystem::path(ZEL_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(salida);
    imagen.save(QString::fromStdString((salida / "reporte-pagina-1.png").string()));

    // A4 is 8.27 by 11.69 inches, which at 96 dpi gives 794 by 1123 pixels.
    EXPECT_EQ(imagen.size(), QSize(794, 1123)); // A4 at 96 dpi
    // A pixel away from every command shows the page colour set by the report's colour tag.
    EXPECT_EQ(imagen.pixelColor(5, 5), QColor(0xC0, 0xFF, 0xFF));
    // "Página 1" in 12 points: its cell starts at (1000, 1000) and is 240 twips high.
    EXPECT_GT(oscuros(imagen, dpi, 1000, 1000, 2400, 1240), 20);
    // The text lies inside its cell and not above it, and nothing lies left of it: it is placed by
    // its top-left corner, not by its baseline.
    EXPECT_EQ(oscuros(imagen, dpi, 1000, 1260, 2400, 1480), 0);
    EXPECT_EQ(oscuros(imagen, dpi, 700, 1000, 960, 1240), 0);
    // The rectangle's left side at x 180 between y 900 and 1500.
    EXPECT_GT(oscuros(imagen, dpi, 170, 1000, 200, 1400), 20);

    const QImage apaisada = pintor.imagen(paginas.pagina(2), dpi);
    EXPECT_EQ(apaisada.size(), QSize(1123, 794));
}

TEST(PintorReporte, BackgroundColoursOfTheReport)
{
    EXPECT_EQ(PintorReporte::fondo(std::nullopt), QColor(Qt::white));
    // A value with its high bit set gives white, the same as no colour.
    EXPECT_EQ(PintorReporte::fondo(static_cast<std::int32_t>(0x80000005u)), QColor(Qt::white));
    EXPECT_EQ(PintorReporte::fondo(0x00FFFFC0), QColor(0xC0, 0xFF, 0xFF));
    // The low byte is red: 0x000000FF gives pure red.
    EXPECT_EQ(PintorReporte::fondo(0x000000FF), QColor(0xFF, 0, 0));
}
