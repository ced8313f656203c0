#include "FiguraLegible.h"

#include "CajasLegibles.h"
#include "ColoresPropios.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// A bar button's picture: the picture it wraps, as FiguraLegible::enBarra draws it on the bar
// at the moment it is drawn.
class FiguraEnBarra final : public QIconEngine {
public:
    FiguraEnBarra(QIcon figura, const QWidget* barra) : figura_(std::move(figura)), barra_(barra) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // `size` in the screen's pixels: the picture of that many, as the wrapped one gives it.
        QPixmap figura = figura_.pixmap(size, 1.0, mode, state);
        if (!barra_ || figura.isNull()) return figura;
        const QPalette& paleta = barra_->palette();
        if (ColoresPropios::clara(paleta)) return figura;
        const QPalette::ColorGroup grupo = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QColor fondo = paleta.color(grupo, barra_->backgroundRole());
        if (FiguraLegible::destaca(figura, fondo)) return figura;
        const QColor color = FiguraLegible::colorDelContorno(fondo, paleta.color(grupo, barra_->foregroundRole()));
        return FiguraLegible::conContorno(figura, color, FiguraLegible::gruesoDelContorno(figura));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal escala = painter->device() ? painter->device()->devicePixelRatioF() : qApp->devicePixelRatio();
        QPixmap figura = pixmap((QSizeF(rect.size()) * escala).toSize(), mode, state);
        figura.setDevicePixelRatio(escala);
        const QRect donde = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                figura.deviceIndependentSize().toSize(), rect);
        painter->drawPixmap(donde.topLeft(), figura);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return figura_.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return figura_.availableSizes(mode, state);
    }
    bool isNull() override { return figura_.isNull(); }
    QIconEngine* clone() const override { return new FiguraEnBarra(figura_, barra_); }

private:
    QIcon figura_;
    QPointer<const QWidget> barra_;
};

} // namespace

QColor FiguraLegible::colorDelContorno(const QColor& resaltado, const QColor& textoResaltado)
{
    const QColor texto = textoResaltado.toRgb();
    if (texto.alpha() == 255 && CajasLegibles::contraste(texto, resaltado) >= kContrasteMinimo) return texto;
    const QColor negro(Qt::black);
    const QColor blanco(Qt::white);
    return CajasLegibles::contraste(negro, resaltado) >= CajasLegibles::contraste(blanco, resaltado) ? negro : blanco;
}

QPixmap FiguraLegible::conContorno(const QPixmap& figura, const QColor& color, int grueso)
{
    const QImage origen = figura.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int ancho = origen.width();
    const int alto = origen.height();
    // The bounds of what the picture shows.
    int izquierda = ancho, arriba = alto, derecha = -1, abajo = -1;
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            if (qAlpha(origen.pixel(x, y)) > 0) {
                izquierda = std::min(izquierda, x);
                derecha = std::max(derecha, x);
                arriba = std::min(arriba, y);
                abajo = std::max(abajo, y);
            }
    const QRect dentro = origen.rect().adjusted(grueso, grueso, -grueso, -grueso);
    if (derecha < 0 || dentro.isEmpty()) return figura;
    const QRect ocupa(QPoint(izquierda, arriba), QPoint(derecha, abajo));
    QImage dibujo = origen;
    if (!dentro.contains(ocupa)) {
        // Drawn smaller, about its middle, to leave the outline room within the picture's size.
        const double f = std::min({1.0, static_cast<double>(dentro.width()) / ocupa.width(),
                                   static_cast<double>(dentro.height()) / ocupa.height()});
        QRectF destino(0, 0, ocupa.width() * f, ocupa.height() * f);
        destino.moveCenter(QRectF(dentro).center());
        dibujo = QImage(origen.size(), QImage::Format_ARGB32_Premultiplied);
        dibujo.fill(Qt::transparent);
        QPainter p(&dibujo);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(destino, origen, QRectF(ocupa));
    }
    // The outline: every pixel within `grueso` of one the picture shows, in solid colour.
    QImage resultado(origen.size(), QImage::Format_ARGB32_Premultiplied);
    resultado.fill(Qt::transparent);
    const QRgb tinta = color.toRgb().rgb() | 0xFF000000u;
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) {
            if (qAlpha(dibujo.pixel(x, y)) == 0) continue;
            for (int dy = -grueso; dy <= grueso; ++dy)
                for (int dx = -grueso; dx <= grueso; ++dx)
                    if (dx * dx + dy * dy <= grueso * grueso + grueso && resultado.rect().contains(x + dx, y + dy))
                        resultado.setPixel(x + dx, y + dy, tinta);
        }
    {
        QPainter p(&resultado);
        p.drawImage(0, 0, dibujo);
    }
    QPixmap pixmap = QPixmap::fromImage(resultado);
    pixmap.setDevicePixelRatio(figura.devicePixelRatio());
    return pixmap;
}

int FiguraLegible::gruesoDelContorno(const QPixmap& figura)
{
    return std::max(1, qRound(figura.height() / 16.0));
}

bool FiguraLegible::destaca(const QPixmap& figura, const QColor& fondo)
{
    const QImage imagen = figura.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb base = fondo.toRgb().rgb();
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            const int alfa = qAlpha(p);
            if (alfa == 0) continue;
            // The pixel laid on the back.
            const auto mezcla = [alfa](int propio, int deFondo) { return propio + deFondo * (255 - alfa) / 255; };
            const QColor visto(mezcla(qRed(p), qRed(base)), mezcla(qGreen(p), qGreen(base)),
                               mezcla(qBlue(p), qBlue(base)));
            if (CajasLegibles::contraste(visto, fondo) >= kContrasteMinimo) return true;
        }
    return false;
}

QIcon FiguraLegible::enBarra(const QIcon& figura, const QWidget* barra)
{
    return QIcon(new FiguraEnBarra(figura, barra));
}

void FiguraLegible::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opcion = option;
    initStyleOption(&opcion, index);
    const QWidget* widget = opcion.widget;
    const bool habilitado = widget ? widget->isEnabled() : static_cast<bool>(opcion.state & QStyle::State_Enabled);
    if (!(opcion.state & QStyle::State_Selected) || !habilitado ||
        !(opcion.features & QStyleOptionViewItem::HasDecoration) || opcion.icon.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The highlight as the style fills the row with it.
    const QPalette::ColorGroup grupo = opcion.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor color = colorDelContorno(opcion.palette.color(grupo, QPalette::Highlight),
                                          opcion.palette.color(grupo, QPalette::HighlightedText));
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell drawn by the style without its picture, which is then drawn with its outline
    // where the style puts it, at its own size in the painter's pixels (never scaled).
    const QRect lugar = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opcion, widget);
    const qreal escala = painter->device() ? painter->device()->devicePixelRatioF() : qApp->devicePixelRatio();
    const QPixmap figura = opcion.icon.pixmap(lugar.size(), escala, QIcon::Normal);
    opcion.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &opcion, painter, widget);
    if (figura.isNull()) return;
    const QPixmap conBorde = conContorno(figura, color, gruesoDelContorno(figura));
    const QRect donde =
        QStyle::alignedRect(opcion.direction, opcion.decorationAlignment, conBorde.deviceIndependentSize().toSize(), lugar);
    painter->drawPixmap(donde.topLeft(), conBorde);
}
