/*
 * Draws report pages in twips on any QPainter device. dibuja scales the painter from device pixels
 * to twips, sets a thin pen and replays the page's text, vertical-text and box commands. Fonts are
 * built once per size and weight and kept in fuentes_. imagen wraps dibuja to give an image filled
 * with the page's background.
 */
#include "PintorReporte.h"

#include "Twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// Sizes beyond these are not a report's: kept drawable.
constexpr int kTamanoMinimo = 1;
constexpr int kTamanoMaximo = 200;
// Thin lines: one device pixel, and never thinner than this on fine devices.
constexpr double kLineaMinima = 8;

} // namespace

QColor PintorReporte::fondo(const std::optional<std::int32_t>& color)
{
    if (!color) return Qt::white;
    const auto valor = static_cast<std::uint32_t>(*color);
    // The high bit marks a system colour index in the low byte; otherwise the bytes are red, green
    // and blue from low to high.
    if (valor & 0x80000000u) {
        switch (valor & 0xFFu) {
        case 15: return QColor(0xF0, 0xF0, 0xF0); // button face
        case 8:
        case 18: return Qt::black;                // window text, button text
        default: return Qt::white;                // window and the rest
        }
    }
    return QColor(static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                  static_cast<int>((valor >> 16) & 0xFF));
}

const PintorReporte::Fuente& PintorReporte::fuente(int tamano, bool negrita)
{
    // Sizes are clamped before they form the cache key, so every out-of-range size shares the
    // nearest size's entry.
    tamano = std::clamp(tamano, kTamanoMinimo, kTamanoMaximo);
    const auto clave = std::make_pair(tamano, negrita);
    auto encontrada = fuentes_.find(clave);
    // std::map keeps its nodes in place, so the returned reference stays valid as later fonts are
    // added.
    if (encontrada != fuentes_.end()) return encontrada->second;
    Fuente f;
    f.font = QFont(QString::fromLatin1(kFuente));
    f.font.setStyleHint(QFont::TypeWriter);
    // The painter's unit is the twip, so the pixel size is in twips: 10 points gives 200.
    f.font.setPixelSize(tamano * 20); // a point is 20 twips
    f.font.setBold(negrita);
    // The ascent is kept because commands place text by its cell's top while drawText takes the
    // baseline.
    f.ascenso = QFontMetricsF(f.font).ascent();
    return fuentes_.emplace(clave, std::move(f)).first->second;
}

void PintorReporte::dibuja(QPainter& painter, const PaginaReporte& pagina, double dpiX, double dpiY)
{
    painter.save();
    // After this scale one painter unit is one twip, a twip being 1/1440 inch.
    painter.scale(dpiX / Twips::kPerInch, dpiY / Twips::kPerInch);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    // One device pixel in twips, but at least kLineaMinima: at 96 dpi a pixel is 15 twips, at 600
    // dpi 2.4, so the 8-twip floor applies.
    pen.setWidthF(std::max(kLineaMinima, Twips::kPerInch / std::min(dpiX, dpiY)));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    for (const ComandoReporte& comando : pagina.comandos) {
        switch (comando.tipo) {
        case ComandoReporte::Tipo::Texto: {
            // An empty text gets no font lookup and draws nothing.
            if (comando.texto.empty()) break;
            const Fuente& f = fuente(comando.tamano, comando.negrita);
            painter.setFont(f.font);
            painter.drawText(QPointF(comando.x, comando.y + f.ascenso), QString::fromStdString(comando.texto));
            break;
        }
        case ComandoReporte::Tipo::TextoVertical: {
            const Fuente& f = fuente(comando.tamano, comando.negrita);
            painter.setFont(f.font);
            const QString texto = QString::fromStdString(comando.texto);
            double y = comando.y + f.ascenso;
            // Each character is drawn kPasoVertical twips below the one before; UCS-4 keeps
            // characters outside the BMP whole.
            for (const uint caracter : texto.toUcs4()) {
                painter.drawText(QPointF(comando.x, y), QString::fromUcs4(reinterpret_cast<const char32_t*>(&caracter), 1));
                y += kPasoVertical;
            }
            break;
        }
        case ComandoReporte::Tipo::Cuadro: {
            const QPointF a(comando.x, comando.y);
            const QPointF b(comando.x2, comando.y2);
            // Four separate lines, with no fill, whichever corners the command gives.
            painter.drawLine(QPointF(a.x(), a.y()), QPointF(a.x(), b.y()));
            painter.drawLine(QPointF(b.x(), a.y()), QPointF(b.x(), b.y()));
            painter.drawLine(QPointF(a.x(), a.y()), QPointF(b.x(), a.y()));
            painter.drawLine(QPointF(a.x(), b.y()), QPointF(b.x(), b.y()));
            break;
        }
        }
    }
    // Restoring undoes the scale, pen and font, so the caller's painter is left as it was.
    painter.restore();
}

QImage PintorReporte::imagen(const PaginaReporte& pagina, double dpi, QSizeF tamano)
{
    // An empty size means A4, with width and height swapped for a landscape page.
    if (tamano.isEmpty()) tamano = pagina.apaisada ? QSizeF(kAltoA4, kAnchoA4) : QSizeF(kAnchoA4, kAltoA4);
    // At 96 dpi portrait A4 is 11906×96/1440 ≈ 794 by 16838×96/1440 ≈ 1123 pixels; the floor of 1
    // keeps tiny sizes drawable.
    const QSize pixeles(std::max(1, qRound(tamano.width() * dpi / Twips::kPerInch)),
                        std::max(1, qRound(tamano.height() * dpi / Twips::kPerInch)));
    QImage imagen(pixeles, QImage::Format_RGB32);
    // The image records its resolution: 96 dpi is 96/0.0254 ≈ 3780 dots per metre.
    const int puntosPorMetro = qRound(dpi / 0.0254);
    imagen.setDotsPerMeterX(puntosPorMetro);
    imagen.setDotsPerMeterY(puntosPorMetro);
    // The image is filled first, because dibuja draws no background.
    imagen.fill(fondo(pagina.color));
    QPainter painter(&imagen);
    dibuja(painter, pagina, dpi, dpi);
    return imagen;
}
