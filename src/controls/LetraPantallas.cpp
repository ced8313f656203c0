#include "LetraPantallas.h"

#include <QApplication>
#include <QEvent>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScreen>

#include <algorithm>
#include <cmath>

QFont LetraPantallas::fuente()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    return fuente(pantalla ? pantalla->devicePixelRatio() : 1.0);
}

QFont LetraPantallas::fuente(double escala)
{
    // The dialog font the screens were made for is drawn with Liberation Sans, whose
    // letters are as wide as the dialog font's within a few hundredths.
    QFont letra(QStringLiteral("Liberation Sans"));
    letra.setPointSizeF(kPuntos);
    letra.setWeight(QFont::Normal);
    letra.setStyle(QFont::StyleNormal);
    if (escala == 1.0) {
        // Where a pixel of the window is a pixel of the screen, drawn on whole pixels and
        // fitted to them, as the dialog font is: at this size a smoothed stroke spread over
        // two pixels reaches neither in the text's own colour, and the text reads fainter
        // than its colour.
        letra.setStyleStrategy(QFont::NoAntialias);
        letra.setHintingPreference(QFont::PreferFullHinting);
    } else {
        // On a scaled screen the text is laid out in the window's pixels and drawn in the
        // screen's. A letter fitted to the screen's pixels is narrower or wider than the
        // room the layout gave it, so letters crowd and word gaps close ("SALDOA PAGAR");
        // a letter drawn on whole pixels stands up to half a pixel off its place, and the
        // gaps within a word open and close by a pixel ("Ace ptar"). There each letter is
        // drawn at its own width and smoothed, at its place to a quarter of a pixel; its
        // strokes, a pixel and a half wide and more, keep a core in the text's own colour.
        letra.setStyleStrategy(QFont::PreferAntialias);
        letra.setHintingPreference(QFont::PreferNoHinting);
    }
    return letra;
}

namespace {

// Each letter and digit a text of the screens may hold, at each quarter of a pixel smoothed
// text is placed on, drawn in black on a clear sheet of the screen's pixels: `mira` gets
// each sheet and the pixels of it the letter may have touched (its bounds, a pixel of the
// font's size about them for their rounding and two for the smoothing); the rest of the
// sheet stays clear.
template <class Mira>
void recorreLetras(const QFont& letra, double escala, Mira mira)
{
    const QRawFont fuente = QRawFont::fromFont(letra);
    const int lado = static_cast<int>(std::ceil(fuente.pixelSize() * 3 * escala));
    const int margen = static_cast<int>(std::ceil(escala)) + 2;
    QImage hoja(lado, lado, QImage::Format_ARGB32_Premultiplied);
    hoja.setDevicePixelRatio(escala);
    hoja.fill(Qt::transparent);
    for (char16_t c = 0x21; c <= 0xFF; ++c) {
        if (!QChar(c).isLetterOrNumber()) continue;
        const QList<quint32> glifo = fuente.glyphIndexesForString(QString(QChar(c)));
        if (glifo.size() != 1 || glifo.front() == 0) continue;
        // Its bounds as the font gives them, to the whole pixel at the font's size.
        const QRectF contorno = fuente.boundingRect(glifo.front());
        for (int cuarto = 0; cuarto < 4; ++cuarto) {
            const QPointF origen((lado / 3 + cuarto / 4.0) / escala, lado * 2 / 3 / escala);
            const QRect tocados = QRectF((origen + contorno.topLeft()) * escala, contorno.size() * escala)
                                      .toAlignedRect()
                                      .adjusted(-margen, -margen, margen, margen) &
                                  hoja.rect();
            QGlyphRun run;
            run.setRawFont(fuente);
            run.setGlyphIndexes(glifo);
            run.setPositions({origen});
            {
                QPainter p(&hoja);
                p.setPen(Qt::black);
                p.drawGlyphRun(QPointF(0, 0), run);
            }
            mira(static_cast<const QImage&>(hoja), tocados);
            // Cleared for the next letter.
            for (int y = tocados.top(); y <= tocados.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(hoja.scanLine(y)) + tocados.left(), tocados.width(), QRgb{0});
        }
    }
}

} // namespace

double LetraPantallas::tinta(const QFont& letra, double escala) { return tintas(letra, escala).first; }

double LetraPantallas::tintaMedia(const QFont& letra, double escala) { return tintas(letra, escala).second; }

std::pair<double, double> LetraPantallas::tintas(const QFont& letra, double escala)
{
    if (letra.styleStrategy() & QFont::NoAntialias) return {1.0, 1.0};
    // A pixel the eye counts as part of a letter: a tenth of it covered and more.
    constexpr int kCubierto = 26;
    int menor = 255;
    long long suma = 0;
    long long pixeles = 0;
    recorreLetras(letra, escala, [&](const QImage& hoja, const QRect& tocados) {
        int mayor = 0;
        for (int y = tocados.top(); y <= tocados.bottom(); ++y) {
            const auto* fila = reinterpret_cast<const QRgb*>(hoja.constScanLine(y));
            for (int x = tocados.left(); x <= tocados.right(); ++x) {
                const int alfa = qAlpha(fila[x]);
                mayor = std::max(mayor, alfa);
                if (alfa >= kCubierto) {
                    suma += alfa;
                    ++pixeles;
                }
            }
        }
        menor = std::min(menor, mayor);
    });
    return {menor / 255.0,
            pixeles == 0 ? 1.0 : static_cast<double>(suma) / (255.0 * static_cast<double>(pixeles))};
}

LetraPantallas::LetraPantallas(QObject* parent) : QObject(parent), anterior_(QApplication::font())
{
    aplica();
    // A change of the application's font reaches the application as an event when it goes
    // through QApplication and only as a signal when it goes through QGuiApplication.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::fontChanged, this, [this](const QFont& letra) {
        if (!aplicando_ && letra != fuente()) aplica();
    });
}

LetraPantallas::~LetraPantallas()
{
    qApp->removeEventFilter(this);
    aplicando_ = true;
    QApplication::setFont(anterior_);
}

void LetraPantallas::aplica()
{
    aplicando_ = true;
    // Without a class name this also forgets the fonts the desktop gave classes of widgets
    // (menus, headers, buttons...).
    QApplication::setFont(fuente());
    aplicando_ = false;
}

bool LetraPantallas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationFontChange && !aplicando_) aplica();
    return QObject::eventFilter(watched, event);
}
