// Every control of every window that can be enabled and disabled, as drawn at 100 and 150 %
// (each scale in the child processes of EscalaDePantalla), under the default palette, the
// stock "darker" and "waves" schemes, a high-contrast one, a light one whose own disabled boxes
// lie beyond its enabled ones from the page, and a grey one whose boxes are all but its
// windows' colour: a disabled, locked or read-only value area (a box, a check or option
// square, a list's face, a list of items, a grid, a value label on a dark desktop) stands on
// its page's side of its enabled twin (the other side only where the page's leaves no room),
// apart from it where the enabled one stands apart from the page, and never more plain to see
// than it; where the desktop's boxes are its windows' colour, the enabled control's frame
// (square, circle) stands 3:1 from its page. Luminance in linear light, as drawn.
//
// The enabled twin of a disabled control is a control of its kind with no colours of its own,
// laid over it at its place in the window for a moment; the disabled twin of an enabled one
// likewise, so that every kind is looked at in both states whatever a screen disables.
// CENSO_DETALLE=1 prints each measure; CENSO_CAPTURAS=folder keeps each window as drawn.
#include "TodasLasPantallas.h"

#include "CaraDeLista.h"

#include "../controls/PixelContrast.h"

#include "ArranqueQt.h"
#include "CajasLegibles.h"
#include "DialogoRetencion.h"
#include "EtiquetaConBorde.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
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

// How far the edge of `r` (`grueso` pixels deep) stands from `pagina` on its weakest side
// but `debiles`: along the middle half of each side, the strongest pixel across the edge,
// their median.
double borde(const QImage& imagen, const QRect& r, int grueso, double pagina, int debiles)
{
    const auto lado = [&](QPoint desde, QPoint largo, QPoint hondo, int n) {
        std::vector<double> v;
        for (int i = n / 4; i < n - n / 4; ++i) {
            double mayor = 1.0;
            for (int j = 0; j < grueso; ++j) {
                const QPoint q = desde + largo * i + hondo * j;
                if (imagen.rect().contains(q)) mayor = std::max(mayor, contraste(luminance(imagen.pixel(q)), pagina));
            }
            v.push_back(mayor);
        }
        if (v.empty()) return 1.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::array<double, 4> lados{lado(r.topLeft(), {1, 0}, {0, 1}, r.width()), lado(r.bottomLeft(), {1, 0}, {0, -1}, r.width()),
                                lado(r.topLeft(), {0, 1}, {1, 0}, r.height()), lado(r.topRight(), {0, 1}, {-1, 0}, r.height())};
    std::sort(lados.begin(), lados.end());
    return lados[debiles];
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

struct Paleta {
    const char* nombre;
    QPalette paleta;
};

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
    // Each value area of `ventana` as drawn now, against its twin.
    void mira(QWidget* ventana, const std::string& donde)
    {
        const auto medidas = areas(ventana);
        if (medidas.empty()) return;
        const QImage imagen = captura(ventana, donde);
        // All the twins at once, each over its control.
        std::vector<std::unique_ptr<QWidget>> gemelos;
        for (const auto& [w, clase] : medidas) gemelos.push_back(gemelo(ventana, w, clase, cerrada(w, clase)));
        const QImage otra = captura(ventana, donde + " twins");
        const std::string escala = std::to_string(qRound(imagen.devicePixelRatio() * 100)) + " %, ";
        // The page is what lies around a control clear of the value areas beside it.
        QImage otras(imagen.size(), QImage::Format_Indexed8);
        otras.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        otras.fill(0);
        {
            for (const auto& [w, clase] : medidas) {
                const QRect o = enImagen(imagen, ventana, w, w->rect()).adjusted(-1, -1, 1, 1).intersected(otras.rect());
                for (int y = o.top(); y <= o.bottom(); ++y) std::fill_n(otras.scanLine(y) + o.left(), o.width(), 1);
            }
        }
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
            const std::string quien = escala + donde + ", " + nombreDe(clase) + " " + cual(w) +
                                      (esCerrada ? " (disabled or locked)" : " (enabled)");
            juzga(quien, abierta, cerradaA);
        }
    }

    const std::vector<std::string>& faltas() const { return faltas_; }
    int vistas() const { return vistas_; }
    // Under the desktop's palette in use (QApplication::palette()).
    void paleta()
    {
        const QPalette p = QApplication::palette();
        const QColor base = p.color(QPalette::Active, QPalette::Base);
        fondoAparte_ = CajasLegibles::contraste(base, p.color(QPalette::Active, QPalette::Window)) >=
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

    void juzga(const std::string& quien, const Aspecto& abierta, const Aspecto& cerrada)
    {
        const double p = abierta.pagina;
        const std::string medidas = ": page " + numero(p) + ", enabled back " + numero(abierta.fondo) + " frame " +
                                    numero(abierta.marco) + ":1, disabled back " + numero(cerrada.fondo) + " frame " +
                                    numero(cerrada.marco) + ":1";
        if (std::getenv("CENSO_DETALLE")) std::printf("  %s%s\n", quien.c_str(), medidas.c_str());
        const double aparte = contraste(abierta.fondo, p);
        // The disabled back on the page's side of the enabled one (nearer the page, or past
        // it), the other side only where the page's leaves no room for a step.
        const double lado = (cerrada.fondo - abierta.fondo) * (p - abierta.fondo);
        const double extremo = p > abierta.fondo ? 1.0 : 0.0;
        if (lado < 0 && contraste(cerrada.fondo, abierta.fondo) > 1.03 &&
            contraste(extremo, abierta.fondo) >= CajasLegibles::kFondoDistinto)
            faltas_.push_back(quien + ": the disabled back lies on the far side of the enabled one from the page" +
                              medidas);
        if (aparte >= CajasLegibles::kFondoDistinto) {
            // An enabled back apart from its page: the disabled one apart from it.
            if (contraste(cerrada.fondo, abierta.fondo) < 1.1)
                faltas_.push_back(quien + ": the disabled back looks like the enabled one" + medidas);
        } else if (!fondoAparte_ && abierta.marco < 3.0) {
            // A desktop whose boxes are the colour of its windows: the frame (square, circle)
            // marks the enabled control.
            faltas_.push_back(quien + ": the enabled control's back and frame do not stand apart from the page" +
                              medidas);
        }
        if (cerrada.visible() > abierta.visible() * 1.1)
            faltas_.push_back(quien + ": the disabled one stands out more than the enabled one" + medidas);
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
    bool fondoAparte_ = true;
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

} // namespace

TEST(Escalas, EveryControlOfEveryWindowRecedesWhenDisabledInEveryPalette)
{
    // At 100 and 150 %, where a frame's line falls on whole pixels or on one and a half; at
    // 125 % its smoothed line takes on the colour inside it, which no measure of a frame alone
    // can tell apart (the rule is the same at every scale).
    const double escala = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (escala != 1.0 && escala != 1.5) return;
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    const Paleta paletas[] = {{"default", original},
                              {"darker", darkerPalette()},
                              {"waves", wavesPalette()},
                              {"high contrast", altoContrastePalette()},
                              {"far disabled", lejana(original)},
                              {"grey", gris(original)}};
    Censo censo;
    for (const Paleta& p : paletas) {
        QApplication::setPalette(p.paleta);
        censo.paleta();
        const std::string bajo = std::string(" under the ") + p.nombre + " palette";
        for (Pantalla pantalla : kTodasLasPantallas) {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(pantalla);
            enCadaPestana(w.get(), [&](const std::string& pestana) { censo.mira(w.get(), nombre(pantalla) + pestana + bajo); });
            w->hide();
        }
        TodasLasPantallas f;
        f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombreDialogo) {
            enCadaPestana(&dialogo, [&](const std::string& pestana) { censo.mira(&dialogo, nombreDialogo + pestana + bajo); });
            dialogo.hide();
        });
    }
    QApplication::setPalette(original);
    EXPECT_GT(censo.vistas(), 0);
    for (const std::string& falta : censo.faltas()) ADD_FAILURE() << falta;
}
