#pragma once

#include "PaginasReporte.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>

#include <map>
#include <optional>
#include <utility>

class QPainter;

// The one painter of report pages: the preview, the printer, a PDF file and test images
// all draw a page through it. Coordinates are twips, turned into device pixels through
// the device's resolution; every text is drawn in Courier New's metric twin Liberation
// Mono, placed by the top-left corner of its character cell; rectangles are four thin
// lines. The background colour is the caller's (the preview paints it, paper has none).
class PintorReporte {
public:
    // The preview's page box, in twips.
    static constexpr int kAnchoCaja = 18000;
    static constexpr int kAltoCaja = 15000;
    // A4 paper, in twips.
    static constexpr int kAnchoA4 = 11906;
    static constexpr int kAltoA4 = 16838;
    // Step between the characters of a vertical text, in twips.
    static constexpr int kPasoVertical = 190;
    static constexpr const char* kFuente = "Liberation Mono";

    // Draws the page's commands on a painter whose unit is the device pixel; `dpiX` and
    // `dpiY` are the device's resolution. The painter's state is restored afterwards.
    void dibuja(QPainter& painter, const PaginaReporte& pagina, double dpiX, double dpiY);

    // The page alone in an image of `tamano` twips (default: A4 in the page's
    // orientation) at `dpi`, on its background colour.
    QImage imagen(const PaginaReporte& pagina, double dpi, QSizeF tamano = {});

    // The background of a page: 00BBGGRR, or system colour nn for 800000nn; white when
    // the report names none.
    static QColor fondo(const std::optional<std::int32_t>& color);

private:
    struct Fuente {
        QFont font;
        double ascenso = 0; // twips from the cell's top to the baseline
    };
    const Fuente& fuente(int tamano, bool negrita);

    std::map<std::pair<int, bool>, Fuente> fuentes_;
};
