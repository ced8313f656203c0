// The windows under colour schemes people use (TemasPopulares.h), as drawn: the scheme's
// own box text kept where it is legible, an enabled box's edge seen on every page it lies
// on, the box with the focus no fainter than the others, the tabs and captions in the
// scheme's colours.
#include "TodasLasPantallas.h"

#include "../controls/PixelContrast.h"
#include "../controls/TemasPopulares.h"

#include "ArranqueQt.h"
#include "CajasLegibles.h"
#include "frm746.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QImage captura(QWidget* ventana)
{
    QCoreApplication::processEvents();
    return ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A widget's area in its window's image's pixels.
QRect enImagen(const QImage& imagen, QWidget* ventana, QWidget* w, QRect area = {})
{
    if (area.isNull()) area = w->rect();
    const double r = imagen.devicePixelRatio();
    const QRect a = area.translated(w->mapTo(ventana, QPoint()));
    return QRectF(QPointF(a.topLeft()) * r, QSizeF(a.size()) * r).toAlignedRect();
}

// A box as drawn: the page around it (the commonest pixel a few pixels out, clear of the
// other boxes beside it), and its edge's
// contrast with that page (along the middle half of each side the strongest pixel of its
// outer `hondo` pixels, their median; the weakest side).
struct Borde {
    QRgb pagina = 0;
    double marco = 1.0;
};

Borde bordeDe(const QImage& imagen, QWidget* ventana, QWidget* caja, int hondo = 2)
{
    const QRect r = enImagen(imagen, ventana, caja);
    std::vector<QRect> otras;
    for (QWidget* w : ventana->findChildren<QWidget*>())
        if (w != caja && w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            otras.push_back(enImagen(imagen, ventana, w).adjusted(-1, -1, 1, 1));
    const auto libre = [&](int x, int y) {
        return imagen.rect().contains(x, y) &&
               std::none_of(otras.begin(), otras.end(), [&](const QRect& o) { return o.contains(x, y); });
    };
    const int fuera = std::max(2, qRound(3 * imagen.devicePixelRatio()));
    std::map<QRgb, int> cuenta;
    for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
        for (const int x : {r.left() - fuera, r.right() + fuera})
            if (libre(x, y)) ++cuenta[imagen.pixel(x, y)];
    for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; ++x)
        for (const int y : {r.top() - fuera, r.bottom() + fuera})
            if (libre(x, y)) ++cuenta[imagen.pixel(x, y)];
    Borde b;
    if (cuenta.empty()) return b;
    b.pagina = std::max_element(cuenta.begin(), cuenta.end(), [](auto& a, auto& c) { return a.second < c.second; })->first;
    const int grueso = std::max(1, qRound(hondo * imagen.devicePixelRatio()));
    b.marco = borde(imagen, r, grueso, luminance(b.pagina));
    return b;
}

// A box's value as drawn, clear of its frame.
Drawn valorDe(const QImage& imagen, QWidget* ventana, QLineEdit* caja)
{
    return drawn(imagen, enImagen(imagen, ventana, caja, caja->rect().adjusted(4, 4, -4, -4)));
}

std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

// The framed boxes of `ventana` on show, with a value when `conValor`.
std::vector<QLineEdit*> cajas(QWidget* ventana, bool conValor)
{
    std::vector<QLineEdit*> r;
    for (QLineEdit* c : ventana->findChildren<QLineEdit*>())
        if (c->isVisible() && c->hasFrame() && c->height() >= 12 && c->width() >= 12 &&
            !qobject_cast<QComboBox*>(c->parentWidget()) && (!conValor || !c->text().trimmed().isEmpty()))
            r.push_back(c);
    return r;
}

// The scheme set on the application for the test, the former palette back after it.
class BajoElTema {
public:
    explicit BajoElTema(const std::string& nombre) : antes_(QApplication::palette())
    {
        QApplication::setPalette(temaPopular(nombre).paleta());
    }
    ~BajoElTema() { QApplication::setPalette(antes_); }

private:
    QPalette antes_;
};

// The tab of the form that holds `w` made current.
void alFrente(frm746* forma, QWidget* w)
{
    for (int i = 0; i < forma->SSTab1()->count(); ++i)
        if (forma->SSTab1()->widget(i)->isAncestorOf(w)) forma->SSTab1()->setCurrentIndex(i);
    QCoreApplication::processEvents();
}

// In a window, each enabled box's value is drawn in the scheme's own box text where that
// stands 4.5:1 from its back, and each disabled box's value stands apart from it.
void textoDelEsquema(QWidget* ventana, const std::string& donde, QRgb textoCaja)
{
    const QImage imagen = captura(ventana);
    std::vector<QLineEdit*> abiertas, cerradas;
    for (QLineEdit* c : cajas(ventana, true))
        (c->isEnabled() && !c->isReadOnly() ? abiertas : cerradas).push_back(c);
    ASSERT_FALSE(abiertas.empty()) << donde;
    for (QLineEdit* a : abiertas) {
        const Drawn d = valorDe(imagen, ventana, a);
        EXPECT_LT(ratio(d.text, textoCaja), 1.1) << donde << ", box " << a->objectName().toStdString() << " \""
                                                 << a->text().toStdString() << "\": its value drawn " << hex(d.text)
                                                 << " on " << hex(d.background) << ", the scheme's box text "
                                                 << hex(textoCaja);
        for (QLineEdit* c : cerradas) {
            const Drawn e = valorDe(imagen, ventana, c);
            EXPECT_GE(ratio(e.text, d.text), CajasLegibles::kTextoDistinto)
                << donde << ", disabled box " << c->objectName().toStdString() << " drawn " << hex(e.text) << " on "
                << hex(e.background) << " beside " << a->objectName().toStdString() << "'s " << hex(d.text) << " on "
                << hex(d.background);
        }
    }
}

TEST(TemasPopulares, AHighContrastSchemesBlackBoxTextStaysBlackBesideFainterDisabledBoxes)
{
    ArranqueQt arranque(*qApp);
    BajoElTema tema("high_contrast_black");
    const QRgb negro = temaPopular("high_contrast_black").textoCaja;
    {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
        w->show();
        TodasLasPantallas::identificaNueva(w.get());
        textoDelEsquema(w.get(), "the new declaration's identification", negro);
    }
    TodasLasPantallas f;
    int vistos = 0;
    f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombre) {
        if (nombre.find("modify") != std::string::npos) {
            dialogo.show();
            textoDelEsquema(&dialogo, nombre, negro);
            ++vistos;
        }
        dialogo.hide();
    });
    EXPECT_EQ(vistos, 1);
}

// On the debt tab's group pages (shaded from the tab's page) and in the withholding dialogs,
// boxes darker than their page: each enabled box's edge 3:1 from the page around it, each
// disabled box's back apart from the enabled ones'.
TEST(TemasPopulares, InADarkSchemeEveryEnabledBoxsEdgeStandsFromThePageItLiesOn)
{
    ArranqueQt arranque(*qApp);
    for (const char* nombre : {"kde_like_dark", "retro_warm_dark", "purple_night_dark"}) {
        BajoElTema tema(nombre);
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
        auto* forma = static_cast<frm746*>(w.get());
        forma->show();
        alFrente(forma, forma->txtvalor(520));
        const QImage imagen = captura(forma);
        std::vector<QLineEdit*> abiertas;
        std::vector<QLineEdit*> cerradas;
        for (QLineEdit* c : cajas(forma, false))
            if (forma->SSTab1()->currentWidget()->isAncestorOf(c))
                (c->isEnabled() && !c->isReadOnly() ? abiertas : cerradas).push_back(c);
        ASSERT_GE(abiertas.size(), 3u) << nombre;
        for (QLineEdit* a : abiertas) {
            if (a->hasFocus()) continue;
            const Borde b = bordeDe(imagen, forma, a);
            EXPECT_GE(b.marco, CajasLegibles::kMarcoMinimo)
                << nombre << ", debt tab, box " << a->objectName().toStdString() << ": its edge stands " << b.marco
                << ":1 from the page " << hex(b.pagina);
            const QRgb fondo = valorDe(imagen, forma, a).background;
            for (QLineEdit* c : cerradas) {
                const QRgb otro = valorDe(imagen, forma, c).background;
                EXPECT_GE(ratio(fondo, otro), CajasLegibles::kFondoDistinto)
                    << nombre << ", disabled box " << c->objectName().toStdString() << "'s back " << hex(otro)
                    << " beside " << a->objectName().toStdString() << "'s " << hex(fondo);
            }
        }
    }
}

// A box's frame (its outermost line) with the focus and with the focus on another control:
// no fainter with it (the ring inside it shows the focus).
void focoNoMasTenue(QWidget* ventana, QLineEdit* caja, const std::string& donde)
{
    ASSERT_NE(caja, nullptr) << donde;
    caja->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(caja->hasFocus());
    const Borde con = bordeDe(captura(ventana), ventana, caja, 1);
    QWidget* otro = caja->nextInFocusChain();
    while (otro != caja && (!otro->isVisible() || !otro->isEnabled() || !(otro->focusPolicy() & Qt::TabFocus)))
        otro = otro->nextInFocusChain();
    ASSERT_NE(otro, caja) << donde;
    otro->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!caja->hasFocus());
    const Borde sin = bordeDe(captura(ventana), ventana, caja, 1);
    EXPECT_GE(con.marco, sin.marco * 0.97) << donde << ": with the focus its frame stands " << con.marco
                                           << ":1 from the page " << hex(con.pagina) << ", without it " << sin.marco
                                           << ":1";
}

TEST(TemasPopulares, TheBoxWithTheFocusIsNoFainterThanItselfWithoutIt)
{
    ArranqueQt arranque(*qApp);
    for (const TemaPopular& t : temasPopulares()) {
        BajoElTema tema(t.nombre);
        {
            TodasLasPantallas f;
            int vistos = 0;
            f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombre) {
                if (vistos++ == 0) {
                    dialogo.show();
                    activate(&dialogo);
                    QLineEdit* ruc = nullptr;
                    for (QLineEdit* c : cajas(&dialogo, false))
                        if (c->isEnabled() && (!ruc || c->hasFocus())) ruc = c;
                    focoNoMasTenue(&dialogo, ruc, t.nombre + ", " + nombre);
                }
                dialogo.hide();
            });
        }
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Importar);
        w->show();
        activate(w.get());
        focoNoMasTenue(w.get(), w->findChild<QLineEdit*>(QStringLiteral("dirDirectorios")), t.nombre + ", import");
    }
}

// On the debt tab's group pages (a shade of the tab's page), each enabled box's frame with
// the focus no fainter against that page than without it.
TEST(TemasPopulares, OnAGroupsPageTheBoxWithTheFocusIsNoFainterThanItselfWithoutIt)
{
    ArranqueQt arranque(*qApp);
    for (const TemaPopular& t : temasPopulares()) {
        BajoElTema tema(t.nombre);
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
        auto* forma = static_cast<frm746*>(w.get());
        forma->show();
        activate(forma);
        alFrente(forma, forma->txtvalor(520));
        int vistas = 0;
        for (QLineEdit* c : cajas(forma, false))
            if (forma->SSTab1()->currentWidget()->isAncestorOf(c) && c->isEnabled() && !c->isReadOnly()) {
                focoNoMasTenue(forma, c, t.nombre + ", debt tab, box " + c->objectName().toStdString());
                ++vistas;
            }
        EXPECT_GE(vistas, 3) << t.nombre;
    }
}

// The new declaration being made for 2011 with "Si" chosen: its check and option boxes and
// its tabs, some enabled and some not.
std::unique_ptr<QWidget> nuevaConRectificacion(TodasLasPantallas& f)
{
    std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
    w->show();
    activate(w.get());
    TodasLasPantallas::identificaNueva(w.get());
    w->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2011"));
    w->findChild<QRadioButton*>(QStringLiteral("optRectifica_0"))->click();
    QCoreApplication::processEvents();
    return w;
}

// The mean luminance of an area (a tab's face clear of its caption).
double luminanciaMedia(const QImage& imagen, const QRect& area)
{
    const QRect r = area.intersected(imagen.rect());
    double suma = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) suma += luminance(imagen.pixel(x, y));
    return r.isEmpty() ? 0 : suma / (r.width() * r.height());
}

double razon(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Each tab but the current one, drawn enabled and drawn disabled: its disabled face lies on
// the page's side of its enabled one (nearer the page's colour, or past it), as a disabled
// box's back does, where the page leaves room there.
TEST(TemasPopulares, DisabledTabsStandOnThePagesSideOfEnabledOnes)
{
    ArranqueQt arranque(*qApp);
    for (const TemaPopular& t : temasPopulares()) {
        BajoElTema tema(t.nombre);
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = nuevaConRectificacion(f);
        QTabBar* barra = w->findChild<QTabWidget*>()->tabBar();
        const auto todas = [&](bool habilitadas) {
            for (int i = 0; i < barra->count(); ++i)
                if (i != barra->currentIndex()) barra->setTabEnabled(i, habilitadas);
            return captura(w.get());
        };
        const QImage abiertas = todas(true);
        const QImage cerradas = todas(false);
        const double pagina =
            luminance(drawn(abiertas, enImagen(abiertas, w.get(), barra, QRect(0, -3, barra->width(), 3))).background);
        for (int i = 0; i < barra->count(); ++i) {
            if (i == barra->currentIndex()) continue;
            const QRect lugar = barra->tabRect(i);
            const QRect cara = enImagen(abiertas, w.get(), barra, QRect(lugar.left() + 2, lugar.top() + 5, 3, lugar.height() - 9));
            const double abierta = luminanciaMedia(abiertas, cara);
            const double cerrada = luminanciaMedia(cerradas, cara);
            const double extremo = pagina > abierta ? 1.0 : 0.0;
            const bool lejos = (cerrada - abierta) * (pagina - abierta) < 0 && razon(cerrada, abierta) > 1.03 &&
                               razon(extremo, abierta) >= CajasLegibles::kFondoDistinto;
            EXPECT_FALSE(lejos) << t.nombre << ", tab \"" << barra->tabText(i).toStdString() << "\": disabled face "
                                << cerrada << " beyond the enabled one's " << abierta << " from the page " << pagina;
        }
    }
}

// A check box's square as drawn: the page around the box (the commonest pixel just left of
// it), its back's luminance and its line's strongest contrast with that page.
struct Cuadro {
    bool hallado = false;
    double pagina = 0, fondo = 0, linea = 1;
};

Cuadro cuadroDe(const QImage& imagen, QWidget* ventana, QCheckBox* b)
{
    QStyleOptionButton opcion;
    opcion.initFrom(b);
    const QRect area = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcion, b);
    Cuadro c;
    std::map<QRgb, int> cuenta;
    const QRect todo = enImagen(imagen, ventana, b);
    for (int y = todo.top(); y <= todo.bottom(); ++y)
        if (imagen.rect().contains(todo.left() - 2, y)) ++cuenta[imagen.pixel(todo.left() - 2, y)];
    if (cuenta.empty()) return c;
    c.hallado = true;
    c.pagina = luminance(
        std::max_element(cuenta.begin(), cuenta.end(), [](auto& x, auto& y) { return x.second < y.second; })->first);
    c.fondo = luminance(drawn(imagen, enImagen(imagen, ventana, b, area.adjusted(2, 2, -2, -2))).background);
    const QRect r = enImagen(imagen, ventana, b, area).intersected(imagen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) c.linea = std::max(c.linea, razon(luminance(imagen.pixel(x, y)), c.pagina));
    return c;
}

// The new 2011 declaration with "Si" chosen shows its concepts' check boxes, the closed ones
// disabled, as drawn side by side: each disabled square stands apart from an enabled unticked
// one, its back a step from the enabled back (the line alone may tell them apart only where
// it plainly does) and on the page's side of it (nearer the page, or past it), where the page
// leaves room there.
TEST(TemasPopulares, ADisabledSquareStandsApartFromAnEnabledOneOnItsPagesSide)
{
    ArranqueQt arranque(*qApp);
    for (const TemaPopular& t : temasPopulares()) {
        BajoElTema tema(t.nombre);
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = nuevaConRectificacion(f);
        std::vector<QCheckBox*> abiertas, cerradas;
        for (QCheckBox* c : w->findChildren<QCheckBox*>())
            if (c->isVisible() && !c->isChecked()) (c->isEnabled() ? abiertas : cerradas).push_back(c);
        ASSERT_FALSE(abiertas.empty()) << t.nombre;
        ASSERT_FALSE(cerradas.empty()) << t.nombre;
        const QImage imagen = captura(w.get());
        for (QCheckBox* a : abiertas) {
            const Cuadro abierta = cuadroDe(imagen, w.get(), a);
            ASSERT_TRUE(abierta.hallado) << t.nombre << ", " << a->objectName().toStdString();
            for (QCheckBox* c : cerradas) {
                const Cuadro cerrada = cuadroDe(imagen, w.get(), c);
                ASSERT_TRUE(cerrada.hallado) << t.nombre << ", " << c->objectName().toStdString();
                const double p = abierta.pagina;
                const std::string medidas = t.nombre + ", enabled square " + a->objectName().toStdString() +
                                            " back " + std::to_string(abierta.fondo) + " line " +
                                            std::to_string(abierta.linea) + ":1, disabled " +
                                            c->objectName().toStdString() + " back " + std::to_string(cerrada.fondo) +
                                            " line " + std::to_string(cerrada.linea) + ":1, page " + std::to_string(p);
                const double aparte = razon(abierta.fondo, cerrada.fondo);
                EXPECT_TRUE(aparte >= CajasLegibles::kFondoDistinto * 0.99 || abierta.linea >= cerrada.linea * 1.5)
                    << medidas << ": the disabled square looks like the enabled one";
                const double extremo = p > abierta.fondo ? 1.0 : 0.0;
                const bool lejos = (cerrada.fondo - abierta.fondo) * (p - abierta.fondo) < 0 &&
                                   razon(p, abierta.fondo) > 1.03 && aparte > 1.03 &&
                                   razon(extremo, abierta.fondo) >= CajasLegibles::kFondoDistinto;
                EXPECT_FALSE(lejos) << medidas << ": the disabled back lies on the far side of the enabled one from the page";
            }
        }
    }
}

// Under a high-contrast scheme every enabled check and option box's caption and every
// enabled tab's is drawn in the scheme's caption colour (its windows' text), which stands
// out from its back; the buttons' white is not theirs.
TEST(TemasPopulares, AHighContrastSchemesCaptionsAreInItsCaptionColour)
{
    ArranqueQt arranque(*qApp);
    const TemaPopular t = temaPopular("high_contrast_black");
    BajoElTema tema(t.nombre);
    int vistas = 0;
    const auto mira = [&](QWidget* ventana, const std::string& donde) {
        const QImage imagen = captura(ventana);
        const auto juzga = [&](const std::string& quien, const QRect& area) {
            const Drawn d = drawn(imagen, area);
            if (d.contrast < 1.2 || ratio(t.textoPagina, d.background) < CajasLegibles::kContrasteMinimo) return;
            ++vistas;
            EXPECT_LT(ratio(d.text, t.textoPagina), 1.1) << donde << ", " << quien << " drawn " << hex(d.text) << " on "
                                                          << hex(d.background) << ", the scheme's caption colour "
                                                          << hex(t.textoPagina);
        };
        for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>()) {
            const bool cuadrada = qobject_cast<QCheckBox*>(b) != nullptr;
            if ((!cuadrada && !qobject_cast<QRadioButton*>(b)) || !b->isVisible() || !b->isEnabled() ||
                b->text().isEmpty())
                continue;
            QStyleOptionButton opcion;
            opcion.initFrom(b);
            opcion.text = b->text();
            const QRect leyenda = b->style()->subElementRect(
                cuadrada ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opcion, b);
            juzga("\"" + b->text().toStdString() + "\"'s caption", enImagen(imagen, ventana, b, leyenda));
        }
        for (QTabBar* barra : ventana->findChildren<QTabBar*>())
            for (int i = 0; barra->isVisible() && i < barra->count(); ++i)
                if (barra->isTabEnabled(i))
                    juzga("tab \"" + barra->tabText(i).toStdString() + "\"",
                          enImagen(imagen, ventana, barra, barra->tabRect(i).adjusted(4, 4, -4, -3)));
    };
    {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = nuevaConRectificacion(f);
        mira(w.get(), "the new declaration");
    }
    TodasLasPantallas f;
    f.recorreDialogosRetencion([&](QDialog& dialogo, const std::string& nombre) {
        dialogo.show();
        mira(&dialogo, nombre);
        dialogo.hide();
    });
    EXPECT_GE(vistas, 4);
}

} // namespace
