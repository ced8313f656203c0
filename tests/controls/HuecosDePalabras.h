#pragma once

#include <QChar>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// How a text spaces its letters and words as drawn on a screen whose pixels may be scaled:
// the line is laid out once, in the window's pixels, as a widget lays it out, and each
// letter is drawn alone at its place in the screen's pixels. The ink of neighbouring
// letters (the columns where a pixel is at least half inked) shows a word gap that closes
// ("SALDOA PAGAR"), a gap that opens inside a word ("BASE IMP ONIBLE"), and letters spaced
// unevenly ("Ace ptar").
//
// Even spacing is measured against the font's own. A letter's place is where the advance
// widths of the letters before it put it; its outline, drawn there with exact coverage,
// inks the columns of the screen it covers at least half a pixel of. Drawn evenly, a
// letter inks the columns its outline inks at its place or at a place up to a quarter of a
// pixel either way (smoothed text is drawn on quarter pixels), and a gap within a word is
// one those columns leave. A letter moved to the nearest whole pixel, or drawn narrower or
// wider than its outline, opens or closes a gap beyond that. A hinted font (the screens'
// font where a pixel of the window is a pixel of the screen) fits each letter to the
// pixels by its own instructions and sets it on a whole pixel by whole advance widths:
// where every letter of a line stands on a whole pixel, a letter is measured against
// itself drawn alone on a whole pixel.
//
// A scaled screen places a line between its pixels wherever the window's layout puts it
// (a caption centred on a button, a label's left edge): each line is measured starting
// on each eighth of a screen's pixel.
//
// One line per fault; none when every word gap keeps at least half a space of blank (a
// space and the letters' own margins leave more), no two letters of a word stand a space
// apart, and every gap within a word is one its letters leave drawn evenly.
namespace HuecosDePalabras {

class Medida {
public:
    // The faults of one line of text in `letra` on a screen of `escala` device pixels to
    // each pixel of the window.
    std::vector<std::string> faltas(const QString& texto, const QFont& letra, double escala)
    {
        std::vector<std::string> faltas;
        if (texto.trimmed().isEmpty()) return faltas;
        std::set<std::string> dichas;
        letra_ = letra.key();
        // Letters set on whole pixels (a hinted font's) move all alike wherever the line
        // starts: one start is enough for them.
        for (int inicio = 0; inicio < kInicios; ++inicio)
            if (faltasDesde(texto, letra, escala, (2 + static_cast<double>(inicio) / kInicios) / escala, faltas, dichas))
                break;
        return faltas;
    }

private:
    // The starts of a line measured in each screen's pixel.
    static constexpr int kInicios = 8;
    // The places of a letter within a screen's pixel it is drawn at to be measured.
    static constexpr int kPasos = 64;
    // How far from its place a letter drawn evenly may stand: a quarter of a pixel.
    static constexpr int kLugar = kPasos / 4;

    using Columnas = std::optional<std::pair<int, int>>; // first and last inked; none without ink

    // A letter's ink on the screen's pixels: its first and last inked column as drawn, and
    // the columns it may begin and end at drawn evenly.
    struct Tinta {
        int izquierda = 0, derecha = 0;
        int primeraDesde = 0, primeraHasta = 0;
        int ultimaDesde = 0, ultimaHasta = 0;
        std::vector<qreal> glifos; // tells letters drawn by one glyph (a ligature) apart
        bool tiene = false;

        void une(const Tinta& otra)
        {
            if (!tiene) {
                std::tie(izquierda, derecha, primeraDesde, primeraHasta, ultimaDesde, ultimaHasta) =
                    std::tie(otra.izquierda, otra.derecha, otra.primeraDesde, otra.primeraHasta, otra.ultimaDesde,
                             otra.ultimaHasta);
                tiene = true;
                return;
            }
            izquierda = std::min(izquierda, otra.izquierda);
            derecha = std::max(derecha, otra.derecha);
            primeraDesde = std::min(primeraDesde, otra.primeraDesde);
            primeraHasta = std::min(primeraHasta, otra.primeraHasta);
            ultimaDesde = std::max(ultimaDesde, otra.ultimaDesde);
            ultimaHasta = std::max(ultimaHasta, otra.ultimaHasta);
        }
    };

    // One glyph of one font (as the text asks for it and as it is found) on a screen of
    // one scale, at a step of a pixel across.
    using Clave = std::tuple<QString, QString, int, qreal, int, quint32, int>;

    Clave clave(const QRawFont& fuente, quint32 glifo, double escala, int x) const
    {
        return {letra_, fuente.familyName() + QLatin1Char(',') + fuente.styleName(), fuente.weight(),
                fuente.pixelSize(), static_cast<int>(std::lround(escala * kPasos)), glifo, x};
    }

    // The whole pixel a place falls in and its step within it, the place taken to a step.
    static std::pair<int, int> lugar(double x)
    {
        const long pasos = std::lround(x * kPasos);
        const long entero = pasos >= 0 ? pasos / kPasos : -((-pasos + kPasos - 1) / kPasos);
        return {static_cast<int>(entero), static_cast<int>(pasos - entero * kPasos)};
    }

    static Columnas columnas(const QImage& hoja, int margen)
    {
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
        if (izquierda < 0) return std::nullopt;
        return std::pair(izquierda - margen, derecha - margen);
    }

    // A clear sheet of the screen's pixels with room for a glyph whose origin is `margen`
    // pixels in, across and down.
    static QImage hoja(const QRawFont& fuente, double escala, int margen)
    {
        const int lado = static_cast<int>(std::ceil(fuente.pixelSize() * 2 * escala)) + 2 * margen;
        QImage hoja(lado, lado, QImage::Format_ARGB32_Premultiplied);
        hoja.fill(Qt::transparent);
        return hoja;
    }

    static int margen(const QRawFont& fuente, double escala)
    {
        return static_cast<int>(std::ceil(fuente.pixelSize() * escala));
    }

    // A glyph drawn as text at step `x` of a pixel across, its columns counted from the
    // whole pixel its place falls in. Text stands on a whole pixel down, wherever its line
    // is: the glyph's ink is the same at any place down.
    Columnas dibujado(const QRawFont& fuente, quint32 glifo, double escala, int x)
    {
        const Clave k = clave(fuente, glifo, escala, x);
        if (auto i = dibujos_.find(k); i != dibujos_.end()) return i->second;
        const int m = margen(fuente, escala);
        QImage h = hoja(fuente, escala, m);
        h.setDevicePixelRatio(escala);
        QGlyphRun run;
        run.setRawFont(fuente);
        run.setGlyphIndexes({glifo});
        run.setPositions({QPointF((m + static_cast<double>(x) / kPasos) / escala, m / escala)});
        {
            QPainter p(&h);
            p.setPen(Qt::black);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        return dibujos_[k] = columnas(h, m);
    }

    // A glyph's outline drawn with exact coverage at each step of a pixel across, its
    // columns counted from the whole pixel its place falls in.
    const std::array<Columnas, kPasos>& contorno(const QRawFont& fuente, quint32 glifo, double escala)
    {
        const Clave k = clave(fuente, glifo, escala, 0);
        if (auto i = contornos_.find(k); i != contornos_.end()) return i->second;
        const QPainterPath camino = fuente.pathForGlyph(glifo);
        const int m = margen(fuente, escala);
        std::array<Columnas, kPasos> pasos;
        for (int x = 0; x < kPasos; ++x) {
            QImage h = hoja(fuente, escala, m);
            QPainter p(&h);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(m + static_cast<double>(x) / kPasos, m);
            p.scale(escala, escala);
            p.fillPath(camino, Qt::black);
            p.end();
            pasos[x] = columnas(h, m);
        }
        return contornos_[k] = pasos;
    }

    // One letter's ink, from its glyphs at their places in the line.
    Tinta tinta(const QList<QGlyphRun>& runs, double escala, bool ajustada)
    {
        Tinta t;
        for (const QGlyphRun& glifos : runs) {
            const QList<quint32> indices = glifos.glyphIndexes();
            const QList<QPointF> lugares = glifos.positions();
            for (int g = 0; g < indices.size(); ++g) {
                t.glifos.push_back(indices[g]);
                t.glifos.push_back(lugares[g].x());
                const double x = lugares[g].x() * escala;
                const auto [entero, paso] = lugar(x);
                const Columnas dibujo = dibujado(glifos.rawFont(), indices[g], escala, paso);
                if (!dibujo) continue;
                Tinta glifo;
                glifo.izquierda = entero + dibujo->first;
                glifo.derecha = entero + dibujo->second;
                if (ajustada) {
                    // Fitted to the pixels: the letter as its font draws it on a whole pixel.
                    const Columnas propio = dibujado(glifos.rawFont(), indices[g], escala, 0);
                    glifo.primeraDesde = glifo.primeraHasta = static_cast<int>(std::lround(x)) + propio->first;
                    glifo.ultimaDesde = glifo.ultimaHasta = static_cast<int>(std::lround(x)) + propio->second;
                } else {
                    // Its outline at each place up to a quarter of a pixel either way.
                    const std::array<Columnas, kPasos>& pasos = contorno(glifos.rawFont(), indices[g], escala);
                    bool primero = true;
                    for (int p = paso - kLugar; p <= paso + kLugar; ++p) {
                        // A place in the pixel before or after: the same columns, one over.
                        const int vuelta = p < 0 ? -1 : (p >= kPasos ? 1 : 0);
                        const Columnas& c = pasos[p - vuelta * kPasos];
                        if (!c) continue;
                        const int primera = entero + vuelta + c->first;
                        const int ultima = entero + vuelta + c->second;
                        glifo.primeraDesde = primero ? primera : std::min(glifo.primeraDesde, primera);
                        glifo.primeraHasta = primero ? primera : std::max(glifo.primeraHasta, primera);
                        glifo.ultimaDesde = primero ? ultima : std::min(glifo.ultimaDesde, ultima);
                        glifo.ultimaHasta = primero ? ultima : std::max(glifo.ultimaHasta, ultima);
                        primero = false;
                    }
                }
                t.une(glifo);
            }
        }
        return t;
    }

    // The faults of one line laid out from `origen` (in the window's pixels); answers
    // whether its letters stand on whole pixels.
    bool faltasDesde(const QString& texto, const QFont& letra, double escala, double origen,
                     std::vector<std::string>& faltas, std::set<std::string>& dichas)
    {
        QTextLayout linea(texto, letra);
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::NoWrap);
        linea.setTextOption(opcion);
        linea.beginLayout();
        QTextLine l = linea.createLine();
        l.setPosition(QPointF(origen, 0));
        linea.endLayout();
        const double espacio = QFontMetricsF(letra).horizontalAdvance(QLatin1Char(' ')) * escala;
        const std::string espacioTexto = QString::number(espacio, 'f', 2).toStdString();
        bool ajustada = true;
        for (const QGlyphRun& glifos : linea.glyphRuns())
            for (const QPointF& lugar : glifos.positions())
                ajustada = ajustada && std::abs(lugar.x() * escala - std::round(lugar.x() * escala)) < 1e-3;
        std::vector<Tinta> tintas(texto.size());
        for (int i = 0; i < texto.size(); ++i)
            if (!texto[i].isSpace()) tintas[i] = tinta(linea.glyphRuns(i, 1), escala, ajustada);

        const auto cita = [&](int desde, int hasta) {
            return "\"" + texto.toStdString() + "\" at \"" + texto.mid(desde, hasta - desde + 1).toStdString() + "\"";
        };
        // Each fault once, at the first start of the line that shows it.
        const auto falta = [&](const std::string& donde, const std::string& que) {
            if (dichas.insert(donde).second) faltas.push_back(donde + que);
        };
        // The last inked character before each blank, and the first after it.
        int anterior = -1; // index of the last inked character seen
        bool blanco = false;
        for (int i = 0; i < texto.size(); ++i) {
            if (texto[i].isSpace()) {
                blanco = anterior >= 0;
                continue;
            }
            const Tinta& t = tintas[i];
            if (!t.tiene) continue;
            // A character drawn by the glyph of the one before it (a ligature) has no gap.
            if (anterior >= 0 && t.glifos == tintas[anterior].glifos) continue;
            if (anterior >= 0) {
                const Tinta& a = tintas[anterior];
                const int hueco = t.izquierda - a.derecha - 1;
                if (blanco && hueco < espacio / 2)
                    falta(cita(anterior, i), ": a word gap of " + std::to_string(hueco) +
                                                 " px, less than half a space (" + espacioTexto + " px)");
                if (!blanco && texto[anterior].isLetter() && texto[i].isLetter() && hueco >= espacio)
                    falta(cita(anterior, i),
                          ": two letters " + std::to_string(hueco) + " px apart, as far as a space (" + espacioTexto + " px)");
                const int menor = t.primeraDesde - a.ultimaHasta - 1;
                const int mayor = t.primeraHasta - a.ultimaDesde - 1;
                if (!blanco && (hueco < menor || hueco > mayor))
                    falta(cita(anterior, i), ": letters " + std::to_string(hueco) + " px apart where drawn evenly " +
                                                 std::to_string(menor) +
                                                 (menor == mayor ? "" : " to " + std::to_string(mayor)) +
                                                 " px (the line from " + QString::number(origen * escala, 'f', 3).toStdString() +
                                                 " px of the screen)");
            }
            anterior = i;
            blanco = false;
        }
        return ajustada;
    }

    QString letra_; // the font measured
    std::map<Clave, Columnas> dibujos_;
    std::map<Clave, std::array<Columnas, kPasos>> contornos_;
};

// The faults of one line, measured once.
inline std::vector<std::string> faltas(const QString& texto, const QFont& letra, double escala)
{
    return Medida().faltas(texto, letra, escala);
}

} // namespace HuecosDePalabras
