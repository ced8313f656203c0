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
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The room a picture's pixel is given beyond kContrasteMinimo to count as standing out: what
// is drawn about it differs a little from what is judged here (the rounding of its blending
// on the face, a shade of the bar's gradient).
constexpr double kHolgura = 1.05;

// A colour's place between black and white: its contrast with black, which grows with its
// luminance.
double claridad(const QColor& color) { return CajasLegibles::contraste(color, QColor(Qt::black)); }

// What is drawn behind a picture of `tamano` screen pixels on a button of `barra`, in each
// state the picture is drawn in for `modo`: at rest for its normal (or disabled) look, under
// the pointer and pressed for its active one. The bar is drawn under the place of its first
// button (without its buttons, on the window's colour), the style's button in that state on
// it, and the face is cut to the picture's place on the button. A bar without buttons is
// drawn under a button the picture's size.
std::vector<QImage> carasDetras(QWidget* barra, const QSize& tamano, QIcon::Mode modo)
{
    const QToolButton* boton = nullptr;
    for (const QToolButton* b : barra->findChildren<const QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->defaultAction()) {
            boton = b;
            break;
        }
    const QWidget* como = boton ? static_cast<const QWidget*>(boton) : barra;
    const qreal escala = barra->devicePixelRatio();
    const QSize logico = (QSizeF(tamano) / escala).toSize();
    const QRect lugar = boton ? boton->geometry() : QRect(QPoint(), logico + QSize(6, 6));
    QStyleOptionToolButton base;
    base.initFrom(como);
    base.rect = QRect(QPoint(), lugar.size());
    base.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Sunken | QStyle::State_On |
                    QStyle::State_Raised);
    base.state |= QStyle::State_AutoRaise;
    if (modo == QIcon::Disabled) {
        base.state &= ~QStyle::State_Enabled;
        base.palette.setCurrentColorGroup(QPalette::Disabled);
    } else {
        base.state |= QStyle::State_Enabled;
        base.palette.setCurrentColorGroup(QPalette::Active);
    }
    base.subControls = QStyle::SC_ToolButton;
    base.activeSubControls = QStyle::SC_None;
    base.features = QStyleOptionToolButton::None;
    base.toolButtonStyle = Qt::ToolButtonIconOnly;
    base.iconSize = logico;
    std::vector<QStyleOptionToolButton> estados;
    if (modo == QIcon::Active) {
        QStyleOptionToolButton encima = base;
        encima.state |= QStyle::State_Raised | QStyle::State_MouseOver;
        QStyleOptionToolButton pulsado = base;
        pulsado.state |= QStyle::State_Sunken | QStyle::State_MouseOver;
        pulsado.activeSubControls = QStyle::SC_ToolButton;
        estados = {encima, pulsado};
    } else {
        QStyleOptionToolButton reposo = base;
        reposo.state |= QStyle::State_Raised;
        estados = {reposo};
    }
    // The bar at that place as it draws itself, on the window's colour.
    QImage bajo((QSizeF(lugar.size()) * escala).toSize(), QImage::Format_ARGB32_Premultiplied);
    bajo.setDevicePixelRatio(escala);
    bajo.fill(barra->palette().color(QPalette::Active, QPalette::Window));
    barra->render(&bajo, QPoint(), QRegion(lugar), QWidget::DrawWindowBackground);
    QStyle* estilo = como->style();
    std::vector<QImage> caras;
    for (const QStyleOptionToolButton& opcion : estados) {
        QImage dibujo = bajo;
        {
            QPainter p(&dibujo);
            estilo->drawComplexControl(QStyle::CC_ToolButton, &opcion, &p, como);
        }
        // The picture's place: the button's middle, moved as the style moves a pressed one's.
        QRect donde(QPoint(), tamano);
        donde.moveCenter(QRect(QPoint(), dibujo.size()).center());
        if (opcion.state & QStyle::State_Sunken)
            donde.translate(qRound(estilo->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opcion, como) * escala),
                            qRound(estilo->pixelMetric(QStyle::PM_ButtonShiftVertical, &opcion, como) * escala));
        QImage cara = dibujo.copy(donde);
        cara.setDevicePixelRatio(1.0);
        caras.push_back(cara);
    }
    return caras;
}

// A bar button's picture: the picture it wraps, as FiguraLegible::enBarra draws it on the
// faces behind it at the moment it is drawn.
class FiguraEnBarra final : public QIconEngine {
public:
    FiguraEnBarra(QIcon figura, QWidget* barra) : figura_(std::move(figura)), barra_(barra) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // `size` in the screen's pixels: the picture of that many, as the wrapped one gives it.
        QPixmap figura = figura_.pixmap(size, 1.0, mode, state);
        if (!barra_ || figura.isNull()) return figura;
        const QPalette& paleta = barra_->palette();
        if (ColoresPropios::clara(paleta)) return figura;
        const QColor color = contorno(figura, size, mode, state);
        if (!color.isValid()) return figura;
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
    // What a picture is judged on: drawn again on every paint of the bar, it is judged once
    // for each size, look, palette, scale, style, bar size and window activation.
    struct Juicio {
        QSize tamano;
        QIcon::Mode modo;
        QIcon::State estado;
        qint64 paleta;
        qreal escala;
        const QStyle* estilo;
        QSize barra;
        bool activa;
        bool operator==(const Juicio&) const = default;
    };

    // The outline `figura` (the picture of `size` asked for) needs to stand out from the faces
    // behind it; none (invalid) where it stands out as it is.
    QColor contorno(const QPixmap& figura, const QSize& size, QIcon::Mode mode, QIcon::State state)
    {
        const Juicio juicio{size, mode, state, barra_->palette().cacheKey(), barra_->devicePixelRatioF(),
                            barra_->style(), barra_->size(), barra_->isActiveWindow()};
        for (const auto& [visto, color] : juzgados_)
            if (visto == juicio) return color;
        // A picture smaller than asked for is drawn scaled up to that size, its thin lines
        // blended with the face: judged so.
        const QPixmap vista =
            figura.size() == size ? figura : figura.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const std::vector<QImage> caras = carasDetras(barra_, vista.size(), mode);
        QColor color;
        if (!std::all_of(caras.begin(), caras.end(), [&](const QImage& c) { return FiguraLegible::destaca(vista, c); })) {
            std::vector<QColor> fondos;
            for (const QImage& cara : caras) {
                const auto [clara, oscura] = FiguraLegible::extremos(cara);
                fondos.push_back(clara);
                fondos.push_back(oscura);
            }
            const QPalette::ColorGroup grupo = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
            color = FiguraLegible::colorDelContorno(fondos, barra_->palette().color(grupo, barra_->foregroundRole()));
        }
        // A handful of looks and sizes at most; a new palette or size starts the list again.
        if (juzgados_.size() >= 16) juzgados_.clear();
        juzgados_.emplace_back(juicio, color);
        return color;
    }

    QIcon figura_;
    QPointer<QWidget> barra_;
    std::vector<std::pair<Juicio, QColor>> juzgados_;
};

} // namespace

QColor FiguraLegible::colorDelContorno(const QColor& resaltado, const QColor& textoResaltado)
{
    return colorDelContorno(std::vector<QColor>{resaltado}, textoResaltado);
}

QColor FiguraLegible::colorDelContorno(const std::vector<QColor>& fondos, const QColor& texto)
{
    // The least contrast of a colour with any of the backs.
    const auto menor = [&fondos](const QColor& color) {
        double r = 21.0;
        for (const QColor& fondo : fondos) r = std::min(r, CajasLegibles::contraste(color, fondo));
        return r;
    };
    const QColor propio = texto.toRgb();
    if (propio.alpha() == 255 && menor(propio) >= kContrasteMinimo) return propio;
    const QColor negro(Qt::black);
    const QColor blanco(Qt::white);
    return menor(negro) >= menor(blanco) ? negro : blanco;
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

std::pair<QColor, QColor> FiguraLegible::extremos(const QImage& cara)
{
    const QImage imagen = cara.convertToFormat(QImage::Format_RGB32);
    QColor clara, oscura;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = QColor::fromRgb(imagen.pixel(x, y));
            if (!clara.isValid() || claridad(c) > claridad(clara)) clara = c;
            if (!oscura.isValid() || claridad(c) < claridad(oscura)) oscura = c;
        }
    return {clara, oscura};
}

bool FiguraLegible::destaca(const QPixmap& figura, const QImage& cara)
{
    const QImage imagen = figura.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage detras = cara.convertToFormat(QImage::Format_RGB32);
    const auto [clara, oscura] = extremos(detras);
    const double masClara = claridad(clara), masOscura = claridad(oscura);
    int destacan = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            const int alfa = qAlpha(p);
            if (alfa == 0) continue;
            // The pixel laid on the face under it.
            const QRgb base = detras.valid(x, y) ? detras.pixel(x, y) : clara.rgb();
            const auto mezcla = [alfa](int propio, int deFondo) { return propio + deFondo * (255 - alfa) / 255; };
            const QColor visto(mezcla(qRed(p), qRed(base)), mezcla(qGreen(p), qGreen(base)),
                               mezcla(qBlue(p), qBlue(base)));
            const double c = claridad(visto);
            const double r = c > masClara   ? CajasLegibles::contraste(visto, clara)
                             : c < masOscura ? CajasLegibles::contraste(visto, oscura)
                                             : 1.0;
            if (r >= kContrasteMinimo * kHolgura && ++destacan >= imagen.height()) return true;
        }
    return false;
}

QIcon FiguraLegible::enBarra(const QIcon& figura, QWidget* barra)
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
