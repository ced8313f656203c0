/*
 * Measures what a control is seen against by having the widget's style paint into an offscreen
 * image and reading the pixels back: the page behind a widget, that page shaded by enclosing group
 * box frames, the contrast of an unchecked check or option box, the luminance of a list's face and
 * the colours of a tab's face. `detras` walks up the parents to the first widget that paints its
 * back, or to a tab control's painted page. `sombreadaPorSusMarcos` then paints each enclosing
 * group box over that colour, outermost first, so each result becomes the next one's page. Every
 * painting goes through `PintadoDelEstilo::recordado`, keyed on the style option plus the colours
 * and scale that shape the result.
 */
#include "FondosDibujados.h"

#include "CuentasDeColor.h"
#include "PintadoDelEstilo.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace {

using Fondos = FondosDibujados::Fondos;

// The colours a style paints into a rectangle of `tamano` on `fondo`: its inside, clear of
// its edges, looked at every few pixels.
template <class Pinta>
Fondos pintados(QSize tamano, const QColor& fondo, Pinta pinta)
{
    // Samples skip a 6-pixel border on each side, where frames and edges lie, and take every 4th
    // pixel. For the 32×32 page, y and x each run 6, 10, 14, 18, 22, giving 25 samples. For a
    // 48×32 tab, x runs from 6 to 38, giving 9 columns by 5 rows.
    constexpr int kMarco = 6;
    constexpr int kPaso = 4;
    // The image is filled with `fondo` first, so whatever the style leaves unpainted reads as the
    // background beneath it.
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(fondo);
    {
        // The painter's scope closes before the pixels are read, so the painting has ended when
        // they are sampled.
        QPainter pintor(&imagen);
        pinta(pintor, imagen.rect());
    }
    Fondos fondos;
    for (int y = kMarco; y < tamano.height() - kMarco; y += kPaso)
        for (int x = kMarco; x < tamano.width() - kMarco; x += kPaso) {
            const QColor color = imagen.pixelColor(x, y);
            // Each colour appears once, in the order first met, row by row. A size no larger than
            // twice the border yields no samples and an empty list.
            if (std::find(fondos.begin(), fondos.end(), color) == fondos.end()) fondos.push_back(color);
        }
    return fondos;
}

// The colours the style fills a tab control's page with, as it paints it under the
// control's palette.
Fondos hoja(const QTabWidget* pestanas, QPalette::ColorGroup grupo)
{
    // The option is taken from the tab control, but its colour group is forced to `grupo`, so the
    // page is measured as it looks in that group rather than in the widget's current state.
    QStyleOptionTabWidgetFrame opcion;
    opcion.initFrom(pestanas);
    opcion.palette.setCurrentColorGroup(grupo);
    const QSize tamano(32, 32);
    opcion.rect = QRect(QPoint(), tamano);
    // The tab control's Window colour in `grupo` is what the page is painted over, so it fills the
    // image and is also part of the key.
    const QColor fondo = pestanas->palette().color(grupo, QPalette::Window);
    return PintadoDelEstilo::recordado<Fondos>(
        pestanas->style(), PintadoDelEstilo::clave(opcion, PintadoDelEstilo::clave(fondo)), [&] {
            return pintados(tamano, fondo, [&](QPainter& pintor, const QRect& lugar) {
                // `lugar` is the whole image, the same 32×32 rectangle the key was built from.
                opcion.rect = lugar;
                pestanas->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opcion, &pintor, pestanas);
            });
        });
}

} // namespace

// The widget itself is looked past, starting from its parent. `front()` of the Disabled result is
// the first Active colour, since that list begins with the Active results. A widget with no parent
// gets the application palette's window colour.
QColor FondosDibujados::paginaDibujada(const QWidget* widget)
{
    const QWidget* padre = widget->parentWidget();
    return padre ? sombreadaPorSusMarcos(widget, detras(padre, QPalette::Disabled).front())
                 : QApplication::palette(widget).color(QPalette::Window);
}

std::vector<QColor> FondosDibujados::cara(const QColor& color)
{
    // A face colour, then 1.5 times as bright, then divided by 1.1. For an HSV value of 100, the
    // three shades have values 100, 150 and about 91.
    return {color, color.lighter(150), color.darker(110)};
}

FondosDibujados::Fondos FondosDibujados::detras(const QWidget* widget, QPalette::ColorGroup grupo)
{
    // A disabled control is measured against both states its window may be in: the Active colours
    // first, then any Inactive ones not already listed.
    if (grupo == QPalette::Disabled) {
        Fondos fondos = detras(widget, QPalette::Active);
        for (const QColor& c : detras(widget, QPalette::Inactive))
            if (std::find(fondos.begin(), fondos.end(), c) == fondos.end()) fondos.push_back(c);
        return fondos;
    }
    // Walks up the parents. The first one that fills its own back, or is a window, and has a
    // background role gives that role's colour in `grupo`. A tab control gives the page its style
    // paints. The walk stops at the window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if ((w->autoFillBackground() || w->isWindow()) && w->backgroundRole() != QPalette::NoRole)
            return {w->palette().color(grupo, w->backgroundRole())};
        if (const auto* pestanas = qobject_cast<const QTabWidget*>(w)) return hoja(pestanas, grupo);
        // A window with no background role gives nothing above, and the search stops there rather
        // than leaving the window.
        if (w->isWindow()) break;
    }
    // With no widget found, the widget's own Window colour in `grupo` stands for what is behind
    // it.
    return {widget->palette().color(grupo, QPalette::Window)};
}

QColor FondosDibujados::sombreadaPorSusMarcos(const QWidget* widget, QColor pagina)
{
    // Collects the group boxes from the widget outward, innermost first. It stops at a widget that
    // fills its own back or at a tab control, since those supply the page `detras` already found.
    // A flat box also ends the search, so boxes outside it are not counted.
    std::vector<const QGroupBox*> marcos;
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (w->autoFillBackground() || qobject_cast<const QTabWidget*>(w)) break;
        const auto* marco = qobject_cast<const QGroupBox*>(w);
        if (!marco) continue;
        if (marco->isFlat()) break;
        marcos.push_back(marco);
    }
    // Walks outermost first. Each box is painted over the previous result, so a box inside another
    // shades the outer box's shade.
    for (auto m = marcos.rbegin(); m != marcos.rend(); ++m) {
        QStyleOptionFrame opcion;
        opcion.initFrom(*m);
        // The box is painted as active and enabled whatever its own state, so the page under a
        // disabled control is measured as enabled.
        opcion.palette.setCurrentColorGroup(QPalette::Active);
        opcion.state |= QStyle::State_Enabled;
        constexpr int kLado = 64;
        opcion.rect = QRect(0, 0, kLado, kLado);
        // The key includes the current `pagina`, so one box over two different page colours gives
        // two separate entries.
        pagina = PintadoDelEstilo::recordado<QColor>(
            (*m)->style(), PintadoDelEstilo::clave(opcion, PintadoDelEstilo::clave(pagina)), [&] {
                QImage imagen(kLado, kLado, QImage::Format_RGB32);
                imagen.fill(pagina);
                {
                    QPainter pintor(&imagen);
                    (*m)->style()->drawPrimitive(QStyle::PE_FrameGroupBox, &opcion, &pintor, *m);
                }
                // Its inside, below where a caption stands.
                return imagen.pixelColor(kLado / 2, kLado * 3 / 4);
            });
    }
    return pagina;
}

QColor FondosDibujados::alrededorDibujado(const QWidget* widget)
{
    return sombreadaPorSusMarcos(widget, detras(widget, QPalette::Disabled).front());
}

double FondosDibujados::marcaDibujada(const QWidget* marca, QPalette paleta, QPalette::ColorGroup grupo,
                                      const QColor& fondo, const QColor& pagina)
{
    // One flag picks the radio button's sub-element and primitive, or the check box's, for both
    // measuring and painting.
    const bool opcion = qobject_cast<const QRadioButton*>(marca) != nullptr;
    QStyleOptionButton estilo;
    estilo.initFrom(marca);
    // The indicator's inside is painted from Base in `grupo`, so `fondo` is measured as that
    // inside colour.
    paleta.setColor(grupo, QPalette::Base, fondo);
    paleta.setCurrentColorGroup(grupo);
    estilo.palette = paleta;
    // Only the plain unchecked look is measured: focus, hover and the checked state are cleared
    // and Off is set.
    estilo.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_On);
    estilo.state |= QStyle::State_Off;
    estilo.state.setFlag(QStyle::State_Enabled, grupo != QPalette::Disabled);
    // The indicator's rectangle comes from the style. The image is that size times the device
    // pixel ratio: 13×13 at 1.5 is 19.5, which rounds to 20×20.
    const QRect cuadro = marca->style()->subElementRect(
        opcion ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &estilo, marca);
    estilo.rect = QRect(QPoint(), cuadro.size());
    const qreal escala = marca->devicePixelRatioF();
    return PintadoDelEstilo::recordado<double>(
        marca->style(), PintadoDelEstilo::clave(estilo, PintadoDelEstilo::clave(pagina, {}, escala) + char(opcion)),
        [&] {
            QImage imagen((QSizeF(cuadro.size()) * escala).toSize(), QImage::Format_RGB32);
            // A zero-size indicator gives a null image and is scored 1.0.
            if (imagen.isNull()) return 1.0;
            imagen.setDevicePixelRatio(escala);
            imagen.fill(pagina);
            {
                QPainter pintor(&imagen);
                marca->style()->drawPrimitive(opcion ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &estilo,
                                              &pintor, marca);
            }
            // The result is the largest value `razonDeLuces` gives between any pixel's luminance
            // and the page's. Starting at 1.0 keeps it from falling below that.
            const double luz = CuentasDeColor::luminancia(pagina);
            double mayor = 1.0;
            for (int y = 0; y < imagen.height(); ++y) {
                // Each scan line of a Format_RGB32 image holds one 32-bit QRgb per pixel.
                const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
                for (int x = 0; x < imagen.width(); ++x)
                    mayor = std::max(mayor, CuentasDeColor::razonDeLuces(CuentasDeColor::luminancia(fila[x]), luz));
            }
            return mayor;
        });
}

double FondosDibujados::caraPintada(const QComboBox* lista, const QPalette& paleta, const QColor& cara,
                                    QPalette::ColorGroup grupo)
{
    QStyleOptionComboBox opcion;
    opcion.initFrom(lista);
    opcion.palette = paleta;
    // The face is painted from Button, so `cara` is set there in `grupo`.
    opcion.palette.setColor(grupo, QPalette::Button, cara);
    opcion.palette.setCurrentColorGroup(grupo);
    // Focus, hover and editability are cleared so the plain button face is measured, not a text
    // field.
    opcion.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opcion.state.setFlag(QStyle::State_Enabled, grupo != QPalette::Disabled);
    opcion.editable = false;
    // The face is painted without its item, which the style draws apart.
    opcion.currentText.clear();
    opcion.currentIcon = QIcon();
    // The list is measured at its size hint at the least, so a list not yet laid out, at zero
    // size, is still measured at its natural size.
    const QSize tamano = lista->size().expandedTo(lista->sizeHint());
    opcion.rect = QRect(QPoint(), tamano);
    const qreal escala = lista->devicePixelRatioF();
    const QColor ventana = paleta.color(grupo, QPalette::Window);
    const QStyle* estilo = lista->style();
    // Window colour, scale and group are appended to both keys.
    const QByteArray mas = PintadoDelEstilo::clave(ventana, {}, escala) + char(grupo);
    // A copy of the option with width 0 keys a width-free entry. When one list of this height
    // proved to shade only from top to bottom, its mean is found here for any width, without
    // painting.
    QStyleOptionComboBox sinAncho = opcion;
    sinAncho.rect.setWidth(0);
    const QByteArray porAlto = PintadoDelEstilo::clave(sinAncho, mas + "/filas");
    if (const std::optional<double> filas = PintadoDelEstilo::hallado<double>(estilo, porAlto)) return *filas;
    return PintadoDelEstilo::recordado<double>(estilo, PintadoDelEstilo::clave(opcion, mas), [&] {
        QImage imagen((QSizeF(tamano) * escala).toSize(), QImage::Format_RGB32);
        imagen.setDevicePixelRatio(escala);
        // The image is filled with the window colour, which is what lies around the list's face.
        imagen.fill(ventana);
        {
            QPainter pintor(&imagen);
            estilo->drawComplexControl(QStyle::CC_ComboBox, &opcion, &pintor, lista);
        }
        // The edit field is scaled to device pixels and clipped to the image.
        const QRect campo = estilo->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, lista);
        const QRect pixeles =
            QRectF(QPointF(campo.topLeft()) * escala, QSizeF(campo.size()) * escala).toAlignedRect() & imagen.rect();
        // A field with no pixels left falls back to the luminance of `cara` itself.
        if (pixeles.isEmpty()) return CuentasDeColor::luminancia(cara);
        double suma = 0;
        double porFilas = 0;
        bool parejas = true;
        // Sums the luminance of every pixel, and separately the luminance of each row's first
        // pixel. `parejas` stays true only while every pixel equals its row's first.
        for (int y = pixeles.top(); y <= pixeles.bottom(); ++y) {
            const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
            for (int x = pixeles.left(); x <= pixeles.right(); ++x) {
                suma += CuentasDeColor::luminancia(fila[x]);
                parejas = parejas && fila[x] == fila[pixeles.left()];
            }
            porFilas += CuentasDeColor::luminancia(fila[pixeles.left()]);
        }
        // If any row varies, the result is the plain mean over the field: for a 100×20 field, the
        // sum divided by 2000.
        if (!parejas) return suma / (pixeles.width() * pixeles.height());
        // When every row is uniform, the mean of the row starts equals the full mean and does not
        // depend on width. It is saved under the width-free key for later lists of the same
        // height.
        const double media = porFilas / pixeles.height();
        PintadoDelEstilo::guarda(estilo, porAlto, media);
        return media;
    });
}

FondosDibujados::Fondos FondosDibujados::pestanaDeFondo(const QTabBar* barra, const QPalette& paleta,
                                                        QPalette::ColorGroup grupo)
{
    QStyleOptionTab opcion;
    opcion.initFrom(barra);
    opcion.palette = paleta;
    opcion.palette.setCurrentColorGroup(grupo);
    // A tab that is not current is measured: selected, focus and hover are cleared.
    opcion.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    opcion.state.setFlag(QStyle::State_Enabled, grupo != QPalette::Disabled);
    opcion.shape = barra->shape();
    // Middle position avoids the end-tab shapes some styles draw.
    opcion.position = QStyleOptionTab::Middle;
    // A tab control's tabs stand on its frame, which the style shades them from.
    const auto* pestanas = qobject_cast<const QTabWidget*>(barra->parentWidget());
    if (pestanas && !pestanas->documentMode()) opcion.features |= QStyleOptionTab::HasFrame;
    // A 48×32 tab leaves 9×5 samples inside the border.
    const QSize tamano(48, 32);
    opcion.rect = QRect(QPoint(), tamano);
    // The tab is painted over the palette's Window colour in `grupo`, which fills the image and
    // enters the key.
    const QColor fondo = paleta.color(grupo, QPalette::Window);
    return PintadoDelEstilo::recordado<Fondos>(
        barra->style(), PintadoDelEstilo::clave(opcion, PintadoDelEstilo::clave(fondo)), [&] {
            return pintados(tamano, fondo, [&](QPainter& pintor, const QRect& lugar) {
                opcion.rect = lugar;
                barra->style()->drawControl(QStyle::CE_TabBarTabShape, &opcion, &pintor, barra);
            });
        });
}

double FondosDibujados::pestanaPintada(const QTabBar* barra, const QPalette& paleta, const QColor& cara,
                                       QPalette::ColorGroup grupo)
{
    // The palette is copied with Button set to `cara`, the colour the tab is painted from.
    QPalette prueba = paleta;
    prueba.setColor(grupo, QPalette::Button, cara);
    const Fondos fondos = pestanaDeFondo(barra, prueba, grupo);
    double suma = 0;
    // This is the mean over the distinct colours found, not weighted by area. Colours of luminance
    // 0.2 and 0.6 give 0.4, however many samples each had.
    for (const QColor& f : fondos) suma += CuentasDeColor::luminancia(f);
    return fondos.empty() ? CuentasDeColor::luminancia(cara) : suma / fondos.size();
}

QColor FondosDibujados::alrededor(const QTabBar* barra)
{
    // A tab bar inside a tab control that is not a window looks behind the tab control, not at the
    // page it paints.
    const QWidget* w = barra->parentWidget();
    if (qobject_cast<const QTabWidget*>(w) && !w->isWindow()) w = w->parentWidget();
    // The first Active colour behind it, or the bar's own Window colour when there is no parent.
    return w ? detras(w, QPalette::Active).front() : barra->palette().color(QPalette::Active, QPalette::Window);
}

// The frame is the window colour's value divided by 1.4: 200 becomes about 143.
QColor FondosDibujados::marcoDelEstilo(const QColor& ventana) { return ventana.darker(140); }

QColor FondosDibujados::marcoDelEstilo(const QPalette& p, QPalette::ColorGroup g)
{
    // The same, from the palette's Window colour in group `g`.
    return marcoDelEstilo(p.color(g, QPalette::Window));
}
