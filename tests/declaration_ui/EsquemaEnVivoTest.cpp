// A colour scheme changed while windows are open (a desktop's night mode: the platform theme
// setting the application's palette) reaches every open window as a fresh window would be
// drawn: the declaration form, a withholding dialog open over it, modal or not, and the main
// window with its status bar.
#include "TodasLasPantallas.h"

#include "../controls/TemasPopulares.h"

#include "ArranqueQt.h"
#include "DialogoRetencion.h"
#include "DescripcionRegistro.h"
#include "frm746.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every colour of every group of a palette, as drawn.
using Colores = std::vector<QRgb>;

Colores coloresDe(const QPalette& p)
{
    Colores c;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int rol = 0; rol < QPalette::NColorRoles; ++rol)
            c.push_back(p.color(g, static_cast<QPalette::ColorRole>(rol)).rgba());
    return c;
}

const char* nombreDelGrupo(int i) { return i == 0 ? "active" : i == 1 ? "inactive" : "disabled"; }

// A widget named by its way down from its window: each step its class, its name and its
// place among its siblings of that class.
std::string camino(QWidget* w)
{
    std::string s;
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        int lugar = 0;
        if (QObject* padre = w->parent())
            for (QObject* hermano : padre->children()) {
                if (hermano == w) break;
                if (hermano->metaObject() == w->metaObject()) ++lugar;
            }
        s = std::string(w->metaObject()->className()) + ":" + w->objectName().toStdString() + "#" +
            std::to_string(lugar) + (s.empty() ? "" : "/" + s);
    }
    return s;
}

// The colours of every widget of some windows, by window and way down.
using Retrato = std::map<std::string, Colores>;

void retrata(Retrato& r, const std::string& ventana, QWidget* w)
{
    r[ventana + "|" + camino(w)] = coloresDe(w->palette());
    for (QWidget* hijo : w->findChildren<QWidget*>()) r[ventana + "|" + camino(hijo)] = coloresDe(hijo->palette());
}

// The main window with its status bar, the form of the saved declaration of 2010 on its
// third-category tab and that register's dialog open over it, as "&Nuevo" (Alt+N) opens it.
struct Ventanas {
    TodasLasPantallas f;
    std::unique_ptr<frm746> forma;
    std::unique_ptr<DialogoRetencion> dialogo;

    explicit Ventanas(bool modal)
    {
        f.barra->setPeriodo_ejercicio(QStringLiteral("2011"));
        f.mainWindow.show();
        f.modificaDeclaracion2010();
        f.screens.onShow = [this, modal](const std::string& screen, QWidget* owner) -> std::optional<int> {
            const DescripcionRegistro* d = DescripcionDePantalla(screen);
            if (!d) return std::nullopt;
            dialogo = std::make_unique<DialogoRetencion>(*d, f.state, std::make_shared<DialogoRetencion::Miembros>(),
                                                         owner);
            dialogo->setModal(modal);
            dialogo->show();
            return 0;
        };
        forma = std::make_unique<frm746>(f.state, f.messages, f.screens, &f.mainWindow);
        forma->show();
        forma->SSTab1()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        forma->registerButton(Registro::Tercera, 0)->click();
        f.screens.onShow = nullptr;
        QCoreApplication::processEvents();
    }

    Retrato retrato()
    {
        QCoreApplication::processEvents();
        Retrato r;
        retrata(r, "main window", &f.mainWindow);
        retrata(r, "form", forma.get());
        if (dialogo) retrata(r, "dialog", dialogo.get());
        return r;
    }
};

// Two colours no eye tells apart: within 2 of 255 in each channel. A list's face is measured
// as the style paints it at the list's size, which a window laid out has and a window being
// made has not yet: the two may round a disabled face a unit or two apart.
bool iguales(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Where the windows changed in place differ from the same windows opened fresh.
std::vector<std::string> diferencias(const Retrato& vivo, const Retrato& nuevo)
{
    std::vector<std::string> d;
    for (const auto& [donde, colores] : nuevo) {
        const auto v = vivo.find(donde);
        if (v == vivo.end()) {
            d.push_back(donde + ": not open in place");
            continue;
        }
        for (std::size_t i = 0; i < colores.size(); ++i)
            if (!iguales(colores[i], v->second[i])) {
                const int rol = static_cast<int>(i % QPalette::NColorRoles);
                d.push_back(donde + " " + nombreDelGrupo(static_cast<int>(i / QPalette::NColorRoles)) + " role " +
                            std::to_string(rol) + ": " + QColor::fromRgba(v->second[i]).name().toStdString() +
                            " in place, " + QColor::fromRgba(colores[i]).name().toStdString() + " fresh");
            }
    }
    return d;
}

std::string lista(const std::vector<std::string>& d)
{
    std::string s;
    for (std::size_t i = 0; i < d.size() && i < 40; ++i) s += "\n  " + d[i];
    if (d.size() > 40) s += "\n  ... " + std::to_string(d.size() - 40) + " more";
    return s;
}

// Light to dark to light, and from one dark scheme to another.
std::vector<std::pair<std::string, QPalette>> pasos()
{
    const QPalette claro = QApplication::style()->standardPalette();
    return {
        {"light", claro},
        {"kde_like_dark", temaPopular("kde_like_dark").paleta()},
        {"light", claro},
        {"kde_like_dark", temaPopular("kde_like_dark").paleta()},
        {"purple_night_dark", temaPopular("purple_night_dark").paleta()},
        {"retro_warm_light", temaPopular("retro_warm_light").paleta()},
    };
}

// Changes the scheme at each step with `cambia` while the windows stay open, and compares
// every widget with the same windows opened fresh under the new scheme.
void siguenAlEsquema(const std::function<void(const QPalette&)>& cambia)
{
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    const auto esquemas = pasos();
    for (const bool modal : {true, false}) {
        QApplication::setPalette(esquemas.front().second);
        Ventanas vivas(modal);
        ASSERT_NE(vivas.dialogo, nullptr);
        std::string antes = esquemas.front().first;
        for (std::size_t i = 1; i < esquemas.size(); ++i) {
            cambia(esquemas[i].second);
            const Retrato vivo = vivas.retrato();
            Retrato nuevo;
            {
                Ventanas nuevas(modal);
                nuevo = nuevas.retrato();
            }
            const std::vector<std::string> d = diferencias(vivo, nuevo);
            EXPECT_TRUE(d.empty()) << (modal ? "modal" : "modeless") << " dialog, " << antes << " to "
                                   << esquemas[i].first << ": " << d.size() << " colours differ from fresh windows"
                                   << lista(d);
            antes = esquemas[i].first;
        }
    }
    QApplication::setPalette(original);
}

// How deep a widget sits in its window.
int profundidad(const QWidget* w)
{
    int n = 0;
    for (; !w->isWindow(); w = w->parentWidget()) ++n;
    return n;
}

} // namespace

TEST(EsquemaEnVivo, EveryOpenWindowFollowsASchemeChangedWhileItIsOpenAsAFreshOneIsDrawn)
{
    siguenAlEsquema([](const QPalette& esquema) { QApplication::setPalette(esquema); });
}

// A desktop's theme that, once it has set the application's palette, also hands the whole
// scheme to every open widget as its own, one widget after another with a ThemeChange to
// each, in no set order: here every child before its parent, then every parent before its
// children. The windows still end as fresh ones under that scheme.
TEST(EsquemaEnVivo, EveryOpenWindowFollowsASchemeAThemeGivesEachWidgetAsAFreshOneIsDrawn)
{
    for (const bool hijosPrimero : {true, false}) {
        SCOPED_TRACE(hijosPrimero ? "children before their parents" : "parents before their children");
        siguenAlEsquema([hijosPrimero](const QPalette& esquema) {
            QApplication::setPalette(esquema);
            QWidgetList orden = QApplication::allWidgets();
            std::stable_sort(orden.begin(), orden.end(), [hijosPrimero](const QWidget* a, const QWidget* b) {
                return hijosPrimero ? profundidad(a) > profundidad(b) : profundidad(a) < profundidad(b);
            });
            for (QWidget* w : orden) {
                QEvent cambio(QEvent::ThemeChange);
                QCoreApplication::sendEvent(w, &cambio);
                w->setPalette(esquema);
            }
        });
    }
}
