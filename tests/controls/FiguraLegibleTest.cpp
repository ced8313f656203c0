// A picture on a grid's chosen row is outlined so that its shape is seen on the highlight:
// in the highlighted text's colour where that stands 3:1 from the highlight, else in black
// or white, whichever stands further from it; measured on the pixels the grid draws. A bar
// button's picture follows the same rule on a dark bar only where it does not stand out.
#include "../controls/PixelContrast.h"

#include "FiguraLegible.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

// A grid of one row whose only cell shows a red square picture with room about it, the
// row chosen, under a palette of the given highlight and highlighted text; the count of
// each colour drawn in that cell.
std::map<QRgb, int> celdaElegida(const QColor& resaltado, const QColor& textoResaltado)
{
    QPixmap figura(16, 16);
    figura.fill(Qt::transparent);
    {
        QPainter p(&figura);
        p.fillRect(QRect(4, 4, 8, 8), Qt::red);
    }
    QStandardItemModel modelo(1, 1);
    modelo.setItem(0, 0, new QStandardItem(QIcon(figura), QString()));
    QTableView grilla;
    grilla.setModel(&modelo);
    grilla.setItemDelegate(new FiguraLegible(&grilla));
    QPalette paleta = grilla.palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        paleta.setColor(g, QPalette::Highlight, resaltado);
        paleta.setColor(g, QPalette::HighlightedText, textoResaltado);
    }
    grilla.setPalette(paleta);
    grilla.resize(200, 100);
    grilla.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&grilla));
    grilla.selectRow(0);
    const QImage imagen = grilla.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double r = imagen.devicePixelRatio();
    const QRect celda = grilla.visualRect(modelo.index(0, 0)).adjusted(1, 1, -1, -1);
    const QRect enPixeles = QRectF(QPointF(celda.topLeft()) * r, QSizeF(celda.size()) * r).toAlignedRect();
    std::map<QRgb, int> colores;
    for (int y = enPixeles.top(); y <= enPixeles.bottom(); ++y)
        for (int x = enPixeles.left(); x <= enPixeles.right(); ++x) ++colores[imagen.pixel(x, y)];
    return colores;
}

TEST(FiguraLegible, OutlinesAChosenRowsPictureInAColourThatStandsOutFromTheHighlight)
{
    const struct {
        const char* caso;
        QColor resaltado, texto, contorno;
    } casos[] = {
        // The highlighted text stands out: the outline takes its colour.
        {"a light text on a dark highlight", QColor(0x12, 0x60, 0x8a), QColor(0xf9, 0xf9, 0xf9),
         QColor(0xf9, 0xf9, 0xf9)},
        // It does not (under 3:1): black or white, whichever stands further from the highlight.
        {"a mid blue text on a blue highlight", QColor(0x30, 0x70, 0xc0), QColor(0x50, 0x90, 0xe0), QColor(Qt::white)},
        {"a grey text on a light highlight", QColor(0xa0, 0xc8, 0xf0), QColor(0xc0, 0xc0, 0xc0), QColor(Qt::black)},
    };
    for (const auto& c : casos) {
        ASSERT_EQ(c.contorno == c.texto, ratio(c.texto.rgb(), c.resaltado.rgb()) >= 3.0) << c.caso;
        const std::map<QRgb, int> colores = celdaElegida(c.resaltado, c.texto);
        const auto cuantos = [&colores](const QColor& color) {
            const auto it = colores.find(color.rgb());
            return it == colores.end() ? 0 : it->second;
        };
        // A square of 8 pixels a side outlined by at least one pixel about it.
        EXPECT_GE(cuantos(c.contorno), 32) << c.caso << ": the outline is not " << hex(c.contorno.rgb());
        EXPECT_GE(cuantos(QColor(Qt::red)), 32) << c.caso << ": the picture is not drawn";
        if (c.contorno != c.texto)
            EXPECT_EQ(cuantos(c.texto), 0)
                << c.caso << ": outlined in the highlighted text's " << hex(c.texto.rgb()) << ", "
                << ratio(c.texto.rgb(), c.resaltado.rgb()) << ":1 from the highlight";
    }
}

// A bar's button picture, one icon for the bar's life, drawn as the bar's palette stands at
// the moment: as it is on a light bar, where the pictures were drawn for one, even where it
// is faint there (a white page on light grey); as it is on a dark bar where it stands out; on
// a dark bar where it does not, outlined in the bar's text colour.
TEST(FiguraLegible, ABarsPictureIsOutlinedOnlyOnADarkBarItDoesNotStandOutFrom)
{
    const auto cuadrado = [](const QColor& color) {
        QPixmap figura(16, 16);
        figura.fill(Qt::transparent);
        QPainter p(&figura);
        p.fillRect(QRect(4, 4, 8, 8), color);
        return figura;
    };
    const QColor negro(Qt::black), blanco(Qt::white), grisOscuro(0x21, 0x21, 0x21), amarillo(Qt::yellow);
    const QPixmap figuras[] = {cuadrado(negro), cuadrado(blanco), cuadrado(grisOscuro)};
    QWidget barra;
    const QIcon iconos[] = {FiguraLegible::enBarra(QIcon(figuras[0]), &barra),
                            FiguraLegible::enBarra(QIcon(figuras[1]), &barra),
                            FiguraLegible::enBarra(QIcon(figuras[2]), &barra)};
    const struct {
        const char* caso;
        QColor fondo, texto;
        int figura;
        QColor contorno; // invalid: drawn as it is
    } casos[] = {
        {"black on a light grey bar", QColor(0xc0, 0xc0, 0xc0), negro, 0, {}},
        {"white on a light grey bar", QColor(0xc0, 0xc0, 0xc0), negro, 1, {}},
        {"white on a near-black bar", QColor(0x22, 0x20, 0x20), blanco, 1, {}},
        {"black on a near-black bar", QColor(0x22, 0x20, 0x20), blanco, 0, blanco},
        {"dark grey on a black bar with yellow texts", negro, amarillo, 2, amarillo},
        {"black on a light grey bar again", QColor(0xc0, 0xc0, 0xc0), negro, 0, {}},
    };
    for (const auto& c : casos) {
        QPalette paleta = barra.palette();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            paleta.setColor(g, QPalette::Window, c.fondo);
            paleta.setColor(g, QPalette::WindowText, c.texto);
        }
        barra.setPalette(paleta);
        const QImage dibujo =
            iconos[c.figura].pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage propia = figuras[c.figura].toImage().convertToFormat(QImage::Format_ARGB32);
        if (!c.contorno.isValid()) {
            EXPECT_TRUE(dibujo == propia) << c.caso << ": not drawn as it is";
            continue;
        }
        std::map<QRgb, int> colores;
        for (int y = 0; y < dibujo.height(); ++y)
            for (int x = 0; x < dibujo.width(); ++x) ++colores[dibujo.pixel(x, y)];
        EXPECT_GE(colores[c.contorno.rgba()], 32) << c.caso << ": not outlined in " << hex(c.contorno.rgb());
        EXPECT_GE(colores[figuras[c.figura].toImage().pixel(8, 8)], 32) << c.caso << ": the picture is not drawn";
    }
}

} // namespace
