#include "FiguraLegible.h"

#include "CajasLegibles.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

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
    // One pixel for a picture of the usual 16, more as the screen's scale makes it larger.
    const int grueso = std::max(1, qRound(figura.height() / 16.0));
    const QPixmap conBorde = conContorno(figura, color, grueso);
    const QRect donde =
        QStyle::alignedRect(opcion.direction, opcion.decorationAlignment, conBorde.deviceIndependentSize().toSize(), lugar);
    painter->drawPixmap(donde.topLeft(), conBorde);
}
