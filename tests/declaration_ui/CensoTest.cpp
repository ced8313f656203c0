// Every control of every window that can be enabled and disabled, as drawn at 100 and 150 %
// (150 % in child processes given a screen at that scale), under the default palette, every
// colour scheme of the desktop's colour-scheme folder, a light and a dark high-contrast one,
// a mid-grey one whose boxes are a little lighter than its windows, a light one whose own
// disabled boxes lie beyond its enabled ones from the page, and a grey one whose boxes are all
// but its windows' colour: a disabled, locked or read-only value area (a box, a check or option
// square, a list's face, a list of items, a grid, a value label on a dark desktop) and a
// disabled tab stand on their page's side of their enabled twin (the other side only where the
// page's leaves no room), apart from it where the enabled one stands apart from the page, and
// never more plain to see than it; a disabled caption (a check or option box's, a tab's) is
// legible, told from the enabled one and no plainer to see than it (where its back leaves
// room on its side), the enabled one legible; a box's value likewise beside its twin's; where a control's back stands within 1.5:1 of its
// page and the desktop's boxes are not white, the enabled control's frame (square, circle)
// stands 3:1 from its page, in a window behind a dialog too; a check or option box with the
// focus is no plainer to see than itself disabled. Luminance in linear light, as drawn.
//
// The enabled twin of a disabled control is a control of its kind with no colours of its own,
// laid over it at its place in the window for a moment; the disabled twin of an enabled one
// likewise, so that every kind is looked at in both states whatever a screen disables.
// CENSO_DETALLE=1 prints each measure; CENSO_CAPTURAS=folder keeps each window as drawn.
#include "TodasLasPantallas.h"

#include "../controls/CaraDeLista.h"

#include "../controls/PaletasGeneradas.h"
#include "../controls/PixelContrast.h"
#include "../controls/TemasPopulares.h"

#include "ArranqueQt.h"
#include "CajasLegibles.h"
#include "DialogoRetencion.h"
#include "EtiquetaConBorde.h"
#include "PantallaHija.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

double contraste(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

enum class Clase { Caja, Marca, Lista, Vista, Etiqueta };

const char* nombreDe(Clase c)
{
    switch (c) {
    case Clase::Caja: return "box";
    case Clase::Marca: return "square";
    case Clase::Lista: return "list face";
    case Clase::Vista: return "list or grid";
    case Clase::Etiqueta: return "value label";
    }
    return "";
}

// The kind of value area a widget shows; nothing for other widgets (a list's or a number
// box's inner box goes with its outer control).
std::optional<Clase> claseDe(const QWidget* w)
{
    if (qobject_cast<const EtiquetaConBorde*>(w)) return Clase::Etiqueta;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return Clase::Marca;
    if (qobject_cast<const QComboBox*>(w)) return Clase::Lista;
    if (qobject_cast<const QHeaderView*>(w)) return std::nullopt;
    if (qobject_cast<const QAbstractItemView*>(w))
        return qobject_cast<const QComboBox*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)
                   ? std::nullopt
                   : std::optional(Clase::Vista);
    // A box without a frame is a value set in its page's text, not a box.
    if (auto* caja = qobject_cast<const QLineEdit*>(w); caja && caja->hasFrame() && !qobject_cast<const QComboBox*>(w->parentWidget()))
        return Clase::Caja;
    return std::nullopt;
}

// Where a check or option box draws its square (circle), in its own pixels.
QRect cuadroDe(QWidget* w)
{
    QStyleOptionButton opcion;
    opcion.initFrom(w);
    return w->style()->subElementRect(
        qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opcion, w);
}

// Where a check or option box draws its caption, in its own pixels.
QRect leyendaDe(QWidget* w)
{
    auto* boton = static_cast<QAbstractButton*>(w);
    QStyleOptionButton opcion;
    opcion.initFrom(w);
    opcion.text = boton->text();
    return w->style()->subElementRect(
        qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opcion, w);
}

// A widget's area in its window's image's pixels.
QRect enImagen(const QImage& imagen, QWidget* ventana, QWidget* w, const QRect& area)
{
    const double r = imagen.devicePixelRatio();
    const QRect a = area.translated(w->mapTo(ventana, QPoint()));
    return QRectF(QPointF(a.topLeft()) * r, QSizeF(a.size()) * r).toAlignedRect();
}

// The commonest pixel of the ring `de` to `hasta` pixels outside `r`, clear of the pixels
// `otras` marks (non-zero).
QRgb anillo(const QImage& imagen, const QRect& r, int de, int hasta, const QImage& otras)
{
    std::map<QRgb, int> cuenta;
    const QRect fuera = r.adjusted(-hasta, -hasta, hasta, hasta).intersected(imagen.rect());
    const QRect hueco = r.adjusted(-de + 1, -de + 1, de - 1, de - 1);
    for (int y = fuera.top(); y <= fuera.bottom(); ++y)
        for (int x = fuera.left(); x <= fuera.right(); ++x)
            if (!hueco.contains(x, y) && otras.pixelIndex(x, y) == 0) ++cuenta[imagen.pixel(x, y)];
    if (cuenta.empty()) return 0;
    return std::max_element(cuenta.begin(), cuenta.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The strongest contrast with `pagina` of a pixel in `r`.
double masFuerte(const QImage& imagen, const QRect& r, double pagina)
{
    double mayor = 1.0;
    const QRect a = r.intersected(imagen.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            mayor = std::max(mayor, contraste(luminance(imagen.pixel(x, y)), pagina));
    return mayor;
}

// A value area as drawn: the luminance of its back (a list's face: the mean of its shades),
// of the page around it, and how far its frame (square, circle) stands from that page.
struct Aspecto {
    double fondo = 0, pagina = 0, marco = 1;
    double visible() const { return std::max(contraste(fondo, pagina), marco); }
};

Aspecto mide(const QImage& imagen, QWidget* ventana, QWidget* w, Clase clase, const QImage& otras)
{
    const double r = imagen.devicePixelRatio();
    const int grueso = std::max(1, qRound(2 * r));
    const QRect area = clase == Clase::Marca ? cuadroDe(w) : w->rect();
    const QRect todo = enImagen(imagen, ventana, w, area);
    Aspecto a;
    // The page: what surrounds the whole control, clear of its own edge.
    a.pagina =
        luminance(anillo(imagen, enImagen(imagen, ventana, w, w->rect()), qRound(2 * r), qRound(10 * r), otras));
    // A square's (a circle's) line is smoothed into its inside: its strongest pixel.
    // A list's or a grid's header and cells cover its frame's top and left on a scaled screen.
    a.marco = clase == Clase::Marca ? masFuerte(imagen, todo, a.pagina)
                                    : borde(imagen, todo, grueso, a.pagina, clase == Clase::Vista ? 2 : 0);
    if (clase == Clase::Lista && !static_cast<QComboBox*>(w)->isEditable()) {
        a.fondo = luminanciaMedia(imagen, enImagen(imagen, ventana, w, caraDeLista(static_cast<QComboBox*>(w))));
    } else {
        const int borde = clase == Clase::Marca ? (qobject_cast<QCheckBox*>(w) ? 2 : 4) : 3;
        a.fondo = luminance(drawn(imagen, enImagen(imagen, ventana, w, area.adjusted(borde, borde, -borde, -borde))).background);
    }
    return a;
}

// A control of the kind of `w` with no colours of its own, laid over `w` in `ventana`, in
// the state asked: it shows what the desktop draws a control of that kind as.
std::unique_ptr<QWidget> gemelo(QWidget* ventana, QWidget* w, Clase clase, bool habilitado)
{
    std::unique_ptr<QWidget> g;
    if (auto* caja = qobject_cast<QLineEdit*>(w)) {
        auto* otra = new QLineEdit(caja->text());
        otra->setAlignment(caja->alignment());
        g.reset(otra);
    } else if (clase == Clase::Etiqueta) {
        g = std::make_unique<QLineEdit>(static_cast<QLabel*>(w)->text());
    } else if (auto* marca = qobject_cast<QCheckBox*>(w)) {
        auto* otra = new QCheckBox(marca->text());
        otra->setChecked(marca->isChecked());
        g.reset(otra);
    } else if (auto* marca = qobject_cast<QRadioButton*>(w)) {
        auto* otra = new QRadioButton(marca->text());
        otra->setChecked(marca->isChecked());
        g.reset(otra);
    } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
        auto* otra = new QComboBox;
        otra->setEditable(lista->isEditable());
        otra->addItem(lista->currentText());
        g.reset(otra);
    } else if (qobject_cast<QTableView*>(w)) {
        g = std::make_unique<QTableView>();
    } else {
        g = std::make_unique<QListView>();
    }
    g->setFont(w->font());
    // Beside the control, in the nearest enabled widget it lies in (it shows the same page).
    QWidget* padre = w->parentWidget();
    while (padre != ventana && !padre->isEnabled()) padre = padre->parentWidget();
    g->setParent(padre);
    g->setFocusPolicy(Qt::NoFocus);
    g->setGeometry(QRect(w->mapTo(padre, QPoint()), w->size()));
    g->setEnabled(habilitado);
    g->raise();
    g->show();
    return g;
}

// A widget wholly within each widget it lies in (a scrolled area, a window smaller than its
// content).
bool enteraALaVista(QWidget* w, QWidget* ventana)
{
    for (QWidget* padre = w->parentWidget(); padre; padre = padre->parentWidget()) {
        if (!padre->rect().contains(QRect(w->mapTo(padre, QPoint()), w->size()))) return false;
        if (padre == ventana) break;
    }
    return true;
}

// A window's value areas in view (in a scrolled area, those wholly on show).
std::vector<std::pair<QWidget*, Clase>> areas(QWidget* ventana)
{
    std::vector<std::pair<QWidget*, Clase>> r;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        const std::optional<Clase> clase = claseDe(w);
        if (!clase || !w->isVisible() || w->width() < 8 || w->height() < 8) continue;
        if (!enteraALaVista(w, ventana)) continue;
        // A list with the focus shades its face otherwise (its mark: MarcaDeFoco's tests).
        if (*clase == Clase::Lista && (w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget())))
            continue;
        r.emplace_back(w, *clase);
    }
    return r;
}

// A value area that shows a value no one types there: disabled, locked, read-only, a label.
bool cerrada(QWidget* w, Clase clase)
{
    if (clase == Clase::Etiqueta || !w->isEnabled()) return true;
    if (auto* caja = qobject_cast<QLineEdit*>(w)) return caja->isReadOnly();
    return false;
}

class Censo {
public:
    // Each value area of `ventana` as drawn now, against its twin; each check or option box's
    // caption and each tab that is not the current one against itself in the other state;
    // a check and an option box with the focus against themselves disabled.
    // `soloLeyendas`: the captions, the tabs and the focus only, the value areas left to
    // another view of the same controls.
    void mira(QWidget* ventana, const std::string& donde, bool soloLeyendas = false)
    {
        const auto medidas = areas(ventana);
        const QImage imagen = captura(ventana, donde);
        const std::string escala = std::to_string(qRound(imagen.devicePixelRatio() * 100)) + " %, ";
        // The page is what lies around a control clear of the value areas beside it.
        QImage otras(imagen.size(), QImage::Format_Indexed8);
        otras.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        otras.fill(0);
        for (const auto& [w, clase] : medidas) {
            const QRect o = enImagen(imagen, ventana, w, w->rect()).adjusted(-1, -1, 1, 1).intersected(otras.rect());
            for (int y = o.top(); y <= o.bottom(); ++y) std::fill_n(otras.scanLine(y) + o.left(), o.width(), 1);
        }
        const auto quienEs = [&](QWidget* w, Clase clase, bool esCerrada) {
            return escala + donde + ", " + nombreDe(clase) + " " + cual(w) +
                   (esCerrada ? " (disabled or locked)" : " (enabled)");
        };
        if (!medidas.empty() && !soloLeyendas) {
            // All the twins at once, each over its control.
            std::vector<std::unique_ptr<QWidget>> gemelos;
            for (const auto& [w, clase] : medidas) gemelos.push_back(gemelo(ventana, w, clase, cerrada(w, clase)));
            const QImage otra = captura(ventana, donde + " twins");
            for (std::size_t i = 0; i < medidas.size(); ++i) {
                auto [w, clase] = medidas[i];
                // A value label is white with a black line where the desktop's boxes are light.
                if (clase == Clase::Etiqueta && clara_) continue;
                const Aspecto propio = mide(imagen, ventana, w, clase, otras);
                const Aspecto par = mide(otra, ventana, gemelos[i].get(), clase, otras);
                const bool esCerrada = cerrada(w, clase);
                Aspecto abierta = esCerrada ? par : propio;
                Aspecto cerradaA = esCerrada ? propio : par;
                // The twin lies over the control: the page is the control's own.
                abierta.pagina = cerradaA.pagina = propio.pagina;
                ++vistas_;
                // A grid or a list of items with the focus is ringed over its frame (its
                // ring: MarcaDeFoco's tests).
                juzga(quienEs(w, clase, esCerrada), abierta, cerradaA, false,
                      clase == Clase::Vista && w == QApplication::focusWidget());
                // A box's value (a list's item) as drawn on its back: the enabled one legible,
                // the disabled one no plainer to see than it.
                // (One with the focus is ringed in the highlight: MarcaDeFoco's tests.)
                if ((clase == Clase::Caja || clase == Clase::Lista || clase == Clase::Etiqueta) &&
                    w != QApplication::focusWidget()) {
                    // A list's: where its item shows, clear of its arrow.
                    QRect campo = w->rect().adjusted(3, 3, -3, -3);
                    if (auto* lista = qobject_cast<QComboBox*>(w)) {
                        QStyleOptionComboBox opcion;
                        opcion.initFrom(lista);
                        campo = lista->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, lista);
                    }
                    const QString valor = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                          : qobject_cast<QLineEdit*>(w) ? static_cast<QLineEdit*>(w)->text()
                                                                         : static_cast<QLabel*>(w)->text();
                    if (valor.trimmed().isEmpty()) continue;
                    const QRect dentro = enImagen(imagen, ventana, w, campo);
                    const Drawn suyo = drawn(imagen, dentro);
                    const Drawn delPar = drawn(otra, dentro);
                    juzgaValor(quienEs(w, clase, esCerrada), esCerrada ? delPar : suyo, esCerrada ? suyo : delPar);
                }
            }
        }
        // Each check or option box and each tab but the current one in the other state, all
        // at once: a caption is looked at against itself as drawn at its place.
        std::vector<QAbstractButton*> marcas;
        for (const auto& [w, clase] : medidas)
            if (clase == Clase::Marca && w->parentWidget()->isEnabled()) marcas.push_back(static_cast<QAbstractButton*>(w));
        std::vector<std::pair<QTabBar*, int>> pestanas;
        for (QTabBar* barra : ventana->findChildren<QTabBar*>())
            if (barra->isVisible() && barra->isEnabled() && enteraALaVista(barra, ventana))
                for (int i = 0; i < barra->count(); ++i)
                    if (i != barra->currentIndex()) pestanas.emplace_back(barra, i);
        if (marcas.empty() && pestanas.empty()) return;
        const auto vuelca = [&] {
            for (QAbstractButton* m : marcas) m->setEnabled(!m->isEnabled());
            for (const auto& [barra, i] : pestanas) barra->setTabEnabled(i, !barra->isTabEnabled(i));
        };
        vuelca();
        const QImage vuelta = captura(ventana, donde + " the other state");
        vuelca();
        for (QAbstractButton* m : marcas) {
            if (m->text().isEmpty() || m->hasFocus()) continue;
            const QRect r = enImagen(imagen, ventana, m, leyendaDe(m));
            const Drawn propia = drawn(imagen, r);
            const Drawn otraLeyenda = drawn(vuelta, r);
            const bool esCerrada = !m->isEnabled();
            ++vistas_;
            juzgaLeyenda(quienEs(m, Clase::Marca, esCerrada) + "'s caption", esCerrada ? otraLeyenda : propia,
                         esCerrada ? propia : otraLeyenda);
        }
        for (const auto& [barra, i] : pestanas) {
            const QRect lugar = barra->tabRect(i);
            const QRect cara = enImagen(imagen, ventana, barra, QRect(lugar.left() + 2, lugar.top() + 5, 3, lugar.height() - 9));
            const QRect texto = enImagen(imagen, ventana, barra, lugar.adjusted(4, 4, -4, -3));
            // The page: what lies above the bar.
            const QRect arriba = enImagen(imagen, ventana, barra, QRect(0, -3, barra->width(), 3));
            if (arriba.top() < 0) continue;
            const double pagina = luminance(drawn(imagen, arriba).background);
            const bool esCerrada = !barra->isTabEnabled(i);
            const QImage& abierta = esCerrada ? vuelta : imagen;
            const QImage& cerradaI = esCerrada ? imagen : vuelta;
            const std::string quien = escala + donde + ", tab \"" + barra->tabText(i).toStdString() + "\"" +
                                      (esCerrada ? " (disabled)" : " (enabled)");
            ++vistas_;
            const double caraAbierta = luminanciaMedia(abierta, cara);
            const double caraCerrada = luminanciaMedia(cerradaI, cara);
            juzga(quien, {caraAbierta, pagina, 1}, {caraCerrada, pagina, 1}, true);
            juzgaLeyenda(quien + "'s caption", drawn(abierta, texto), drawn(cerradaI, texto),
                         std::pair(caraAbierta, caraCerrada));
        }
        // A check and an option box given the focus from the keyboard, against itself disabled.
        QWidget* foco = QApplication::focusWidget();
        for (const bool cuadrada : {true, false}) {
            const auto m = std::find_if(marcas.begin(), marcas.end(), [&](QAbstractButton* b) {
                return b->isEnabled() && (b->focusPolicy() & Qt::TabFocus) && cuadrada == (qobject_cast<QCheckBox*>(b) != nullptr);
            });
            if (m == marcas.end()) continue;
            // As Tab gives it: the window then marks where the keyboard's focus is, which the
            // style may draw in the highlight (setFocus alone leaves the window unmarked).
            (*m)->setFocus(Qt::TabFocusReason);
            (*m)->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
            const QImage enfocada = captura(ventana, donde + (cuadrada ? " focus square" : " focus option"));
            Aspecto conFoco = mide(enfocada, ventana, *m, Clase::Marca, otras);
            Aspecto inhabilitada = mide(vuelta, ventana, *m, Clase::Marca, otras);
            inhabilitada.pagina = conFoco.pagina;
            if (inhabilitada.visible() > conFoco.visible() * 1.1)
                faltas_.push_back(quienEs(*m, Clase::Marca, false) + " with the focus: plainer to see than itself disabled, " +
                                  numero(conFoco.visible()) + ":1 beside " + numero(inhabilitada.visible()) + ":1");
            if (cuadrada) {
                // The square's own line, on its weakest side, against the page: no fainter
                // with the focus than disabled (the style may draw it in the highlight).
                const double r = enfocada.devicePixelRatio();
                const QRect cuadro = enImagen(enfocada, ventana, *m, cuadroDe(*m));
                const int grueso = std::max(1, qRound(2 * r));
                const double lineaConFoco = borde(enfocada, cuadro, grueso, conFoco.pagina, 0);
                const double lineaInhabilitada = borde(vuelta, cuadro, grueso, conFoco.pagina, 0);
                if (std::getenv("CENSO_DETALLE"))
                    std::printf("  %s with the focus: line %.3f:1, disabled %.3f:1\n", quienEs(*m, Clase::Marca, false).c_str(),
                                lineaConFoco, lineaInhabilitada);
                if (lineaInhabilitada > lineaConFoco * 1.02)
                    faltas_.push_back(quienEs(*m, Clase::Marca, false) +
                                      " with the focus: its square's line plainer than itself disabled, " +
                                      numero(lineaConFoco) + ":1 beside " + numero(lineaInhabilitada) + ":1 from the page");
            }
        }
        if (foco && foco != QApplication::focusWidget()) foco->setFocus(Qt::OtherFocusReason);
        ventana->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    }

    const std::vector<std::string>& faltas() const { return faltas_; }
    int vistas() const { return vistas_; }
    // Under the desktop's palette in use (QApplication::palette()).
    void paleta()
    {
        const QPalette p = QApplication::palette();
        const QColor base = p.color(QPalette::Active, QPalette::Base);
        // Where the desktop's boxes are white, its own frames mark them (its light palettes'
        // look); elsewhere an enabled box near its page's colour is marked by a frame.
        blancas_ = CajasLegibles::contraste(base, Qt::white) < CajasLegibles::kFondoDistinto &&
                   CajasLegibles::contraste(base, p.color(QPalette::Active, QPalette::Window)) >=
                       CajasLegibles::kFondoDistinto;
        clara_ = CajasLegibles::contraste(base, Qt::white) < CajasLegibles::contraste(base, Qt::black);
    }

private:
    static std::string cual(QWidget* w)
    {
        QString n = w->objectName();
        if (n.isEmpty())
            if (auto* b = qobject_cast<QAbstractButton*>(w)) n = b->text();
        return "\"" + n.toStdString() + "\"";
    }

    static std::string numero(double v)
    {
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", v);
        return t;
    }

    // A tab's face (`pestana`) need not differ from an enabled one's, as the desktop's own
    // may not: its caption tells it; nor has it a frame that marks it.
    // `anillada`: its frame is the focus's ring, not the control's own.
    void juzga(const std::string& quien, const Aspecto& abierta, const Aspecto& cerrada, bool pestana = false,
               bool anillada = false)
    {
        const double p = abierta.pagina;
        const std::string medidas = ": page " + numero(p) + ", enabled back " + numero(abierta.fondo) + " frame " +
                                    numero(abierta.marco) + ":1, disabled back " + numero(cerrada.fondo) + " frame " +
                                    numero(cerrada.marco) + ":1";
        if (std::getenv("CENSO_DETALLE")) std::printf("  %s%s\n", quien.c_str(), medidas.c_str());
        const double aparte = contraste(abierta.fondo, p);
        // The disabled back on the page's side of the enabled one (nearer the page, or past
        // it), the other side only where the page's leaves no room for a step. A page the
        // enabled back's own colour (within what a group box's shading varies over its
        // inside, 3 %) has no side.
        const double lado = (cerrada.fondo - abierta.fondo) * (p - abierta.fondo);
        const double extremo = p > abierta.fondo ? 1.0 : 0.0;
        if (lado < 0 && aparte > 1.03 && contraste(cerrada.fondo, abierta.fondo) > 1.03 &&
            contraste(extremo, abierta.fondo) >= CajasLegibles::kFondoDistinto)
            faltas_.push_back(quien + ": the disabled back lies on the far side of the enabled one from the page" +
                              medidas);
        // An enabled back apart from its page: the disabled one apart from it.
        if (!pestana && aparte >= CajasLegibles::kFondoDistinto && contraste(cerrada.fondo, abierta.fondo) < 1.1)
            faltas_.push_back(quien + ": the disabled back looks like the enabled one" + medidas);
        // An enabled back near its page's colour: the frame (square, circle) marks the control.
        if (!pestana && !anillada && aparte < CajasLegibles::kFondoCercano && !blancas_ && abierta.marco < 3.0)
            faltas_.push_back(quien + ": the enabled control's back and frame do not stand apart from the page" +
                              medidas);
        if (cerrada.visible() > abierta.visible() * 1.1)
            faltas_.push_back(quien + ": the disabled one stands out more than the enabled one" + medidas);
    }

    // Whether a back leaves room for two legible texts kTextoDistinto apart on the side of it
    // that `texto` stands on: where it does not (a mid-grey back), a disabled text may stand
    // beyond the enabled one.
    static bool hayLugar(QRgb fondo, QRgb texto)
    {
        const double f = luminance(fondo);
        const bool clara = luminance(texto) > f;
        const double suelo = clara ? (f + 0.05) * CajasLegibles::kContrasteMinimo - 0.05
                                   : (f + 0.05) / CajasLegibles::kContrasteMinimo - 0.05;
        return suelo >= 0 && suelo <= 1 && contraste(clara ? 1.0 : 0.0, suelo) >= CajasLegibles::kTextoDistinto;
    }

    // A value shown in a box: where both show it, the enabled one legible (its strongest
    // pixel, allowing 10 % for the style's smoothing) and the disabled one no plainer to see.
    void juzgaValor(const std::string& quien, const Drawn& abierta, const Drawn& cerrada)
    {
        // Where a screen gives the disabled or locked box a back of its own (a grey), the
        // backs tell them apart (juzga).
        if (abierta.contrast < 1.2 || cerrada.contrast < 1.2 ||
            ratio(abierta.background, cerrada.background) >= CajasLegibles::kFondoCercano)
            return;
        const std::string medidas = ": enabled " + QColor(abierta.text).name().toStdString() + " on " +
                                    QColor(abierta.background).name().toStdString() + " (" + numero(abierta.contrast) +
                                    ":1), disabled " + QColor(cerrada.text).name().toStdString() + " on " +
                                    QColor(cerrada.background).name().toStdString() + " (" + numero(cerrada.contrast) + ":1)";
        if (std::getenv("CENSO_DETALLE")) std::printf("  %s's value%s\n", quien.c_str(), medidas.c_str());
        if (abierta.contrast * 1.1 < CajasLegibles::kContrasteMinimo)
            faltas_.push_back(quien + ": the enabled value is illegible" + medidas);
        if (cerrada.contrast > abierta.contrast * 1.1 && hayLugar(cerrada.background, abierta.text))
            faltas_.push_back(quien + ": the disabled value stands out more than the enabled one" + medidas);
    }

    // A disabled caption legible on its back (its strongest pixel, allowing 10 % for the
    // style's smoothing) and told from the enabled one, on its back's side of it: no
    // plainer to see; the enabled one legible.
    // `caras`: a tab's faces, enabled and disabled (their luminance).
    void juzgaLeyenda(const std::string& quien, const Drawn& abierta, const Drawn& cerrada,
                      std::optional<std::pair<double, double>> caras = std::nullopt)
    {
        const double distintas = ratio(abierta.text, cerrada.text);
        const std::string medidas = ": enabled " + QColor(abierta.text).name().toStdString() + " on " +
                                    QColor(abierta.background).name().toStdString() + ", disabled " +
                                    QColor(cerrada.text).name().toStdString() + " on " +
                                    QColor(cerrada.background).name().toStdString() + " (" + numero(cerrada.contrast) +
                                    ":1), " + numero(distintas) + ":1 apart";
        if (std::getenv("CENSO_DETALLE")) std::printf("  %s%s\n", quien.c_str(), medidas.c_str());
        if (cerrada.contrast * 1.1 < CajasLegibles::kContrasteMinimo)
            faltas_.push_back(quien + ": the disabled caption is illegible" + medidas);
        if (abierta.contrast * 1.1 < CajasLegibles::kContrasteMinimo)
            faltas_.push_back(quien + ": the enabled caption is illegible" + medidas);
        // No further from its back than the enabled one, where the back leaves room.
        if (cerrada.contrast > abierta.contrast * 1.1 && hayLugar(cerrada.background, abierta.text))
            faltas_.push_back(quien + ": the disabled caption stands out more than the enabled one" + medidas);
        // A caption on a page no one's colours move (a check box's) need be told apart only
        // where some colour is plainly legible on that page: a mid-grey page leaves no room,
        // nor does one where the farther of black and white passes by less than the
        // shading of a group box moves the page (5 %).
        const double fondo = luminance(cerrada.background);
        const double enabled = luminance(abierta.text);
        constexpr double kHolgura = 1.05;
        double sitio = 1.0;
        for (const double l : {0.0, (fondo + 0.05) / (CajasLegibles::kContrasteMinimo * kHolgura) - 0.05,
                               (fondo + 0.05) * CajasLegibles::kContrasteMinimo * kHolgura - 0.05, 1.0})
            if (l >= 0 && l <= 1 && contraste(l, fondo) >= CajasLegibles::kContrasteMinimo * kHolgura * 0.999)
                sitio = std::max(sitio, contraste(l, enabled));
        if (distintas < CajasLegibles::kTextoDistinto && sitio >= CajasLegibles::kTextoDistinto)
            faltas_.push_back(quien + ": the disabled caption looks like the enabled one" + medidas);
        // Where it cannot be (a tab on a mid-grey face), the tab's face tells it.
        if (distintas < CajasLegibles::kTextoDistinto && caras && contraste(caras->first, caras->second) < 1.1)
            faltas_.push_back(quien + ": the disabled tab, its caption no fainter, has an enabled one's face" + medidas +
                              ", faces " + numero(caras->first) + " and " + numero(caras->second));
    }

    static QImage captura(QWidget* ventana, const std::string& nombre)
    {
        const QImage imagen = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const char* carpeta = std::getenv("CENSO_CAPTURAS")) {
            QString archivo = QString::fromStdString(nombre + " " + std::to_string(qRound(imagen.devicePixelRatio() * 100)) + ".png");
            archivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
            imagen.save(QDir(QString::fromLocal8Bit(carpeta)).filePath(archivo));
        }
        return imagen;
    }

    std::vector<std::string> faltas_;
    int vistas_ = 0;
    bool blancas_ = true;
    bool clara_ = true;
};

// A light desktop whose disabled boxes are lighter than its enabled ones, themselves lighter
// than its windows: its own disabled back lies beyond the enabled one from the page.
QPalette lejana(QPalette p)
{
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, QColor(0xd4, 0xd4, 0xd4));
        p.setColor(g, QPalette::Button, QColor(0xd4, 0xd4, 0xd4));
        p.setColor(g, QPalette::Base, g == QPalette::Disabled ? QColor(Qt::white) : QColor(0xf0, 0xf0, 0xf0));
    }
    return p;
}

// A grey desktop whose boxes are all but the colour of its windows: no room between them.
QPalette gris(QPalette p)
{
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole r : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
            p.setColor(g, r, QColor(0x88, 0x88, 0x88));
        p.setColor(g, QPalette::Base, QColor(0x80, 0x80, 0x80));
        for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, g == QPalette::Disabled ? QColor(0x30, 0x30, 0x30) : QColor(Qt::black));
    }
    return p;
}

// A mid-grey desktop whose boxes are a little lighter than its windows, not their colour.
QPalette grisMedio()
{
    QPalette p(QColor(0x9d, 0x9d, 0x9d), QColor(0x9d, 0x9d, 0x9d));
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, QColor(0xa8, 0xa8, 0xa8));
        p.setColor(g, QPalette::AlternateBase, QColor(0xb0, 0xb0, 0xb0));
        for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, g == QPalette::Disabled ? QColor(0x50, 0x50, 0x50) : QColor(Qt::black));
    }
    return p;
}

// Each colour scheme the desktop's colour-scheme tool ships, by name, read from its folder.
std::vector<std::pair<std::string, QPalette>> esquemasDelEscritorio()
{
    std::vector<std::pair<std::string, QPalette>> r;
    const QDir carpeta(QStringLiteral("/usr/share/qt6ct/colors"));
    for (const QString& archivo : carpeta.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
        const std::optional<QPalette> p = paletaDeArchivo(carpeta.filePath(archivo));
        EXPECT_TRUE(p.has_value()) << archivo.toStdString() << " is not a colour scheme";
        if (p) r.emplace_back(QFileInfo(archivo).completeBaseName().toStdString(), *p);
    }
    return r;
}

// A palette the census goes over, and whether its windows are also looked at with a dialog
// over them (a desktop whose boxes' frames are raised from their page).
struct Medida {
    std::string nombre;
    QPalette paleta;
    bool inactiva = false;
};

// Every window under the palette `p`, each of its tabs; a 2011 declaration being made with
// "Si" chosen (its closed tabs and concepts); the withholding dialogs.
void censa(Censo& censo, const Medida& p)
{
    QApplication::setPalette(p.paleta);
    censo.paleta();
    const std::string bajo = " under the " + p.nombre + " palette";
    for (Pantalla pantalla : kTodasLasPantallas) {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(pantalla);
        enCadaPestana(w.get(), [&](const std::string& pestana) { censo.mira(w.get(), nombre(pantalla) + pestana + bajo); });
        if (p.inactiva) {
            // The window as it opens, another window active over it.
            QDialog encima(w.get());
            encima.show();
            activate(&encima);
            censo.mira(w.get(), nombre(pantalla) + std::string(" behind a dialog") + bajo);
        }
        w->hide();
    }
    {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
        w->show();
        TodasLasPantallas::identificaNueva(w.get());
        w->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2011"));
        w->findChild<QRadioButton*>(QStringLiteral("optRectifica_0"))->click();
        enCadaPestana(w.get(), [&](const std::string& pestana) { censo.mira(w.get(), "frm746 new 2011 Si" + pestana + bajo, true); });
        w->hide();
    }
    TodasLasPantallas f;
    f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombreDialogo) {
        enCadaPestana(&dialogo, [&](const std::string& pestana) { censo.mira(&dialogo, nombreDialogo + pestana + bajo); });
        dialogo.hide();
    });
}

// At 100 and 150 %, where a frame's line falls on whole pixels or on one and a half; at
// 125 % its smoothed line takes on the colour inside it, which no measure of a frame alone
// can tell apart (the rule is the same at every scale).
bool escalaMedida()
{
    const double escala = QGuiApplication::primaryScreen()->devicePixelRatio();
    return escala == 1.0 || escala == 1.5;
}

// The census test `prueba` run for one part in a child process given a 1024x768 screen at
// 144 dots per inch (150 %).
void censaA150(const char* prueba, int parte)
{
    if (qEnvironmentVariableIsSet(kHijoDeEscala)) GTEST_SKIP() << "a child process runs no children";
    const Hijo hijo = enPantalla(1024, 768, 144, QStringLiteral("Paletas/%1/%2").arg(QLatin1String(prueba)).arg(parte));
    EXPECT_TRUE(hijo.paso()) << "part " << parte << " at 150 %:\n" << hijo.salida.toStdString();
}

} // namespace

// The palettes above, split into a few parts by their place in the list (a palette added
// lands in a part of its own turn), so that the parts run side by side.
class CensoNombrado : public ::testing::TestWithParam<int> {
public:
    static constexpr int kPartes = 4;
};

TEST_P(CensoNombrado, EveryControlOfEveryWindowRecedesWhenDisabledInEveryPalette)
{
    if (!escalaMedida()) return;
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    std::vector<Medida> paletas{{"default", original}};
    auto esquemas = esquemasDelEscritorio();
    if (esquemas.empty()) {
        // The set-up installs the desktop's colour-scheme tool; outside the checks a
        // machine without it is measured under the two of its schemes kept here.
        EXPECT_EQ(std::getenv("CI"), nullptr) << "no colour scheme in /usr/share/qt6ct/colors";
        esquemas = {{"darker", darkerPalette()}, {"waves", wavesPalette()}};
    }
    for (auto& [nombre, paleta] : esquemas) paletas.push_back({nombre, paleta});
    paletas.push_back({"light high contrast", altoContraste(0xffffffff, 0xff000000), true});
    paletas.push_back({"dark high contrast", negroYAmarilloPalette(), true});
    paletas.push_back({"mid grey", grisMedio(), true});
    paletas.push_back({"far disabled", lejana(original)});
    paletas.push_back({"grey", gris(original)});
    Censo censo;
    for (std::size_t i = GetParam(); i < paletas.size(); i += CensoNombrado::kPartes) censa(censo, paletas[i]);
    QApplication::setPalette(original);
    EXPECT_GT(censo.vistas(), 0);
    for (const std::string& falta : censo.faltas()) ADD_FAILURE() << falta;
}

// Each part again at 150 %, in a child process given a 1024x768 screen at 144 dots per inch.
TEST_P(CensoNombrado, EveryControlOfEveryWindowRecedesWhenDisabledInEveryPaletteAt150Percent)
{
    censaA150("CensoNombrado.EveryControlOfEveryWindowRecedesWhenDisabledInEveryPalette", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paletas, CensoNombrado, ::testing::Range(0, CensoNombrado::kPartes));

// The same over schemes no desktop ships, which users make (a solarized dark page among
// them), over the colour schemes people use (TemasPopulares.h), and over generated
// palettes (PaletasGeneradas.h), each one's failures reported
// with its name or seed and its colours; split into a few parts that run side by side.
// One palette alone: PALETA_SEMILLA=<n>.
class CensoGenerado : public ::testing::TestWithParam<int> {
public:
    static constexpr int kPartes = 8;
};

TEST_P(CensoGenerado, EveryControlOfEveryWindowRecedesWhenDisabledInGeneratedPalettes)
{
    if (!escalaMedida()) return;
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    struct Una {
        Medida medida;
        std::string descripcion;
    };
    std::vector<Una> todas;
    if (!std::getenv("PALETA_SEMILLA"))
        for (auto& [nombre, paleta] : esquemasNombrados()) todas.push_back({{nombre, paleta}, "the " + nombre + " scheme"});
    if (!std::getenv("PALETA_SEMILLA"))
        for (const TemaPopular& t : temasPopulares()) todas.push_back({{t.nombre, t.paleta()}, "the " + t.nombre + " scheme"});
    for (const std::uint32_t semilla : semillasGeneradas())
        todas.push_back({{"generated " + std::to_string(semilla), paletaGenerada(semilla)}, describePaleta(semilla)});
    for (std::size_t i = GetParam(); i < todas.size(); i += CensoGenerado::kPartes) {
        Censo censo;
        censa(censo, todas[i].medida);
        EXPECT_GT(censo.vistas(), 0);
        if (censo.faltas().empty()) continue;
        std::string faltas;
        for (std::size_t n = 0; n < censo.faltas().size() && n < 40; ++n) faltas += "\n  " + censo.faltas()[n];
        if (censo.faltas().size() > 40) faltas += "\n  ... " + std::to_string(censo.faltas().size() - 40) + " more";
        ADD_FAILURE() << todas[i].descripcion << ": " << censo.faltas().size() << " faults" << faltas;
    }
    QApplication::setPalette(original);
}

// Each part again at 150 %, in a child process given a 1024x768 screen at 144 dots per inch.
TEST_P(CensoGenerado, EveryControlOfEveryWindowRecedesWhenDisabledInGeneratedPalettesAt150Percent)
{
    censaA150("CensoGenerado.EveryControlOfEveryWindowRecedesWhenDisabledInGeneratedPalettes", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paletas, CensoGenerado, ::testing::Range(0, CensoGenerado::kPartes));
