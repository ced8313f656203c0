#include "CajasLegibles.h"

#include "LetraPantallas.h"
#include "PintadoDelEstilo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace {

// The colour arithmetic, and the measures of what is drawn behind a control, that the
// rule's helpers below work with.
constexpr double (&luminancia)(const QColor&) = CuentasDeColor::luminancia;
constexpr auto& razonDeLuces = CuentasDeColor::razonDeLuces;
constexpr auto& mezcla = CuentasDeColor::mezcla;
constexpr auto& detras = FondosDibujados::detras;
constexpr auto& pestanaDeFondo = FondosDibujados::pestanaDeFondo;
constexpr auto& caraPintada = FondosDibujados::caraPintada;
constexpr auto& pestanaPintada = FondosDibujados::pestanaPintada;
using Fondos = FondosDibujados::Fondos;

// Whether a disabled face as drawn (`dibujada`, a luminance) keeps to its page's side of the
// enabled one's (`propia`): not on the far side of it from the page, nor past the page
// plainer to see than the enabled face.
bool caraEnSuLado(double dibujada, double propia, double pagina)
{
    const bool lejos = (dibujada - propia) * (pagina - propia) < 0 && razonDeLuces(dibujada, propia) > 1.02;
    return !lejos && razonDeLuces(dibujada, pagina) <= std::max(razonDeLuces(propia, pagina), 1.0) * 1.05;
}

// A text colour role of a widget and every colour it is drawn on.
struct Texto {
    QPalette::ColorRole rol;
    Fondos fondos;
};

void une(Fondos& a, const Fondos& b) { a.insert(a.end(), b.begin(), b.end()); }

// A face the style paints from a palette colour, as its shades (CajasLegibles::cara).
Fondos cara(const QColor& color) { return CajasLegibles::cara(color); }

// A tab bar's captions, enabled and disabled, as they read on the tabs' faces the style
// draws (not the shades a button's face takes): each legible on its face, the disabled one
// told from the enabled one and no plainer to see on its face than the enabled one on its
// own, whatever the desktop's disabled colours and the disabled face worked out for it. A
// pair that keeps that rule stays as it is; else the disabled caption nearest its colour
// that keeps it, the enabled one taken a step further from its face (toward the black or
// white beyond) only where no disabled caption can. Nothing where no pair can.
struct LeyendasDePestana {
    QColor habilitada;
    QColor inhabilitada;
};

std::optional<LeyendasDePestana> leyendasDePestana(const QTabBar* barra, const QPalette& paleta)
{
    const Fondos abierta = pestanaDeFondo(barra, paleta, QPalette::Active);
    const Fondos cerrada = pestanaDeFondo(barra, paleta, QPalette::Disabled);
    if (abierta.empty() || cerrada.empty()) return std::nullopt;
    const auto media = [](const Fondos& fondos) {
        double suma = 0;
        for (const QColor& f : fondos) suma += luminancia(f);
        return suma / fondos.size();
    };
    const double caraAbierta = media(abierta);
    const double caraCerrada = media(cerrada);
    const auto& razon = razonDeLuces;
    const auto peor = [](const QColor& c, const Fondos& fondos) {
        double menor = 21.0;
        for (const QColor& f : fondos) menor = std::min(menor, CajasLegibles::contraste(c, f));
        return menor;
    };
    const QColor habilitada = paleta.color(QPalette::Active, QPalette::WindowText);
    const QColor inhabilitada = paleta.color(QPalette::Disabled, QPalette::WindowText);
    // Whether some colour legible on the disabled face stands kTextoDistinto from `e`: black,
    // white or the faintest legible there on either side.
    const auto hayLugar = [&](const QColor& e) {
        const double k = CajasLegibles::kContrasteMinimo;
        for (const double l : {0.0, (caraCerrada + 0.05) / k - 0.05, (caraCerrada + 0.05) * k - 0.05, 1.0})
            if (l >= 0 && l <= 1 && razon(l, caraCerrada) >= k * 0.999 &&
                razon(l, luminancia(e)) >= CajasLegibles::kTextoDistinto)
                return true;
        return false;
    };
    // The rule: a pair that plainly breaks it (`holgura` 0: with the room a smoothed letter's
    // pixels take), one that keeps it with a little to spare (2), or just (1).
    const auto cumple = [&](const QColor& e, const QColor& d, int holgura) {
        // The disabled one just legible on the face's shade a letter's pixels mostly meet.
        const double legible = holgura ? CajasLegibles::kContrasteMinimo : CajasLegibles::kContrasteMinimo / 1.08;
        const double legibleCerrada = holgura == 1 ? CajasLegibles::kContrasteMinimo / 1.05 : legible;
        const bool legibles = peor(d, cerrada) >= legibleCerrada && peor(e, abierta) >= legible;
        const double visible = holgura == 2 ? 1.03 : holgura == 1 ? 1.05 : 1.08;
        const bool noMasVisible = razon(luminancia(d), caraCerrada) <= razon(luminancia(e), caraAbierta) * visible;
        const bool distintas =
            CajasLegibles::contraste(e, d) >= CajasLegibles::kTextoDistinto * (holgura == 2 ? 1.06 : 1.005);
        return legibles && noMasVisible && (distintas || (!holgura && !hayLugar(e)));
    };
    if (cumple(habilitada, inhabilitada, 0)) return std::nullopt;
    const QColor lejos = caraAbierta > luminancia(habilitada) ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int kPasos = 32;
    for (const int holgura : {2, 1})
        for (int paso = 0; paso <= kPasos; ++paso) {
            const QColor e = mezcla(habilitada, lejos, static_cast<double>(paso) / kPasos);
            for (int cerca = 0; cerca <= 2 * kPasos; ++cerca)
                for (const QColor& extremo : {QColor(Qt::black), QColor(Qt::white)}) {
                    const QColor d = mezcla(inhabilitada, extremo, static_cast<double>(cerca) / (2 * kPasos));
                    if (cumple(e, d, holgura)) return LeyendasDePestana{e, d};
                }
        }
    return std::nullopt;
}

// That colour's place in a palette's resolve mask.
QPalette::ResolveMask bitDe(QPalette::ColorGroup g, QPalette::ColorRole rol)
{
    return QPalette::ResolveMask(1) << (rol + g * QPalette::NColorRoles);
}

// Whether the palette `p` sets that colour itself rather than inherit it.
bool propio(const QPalette& p, QPalette::ColorGroup g, QPalette::ColorRole rol) { return p.resolveMask() & bitDe(g, rol); }

// The texts a widget draws of its own, each role once with all it is drawn on under the
// palette `p` it is given (nothing for a widget without texts: a container, a window's back).
std::vector<Texto> textosDe(const QWidget* w, const QPalette& p, QPalette::ColorGroup g)
{
    const auto color = [&](QPalette::ColorRole rol) { return p.color(g, rol); };
    // A chosen item or text on the highlight, which the style shades where the focus is.
    const Texto seleccion{QPalette::HighlightedText, cara(color(QPalette::Highlight))};
    if (qobject_cast<const QHeaderView*>(w)) return {{QPalette::ButtonText, cara(color(QPalette::Button))}};
    if (const auto* vista = qobject_cast<const QAbstractItemView*>(w)) {
        // A list or grid: its cells on the view's back, its chosen row on the highlight.
        // The viewport shows the view's colour where it has none of its own: the one given.
        const QWidget* hoja = vista->viewport();
        const QPalette::ColorRole fondo = hoja->backgroundRole();
        Fondos celdas{propio(hoja->palette(), g, fondo) ? hoja->palette().color(g, fondo) : p.color(g, fondo)};
        if (vista->alternatingRowColors()) celdas.push_back(color(QPalette::AlternateBase));
        return {{QPalette::Text, celdas}, seleccion};
    }
    if (const auto* lista = qobject_cast<const QComboBox*>(w); lista && !lista->isEditable())
        // A list that cannot be typed into shows its item on its button face.
        return {{QPalette::Text, {color(QPalette::Base)}}, {QPalette::ButtonText, cara(color(QPalette::Button))}, seleccion};
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) {
        // A text box draws on its viewport, whatever back the screen chose for it.
        const QWidget* hoja = static_cast<const QAbstractScrollArea*>(w)->viewport();
        return {{QPalette::Text, {hoja->palette().color(g, hoja->backgroundRole())}}, seleccion};
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return {{QPalette::Text, {color(QPalette::Base)}}, seleccion};
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QLabel*>(w))
        return {{w->foregroundRole(), detras(w, g)}};
    if (qobject_cast<const QGroupBox*>(w)) {
        // A frame's caption stands on what is behind the frame, in the text colour.
        const Fondos atras = detras(w, g);
        return {{QPalette::Text, atras}, {QPalette::WindowText, atras}};
    }
    if (const auto* barra = qobject_cast<const QTabBar*>(w)) {
        // A tab's face; the current tab's shows the page, which a disabled tab never is.
        Fondos fondos = cara(color(QPalette::Button));
        une(fondos, pestanaDeFondo(barra, p, g));
        if (g != QPalette::Disabled) une(fondos, detras(w, g));
        return {{QPalette::WindowText, fondos}};
    }
    if (qobject_cast<const QMenuBar*>(w)) {
        Fondos fondos{color(QPalette::Window)};
        une(fondos, detras(w, g));
        return {{QPalette::ButtonText, fondos}, {QPalette::WindowText, fondos}};
    }
    if (const auto* boton = qobject_cast<const QAbstractButton*>(w)) {
        // A button's face; a tool button or a flat one shows what is behind it.
        Fondos fondos = cara(color(QPalette::Button));
        const auto* comando = qobject_cast<const QPushButton*>(boton);
        if (qobject_cast<const QToolButton*>(boton) || (comando && comando->isFlat())) une(fondos, detras(w, g));
        return {{QPalette::ButtonText, fondos}};
    }
    return {};
}

// A box a person types into or reads a value from: its back is the palette's Base (a
// list's or a number box's own inner box goes with its outer control).
bool esCaja(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget()) && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    if (const auto* lista = qobject_cast<const QComboBox*>(w)) return lista->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// A box that shows a value no one types into (read-only).
bool esSoloLectura(const QWidget* w)
{
    if (const auto* caja = qobject_cast<const QLineEdit*>(w)) return caja->isReadOnly();
    if (const auto* numero = qobject_cast<const QAbstractSpinBox*>(w)) return numero->isReadOnly();
    if (const auto* texto = qobject_cast<const QTextEdit*>(w)) return texto->isReadOnly();
    if (const auto* texto = qobject_cast<const QPlainTextEdit*>(w)) return texto->isReadOnly();
    return false;
}

// A box no one can reach or type into, which shows a value the screen works out: it is
// drawn on a disabled box's back, not like a box that takes input.
bool esInerte(const QWidget* w) { return w->focusPolicy() == Qt::NoFocus && esSoloLectura(w); }

// The colour a control shows a value or a choice on, which tells it disabled as a box's
// back does: a box's back, a check or option box's square, a list of items' or a grid's
// cells (all the palette's Base), a list's face (its Button); nothing for other widgets.
std::optional<QPalette::ColorRole> rolDelFondo(const QWidget* w)
{
    if (esCaja(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return QPalette::Base;
    // A list of items or a grid shows its cells on its Base (a list's drop-down goes with its list).
    if (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w) &&
        !w->window()->inherits("QComboBoxPrivateContainer"))
        return QPalette::Base;
    if (const auto* lista = qobject_cast<const QComboBox*>(w); lista && !lista->isEditable()) return QPalette::Button;
    return std::nullopt;
}

// The palette a widget inherits, none of its own colours in it.
QPalette heredado(const QWidget* widget)
{
    const QWidget* padre = widget->isWindow() ? nullptr : widget->parentWidget();
    return padre ? padre->palette() : QApplication::palette(widget);
}

// A face the style paints from the palette's Button colour with a caption on it: a
// button, a tab bar's tabs, a list that cannot be typed into.
bool esCara(const QWidget* w)
{
    if (const auto* lista = qobject_cast<const QComboBox*>(w)) return !lista->isEditable();
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w) || qobject_cast<const QTabBar*>(w);
}

// Sets a colour only where it changes: one the widget inherits stays inherited, and
// follows a later change of the desktop's palette.
void cambia(QPalette& paleta, QPalette::ColorGroup grupo, QPalette::ColorRole rol, const QColor& color)
{
    if (paleta.color(grupo, rol) != color) paleta.setColor(grupo, rol, color);
}

// The colour of a role in a group this filter gave a widget, kept on the widget so that it
// is told from one the screen chose.
QByteArray propiedad(QPalette::ColorGroup grupo, QPalette::ColorRole rol)
{
    return "cajasLegibles" + QByteArray::number(grupo) + '_' + QByteArray::number(rol);
}

// The colours the screen chose for a widget the rule is working on, as the rule found them.
constexpr const char* kEnCurso = "cajasLegiblesDeLaPantalla";

// The colours the screen chose for a widget, as the rule last found them (a palette that
// sets only those).
constexpr const char* kElegidos = "cajasLegiblesElegidos";

// Calls `cada(grupo, rol)` for each colour `mascara` (a palette's resolve mask) sets, until
// it answers false; false where it did.
template <class Cada>
bool cadaColor(QPalette::ResolveMask mascara, Cada cada)
{
    for (QPalette::ResolveMask resto = mascara; resto; resto &= resto - 1) {
        const int bit = std::countr_zero(resto);
        if (bit >= QPalette::NColorGroups * QPalette::NColorRoles) break;
        if (!cada(static_cast<QPalette::ColorGroup>(bit / QPalette::NColorRoles),
                  static_cast<QPalette::ColorRole>(bit % QPalette::NColorRoles)))
            return false;
    }
    return true;
}

} // namespace

std::optional<QColor> CajasLegibles::natural(const QWidget* widget, const QPalette& paleta, QPalette::ColorGroup grupo,
                                            QPalette::ColorRole rol)
{
    // A colour the screen chose (a grey it gives a computed box) is the screen's; one this
    // filter gave is looked at again from what the widget inherits.
    const QColor actual = paleta.color(grupo, rol);
    const bool suyo = propio(paleta, grupo, rol);
    const QVariant enCurso = widget->property(kEnCurso);
    const bool elegido = enCurso.isValid() ? (enCurso.value<QPalette::ResolveMask>() & bitDe(grupo, rol)) != 0
                                           : suyo && widget->property(propiedad(grupo, rol)).value<QColor>() != actual;
    if (elegido) return std::nullopt;
    const QWidget* padre = widget->isWindow() ? nullptr : widget->parentWidget();
    // An enabled text inherited from a frame whose caption this filter made legible on the
    // page around the frame is the frame's own inherited colour: that caption's colour
    // would grey the boxes inside it, which stand on their own backs. (A disabled text is
    // worked out from its enabled twin whatever the frame hands down.)
    if (grupo != QPalette::Disabled)
        for (const QWidget* w = padre; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (!propio(w->palette(), grupo, rol)) continue;
            if (qobject_cast<const QGroupBox*>(w) &&
                w->property(propiedad(grupo, rol)).value<QColor>() == w->palette().color(grupo, rol))
                return natural(w, w->palette(), grupo, rol);
            break;
        }
    if (!suyo) return actual;
    return (padre ? padre->palette() : QApplication::palette(widget)).color(grupo, rol);
}

QPalette::ResolveMask CajasLegibles::elegidosPorLaPantalla(const QWidget* widget, const QPalette& paleta)
{
    // Only the colours the palette sets are looked at (most widgets set none).
    QPalette::ResolveMask elegidos = 0;
    cadaColor(paleta.resolveMask(), [&](QPalette::ColorGroup grupo, QPalette::ColorRole rol) {
        if (widget->property(propiedad(grupo, rol)).value<QColor>() != paleta.color(grupo, rol))
            elegidos |= bitDe(grupo, rol);
        return true;
    });
    return elegidos;
}

QPalette CajasLegibles::sinElEsquemaDado(const QWidget* widget, const QPalette& heredada)
{
    const QPalette& propia = widget->palette();
    const QPalette esquema = QApplication::palette(widget);
    const QPalette::ResolveMask todos = esquema.resolveMask();
    if (!todos || (propia.resolveMask() & todos) != todos) return propia;
    const bool dado = cadaColor(todos, [&](QPalette::ColorGroup grupo, QPalette::ColorRole rol) {
        return propia.brush(grupo, rol) == esquema.brush(grupo, rol);
    });
    if (!dado) return propia;
    const QVariant elegidos = widget->property(kElegidos);
    QPalette paleta = elegidos.isValid() ? elegidos.value<QPalette>() : QPalette();
    if (!elegidos.isValid()) paleta.setResolveMask(0);
    return paleta.resolve(heredada);
}

void CajasLegibles::recuerdaLoDado(QWidget* widget, const QPalette& paleta, QPalette::ResolveMask delaPantalla)
{
    // Every colour the palette sets that the screen did not choose is this filter's, however
    // the rule came to set it (a text moved to be legible, a frame given back its scheme's
    // colour): remembered so, a later change of the scheme finds it this filter's and works
    // it out afresh from what the widget inherits then, not kept as if the screen chose it.
    cadaColor(paleta.resolveMask() & ~delaPantalla, [&](QPalette::ColorGroup grupo, QPalette::ColorRole rol) {
        const QByteArray nombre = propiedad(grupo, rol);
        if (widget->property(nombre).value<QColor>() != paleta.color(grupo, rol))
            widget->setProperty(nombre, paleta.color(grupo, rol));
        return true;
    });
}

void CajasLegibles::pon(QWidget* widget, QPalette& paleta, QPalette::ColorGroup grupo, QPalette::ColorRole rol,
                        const QColor& color)
{
    cambia(paleta, grupo, rol, color);
    if (propio(paleta, grupo, rol)) widget->setProperty(propiedad(grupo, rol), color);
}

bool CajasLegibles::ajustaInhabilitados(const QWidget* widget, QPalette& paleta, double tinta, double media)
{
    QByteArray clave = PintadoDelEstilo::clave(paleta);
    const auto pon = [&clave](const auto& valor) { clave.append(reinterpret_cast<const char*>(&valor), sizeof valor); };
    pon(tinta);
    pon(media);
    pon(qobject_cast<const QTabBar*>(widget) != nullptr);
    pon(esCaja(widget));
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Disabled}) {
        const std::vector<Texto> textos = textosDe(widget, paleta, grupo);
        pon(textos.size());
        for (const Texto& texto : textos) {
            pon(texto.rol);
            pon(texto.fondos.size());
            for (const QColor& fondo : texto.fondos) pon(static_cast<quint64>(fondo.rgba64()));
            // The scheme's own colour of the text, which the correction keeps where it can.
            const std::optional<QColor> delEsquema = natural(widget, paleta, QPalette::Active, texto.rol);
            pon(delEsquema.has_value());
            pon(delEsquema ? static_cast<quint64>(delEsquema->rgba64()) : quint64{0});
        }
    }
    const std::string llave = clave.toStdString();
    if (const auto hecho = inhabilitados_.find(llave); hecho != inhabilitados_.end()) {
        paleta = hecho->second.paleta;
        return hecho->second.distintos;
    }
    const bool distintos = corrigeInhabilitados(widget, paleta, tinta, media);
    inhabilitados_.emplace(llave, Inhabilitados{paleta, distintos});
    return distintos;
}

bool CajasLegibles::corrigeInhabilitados(const QWidget* widget, QPalette& paleta, double tinta, double media)
{
    bool distintos = true;
    const std::vector<Texto> abiertos = textosDe(widget, paleta, QPalette::Active);
    for (const Texto& texto : textosDe(widget, paleta, QPalette::Disabled)) {
        // The enabled text of the same role, on the back it is mostly drawn on.
        const auto abierto =
            std::find_if(abiertos.begin(), abiertos.end(), [&texto](const Texto& t) { return t.rol == texto.rol; });
        const QColor habilitado = paleta.color(QPalette::Active, texto.rol);
        const QColor fondoHabilitado = abierto != abiertos.end() && !abierto->fondos.empty() ? abierto->fondos.front()
                                       : texto.fondos.empty()                                ? QColor()
                                                                                             : texto.fondos.front();
        const QColor fondo = texto.fondos.empty() ? fondoHabilitado : texto.fondos.front();
        QColor legible = textoInhabilitado(paleta.color(QPalette::Disabled, texto.rol), {habilitado, fondoHabilitado},
                                           texto.fondos, tinta, media);
        // The scheme's own enabled text, where it stands kContrasteMinimo from every back it
        // is drawn on (a box's value, where its disabled twin stands on the same back: a
        // disabled box's own back is left to its rule), is kept where the disabled text
        // alone can make the room: it goes on
        // toward its back as far as it stays legible where its strokes ink whole pixels and
        // where a round letter drawn alone inks its darkest pixel (textoInhabilitado),
        // and is told apart where their own colours stand kTextoDistinto apart and it stands
        // no plainer on its back than the enabled text on its own (the face under it makes
        // the rest of the room for smoothed letters).
        const std::optional<QColor> delEsquema = natural(widget, paleta, QPalette::Active, texto.rol);
        const Fondos& suyos = abierto != abiertos.end() ? abierto->fondos : texto.fondos;
        const bool guardado =
            delEsquema && *delEsquema == habilitado && !suyos.empty() && (fondo == fondoHabilitado || !esCaja(widget)) &&
            std::all_of(suyos.begin(), suyos.end(),
                        [&](const QColor& f) { return contraste(habilitado, f) >= kContrasteMinimo; });
        const auto aparte = [&](const QColor& enabled) {
            return contrasteDeTinta(legible, fondo, enabled, fondoHabilitado, media) >= kTintaDistinta;
        };
        bool hecho = aparte(habilitado);
        if (guardado && !hecho) {
            const QColor lejos = luminancia(fondo) <= luminancia(habilitado) ? QColor(Qt::black) : QColor(Qt::white);
            constexpr int kPasos = 64;
            const QColor desde = legible;
            QColor movido = legible;
            const auto lejano = [&](const QColor& c) {
                return contrasteDeTinta(c, fondo, habilitado, fondoHabilitado, media) >= kTintaDistinta;
            };
            for (int paso = 1; paso <= kPasos && !lejano(movido); ++paso) {
                const QColor candidato = mezcla(desde, lejos, static_cast<double>(paso) / kPasos);
                if (textoLegible(candidato, texto.fondos) != candidato ||
                    textoLegible(candidato, fondo, (1.0 + tinta) / 2) != candidato)
                    break;
                movido = candidato;
            }
            if (contraste(movido, habilitado) >= kTextoDistinto &&
                contraste(movido, fondo) <= contraste(habilitado, fondoHabilitado)) {
                legible = movido;
                hecho = true;
                distintos = distintos && aparte(habilitado);
            }
        }
        if (!hecho) {
            // No room between legible and the enabled text: the enabled one goes further
            // toward black or white, as far as it can, to make it.
            const QColor movido = textoHabilitadoAparte({habilitado, fondoHabilitado}, {legible, fondo}, media);
            for (const QPalette::ColorGroup activo : {QPalette::Active, QPalette::Inactive})
                if (paleta.color(activo, texto.rol) == habilitado) cambia(paleta, activo, texto.rol, movido);
            legible = textoInhabilitado(paleta.color(QPalette::Disabled, texto.rol), {movido, fondoHabilitado},
                                        texto.fondos, tinta, media);
            distintos = distintos && aparte(movido);
        }
        // Never plainer to see on its back than the enabled text on its own: on a disabled
        // face that stands further from the texts' colour than the enabled one (a darker
        // face under light texts), it goes toward its back until, on the shade it stands out
        // most from, it stands no further than the enabled one on the mean of its shades.
        const Fondos& propios = abierto != abiertos.end() && !abierto->fondos.empty() ? abierto->fondos
                                                                                       : Fondos{fondoHabilitado};
        double suma = 0;
        for (const QColor& f : propios) suma += luminancia(f);
        const double tope = razonDeLuces(luminancia(paleta.color(QPalette::Active, texto.rol)), suma / propios.size());
        const auto masAparte = [&](const QColor& c) {
            double mayor = contraste(c, fondo);
            for (const QColor& f : texto.fondos) mayor = std::max(mayor, contraste(c, f));
            return mayor;
        };
        // (A tab's caption is judged on its faces as drawn: leyendasDePestana.)
        if (qobject_cast<const QTabBar*>(widget) == nullptr)
            legible = haciaSuFondo(legible, fondo, tinta, [&](const QColor& c) { return masAparte(c) > tope; });
        cambia(paleta, QPalette::Disabled, texto.rol, legible);
    }
    return distintos;
}

// What the rule for every kind of control shares: the widget, how its letters ink on its
// screen (LetraPantallas::tinta and tintaMedia), the palette worked on (set on the widget at
// the end where it changed) and the palette it inherits, which draws its enabled twin: the
// control as the desktop draws it, no colour of the screen's.
struct CajasLegibles::Ajuste {
    QWidget* widget;
    double tinta;
    double media;
    QPalette paleta;
    QPalette heredada;
};

// A disabled back (a box's, a check or option box's square, a list's face) as worked out
// beside its enabled twin's: `color`, where it is this filter's to give.
struct CajasLegibles::FondoCerrado {
    QPalette::ColorRole rol;
    // How far it stands from the enabled back at the least.
    double distinto;
    // What surrounds the control as drawn, and the side of the enabled back a disabled one
    // goes to (what surrounds it, but where that leaves no side).
    QColor alrededor;
    QColor lado;
    // The enabled twin's back and frame, and the desktop's own disabled back stepped so.
    QColor gemelo;
    QColor marcoDelGemelo;
    QColor delEscritorio;
    std::optional<QColor> color;

    // A back that keeps the rule: apart from the twin's, not on the far side of it from what
    // surrounds it, and no more plain to see there than the twin, back or frame.
    bool guardaLaRegla(const QColor& c) const
    {
        if (contraste(c, gemelo) < distinto) return false;
        const double propia = luminancia(gemelo);
        const bool lejos =
            (luminancia(c) - propia) * (luminancia(lado) - propia) < 0 && contraste(c, gemelo) > 1.02;
        const double abiertoSeVe =
            std::max(contraste(gemelo, alrededor), contraste(marcoDelGemelo, alrededor));
        return !lejos && contraste(c, alrededor) <= abiertoSeVe * 1.05;
    }
};

namespace {

// The desktop's boxes, which tell by their back alone where to type unless they are the
// colour of its windows (a high-contrast desktop) or near their page.
struct CajasDelEscritorio {
    explicit CajasDelEscritorio(const QPalette& heredada)
        : color(heredada.color(QPalette::Active, QPalette::Base)),
          comoLaVentana(CajasLegibles::contraste(color, heredada.color(QPalette::Active, QPalette::Window)) <
                        CajasLegibles::kFondoDistinto),
          blancas(!comoLaVentana && CajasLegibles::contraste(color, Qt::white) < CajasLegibles::kFondoDistinto)
    {
    }

    // Whether a control whose back stands `cerca` from its page needs its frame to say where
    // to type: its back no further than `lejos` from the page, or the desktop's boxes its
    // windows' colour; never beside white boxes, which are a light desktop's own look, but
    // where a list's face lies beside white boxes `aLaVista` of the page.
    bool marcoDice(double cerca, double lejos, bool aLaVista = false) const
    {
        return !(blancas && !aLaVista) && (comoLaVentana || cerca < lejos);
    }

    QColor color;
    bool comoLaVentana;
    bool blancas;
};

// A face's disabled colour given where it is this filter's and changes.
void ponCara(QPalette& paleta, const std::optional<QColor>& cara)
{
    if (cara && *cara != paleta.color(QPalette::Disabled, QPalette::Button))
        paleta.setColor(QPalette::Disabled, QPalette::Button, *cara);
}

// Black or white, whichever lies away from a face's captions.
QColor lejosDeLasLeyendas(const QPalette& paleta, const QColor& cara)
{
    const QColor texto = paleta.color(QPalette::Active, QPalette::ButtonText);
    return luminancia(texto) >= luminancia(cara) ? QColor(Qt::black) : QColor(Qt::white);
}

// A list's disabled face judged as the style shades it, beside the enabled one's.
struct CaraDeLista {
    const QComboBox* lista;
    const QPalette& paleta;
    QColor abierta;
    // What lies around the list as drawn (a luminance).
    double pagina;
    mutable std::optional<double> pintadaAbierta = std::nullopt;

    double abiertaPintada() const
    {
        if (!pintadaAbierta) pintadaAbierta = caraPintada(lista, paleta, abierta, QPalette::Active);
        return *pintadaAbierta;
    }
    // Apart as drawn, and (but where `comoSeVe`) as colours.
    bool aparte(const QColor& c, bool comoSeVe = false) const
    {
        // (The colours first: a face is painted only where they stand apart.)
        if (!comoSeVe && CajasLegibles::contraste(c, abierta) < CajasLegibles::kFondoDistinto) return false;
        return razonDeLuces(caraPintada(lista, paleta, c, QPalette::Disabled), abiertaPintada()) >= CajasLegibles::kCaraDistinta;
    }
    // As drawn, on its page's side of the enabled face.
    bool enSuLado(const QColor& c) const
    {
        const double propia = abiertaPintada();
        return caraEnSuLado(caraPintada(lista, paleta, c, QPalette::Disabled), propia, pagina);
    }
    // A disabled face first worked out as a colour (`cerrada`, beside the enabled face)
    // moved until it stands apart from the enabled one as drawn.
    QColor apartadaComoSeVe(const QColor& cerrada) const
    {
        constexpr int kPasos = 64;
        // As drawn, the page may lie on the other side of the shaded face than of its colour
        // (a face shaded lighter than a page a little lighter than its colour): the face
        // goes toward the page as drawn where there is room there for the step as drawn.
        const bool paginaClara = pagina > abiertaPintada();
        const QColor alLado = paginaClara ? QColor(Qt::white) : QColor(Qt::black);
        if (paginaClara != (luminancia(cerrada) > luminancia(abierta)) && aparte(alLado, true))
            for (int paso = 1; paso <= kPasos; ++paso) {
                const QColor candidata = mezcla(abierta, alLado, static_cast<double>(paso) / kPasos);
                if (aparte(candidata, true)) return candidata;
            }
        // Else it goes on the way it went until it does.
        const QColor extremo = luminancia(cerrada) < luminancia(abierta) ? QColor(Qt::black) : QColor(Qt::white);
        QColor cara = cerrada;
        for (int paso = 1; paso <= kPasos && !aparte(cara); ++paso)
            cara = mezcla(cerrada, extremo, static_cast<double>(paso) / kPasos);
        return cara;
    }
};

// A tab's disabled face judged as the style draws it under the bar's palette, beside an
// enabled one's, on what lies around the bar.
struct CaraDePestana {
    const QTabBar* barra;
    const QPalette& paleta;
    QColor abierta;
    QColor alrededor;
    mutable std::optional<double> pintadaAbierta = std::nullopt;

    double abiertaPintada() const
    {
        if (!pintadaAbierta) pintadaAbierta = pestanaPintada(barra, paleta, abierta, QPalette::Active);
        return *pintadaAbierta;
    }
    // On its page's side of an enabled one's and no plainer to see there.
    bool enSuLado(const QColor& c) const
    {
        const double propia = abiertaPintada();
        return caraEnSuLado(pestanaPintada(barra, paleta, c, QPalette::Disabled), propia, luminancia(alrededor));
    }
    // A disabled face that is not, taken there: stepped from the enabled one as a disabled
    // back is; still not (a page all but the enabled face's colour, a face the style
    // lightens far from its colour), the least step as drawn toward the page's side that is
    // no plainer to see there, else the enabled one's face, the caption telling it.
    QColor aSuLado(const QColor& cara) const
    {
        const QColor cerrada = CajasLegibles::fondoInhabilitado(cara, abierta, alrededor, CajasLegibles::kFondoDistinto + 0.05);
        if (enSuLado(cerrada)) return cerrada;
        const double propia = abiertaPintada();
        const double luz = luminancia(alrededor);
        const QColor extremo = luz < propia ? QColor(Qt::black) : QColor(Qt::white);
        constexpr int kPasos = 64;
        for (int i = 1; i <= kPasos; ++i) {
            const QColor candidata = mezcla(abierta, extremo, static_cast<double>(i) / kPasos);
            const double dibujada = pestanaPintada(barra, paleta, candidata, QPalette::Disabled);
            if (razonDeLuces(dibujada, propia) < CajasLegibles::kFondoDistinto) continue;
            return razonDeLuces(dibujada, luz) <= std::max(razonDeLuces(propia, luz), 1.0) * 1.08 ? candidata : abierta;
        }
        return abierta;
    }
};

} // namespace

void CajasLegibles::ajusta(QWidget* widget)
{
    if (!widget) return;
    const double escala = widget->devicePixelRatioF();
    // A font's key leaves out how its letters are fitted to the pixels, which changes how
    // dark they ink: two fonts that differ only there are told apart.
    const QFont& letra = widget->font();
    const QString clave = letra.key() + QLatin1Char('/') + QString::number(letra.hintingPreference());
    const auto [medida, nueva] = tintas_.try_emplace({clave, escala}, Tintas{});
    if (nueva) {
        const auto [tinta, media] = LetraPantallas::tintas(letra, escala);
        medida->second = {tinta, media};
    }
    // Each kind of control by its own rule.
    const QPalette heredada = heredado(widget);
    Ajuste a{widget, medida->second.tinta, medida->second.media, sinElEsquemaDado(widget, heredada), heredada};
    const QPalette::ResolveMask delaPantalla = elegidosPorLaPantalla(widget, a.paleta);
    // What the screen chose, kept apart from the scheme a desktop's theme may later hand
    // the widget whole.
    if (delaPantalla || widget->property(kElegidos).isValid()) {
        QPalette elegidos = a.paleta;
        elegidos.setResolveMask(delaPantalla);
        widget->setProperty(kElegidos, delaPantalla ? QVariant::fromValue(elegidos) : QVariant());
    }
    // The rule starts from what the scheme says and the screen chose, never from what it
    // gave before (under a scheme since changed): its own colours are inherited again, as a
    // fresh widget finds them.
    if (const QPalette::ResolveMask suyos = a.paleta.resolveMask() & ~delaPantalla) {
        QPalette limpia = a.paleta;
        limpia.setResolveMask(a.paleta.resolveMask() & ~suyos);
        a.paleta = limpia.resolve(a.heredada);
    }
    // While the rule works, a colour it sets again (the scheme's given back, a text moved)
    // is still its own, not one the screen chose: the screen's are those it found.
    widget->setProperty(kEnCurso, QVariant::fromValue(delaPantalla));
    const std::optional<QPalette::ColorRole> fondo = rolDelFondo(widget);
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) ajustaCuadro(a);
    else if (fondo == QPalette::Base && esSoloLectura(widget)) ajustaValor(a);
    else if (fondo == QPalette::Base) ajustaCaja(a);
    else if (fondo == QPalette::Button) ajustaLista(a);
    else if (qobject_cast<const QTabBar*>(widget)) ajustaPestanas(a);
    else if (esCara(widget)) ajustaBoton(a);
    else ajustaLeyenda(a);
    recuerdaLoDado(widget, a.paleta, delaPantalla);
    widget->setProperty(kEnCurso, QVariant());
    // The same colours set by fewer of the widget's own (the scheme a theme handed it given
    // back) still change it: it inherits them again, and follows its parent from then on.
    if (a.paleta == widget->palette() && a.paleta.resolveMask() == widget->palette().resolveMask()) return;
    // The PaletteChange this sends the widget is its own look's, not one to look at again.
    const QWidget* antes = dandoPaleta_;
    dandoPaleta_ = widget;
    widget->setPalette(a.paleta);
    dandoPaleta_ = antes;
}

void CajasLegibles::ajustaCaja(Ajuste& a)
{
    // A box a person types into (a line, a number, a text, a list one types into), and a
    // list of items or a grid, which take a disabled back alike.
    // Keeps: the scheme's enabled back and text, wherever the text is legible on it; the
    // scheme's frame where the back alone tells where to type.
    // Changes: the disabled back, to stand apart from the enabled one on its page's side
    // (fondoCerrado), so the enabled boxes are the ones that look like inputs; the frame,
    // where the back stands within kMarcoMinimo of the page as drawn (shaded by the group
    // boxes the box lies in) or the desktop's boxes are its windows' colour, to stand
    // kMarcoMinimo from that page; the texts, legible and the disabled one fainter
    // (textosHabilitados, textosInhabilitados). A list of items' or a grid's frame need
    // only stand kFondoCercano from its page, unshaded.
    const FondoCerrado fondo = fondoCerrado(a, QPalette::Base);
    fondoYMarcoDelEsquema(a, QPalette::Base);
    const CajasDelEscritorio cajas(a.heredada);
    const bool caja = esCaja(a.widget);
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        // A box's page as drawn, shaded by the group boxes it lies in: its edge stands
        // kMarcoMinimo from that page wherever its back does not (a dark desktop's boxes,
        // darker than their page, on a group's lighter shade of it).
        const QColor detrasDe = detras(a.widget, grupo).front();
        const QColor pagina = caja ? sombreadaPorSusMarcos(a.widget, detrasDe) : detrasDe;
        const double cerca = contraste(a.heredada.color(grupo, QPalette::Base), pagina);
        if (cajas.marcoDice(cerca, caja ? kMarcoMinimo : kFondoCercano)) marcaElMarco(a, grupo, pagina);
    }
    textosHabilitados(a);
    textosInhabilitados(a);
    valorNoMasVisibleQueElGemelo(a, fondo);
}

void CajasLegibles::ajustaValor(Ajuste& a)
{
    // A box that shows a value no one types into (read-only): a locked box, or a total the
    // screen works out.
    // Keeps: the scheme's back, and a grey the screen gives a locked box, where it is no
    // plainer to see than an enabled box beside it (a light desktop); the scheme's frame.
    // Changes: the disabled back as a box's (fondoCerrado); a locked box's back, where the
    // screen's grey would stand out as the brightest box (a dark desktop), to the desktop's
    // disabled back; its frame is never marked, for it takes no input; and a box no one
    // can even reach (a total) shows its value as a disabled box does, on its back and in
    // its text, so that it does not look like one that takes input.
    const FondoCerrado fondo = fondoCerrado(a, QPalette::Base);
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        const QColor actual = a.paleta.color(grupo, QPalette::Base);
        if (!vuelveAlEsquema(a, grupo, QPalette::Base) && actual != fondo.gemelo && !fondo.guardaLaRegla(actual))
            pon(a.widget, a.paleta, grupo, QPalette::Base, fondo.delEscritorio);
    }
    marcoDelEsquema(a);
    textosHabilitados(a);
    textosInhabilitados(a);
    valorNoMasVisibleQueElGemelo(a, fondo);
    if (esInerte(a.widget))
        for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
            for (const QPalette::ColorRole rol : {QPalette::Base, QPalette::Text})
                pon(a.widget, a.paleta, grupo, rol, a.paleta.color(QPalette::Disabled, rol));
}

void CajasLegibles::ajustaCuadro(Ajuste& a)
{
    // A check or option box.
    // Keeps: the scheme's square (circle) and its mark in the scheme's text colour, and its
    // caption's colour, wherever legible.
    // Changes: the disabled square's back, apart from the enabled one on its page's side
    // (fondoCerrado) and no plainer to see as drawn (cuadroNoMasVisible); where the square's
    // back stands near its page or the desktop's boxes are its windows' colour, the enabled
    // square's line, to stand out from the page (and an option's circle's back, where even
    // that leaves its smoothed line short: circuloApartado); the disabled mark, nearer its
    // back than the enabled one and on the page's side of it (marcaCerrada), so that a
    // disabled choice is never the plainer to see; the caption, as a label's.
    const bool opcion = qobject_cast<const QRadioButton*>(a.widget) != nullptr;
    cuadroNoMasVisible(a, fondoCerrado(a, QPalette::Base));
    fondoYMarcoDelEsquema(a, QPalette::Base);
    const CajasDelEscritorio cajas(a.heredada);
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        const QColor pagina = detras(a.widget, grupo).front();
        const QColor fondo = a.heredada.color(grupo, QPalette::Base);
        double cerca = contraste(fondo, pagina);
        // A chosen option's dot, drawn half see-through in its text colour over the middle
        // of the circle's back, may bring that middle near the page where the back is not.
        if (opcion)
            cerca = std::min(cerca, contraste(mezcla(fondo, a.heredada.color(grupo, QPalette::Text).darker(120),
                                                     180.0 / 255.0),
                                              pagina));
        if (!cajas.marcoDice(cerca, kFondoCercano)) continue;
        const QColor marcada = marcaElMarco(a, grupo, pagina);
        if (opcion && contraste(marcoDelEstilo(marcada), pagina) < kMarcoMinimo * 1.5) circuloApartado(a, grupo, pagina);
    }
    marcaCerrada(a);
    textosHabilitados(a);
    textosInhabilitados(a);
}

void CajasLegibles::ajustaLista(Ajuste& a)
{
    // A list that cannot be typed into: its item on its face, which the style shades.
    // Keeps: the scheme's face and caption colours, wherever the caption is legible; the
    // scheme's frame where the face stands out from its page.
    // Changes: the disabled face, to stand apart from the enabled one as the style shades
    // them (kCaraDistinta) on its page's side, and further where the captions need room;
    // the frame, where the face as drawn stands near its page, to stand out from it.
    const auto* lista = static_cast<const QComboBox*>(a.widget);
    const FondoCerrado fondo = fondoCerrado(a, QPalette::Button);
    fondoYMarcoDelEsquema(a, QPalette::Button);
    const CajasDelEscritorio cajas(a.heredada);
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        const QColor pagina = detras(a.widget, grupo).front();
        // The face as the style shades it, which may stand near the page where its colour
        // does not; white boxes far from their page (a high-contrast desktop's) leave the
        // lists' faces, the page's colour, to their frames.
        const double cerca =
            razonDeLuces(caraPintada(lista, a.paleta, a.heredada.color(grupo, QPalette::Button), grupo), luminancia(pagina));
        if (cajas.marcoDice(cerca, kFondoCercano, contraste(cajas.color, pagina) >= kMarcoMinimo))
            marcaElMarco(a, grupo, pagina);
    }
    textosHabilitados(a);
    std::optional<QColor> cara = natural(a.widget, a.paleta, QPalette::Disabled, QPalette::Button);
    // The style's shading takes some of the room between a disabled face and the enabled
    // one: a disabled face stands apart from the enabled one as drawn.
    const CaraDeLista caras{lista, a.paleta, a.paleta.color(QPalette::Active, QPalette::Button),
                            luminancia(alrededorDibujado(a.widget))};
    if (cara && fondo.color) cara = caras.apartadaComoSeVe(*fondo.color);
    ponCara(a.paleta, cara);
    std::function<void(QPalette&)> sinLugar;
    if (cara)
        sinLugar = [&](QPalette& inhabilitada) {
            const auto admitida = [&caras](const QColor& c) { return caras.aparte(c) && caras.enSuLado(c); };
            if (auto hecha = caraConLugar(a, *cara, {lejosDeLasLeyendas(a.paleta, *cara)}, admitida))
                inhabilitada = *hecha;
        };
    textosInhabilitados(a, sinLugar);
}

void CajasLegibles::ajustaPestanas(Ajuste& a)
{
    // A tab bar.
    // Keeps: the scheme's faces, the disabled one where it stands on its page's side of an
    // enabled one's and no plainer to see there, and its captions' colours wherever they
    // keep leyendasDePestana's rule as they read on the faces the style draws.
    // Changes: the disabled face, to its page's side of the enabled one (the page being what
    // lies around the bar) and, where a disabled caption has no room, away from the
    // captions; the captions, where the scheme's pair does not read as enabled and disabled
    // on the faces as drawn.
    const auto* barra = static_cast<const QTabBar*>(a.widget);
    textosHabilitados(a);
    std::optional<QColor> cara = natural(a.widget, a.paleta, QPalette::Disabled, QPalette::Button);
    const CaraDePestana caras{barra, a.paleta, a.paleta.color(QPalette::Active, QPalette::Button), alrededor(barra)};
    if (cara && !caras.enSuLado(*cara)) cara = caras.aSuLado(*cara);
    ponCara(a.paleta, cara);
    std::function<void(QPalette&)> sinLugar;
    if (cara)
        sinLugar = [&](QPalette& inhabilitada) {
            // Only on its page's side, toward the page where away from the captions is not.
            const std::vector<QColor> extremos{lejosDeLasLeyendas(a.paleta, *cara),
                                               luminancia(caras.alrededor) < luminancia(caras.abierta) ? QColor(Qt::black)
                                                                                                      : QColor(Qt::white)};
            const auto admitida = [&caras](const QColor& c) { return caras.enSuLado(c); };
            if (auto hecha = caraConLugar(a, *cara, extremos, admitida)) inhabilitada = *hecha;
            else leyendaSinLugar(a, *cara, caras.abierta, caras.alrededor, inhabilitada);
        };
    textosInhabilitados(a, sinLugar);
    // The captions as they read on the faces as drawn.
    if (const std::optional<LeyendasDePestana> leyendas = leyendasDePestana(barra, a.paleta)) {
        const QColor antes = a.paleta.color(QPalette::Active, QPalette::WindowText);
        for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
            if (a.paleta.color(grupo, QPalette::WindowText) == antes)
                pon(a.widget, a.paleta, grupo, QPalette::WindowText, leyendas->habilitada);
        pon(a.widget, a.paleta, QPalette::Disabled, QPalette::WindowText, leyendas->inhabilitada);
    }
}

void CajasLegibles::ajustaBoton(Ajuste& a)
{
    // A push or tool button.
    // Keeps: the scheme's faces and captions wherever the captions are legible on the
    // faces as the style shades them.
    // Changes: the captions toward black or white where they are not; the disabled face,
    // away from the captions' colour, only where its lighter shades leave no room for a
    // disabled caption both legible and fainter than the enabled one.
    textosHabilitados(a);
    const std::optional<QColor> cara = natural(a.widget, a.paleta, QPalette::Disabled, QPalette::Button);
    ponCara(a.paleta, cara);
    std::function<void(QPalette&)> sinLugar;
    if (cara)
        sinLugar = [&](QPalette& inhabilitada) {
            if (auto hecha = caraConLugar(a, *cara, {lejosDeLasLeyendas(a.paleta, *cara)}, [](const QColor&) { return true; }))
                inhabilitada = *hecha;
        };
    textosInhabilitados(a, sinLugar);
}

void CajasLegibles::ajustaLeyenda(Ajuste& a)
{
    // A label, a frame's caption, and every other text a widget draws of its own on what
    // lies behind it or on its own back (a menu bar, a grid's header, a list's drop-down).
    // Keeps: the scheme's colours wherever they are legible on what they are drawn on.
    // Changes: a text that is not, toward black or white until it is, and a disabled text
    // toward its back until it is fainter than the enabled one. A frame's caption colour,
    // which the controls inside it inherit, is remembered as this filter's, so that they
    // inherit the scheme's colour on their own backs, not the caption's.
    const bool marco = qobject_cast<const QGroupBox*>(a.widget) != nullptr;
    // The colours this filter gave a frame, as it finds them.
    std::array<QColor, 3 * QPalette::NColorRoles> marcas;
    const auto lugar = [](std::size_t i) {
        return std::pair(static_cast<QPalette::ColorGroup>(i / QPalette::NColorRoles),
                         static_cast<QPalette::ColorRole>(i % QPalette::NColorRoles));
    };
    for (std::size_t i = 0; marco && i < marcas.size(); ++i) {
        const auto [grupo, rol] = lugar(i);
        marcas[i] = a.widget->property(propiedad(grupo, rol)).value<QColor>();
    }
    textosHabilitados(a, marco);
    textosInhabilitados(a);
    // A frame's colour this filter gave and then moved again in this pass (an enabled text
    // moved to make room for its disabled twin) stays known as this filter's.
    for (std::size_t i = 0; marco && i < marcas.size(); ++i) {
        const auto [grupo, rol] = lugar(i);
        const QColor ahora = a.widget->property(propiedad(grupo, rol)).value<QColor>();
        const bool nuestra = marcas[i].isValid() && marcas[i] == a.widget->palette().color(grupo, rol);
        if ((nuestra || ahora != marcas[i]) && ahora.isValid() && ahora != a.paleta.color(grupo, rol))
            a.widget->setProperty(propiedad(grupo, rol), a.paleta.color(grupo, rol));
    }
}

CajasLegibles::FondoCerrado CajasLegibles::fondoCerrado(Ajuste& a, QPalette::ColorRole rol)
{
    // A disabled box's back, a disabled check box's square, a disabled list's face: unlike
    // the enabled one's, on the side of it that what surrounds the control stands on. A
    // box's or a square's is given here; a list's face is worked out further as drawn.
    QWidget* widget = a.widget;
    const std::optional<QColor> abierto = natural(widget, a.paleta, QPalette::Active, rol);
    const QColor referencia = abierto ? *abierto : a.paleta.color(QPalette::Active, rol);
    FondoCerrado f;
    f.rol = rol;
    // The style shades a list's face, bringing a disabled one a little nearer the enabled
    // one as drawn: a little more room there.
    f.distinto = rol == QPalette::Button ? kFondoDistinto + 0.05 : kFondoDistinto;
    // A box's: as drawn, shaded by the group boxes it lies in.
    f.alrededor = rol == QPalette::Base ? alrededorDibujado(widget) : detras(widget, QPalette::Disabled).front();
    f.gemelo = a.heredada.color(QPalette::Active, rol);
    f.marcoDelGemelo = marcoDelEstilo(a.heredada, QPalette::Active);
    // The side a disabled back goes to: what surrounds it; where that is the enabled back's
    // own colour (a desktop whose boxes are its windows' colour) and leaves no side, a box's
    // goes toward its text's colour, where its value stands no plainer to see than the
    // enabled one's.
    const bool marca = qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
    f.lado = rol == QPalette::Base && !marca && contraste(f.alrededor, f.gemelo) < 1.02
                 ? a.heredada.color(QPalette::Active, QPalette::Text)
                 : f.alrededor;
    f.delEscritorio = fondoInhabilitado(a.heredada.color(QPalette::Disabled, rol), f.gemelo, f.lado, f.distinto);
    if (const std::optional<QColor> cerrado = natural(widget, a.paleta, QPalette::Disabled, rol)) {
        f.color = fondoInhabilitado(*cerrado, referencia, f.lado, f.distinto);
        if (!f.guardaLaRegla(*f.color)) f.color = f.delEscritorio;
        if (rol == QPalette::Base) pon(widget, a.paleta, QPalette::Disabled, rol, *f.color);
    } else if (rol == QPalette::Base && !f.guardaLaRegla(a.paleta.color(QPalette::Disabled, rol))) {
        // A back the screen gives a locked box (a grey) stands where it keeps the rule (a
        // light desktop); where it would stand out as the brightest box (a dark one), the
        // desktop's disabled back does.
        f.color = f.delEscritorio;
        pon(widget, a.paleta, QPalette::Disabled, rol, *f.color);
    }
    return f;
}

bool CajasLegibles::vuelveAlEsquema(Ajuste& a, QPalette::ColorGroup grupo, QPalette::ColorRole rol)
{
    const std::optional<QColor> propio = natural(a.widget, a.paleta, grupo, rol);
    if (propio) pon(a.widget, a.paleta, grupo, rol, *propio);
    return propio.has_value();
}

void CajasLegibles::fondoYMarcoDelEsquema(Ajuste& a, QPalette::ColorRole rol)
{
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) vuelveAlEsquema(a, grupo, rol);
    marcoDelEsquema(a);
}

void CajasLegibles::marcoDelEsquema(Ajuste& a)
{
    // The frame as the scheme draws it from its windows' colour, worked out afresh.
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
        if (const std::optional<QColor> propio = natural(a.widget, a.paleta, grupo, QPalette::Window))
            cambia(a.paleta, grupo, QPalette::Window, *propio);
    // A disabled control's frame no plainer to see than the enabled one's (a desktop whose
    // disabled windows' colour is darker than its windows'): it takes the enabled one's.
    const QColor paginaAbierta = detras(a.widget, QPalette::Active).front();
    const QColor ventanaAbierta = a.heredada.color(QPalette::Active, QPalette::Window);
    if (contraste(marcoDelEstilo(a.heredada, QPalette::Disabled), paginaAbierta) >
        contraste(marcoDelEstilo(ventanaAbierta), paginaAbierta) * 1.05)
        pon(a.widget, a.paleta, QPalette::Disabled, QPalette::Window, ventanaAbierta);
}

QColor CajasLegibles::marcaElMarco(Ajuste& a, QPalette::ColorGroup grupo, const QColor& pagina)
{
    // The enabled control's frame (a box's, a square or circle, a list's face's) tells where
    // to type, at kMarcoMinimo from its page where its line is smoothed too (a circle, a
    // scaled screen), in the active window and in the others alike. The style draws it from
    // the window's colour: toward black or white, whichever the page stands further from;
    // the other where only that one brings the frame, which the style draws darker than the
    // window's colour, to kMarcoMinimo (a dark page whose lightest frame falls short of it).
    const auto hasta = [&](const QColor& extremo) {
        return contraste(marcoDelEstilo(mezcla(pagina, extremo, 1.0).lighter(140)), pagina);
    };
    QColor extremo = contraste(pagina, Qt::black) >= contraste(pagina, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    const QColor otro = extremo == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    if (hasta(extremo) < kMarcoMinimo * 1.05 && hasta(otro) > hasta(extremo)) extremo = otro;
    QColor marcada = a.paleta.color(grupo, QPalette::Window);
    constexpr int kPasos = 64;
    for (int paso = 0; paso <= kPasos && contraste(marcoDelEstilo(marcada), pagina) < kMarcoMinimo * 1.5; ++paso)
        marcada = mezcla(pagina, extremo, static_cast<double>(paso) / kPasos).lighter(140);
    pon(a.widget, a.paleta, grupo, QPalette::Window, marcada);
    return marcada;
}

void CajasLegibles::cuadroNoMasVisible(Ajuste& a, const FondoCerrado& fondo)
{
    // A check or option box's square as drawn: a disabled back a step or more past the
    // page, beyond an enabled back near it, may draw its line plainer to see than the
    // enabled one's; it comes back toward the enabled back until it is not, as long as it
    // stays apart from it.
    const QColor& alrededor = fondo.alrededor;
    const QColor& gemelo = fondo.gemelo;
    const auto pasada = [&](const QColor& c) {
        const double pagina = luminancia(alrededor);
        return (luminancia(c) - pagina) * (luminancia(gemelo) - pagina) < 0 && contraste(c, alrededor) > fondo.distinto;
    };
    if (!fondo.color || contraste(gemelo, alrededor) >= kFondoCercano || !pasada(*fondo.color)) return;
    const double abiertaSeVe = marcaDibujada(a.widget, a.paleta, QPalette::Active, gemelo, alrededor);
    const auto masALaVista = [&](const QColor& c) {
        return marcaDibujada(a.widget, a.paleta, QPalette::Disabled, c, alrededor) > abiertaSeVe;
    };
    if (!masALaVista(*fondo.color)) return;
    constexpr int kPasos = 32;
    const QColor desde = *fondo.color;
    QColor cerrado = desde;
    for (int paso = 1; paso <= kPasos; ++paso) {
        const QColor candidato = mezcla(desde, gemelo, static_cast<double>(paso) / kPasos);
        if (contraste(candidato, gemelo) < fondo.distinto) break;
        cerrado = candidato;
        if (!masALaVista(candidato)) break;
    }
    pon(a.widget, a.paleta, QPalette::Disabled, fondo.rol, cerrado);
}

void CajasLegibles::circuloApartado(Ajuste& a, QPalette::ColorGroup grupo, const QColor& pagina)
{
    // An option's circle is drawn darker still than a box's frame and smoothed all round:
    // where even the farthest window colour leaves it short (a dark page a little lighter
    // than the desktop's boxes), its back tells where to choose instead, kFondoCercano from
    // the page on the side it lies on, where there is room.
    const QColor fondo = a.paleta.color(grupo, QPalette::Base);
    if (contraste(fondo, pagina) >= kFondoCercano) return;
    const bool masClaro = luminancia(fondo) > luminancia(pagina);
    const QColor suLado = masClaro ? QColor(Qt::white) : QColor(Qt::black);
    const QColor lado = contraste(pagina, suLado) >= kFondoCercano * 1.1 ? suLado
                        : masClaro                                      ? QColor(Qt::black)
                                                                        : QColor(Qt::white);
    constexpr int kPasos = 64;
    QColor apartado = fondo;
    for (int paso = 1; paso <= kPasos && contraste(apartado, pagina) < kFondoCercano * 1.03; ++paso)
        apartado = mezcla(fondo, lado, static_cast<double>(paso) / kPasos);
    pon(a.widget, a.paleta, grupo, QPalette::Base, apartado);
    // The disabled circle's back, worked out beside the back it had, goes to the page's side
    // of the one it has now.
    if (grupo == QPalette::Active)
        pon(a.widget, a.paleta, QPalette::Disabled, QPalette::Base,
            fondoInhabilitado(a.paleta.color(QPalette::Disabled, QPalette::Base), apartado, pagina));
}

void CajasLegibles::marcaCerrada(Ajuste& a)
{
    // A check or option box's mark (a tick, a dot), which the style draws in the text colour
    // on the square's back: a disabled one stands nearer its back than the enabled one does
    // to its own, whatever the desktop's disabled text colour, so that a disabled chosen
    // option is never the plainer to see.
    QWidget* widget = a.widget;
    QPalette& paleta = a.paleta;
    const std::optional<QColor> propia = natural(widget, paleta, QPalette::Disabled, QPalette::Text);
    const QColor marca = paleta.color(QPalette::Active, QPalette::Text);
    const double abierta = contraste(marca, paleta.color(QPalette::Active, QPalette::Base));
    QColor fondo = paleta.color(QPalette::Disabled, QPalette::Base);
    constexpr double kMarcaMasCerca = 2.5;
    QColor cerrada = propia ? *propia : paleta.color(QPalette::Disabled, QPalette::Text);
    constexpr int kPasos = 64;
    if (contraste(cerrada, fondo) * kMarcaMasCerca > abierta) {
        for (int paso = 0; paso <= kPasos; ++paso) {
            cerrada = mezcla(marca, fondo, static_cast<double>(paso) / kPasos);
            if (contraste(cerrada, fondo) * kMarcaMasCerca <= abierta) break;
        }
    }
    // As drawn on the page, the disabled mark stands on the page's side of the enabled
    // one, apart from it: an enabled back lifted from a dark page to mark where to
    // choose leaves a dot nearer its own back brighter than the enabled dot on its darker
    // one. The style draws a dot half see-through and a tick whole, a little darker than
    // the text colour.
    const double opaca = qobject_cast<const QRadioButton*>(widget) ? 180.0 / 255.0 : 1.0;
    const auto pintada = [opaca](const QColor& c, const QColor& sobre) { return mezcla(sobre, c.darker(120), opaca); };
    // The enabled mark as this control draws it, and as an enabled one of its kind draws
    // it on the same page in the desktop's own text colour (a group box's caption colour,
    // which its controls inherit, left out), its back lifted or not.
    const QPalette escritorio = QApplication::palette(widget);
    const QColor cajaDelEscritorio = escritorio.color(QPalette::Active, QPalette::Base);
    const QColor cajaPropia = paleta.color(QPalette::Active, QPalette::Base);
    const QColor textoDelEscritorio = escritorio.color(QPalette::Active, QPalette::Text);
    const std::array<QColor, 4> abiertas{pintada(marca, cajaPropia), pintada(marca, cajaDelEscritorio),
                                         pintada(textoDelEscritorio, cajaPropia),
                                         pintada(textoDelEscritorio, cajaDelEscritorio)};
    const double pagina = luminancia(alrededorDibujado(widget));
    // How far the disabled mark as drawn on `sobre` stands on the page's side of the
    // enabled ones, at the least (under 1: on the far side).
    const auto aSuLado = [&](const QColor& c, const QColor& sobre) {
        const QColor p = pintada(c, sobre);
        double menor = 21.0;
        for (const QColor& abiertaPintada : abiertas) {
            const double propiaPintada = luminancia(abiertaPintada);
            const bool lado = (luminancia(p) - propiaPintada) * (pagina - propiaPintada) >= 0;
            const double aparte = contraste(p, abiertaPintada);
            menor = std::min(menor, lado ? aparte : 1.0 / aparte);
        }
        return menor;
    };
    const auto enSuLado = [&](const QColor& c) { return aSuLado(c, fondo) >= kFondoDistinto; };
    // Where it does not, the nearest colour that does on the way to the disabled back and
    // on past it toward black or white, no further from that back than it was; where none
    // is (a back left dark below a lighter page), the nearest that does: the dot then
    // recedes toward the page, not toward its back; where none does (enabled marks on
    // both sides of the page as drawn), the one that stands furthest on the page's side.
    if (!enSuLado(cerrada)) {
        const double lejos = std::max(contraste(cerrada, fondo), abierta / kMarcaMasCerca);
        std::optional<QColor> lado;
        QColor mejor = cerrada;
        for (const bool cerca : {true, false})
            for (const QColor& extremo : {QColor(Qt::black), QColor(Qt::white)})
                for (int paso = 1; paso <= 2 * kPasos && !lado; ++paso) {
                    const QColor candidata =
                        paso <= kPasos ? mezcla(cerrada, fondo, static_cast<double>(paso) / kPasos)
                                       : mezcla(fondo, extremo, static_cast<double>(paso - kPasos) / kPasos);
                    if (enSuLado(candidata) && (!cerca || contraste(candidata, fondo) <= lejos)) lado = candidata;
                    if (aSuLado(candidata, fondo) > aSuLado(mejor, fondo)) mejor = candidata;
                }
        cerrada = lado ? *lado : mejor;
        // A dot the style draws half see-through over a disabled back a step from a white
        // box's toward a dark page (a high-contrast desktop's) takes on so much of that
        // back that even the darkest stands almost as the enabled dot on white: the back
        // goes on toward the page, as far as the dot then stands on the page's side.
        const QColor hacia = alrededorDibujado(widget);
        if (!lado && qobject_cast<const QRadioButton*>(widget) && aSuLado(cerrada, hacia) >= kFondoDistinto) {
            const QColor desde = fondo;
            for (int paso = 1; paso <= kPasos && aSuLado(cerrada, fondo) < kFondoDistinto; ++paso)
                fondo = mezcla(desde, hacia, static_cast<double>(paso) / kPasos);
            pon(widget, paleta, QPalette::Disabled, QPalette::Base, fondo);
        }
    }
    pon(widget, paleta, QPalette::Disabled, QPalette::Text, cerrada);
}

void CajasLegibles::textosHabilitados(Ajuste& a, bool heredables)
{
    // The enabled texts first: a disabled text stays fainter than its enabled one (a text
    // this filter drew as disabled, in a box no one types into, taken as it is inherited).
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
        for (const Texto& texto : textosDe(a.widget, a.paleta, grupo)) {
            const std::optional<QColor> propio = natural(a.widget, a.paleta, grupo, texto.rol);
            if (propio) cambia(a.paleta, grupo, texto.rol, *propio);
            const QColor legible = textoLegible(a.paleta.color(grupo, texto.rol), texto.fondos, a.tinta);
            // One that stands in for an inherited colour that the widgets inside this one
            // would inherit (a frame's caption) is remembered as this filter's, so that they
            // inherit the desktop's, not it.
            if (propio && heredables) pon(a.widget, a.paleta, grupo, texto.rol, legible);
            else cambia(a.paleta, grupo, texto.rol, legible);
        }
}

void CajasLegibles::textosInhabilitados(Ajuste& a, const std::function<void(QPalette&)>& caraConLugar)
{
    // The disabled texts are worked out afresh from what the widget inherits (or the
    // screen chose), so that looking at the widget again finds them as they are.
    const std::vector<Texto> inhabilitados = textosDe(a.widget, a.paleta, QPalette::Disabled);
    for (const Texto& texto : inhabilitados)
        if (const std::optional<QColor> propio = natural(a.widget, a.paleta, QPalette::Disabled, texto.rol))
            cambia(a.paleta, QPalette::Disabled, texto.rol, *propio);
    QPalette inhabilitada = a.paleta;
    if (!ajustaInhabilitados(a.widget, inhabilitada, a.tinta, a.media) && caraConLugar) caraConLugar(inhabilitada);
    if (caraConLugar)
        pon(a.widget, a.paleta, QPalette::Disabled, QPalette::Button, inhabilitada.color(QPalette::Disabled, QPalette::Button));
    a.paleta = inhabilitada;
    for (const Texto& texto : inhabilitados)
        pon(a.widget, a.paleta, QPalette::Disabled, texto.rol, a.paleta.color(QPalette::Disabled, texto.rol));
}

void CajasLegibles::valorNoMasVisibleQueElGemelo(Ajuste& a, const FondoCerrado& fondo)
{
    // A grey the screen gives its disabled or locked boxes that would stand out as the
    // brightest box (a dark desktop) gives way to the desktop's disabled back; the value
    // drawn on it then stands among the desktop's boxes, not on the screen's grey: it goes
    // toward that back, as far as it stays legible, until it stands no further from it than
    // the desktop's enabled box's value from its own.
    if (fondo.rol != QPalette::Base || !fondo.color || *fondo.color != fondo.delEscritorio ||
        a.paleta.color(QPalette::Active, QPalette::Base) == fondo.gemelo)
        return;
    const double tope = contraste(a.heredada.color(QPalette::Active, QPalette::Text), fondo.gemelo);
    const QColor atras = a.paleta.color(QPalette::Disabled, QPalette::Base);
    const QColor desde = a.paleta.color(QPalette::Disabled, QPalette::Text);
    const QColor valor = haciaSuFondo(desde, atras, a.tinta, [&](const QColor& c) { return contraste(c, atras) > tope; });
    if (valor != desde) pon(a.widget, a.paleta, QPalette::Disabled, QPalette::Text, valor);
}

std::optional<QPalette> CajasLegibles::caraConLugar(const Ajuste& a, const QColor& cara, const std::vector<QColor>& extremos,
                                                    const std::function<bool(const QColor&)>& admitida)
{
    // A face whose lighter shades leave no room for a disabled caption both legible and
    // fainter than the enabled one: the disabled face moves toward each of `extremos` in
    // turn, as little as makes the room, through the faces its kind `admitida`.
    constexpr int kPasos = 32;
    for (const QColor& extremo : extremos)
        for (int paso = 1; paso <= kPasos / 2; ++paso) {
            const QColor candidata = mezcla(cara, extremo, static_cast<double>(paso) / kPasos);
            if (!admitida(candidata)) continue;
            QPalette prueba = a.paleta;
            prueba.setColor(QPalette::Disabled, QPalette::Button, candidata);
            if (ajustaInhabilitados(a.widget, prueba, a.tinta, a.media)) return prueba;
        }
    return std::nullopt;
}

void CajasLegibles::leyendaSinLugar(const Ajuste& a, const QColor& cara, const QColor& abierta, const QColor& alrededor,
                                    QPalette& inhabilitada)
{
    // No tab face leaves room for a caption both legible and fainter (a mid-grey page): the
    // disabled tab keeps a legible caption and its face, as the style shades it, stands
    // apart from an enabled one's on the page's side, no plainer to see there.
    const auto* barra = static_cast<const QTabBar*>(a.widget);
    const auto pintada = [&](const QColor& c, QPalette::ColorGroup grupo) { return pestanaPintada(barra, a.paleta, c, grupo); };
    const auto& razon = razonDeLuces;
    const double pagina = luminancia(alrededor);
    const double abiertaPintada = pintada(abierta, QPalette::Active);
    const QColor extremo = pagina < abiertaPintada ? QColor(Qt::black) : QColor(Qt::white);
    // In fine steps: a page all but the enabled face's colour leaves a narrow room.
    constexpr int kPasosFinos = 128;
    for (int paso = 1; paso <= kPasosFinos / 2; ++paso) {
        const QColor candidata = mezcla(cara, extremo, static_cast<double>(paso) / kPasosFinos);
        const double cerrada = pintada(candidata, QPalette::Disabled);
        if (razon(cerrada, abiertaPintada) < kFondoDistinto) continue;
        if (razon(cerrada, pagina) > std::max(razon(abiertaPintada, pagina), 1.0) * 1.09) break;
        QPalette prueba = a.paleta;
        prueba.setColor(QPalette::Disabled, QPalette::Button, candidata);
        ajustaInhabilitados(a.widget, prueba, a.tinta, a.media);
        inhabilitada = prueba;
        break;
    }
    // Still no room as the shades above reckon, which the style does not draw on a
    // tab (a mid-grey face): the disabled caption is taken on the face as drawn, the
    // nearest colour, away from the enabled caption, that stands kTextoDistinto from
    // it as its letters ink and is legible there where a round letter inks its darkest
    // pixel; where smoothed letters leave no such colour, as their colours stand and
    // where strokes ink whole pixels.
    const QColor habilitado = inhabilitada.color(QPalette::Active, QPalette::WindowText);
    const QColor actual = inhabilitada.color(QPalette::Disabled, QPalette::WindowText);
    const Fondos dibujada = pestanaDeFondo(barra, inhabilitada, QPalette::Disabled);
    const Fondos dibujadaAbierta = pestanaDeFondo(barra, inhabilitada, QPalette::Active);
    const QColor lejos = luminancia(habilitado) >= luminancia(actual) ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int kPasosLeyenda = 64;
    bool puesta = dibujada.empty() || dibujadaAbierta.empty();
    for (const auto& [comoTinta, legible] : {std::pair(a.media, (1.0 + a.tinta) / 2), std::pair(1.0, 1.0)}) {
        const auto aparteDeLaHabilitada = [&](const QColor& c) {
            return contrasteDeTinta(c, dibujada.front(), habilitado, dibujadaAbierta.front(), comoTinta) >=
                   kTextoDistinto + 0.05;
        };
        if (puesta || aparteDeLaHabilitada(actual)) break;
        for (int paso = 1; paso <= kPasosLeyenda; ++paso) {
            const QColor candidata = mezcla(actual, lejos, static_cast<double>(paso) / kPasosLeyenda);
            if (!aparteDeLaHabilitada(candidata)) continue;
            if (textoLegible(candidata, dibujada, legible) == candidata) {
                inhabilitada.setColor(QPalette::Disabled, QPalette::WindowText, candidata);
                puesta = true;
            }
            break;
        }
    }
}

bool CajasLegibles::eventFilter(QObject* watched, QEvent* event)
{
    // A widget's palette is final once the style has polished it, and changes only with a
    // PaletteChange (a screen's back colour, the desktop's palette, its parent's, which it
    // inherits). A FontChange may draw its letters fainter; a ReadOnlyChange may make a box
    // one no one types into. Until it is polished, a widget is still being made (its screen
    // setting its font and colours, its parent corrected before it): it is looked at once,
    // as it is when it is polished, not at each step on the way. The palette this filter
    // gives a widget is not looked at again: that would take a colour its screen chose,
    // once moved, for one of this filter's, and lose it.
    const QEvent::Type tipo = event->type();
    if ((tipo == QEvent::Polish || tipo == QEvent::PaletteChange || tipo == QEvent::FontChange ||
         tipo == QEvent::ReadOnlyChange) &&
        watched->isWidgetType() && watched != dandoPaleta_ &&
        (tipo == QEvent::Polish || static_cast<QWidget*>(watched)->testAttribute(Qt::WA_WState_Polished)))
        ajusta(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}
