#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <vector>

// How a text spaces its letters and words as drawn on a screen whose pixels are scaled:
// the line is laid out once, in the window's pixels, as a widget lays it out, and each
// character is drawn alone at its place in the screen's pixels. A word gap that closes
// ("SALDOA PAGAR") or a gap that opens inside a word ("BASE IMP ONIBLE") shows in the
// ink of neighbouring characters. Answers one line per fault; empty when every word gap
// keeps at least half a space of blank (a space and the letters' own margins leave more,
// smoothed edges and glyphs placed on whole pixels included) and no two letters of a
// word stand a space apart.
namespace HuecosDePalabras {

namespace detalle {

// Leftmost and rightmost inked column (in the screen's pixels) of one character of the
// line, drawn at its place in the layout of the whole line; {-1, -1} when it has no ink.
inline std::pair<int, int> tinta(const QTextLayout& linea, int caracter, QSize tamano, double escala)
{
    QImage hoja(tamano, QImage::Format_ARGB32_Premultiplied);
    hoja.setDevicePixelRatio(escala);
    hoja.fill(Qt::transparent);
    {
        QPainter p(&hoja);
        p.setPen(Qt::black);
        for (const QGlyphRun& glifos : linea.glyphRuns(caracter, 1)) p.drawGlyphRun(QPointF(0, 0), glifos);
    }
    int izquierda = -1;
    int derecha = -1;
    for (int y = 0; y < hoja.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(hoja.constScanLine(y));
        for (int x = 0; x < hoja.width(); ++x)
            if (qAlpha(fila[x]) >= 128) {
                if (izquierda < 0 || x < izquierda) izquierda = x;
                derecha = std::max(derecha, x);
            }
    }
    return {izquierda, derecha};
}

} // namespace detalle

// The faults of one line of text in `letra` on a screen of `escala` device pixels to
// each pixel of the window.
inline std::vector<std::string> faltas(const QString& texto, const QFont& letra, double escala)
{
    std::vector<std::string> faltas;
    if (texto.trimmed().isEmpty()) return faltas;
    QTextLayout linea(texto, letra);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::NoWrap);
    linea.setTextOption(opcion);
    linea.beginLayout();
    QTextLine l = linea.createLine();
    l.setPosition(QPointF(2, 0));
    linea.endLayout();
    const QFontMetricsF fm(letra);
    const QSize tamano(static_cast<int>((l.naturalTextWidth() + 8) * escala), static_cast<int>((l.height() + 4) * escala));
    const double espacio = fm.horizontalAdvance(QLatin1Char(' ')) * escala;

    // Each character's ink, in reading order.
    std::vector<std::pair<int, int>> tintas;
    for (int i = 0; i < texto.size(); ++i)
        tintas.push_back(texto[i].isSpace() ? std::pair(-1, -1) : detalle::tinta(linea, i, tamano, escala));
    const auto cita = [&](int desde, int hasta) {
        return "\"" + texto.toStdString() + "\" at \"" + texto.mid(desde, hasta - desde + 1).toStdString() + "\"";
    };
    // The last inked character before each blank, and the first after it.
    int anterior = -1; // index of the last inked character seen
    bool blanco = false;
    for (int i = 0; i < texto.size(); ++i) {
        if (texto[i].isSpace()) {
            blanco = anterior >= 0;
            continue;
        }
        if (tintas[i].first < 0) continue;
        if (anterior >= 0) {
            const int hueco = tintas[i].first - tintas[anterior].second - 1;
            if (blanco && hueco < espacio / 2)
                faltas.push_back(cita(anterior, i) + ": a word gap of " + std::to_string(hueco) +
                                 " px, less than half a space (" + QString::number(espacio, 'f', 2).toStdString() + " px)");
            if (!blanco && texto[anterior].isLetter() && texto[i].isLetter() && hueco >= espacio)
                faltas.push_back(cita(anterior, i) + ": two letters " + std::to_string(hueco) +
                                 " px apart, as far as a space (" + QString::number(espacio, 'f', 2).toStdString() + " px)");
        }
        anterior = i;
        blanco = false;
    }
    return faltas;
}

} // namespace HuecosDePalabras
