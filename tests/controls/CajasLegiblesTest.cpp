// The legibility of texts: the contrast rule on known colours and on a shaded face, and a
// box that follows a later back colour and a later desktop palette.
#include "ArranqueQt.h"
#include "CaraDeLista.h"
#include "CajasLegibles.h"
#include "LetraPantallas.h"
#include "PaletasGeneradas.h"
#include "PixelContrast.h"
#include "TemasPopulares.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CajasLegibles, ContrastOfKnownColours)
{
    struct Caso {
        QColor a, b;
        double ratio;
    };
    const Caso casos[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(192, 192, 192), QColor(192, 192, 192), 1.0},
        {QColor(118, 118, 118), Qt::white, 4.54}, // the lightest grey that passes on white
        {QColor(119, 119, 119), Qt::white, 4.48},
        {QColor(0, 0, 255), Qt::white, 8.59},
    };
    for (const Caso& c : casos) EXPECT_NEAR(CajasLegibles::contraste(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
}

TEST(CajasLegibles, TextIsMovedOnlyAsFarAsItMustOnEveryBackground)
{
    // Already legible: kept.
    EXPECT_EQ(CajasLegibles::textoLegible(QColor(64, 64, 64), QColor(192, 192, 192)), QColor(64, 64, 64));
    EXPECT_EQ(CajasLegibles::textoLegible(Qt::white, QColor(35, 35, 35)), QColor(Qt::white));
    // Every grey background and a few coloured ones, under light, mid and dark texts and
    // the background's own colour: legible, and an illegible text moved no further than
    // needed.
    std::vector<QColor> fondos;
    for (int g = 0; g <= 255; g += 5) fondos.emplace_back(g, g, g);
    for (QColor c : {QColor(255, 255, 192), QColor(0, 0, 128), QColor(42, 130, 218), QColor(128, 0, 0)})
        fondos.push_back(c);
    for (const QColor& fondo : fondos)
        for (const QColor& texto : {QColor(190, 190, 190), QColor(127, 127, 127), QColor(60, 60, 60), fondo}) {
            const QColor legible = CajasLegibles::textoLegible(texto, fondo);
            const double antes = CajasLegibles::contraste(texto, fondo);
            const double despues = CajasLegibles::contraste(legible, fondo);
            const std::string caso = texto.name().toStdString() + " on " + fondo.name().toStdString();
            EXPECT_GE(despues, 4.5) << caso;
            if (antes >= 4.5) EXPECT_EQ(legible, texto) << caso;
            else EXPECT_LT(despues, 5.5) << caso;
        }
}

// A face the style shades from one colour: the text stands out from the lightest and the
// darkest shade at once, and is left alone where it already does.
TEST(CajasLegibles, TextStandsOutFromEveryShadeOfAFace)
{
    for (int g = 0; g <= 255; g += 5) {
        const QColor face(g, g, g);
        const std::vector<QColor> shades{face, face.lighter(150), face.darker(110)};
        // Black or white reach the minimum on every shade only away from the middle greys.
        const auto best = [&](const QColor& c) {
            double m = 21;
            for (const QColor& s : shades) m = std::min(m, CajasLegibles::contraste(c, s));
            return m;
        };
        if (std::max(best(Qt::black), best(Qt::white)) < 4.6) continue;
        for (const QColor& texto : {QColor(190, 190, 190), QColor(110, 110, 110), QColor(230, 230, 230), face}) {
            const QColor legible = CajasLegibles::textoLegible(texto, shades);
            const std::string caso = texto.name().toStdString() + " on " + face.name().toStdString();
            EXPECT_GE(best(legible), 4.5) << caso;
            if (best(texto) >= 4.5) EXPECT_EQ(legible, texto) << caso;
        }
    }
}

// Smoothed letters whose darkest pixel takes only part of the text's colour over the
// background (as the screens' letters at 125 % and 150 %): that pixel stands out, the
// text moved no further than it must, and left alone where it already does.
TEST(CajasLegibles, TextOfFaintLettersStandsOutAtItsDarkestPixel)
{
    for (const double tinta : {0.63, 0.82}) {
        const auto darkest = [tinta](const QColor& texto, const QColor& fondo) {
            const auto canal = [tinta](int t, int f) { return static_cast<int>(std::lround(f + (t - f) * tinta)); };
            return CajasLegibles::contraste(
                QColor(canal(texto.red(), fondo.red()), canal(texto.green(), fondo.green()),
                       canal(texto.blue(), fondo.blue())),
                fondo);
        };
        for (int g = 0; g <= 255; g += 5) {
            const QColor fondo(g, g, g);
            if (std::max(darkest(Qt::black, fondo), darkest(Qt::white, fondo)) < 4.6) continue;
            for (const QColor& texto : {QColor(110, 110, 110), QColor(107, 107, 107), QColor(230, 230, 230), fondo}) {
                const QColor legible = CajasLegibles::textoLegible(texto, fondo, tinta);
                const std::string caso =
                    texto.name().toStdString() + " on " + fondo.name().toStdString() + " at " + std::to_string(tinta);
                EXPECT_GE(darkest(legible, fondo), 4.5) << caso;
                if (darkest(texto, fondo) >= 4.5) EXPECT_EQ(legible, texto) << caso;
                else EXPECT_LT(darkest(legible, fondo), 5.5) << caso;
            }
        }
    }
}

// A label shown, then given the screens' smoothed letters: its text darkened again until
// the faintest of them stands out, whatever letters it had before (drawn on whole pixels,
// or smoothed and fitted to the pixels, which ink darker).
TEST(CajasLegibles, LabelGivenSmoothedLettersAfterItShowsIsDarkenedForThem)
{
    const QFont suave = LetraPantallas::fuente(1.25);
    QFont ajustadaSuave = suave;
    ajustadaSuave.setHintingPreference(QFont::PreferFullHinting);
    const std::pair<const char*, QFont> antes[] = {{"whole pixels", LetraPantallas::fuente(1.0)},
                                                   {"smoothed and fitted", ajustadaSuave}};
    for (const auto& [nombre, letra] : antes) {
        ArranqueQt arranque(*qApp);
        QWidget window;
        window.setFont(letra);
        auto* label = new QLabel(QStringLiteral("Ejercicio:"), &window);
        QPalette grey = label->palette();
        grey.setColor(QPalette::WindowText, QColor(0x6b, 0x6b, 0x6b));
        label->setPalette(grey);
        window.show();
        label->setFont(suave);
        const double tinta = LetraPantallas::tinta(suave, label->devicePixelRatioF());
        const QColor fondo = window.palette().color(QPalette::Window);
        const QColor texto = label->palette().color(QPalette::Active, QPalette::WindowText);
        const auto ink = [&](int t, int f) { return static_cast<int>(std::lround(f + (t - f) * tinta)); };
        const QColor faintest(ink(texto.red(), fondo.red()), ink(texto.green(), fondo.green()),
                              ink(texto.blue(), fondo.blue()));
        EXPECT_TRUE(CajasLegibles::contraste(faintest, fondo) >= 4.5 || texto == QColor(Qt::black))
            << "before: " << nombre << ", " << texto.name().toStdString() << " on " << fondo.name().toStdString()
            << " inks its faintest letter " << faintest.name().toStdString();
    }
}

// A screen that colours a text in every state (a disabled panel's texts keeping their
// colours) sees the same colours drawn whatever order it set its font and its colours in,
// before its window shows or after, and its colour's own hue kept: the look depends on what
// the window is, not on the steps that made it.
TEST(CajasLegibles, TextsAScreenColoursLookAlikeWhateverOrderAndWhenItColoursThem)
{
    const QPalette saved = QApplication::palette();
    const std::pair<const char*, QPalette> paletas[] = {
        {"the desktop's", saved}, {"waves", wavesPalette()}, {"high contrast", altoContrastePalette()}};
    for (const auto& [nombre, paleta] : paletas) {
        QApplication::setPalette(paleta);
        ArranqueQt arranque(*qApp);
        QWidget window;
        auto* panel = new QFrame(&window);
        panel->setGeometry(0, 0, 300, 80);
        const QColor granate(0x80, 0x00, 0x00);
        const auto etiqueta = [&](bool letraPrimero, int y) {
            auto* label = new QLabel(QStringLiteral("Zoduza y Zorbatemilos"), panel);
            label->setGeometry(8, y, 280, 30);
            QFont letra = label->font();
            letra.setBold(true);
            if (letraPrimero) label->setFont(letra);
            QPalette colores = label->palette();
            for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                colores.setColor(g, QPalette::WindowText, granate);
            label->setPalette(colores);
            if (!letraPrimero) label->setFont(letra);
            return label;
        };
        QLabel* letraPrimero = etiqueta(true, 4);
        QLabel* coloresPrimero = etiqueta(false, 40);
        auto* despues = new QLabel(QStringLiteral("Zoduza y Zorbatemilos"), panel);
        despues->setGeometry(8, 76, 280, 30);
        panel->setEnabled(false);
        window.show();
        {
            QFont letra = despues->font();
            letra.setBold(true);
            despues->setFont(letra);
            QPalette colores = despues->palette();
            for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                colores.setColor(g, QPalette::WindowText, QColor(0x80, 0x00, 0x00));
            despues->setPalette(colores);
        }
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Disabled}) {
            const QColor a = letraPrimero->palette().color(g, QPalette::WindowText);
            const QColor b = coloresPrimero->palette().color(g, QPalette::WindowText);
            const QColor c = despues->palette().color(g, QPalette::WindowText);
            const std::string quien = std::string(nombre) + (g == QPalette::Active ? ", enabled: " : ", disabled: ") +
                                      a.name().toStdString() + ", " + b.name().toStdString() + " and, coloured once shown, " +
                                      c.name().toStdString();
            EXPECT_EQ(a, b) << quien;
            EXPECT_EQ(a, c) << quien;
            // Dark red stays a red where the scheme's backs leave room for it.
            if (CajasLegibles::contraste(granate, window.palette().color(g, QPalette::Window)) >= CajasLegibles::kContrasteMinimo)
                EXPECT_GT(a.red(), a.green() + 32) << quien;
        }
    }
    QApplication::setPalette(saved);
}

double contrast(const QWidget& w, QPalette::ColorGroup g, QPalette::ColorRole text, QPalette::ColorRole back)
{
    return CajasLegibles::contraste(w.palette().color(g, text), w.palette().color(g, back));
}

TEST(CajasLegibles, BoxFollowsItsBackColourAndTheDesktopPalette)
{
    const QPalette saved = QApplication::palette();
    ArranqueQt arranque(*qApp);
    QWidget window;
    auto* box = new QLineEdit(QStringLiteral("1,250"), &window);
    auto* list = new QComboBox(&window);
    list->addItem(QStringLiteral("CHEQUE"));
    box->setEnabled(false);
    list->setEnabled(false);
    window.show();
    EXPECT_GE(contrast(*box, QPalette::Disabled, QPalette::Text, QPalette::Base), 4.5);
    EXPECT_GE(contrast(*list, QPalette::Disabled, QPalette::ButtonText, QPalette::Button), 4.5);

    // A screen greys the box after it is shown.
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    box->setPalette(grey);
    EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Base), QColor(192, 192, 192));
    EXPECT_GE(contrast(*box, QPalette::Disabled, QPalette::Text, QPalette::Base), 4.5);

    // The desktop turns dark: light texts; a box the screen keeps white gets dark text.
    QPalette dark;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(g, QPalette::Base, QColor(35, 35, 35));
        dark.setColor(g, QPalette::Button, QColor(53, 53, 53));
        dark.setColor(g, QPalette::Text, g == QPalette::Disabled ? QColor(110, 110, 110) : QColor(230, 230, 230));
        dark.setColor(g, QPalette::ButtonText, g == QPalette::Disabled ? QColor(110, 110, 110) : QColor(230, 230, 230));
    }
    QApplication::setPalette(dark);
    auto* white = new QLineEdit(QStringLiteral("WALKER"), &window);
    QPalette p = white->palette();
    p.setColor(QPalette::Base, Qt::white);
    white->setPalette(p);
    white->show();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_GE(contrast(*box, g, QPalette::Text, QPalette::Base), 4.5) << g;
        EXPECT_GE(contrast(*white, g, QPalette::Text, QPalette::Base), 4.5) << g;
        EXPECT_GE(contrast(*list, g, QPalette::ButtonText, QPalette::Button), 4.5) << g;
    }
    QApplication::setPalette(saved);
}

// A box no one can reach or type into (a total the screen works out) is drawn on a disabled
// box's back, not on an input box's; it goes back to an input box's back when it takes
// input again, and one whose back the screen chose keeps it.
TEST(CajasLegibles, BoxNoOneCanReachOrTypeIntoIsDrawnOnADisabledBoxsBack)
{
    ArranqueQt arranque(*qApp);
    QWidget window;
    auto* entrada = new QLineEdit(QStringLiteral("100"), &window);
    auto* total = new QLineEdit(QStringLiteral("1,250"), &window);
    total->setFocusPolicy(Qt::NoFocus);
    total->setReadOnly(true);
    auto* elegido = new QLineEdit(QStringLiteral("3"), &window);
    elegido->setFocusPolicy(Qt::NoFocus);
    elegido->setReadOnly(true);
    QPalette gris = elegido->palette();
    gris.setColor(QPalette::Base, QColor(192, 192, 192));
    elegido->setPalette(gris);
    window.show();
    const QColor abierta = entrada->palette().color(QPalette::Active, QPalette::Base);
    const auto fondo = [](QLineEdit* e, QPalette::ColorGroup g) { return e->palette().color(g, QPalette::Base); };
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(fondo(total, g), fondo(entrada, QPalette::Disabled)) << g;
        EXPECT_GE(CajasLegibles::contraste(fondo(total, g), abierta), CajasLegibles::kFondoDistinto) << g;
        EXPECT_GE(contrast(*total, g, QPalette::Text, QPalette::Base), 4.5) << g;
        EXPECT_EQ(fondo(elegido, g), QColor(192, 192, 192)) << g;
    }
    total->setReadOnly(false);
    EXPECT_EQ(fondo(total, QPalette::Active), abierta) << "a box typed into again";
}

// A disabled caption stands on its page's side of the enabled one, apart from it and both
// legible, whatever the desktop's own disabled colour: nearer its page but illegible there
// (a solarized dark page), alike, further from its page (a light scheme whose disabled text
// is the darker), or both too faint on a black page. Where the page leaves no room between
// the two, the enabled caption goes further from it.
TEST(CajasLegibles, DisabledCaptionStandsOnItsPagesSideOfTheEnabledOneWhateverTheSchemeSays)
{
    struct Esquema {
        const char* nombre;
        QColor pagina, texto, inhabilitado;
    };
    const Esquema esquemas[] = {
        {"solarized dark tab page", QColor(0x1c, 0x48, 0x53), QColor(0x83, 0x94, 0x96), QColor(0x58, 0x6e, 0x75)},
        {"light, its disabled text the darker", QColor(0xe8, 0xe8, 0xe8), QColor(0x5a, 0x5a, 0x5a), QColor(Qt::black)},
        {"black, both too faint", QColor(Qt::black), QColor(0x6c, 0x6c, 0x6c), QColor(0x50, 0x50, 0x50)},
        {"blue-grey, alike", QColor(0x3b, 0x4a, 0x56), QColor(0xd0, 0xd8, 0xde), QColor(0xd0, 0xd8, 0xde)},
    };
    const QPalette saved = QApplication::palette();
    for (const Esquema& e : esquemas) {
        QPalette p = saved;
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole r : {QPalette::Window, QPalette::Button}) p.setColor(g, r, e.pagina);
            for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(g, r, g == QPalette::Disabled ? e.inhabilitado : e.texto);
        }
        QApplication::setPalette(p);
        ArranqueQt arranque(*qApp);
        QWidget window;
        auto* concepto = new QCheckBox(QStringLiteral("Retenciones de 2da. Categoria"), &window);
        window.show();
        const QColor habilitado = concepto->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor inhabilitado = concepto->palette().color(QPalette::Disabled, QPalette::WindowText);
        const std::string cuales = std::string(e.nombre) + ": enabled " + habilitado.name().toStdString() +
                                   ", disabled " + inhabilitado.name().toStdString();
        EXPECT_GE(CajasLegibles::contraste(habilitado, e.pagina), CajasLegibles::kContrasteMinimo) << cuales;
        EXPECT_GE(CajasLegibles::contraste(inhabilitado, e.pagina), CajasLegibles::kContrasteMinimo) << cuales;
        EXPECT_LT(CajasLegibles::contraste(inhabilitado, e.pagina), CajasLegibles::contraste(habilitado, e.pagina))
            << cuales;
        EXPECT_GE(CajasLegibles::contraste(inhabilitado, habilitado), CajasLegibles::kTextoDistinto) << cuales;
    }
    QApplication::setPalette(saved);
}

// Under each popular scheme a button's caption and a label's text the scheme chose legible
// (4.5:1 from every back they are drawn on) are never moved toward their backs, and stay the
// scheme's own colour wherever a disabled twin can be both legible on those backs and
// kTextoDistinto from it on their side: the disabled colour alone makes that room.
TEST(CajasLegibles, ASchemesLegibleTextIsKeptWhereItsDisabledTwinCanMakeTheRoom)
{
    const QPalette saved = QApplication::palette();
    int guardados = 0;
    for (const TemaPopular& t : temasPopulares()) {
        QApplication::setPalette(t.paleta());
        ArranqueQt arranque(*qApp);
        QWidget window;
        window.resize(240, 80);
        auto* boton = new QPushButton(QStringLiteral("Grabar"), &window);
        boton->setGeometry(8, 8, 90, 28);
        auto* etiqueta = new QLabel(QStringLiteral("Nombres :"), &window);
        etiqueta->setGeometry(8, 44, 120, 24);
        window.show();
        struct Caso {
            QWidget* w;
            QPalette::ColorRole rol;
            QRgb propio;
            std::vector<QColor> fondos;
        };
        for (const Caso& c : {Caso{boton, QPalette::ButtonText, t.textoBoton, CajasLegibles::cara(QColor(t.boton))},
                              Caso{etiqueta, QPalette::WindowText, t.textoPagina, {QColor(t.pagina)}}}) {
            const QColor propio(c.propio);
            const auto menor = [&](const QColor& color) {
                double m = 21.0;
                for (const QColor& f : c.fondos) m = std::min(m, CajasLegibles::contraste(color, f));
                return m;
            };
            if (menor(propio) < CajasLegibles::kContrasteMinimo) continue;
            // The room on the backs' side: the luminance of the faintest colour legible on
            // every back, against the enabled text's.
            const double luz = luminance(propio.rgb());
            const bool clara = luz > luminance(c.fondos.front().rgb());
            double suelo = clara ? 0.0 : 1.0;
            for (const QColor& f : c.fondos) {
                const double lf = luminance(f.rgb());
                suelo = clara ? std::max(suelo, CajasLegibles::kContrasteMinimo * (lf + 0.05) - 0.05)
                              : std::min(suelo, (lf + 0.05) / CajasLegibles::kContrasteMinimo - 0.05);
            }
            const double sitio = (std::max(luz, suelo) + 0.05) / (std::min(luz, suelo) + 0.05);
            const QColor habilitado = c.w->palette().color(QPalette::Active, c.rol);
            const QColor inhabilitado = c.w->palette().color(QPalette::Disabled, c.rol);
            const std::string quien = t.nombre + ", " + c.w->metaObject()->className() + ": the scheme's " +
                                      propio.name().toStdString() + ", enabled " + habilitado.name().toStdString() +
                                      ", disabled " + inhabilitado.name().toStdString() + ", room " + std::to_string(sitio);
            EXPECT_GE(menor(habilitado), menor(propio)) << quien;
            if (sitio < CajasLegibles::kTextoDistinto * 1.01) continue;
            ++guardados;
            EXPECT_EQ(habilitado, propio) << quien;
            EXPECT_GE(CajasLegibles::contraste(inhabilitado, habilitado), CajasLegibles::kTextoDistinto) << quien;
            // On its own back: a disabled button's face may step away from the captions.
            const std::vector<QColor> suyos = c.rol == QPalette::ButtonText
                                                  ? CajasLegibles::cara(c.w->palette().color(QPalette::Disabled, QPalette::Button))
                                                  : c.fondos;
            for (const QColor& f : suyos) EXPECT_GE(CajasLegibles::contraste(inhabilitado, f), CajasLegibles::kContrasteMinimo) << quien;
        }
    }
    EXPECT_GE(guardados, 10);
    QApplication::setPalette(saved);
}

// A disabled chosen option in a frame, on a page a little off the desktop's (as a tab page
// is drawn), in every generated palette and popular scheme: its dot, as drawn, stands on the page's side of
// an enabled option's on the same page, apart from it, though the frame's caption colour,
// which its options inherit, and its back, lifted from the page to mark where to choose,
// be unlike the enabled one's.
TEST(CajasLegibles, DisabledChosenOptionsDotStandsOnThePagesSideOfAnEnabledOnesAsDrawn)
{
    const QPalette saved = QApplication::palette();
    std::vector<std::pair<std::string, QPalette>> paletas;
    for (const std::uint32_t semilla : semillasGeneradas()) paletas.emplace_back(describePaleta(semilla), paletaGenerada(semilla));
    for (const TemaPopular& t : temasPopulares()) paletas.emplace_back("the " + t.nombre + " scheme", t.paleta());
    for (const auto& [nombre, paleta] : paletas) {
        QApplication::setPalette(paleta);
        ArranqueQt arranque(*qApp);
        QWidget window;
        window.resize(260, 120);
        auto* hoja = new QWidget(&window);
        hoja->setGeometry(window.rect());
        QPalette sombra = hoja->palette();
        sombra.setColor(QPalette::Window, CajasLegibles::cara(sombra.color(QPalette::Window))[1]);
        hoja->setPalette(sombra);
        hoja->setAutoFillBackground(true);
        auto* marco = new QGroupBox(QStringLiteral("Rectificatoria"), hoja);
        marco->setGeometry(4, 4, 240, 60);
        auto* cerrada = new QRadioButton(QStringLiteral("No"), marco);
        cerrada->setGeometry(20, 24, 80, 24);
        cerrada->setAutoExclusive(false);
        cerrada->setChecked(true);
        // The enabled twin, laid on the same page beside the frame.
        auto* abierta = new QRadioButton(QStringLiteral("No"), hoja);
        abierta->setGeometry(24, 80, 80, 24);
        abierta->setAutoExclusive(false);
        abierta->setChecked(true);
        window.show();
        // Disabled once shown, as a declaration sent is shown.
        marco->setEnabled(false);
        const auto punto = [](QRadioButton* b) {
            QStyleOptionButton opcion;
            opcion.initFrom(b);
            const QRect cuadro = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opcion, b);
            const QImage imagen = b->grab().toImage();
            return paletas_generadas::luz(imagen.pixel(imagen.devicePixelRatio() * (cuadro.center() + QPoint(1, 1))));
        };
        const QImage pagina = hoja->grab().toImage();
        const double fondo = paletas_generadas::luz(pagina.pixel(QPoint(250, 110) * pagina.devicePixelRatio()));
        const double suyo = punto(cerrada);
        const double delGemelo = punto(abierta);
        if (paletas_generadas::razon(delGemelo, fondo) < 1.1) continue;
        const std::string medidas = nombre + ": page " + std::to_string(fondo) + ", enabled dot " +
                                    std::to_string(delGemelo) + ", disabled dot " + std::to_string(suyo);
        EXPECT_GE((suyo - delGemelo) * (fondo - delGemelo), 0.0) << medidas;
        EXPECT_GE(paletas_generadas::razon(suyo, delGemelo), 1.1) << medidas;
    }
    QApplication::setPalette(saved);
}

// Under the desktop's own light palette a frame disabled once shown, as a declaration sent
// is shown: the disabled colour it is given to read on its shaded page reaches the options
// inside it, their chosen one's dot drawn in it (3:1 or more on the circle's inside), not in
// the desktop's fainter disabled grey (which shows the choice at 2:1 there).
TEST(CajasLegibles, ADisabledFramesChosenOptionShowsItsDotInTheFramesDisabledColour)
{
    ArranqueQt arranque(*qApp);
    QWidget window;
    window.resize(300, 120);
    auto* marco = new QGroupBox(QStringLiteral("Tipo de persona"), &window);
    marco->setGeometry(4, 4, 280, 100);
    auto* elegida = new QRadioButton(QStringLiteral("Persona Natural"), marco);
    elegida->setGeometry(20, 24, 200, 24);
    elegida->setChecked(true);
    auto* otra = new QRadioButton(QStringLiteral("Persona Jur\u00eddica"), marco);
    otra->setGeometry(20, 54, 200, 24);
    window.show();
    marco->setEnabled(false);
    const QImage imagen = window.grab().toImage();
    const auto area = [&](QWidget* w, const QRect& r) {
        const double e = imagen.devicePixelRatio();
        const QRect a = r.translated(w->mapTo(&window, QPoint()));
        return QRectF(QPointF(a.topLeft()) * e, QSizeF(a.size()) * e).toAlignedRect();
    };
    QStyleOptionButton opcion;
    opcion.initFrom(elegida);
    opcion.text = elegida->text();
    const QRect circulo = elegida->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opcion, elegida);
    const QRect leyenda = elegida->style()->subElementRect(QStyle::SE_RadioButtonContents, &opcion, elegida);
    const Drawn punto = drawn(imagen, area(elegida, circulo.adjusted(3, 3, -3, -3)));
    const Drawn texto = drawn(imagen, area(elegida, leyenda));
    const std::string medidas = "dot " + QColor(punto.text).name().toStdString() + " on " +
                                QColor(punto.background).name().toStdString() + ", caption " +
                                QColor(texto.text).name().toStdString();
    EXPECT_GE(punto.contrast, 3.0) << medidas;
}

// A disabled tab beside an enabled one, as the style draws them, in generated palettes
// whose tab faces the style draws far from their colour (it lightens a dark face and washes
// it out): the disabled face on its page's side of the enabled one and no plainer to see
// there; both captions legible on their faces, the disabled one no plainer to see on its
// face than the enabled one on its own, and told from it (or, where the face leaves no
// room for that, the face tells it). Measured as a person sees them, allowing 10 % for the
// style's smoothing.
TEST(CajasLegibles, DisabledTabRecedesOnItsFaceAsDrawnInGeneratedPalettes)
{
    const QPalette saved = QApplication::palette();
    const auto razon = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    for (const std::uint32_t semilla : {12u, 22u, 27u, 39u, 47u}) {
        QApplication::setPalette(paletaGenerada(semilla));
        ArranqueQt arranque(*qApp);
        QWidget window;
        window.resize(460, 200);
        auto* pestanas = new QTabWidget(&window);
        pestanas->setGeometry(10, 10, 440, 180);
        for (int i = 0; i < 3; ++i) pestanas->addTab(new QWidget, QStringLiteral("Ret. 2da. Categoria"));
        pestanas->setTabEnabled(2, false);
        window.show();
        const QTabBar* barra = pestanas->tabBar();
        const QImage imagen = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origen = barra->mapTo(&window, QPoint());
        const auto cara = [&](int i) {
            const QRect l = barra->tabRect(i).translated(origen);
            double suma = 0;
            int n = 0;
            for (int y = l.top() + 5; y <= l.bottom() - 4; ++y)
                for (int x = l.left() + 2; x < l.left() + 5; ++x, ++n) suma += luminance(imagen.pixel(x, y));
            return suma / n;
        };
        const auto leyenda = [&](int i) { return drawn(imagen, barra->tabRect(i).translated(origen).adjusted(4, 4, -4, -3)); };
        const double pagina = luminance(imagen.pixel(origen.x() + barra->width() / 2, origen.y() - 2));
        const double abierta = cara(1);
        const double cerrada = cara(2);
        const Drawn habilitada = leyenda(1);
        const Drawn inhabilitada = leyenda(2);
        const std::string cual = describePaleta(semilla) + ": page " + std::to_string(pagina) + ", faces " +
                                 std::to_string(abierta) + " and " + std::to_string(cerrada) + ", captions " +
                                 QColor(habilitada.text).name().toStdString() + " (" +
                                 std::to_string(habilitada.contrast) + ":1) and " +
                                 QColor(inhabilitada.text).name().toStdString() + " (" +
                                 std::to_string(inhabilitada.contrast) + ":1)";
        EXPECT_FALSE((cerrada - abierta) * (pagina - abierta) < 0 && razon(cerrada, abierta) > 1.03) << cual;
        EXPECT_LE(razon(cerrada, pagina), razon(abierta, pagina) * 1.1) << cual;
        EXPECT_GE(habilitada.contrast * 1.1, CajasLegibles::kContrasteMinimo) << cual;
        EXPECT_GE(inhabilitada.contrast * 1.1, CajasLegibles::kContrasteMinimo) << cual;
        // No plainer to see, where the disabled face leaves room for a legible caption
        // kTextoDistinto fainter than black or white.
        const double fondo = luminance(inhabilitada.background);
        const bool clara = luminance(habilitada.text) > fondo;
        const double suelo = clara ? (fondo + 0.05) * CajasLegibles::kContrasteMinimo - 0.05
                                   : (fondo + 0.05) / CajasLegibles::kContrasteMinimo - 0.05;
        if (suelo >= 0 && suelo <= 1 && razon(clara ? 1.0 : 0.0, suelo) >= CajasLegibles::kTextoDistinto)
            EXPECT_LE(inhabilitada.contrast, habilitada.contrast * 1.1) << cual;
        EXPECT_TRUE(ratio(habilitada.text, inhabilitada.text) >= CajasLegibles::kTextoDistinto ||
                    razon(abierta, cerrada) >= 1.1)
            << cual;
    }
    QApplication::setPalette(saved);
}

// On a mid-grey back legible in black and in white, smoothed letters (a scaled screen) may
// be legible only on the other side of the back than whole strokes: the disabled caption is
// not a grey between the two, illegible on both counts, but legible where its strokes ink
// whole pixels and told from the enabled one.
TEST(CajasLegibles, DisabledCaptionOnAMidGreyBackIsNoGreyBetweenBlackAndWhite)
{
    const QColor pagina(0x64, 0x79, 0x4d);
    const QColor habilitado(Qt::black);
    // Letters as a 150 % screen smooths them.
    const double tinta = 0.816;
    const double media = 0.611;
    const QColor inhabilitado = CajasLegibles::textoInhabilitado(QColor(0xc9, 0xc9, 0xc9), {habilitado, pagina},
                                                                 {pagina}, tinta, media);
    EXPECT_GE(CajasLegibles::contraste(inhabilitado, pagina), CajasLegibles::kContrasteMinimo) << inhabilitado.name().toStdString();
    EXPECT_GE(CajasLegibles::contraste(inhabilitado, habilitado), CajasLegibles::kTextoDistinto)
        << inhabilitado.name().toStdString();
}

// A scheme's boxes and pages, each role set in every colour group as a desktop's
// colour-scheme tool sets them: the disabled group differs in its boxes' back and text.
struct EsquemaDeCajas {
    QRgb pagina, textoPagina, caja, textoCaja, cajaInhabilitada, textoInhabilitado;

    QPalette paleta() const
    {
        QPalette p = QApplication::palette();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool cerrado = g == QPalette::Disabled;
            for (const QPalette::ColorRole r : {QPalette::Window, QPalette::Button}) p.setColor(g, r, QColor(pagina));
            for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText})
                p.setColor(g, r, QColor(cerrado ? textoInhabilitado : textoPagina));
            p.setColor(g, QPalette::Base, QColor(cerrado ? cajaInhabilitada : caja));
            p.setColor(g, QPalette::Text, QColor(cerrado ? textoInhabilitado : textoCaja));
        }
        return p;
    }
};

// The commonest pixel of the ring `fuera` pixels around `r`: the page a control lies on.
QRgb paginaAlrededor(const QImage& imagen, const QRect& r, int fuera)
{
    std::map<QRgb, int> cuenta;
    const QRect anillo = r.adjusted(-fuera, -fuera, fuera, fuera);
    for (int x = anillo.left(); x <= anillo.right(); ++x)
        for (const int y : {anillo.top(), anillo.bottom()})
            if (imagen.rect().contains(x, y)) ++cuenta[imagen.pixel(x, y)];
    for (int y = anillo.top(); y <= anillo.bottom(); ++y)
        for (const int x : {anillo.left(), anillo.right()})
            if (imagen.rect().contains(x, y)) ++cuenta[imagen.pixel(x, y)];
    return cuenta.empty() ? 0
                          : std::max_element(cuenta.begin(), cuenta.end(), [](auto& a, auto& b) { return a.second < b.second; })
                                ->first;
}

// A scheme of mid-grey windows whose boxes are dark, their back just over 3:1 from the
// window's page: a group box shades that page a little darker as the style draws it, and on
// that shade the back alone stands under 3:1. The edge each enabled box shows (its frame, or
// its back where that stands out) stands 3:1 from the shade it lies on, in a group box and in
// a group box within another, as drawn.
TEST(CajasLegibles, AnEnabledBoxsEdgeStandsFromTheShadeOfTheGroupBoxItLiesIn)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(EsquemaDeCajas{0xff808080, 0xff000000, 0xff373737, 0xffe0e0e0, 0xff373737, 0xff303030}.paleta());
    ArranqueQt arranque(*qApp);
    QWidget window;
    window.resize(440, 200);
    auto* marco = new QGroupBox(QStringLiteral("Banco"), &window);
    marco->setGeometry(10, 10, 200, 110);
    auto* exterior = new QGroupBox(QStringLiteral("Forma de pago"), &window);
    exterior->setGeometry(220, 10, 210, 180);
    auto* interior = new QGroupBox(QStringLiteral("Cheque"), exterior);
    interior->setGeometry(10, 30, 190, 130);
    struct Caso {
        const char* donde;
        QLineEdit* caja;
    };
    const Caso casos[] = {{"in a group box", new QLineEdit(QStringLiteral("1,250"), marco)},
                          {"in a group box within another", new QLineEdit(QStringLiteral("1,250"), interior)}};
    for (const Caso& c : casos) c.caja->setGeometry(30, 50, 120, 26);
    window.show();
    const QImage imagen = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double escala = imagen.devicePixelRatio();
    const QRgb pagina = imagen.pixel(QPoint(5, 195) * escala);
    for (const Caso& c : casos) {
        const QRect r = QRectF(QPointF(c.caja->mapTo(&window, QPoint())) * escala, QSizeF(c.caja->size()) * escala).toAlignedRect();
        const QRgb sombra = paginaAlrededor(imagen, r, qRound(4 * escala));
        const QRgb fondo = drawn(imagen, r.adjusted(6, 6, -6, -6)).background;
        const double marcoVisto = borde(imagen, r, std::max(1, qRound(2 * escala)), luminance(sombra));
        const std::string medidas = std::string(c.donde) + ": the box's back " + QColor(fondo).name().toStdString() +
                                    " stands " + std::to_string(ratio(fondo, pagina)) + ":1 from the window's page " +
                                    QColor(pagina).name().toStdString() + " and " + std::to_string(ratio(fondo, sombra)) +
                                    ":1 from the group's shade " + QColor(sombra).name().toStdString() +
                                    "; its edge " + std::to_string(marcoVisto) + ":1 from that shade";
        // The scheme as the test means it: the shade, not the window's page, takes the back
        // under 3:1.
        if (ratio(fondo, pagina) < CajasLegibles::kMarcoMinimo || ratio(fondo, sombra) >= CajasLegibles::kMarcoMinimo) {
            ADD_FAILURE() << "the style no longer draws the case: " << medidas;
            continue;
        }
        EXPECT_GE(marcoVisto, CajasLegibles::kMarcoMinimo) << medidas;
    }
    QApplication::setPalette(saved);
}

// A disabled box's value is never plainer to see than an enabled box's, whether the desktop
// draws the box disabled or its screen greys it as well (a sent declaration's totals), the
// grey giving way to the desktop's disabled back on a dark page: in dark schemes whose
// disabled boxes are unlike their enabled ones (their back the page's, darker than mid-grey
// boxes with black text; or lighter than dark boxes), their disabled text standing out
// further than the enabled one. Measured as drawn: the strongest pixel of the value against
// its back.
TEST(CajasLegibles, ADisabledBoxsValueIsNeverPlainerToSeeThanAnEnabledBoxs)
{
    struct Caso {
        const char* nombre;
        EsquemaDeCajas esquema;
    };
    const Caso casos[] = {
        {"mid-grey boxes on a near-black page, the disabled back the page's",
         {0xff101010, 0xffd0d0d0, 0xff8a8a8a, 0xff000000, 0xff101010, 0xffa0a0a0}},
        {"mid-grey boxes on a dark page, the disabled back the page's",
         {0xff202020, 0xffd0d0d0, 0xff909090, 0xff000000, 0xff202020, 0xffb0b0b0}},
        {"dark boxes on a dark page, the disabled back lighter, its text white",
         {0xff353535, 0xffd0d0d0, 0xff1e1e1e, 0xffa8a8a8, 0xff4a4a4a, 0xffffffff}},
    };
    const QPalette saved = QApplication::palette();
    for (const Caso& c : casos) {
        QApplication::setPalette(c.esquema.paleta());
        ArranqueQt arranque(*qApp);
        QWidget window;
        window.resize(400, 50);
        auto* abierta = new QLineEdit(QStringLiteral("1,250"), &window);
        abierta->setGeometry(10, 10, 110, 26);
        auto* cerrada = new QLineEdit(QStringLiteral("1,250"), &window);
        cerrada->setGeometry(140, 10, 110, 26);
        auto* gris = new QLineEdit(QStringLiteral("1,250"), &window);
        gris->setGeometry(270, 10, 110, 26);
        window.show();
        // Disabled once shown, the last one greyed by its screen too.
        cerrada->setEnabled(false);
        gris->setEnabled(false);
        QPalette grisada = gris->palette();
        grisada.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        gris->setPalette(grisada);
        const QImage imagen = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double escala = imagen.devicePixelRatio();
        const auto valor = [&](QLineEdit* caja) {
            const QRect r = caja->geometry().adjusted(4, 4, -4, -4);
            return drawn(imagen, QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toAlignedRect());
        };
        const auto describe = [](const Drawn& d) {
            return QColor(d.text).name().toStdString() + " on " + QColor(d.background).name().toStdString() + " (" +
                   std::to_string(d.contrast) + ":1)";
        };
        const Drawn habilitado = valor(abierta);
        for (QLineEdit* caja : {cerrada, gris}) {
            const Drawn inhabilitado = valor(caja);
            EXPECT_LE(inhabilitado.contrast, habilitado.contrast * 1.01)
                << c.nombre << ": the " << (caja == gris ? "greyed " : "") << "disabled box's value "
                << describe(inhabilitado) << ", the enabled box's " << describe(habilitado);
        }
    }
    QApplication::setPalette(saved);
}

} // namespace

// A list that cannot be typed into, enabled and disabled, as the style shades its face, on
// a window's page, in a group box there, on a tab's page and in a group box on it, in every
// generated palette and every named scheme: the disabled face on its page's side of the
// enabled one (the other side only where the page's leaves no room) and apart from it where
// the enabled face stands apart from the page; where the enabled face lies near its page
// and the desktop's boxes are not white, its frame stands 3:1 from the page; the disabled
// list never the plainer to see. Measured as drawn: the face clear of its text and arrow,
// the page as the commonest pixel around the list, the frame on its weakest side.
TEST(CajasLegibles, DisabledListFaceStandsOnItsPagesSideAsDrawnInGeneratedPalettes)
{
    const QPalette saved = QApplication::palette();
    const auto razon = paletas_generadas::razon;
    std::vector<std::pair<std::string, QPalette>> paletas = esquemasNombrados();
    for (auto& [nombre, paleta] : paletas) nombre = "the " + nombre + " scheme";
    for (const std::uint32_t semilla : semillasGeneradas()) paletas.emplace_back(describePaleta(semilla), paletaGenerada(semilla));
    for (const auto& [nombre, paleta] : paletas) {
        QApplication::setPalette(paleta);
        ArranqueQt arranque(*qApp);
        const QColor base = paleta.color(QPalette::Active, QPalette::Base);
        const bool blancas = CajasLegibles::contraste(base, Qt::white) < CajasLegibles::kFondoDistinto &&
                             CajasLegibles::contraste(base, paleta.color(QPalette::Active, QPalette::Window)) >=
                                 CajasLegibles::kFondoDistinto;
        QWidget window;
        window.resize(640, 260);
        // Pairs, enabled then disabled, each well clear of the others.
        std::vector<std::pair<std::string, std::pair<QComboBox*, QComboBox*>>> pares;
        const auto par = [&](const std::string& donde, QWidget* padre, QPoint en) {
            std::array<QComboBox*, 2> listas{};
            for (int i = 0; i < 2; ++i) {
                listas[i] = new QComboBox(padre);
                listas[i]->addItem(QStringLiteral("Efectivo"));
                listas[i]->setGeometry(QRect(en + QPoint(i * 120, 0), QSize(96, 24)));
            }
            pares.push_back({donde, {listas[0], listas[1]}});
        };
        par("on the window's page", &window, {10, 10});
        auto* marco = new QGroupBox(QStringLiteral("Forma de pago"), &window);
        marco->setGeometry(10, 50, 300, 70);
        par("in a group box", marco, {20, 30});
        auto* pestanas = new QTabWidget(&window);
        pestanas->setGeometry(320, 10, 310, 240);
        auto* hoja = new QWidget;
        pestanas->addTab(hoja, QStringLiteral("Deuda"));
        par("on a tab's page", hoja, {20, 20});
        auto* marcoEnHoja = new QGroupBox(QStringLiteral("Banco"), hoja);
        marcoEnHoja->setGeometry(10, 70, 280, 80);
        par("in a group box on a tab's page", marcoEnHoja, {20, 30});
        window.show();
        for (const auto& p : pares) p.second.second->setEnabled(false);
        const QImage imagen = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double escala = imagen.devicePixelRatio();
        const auto enImagen = [&](QWidget* w, const QRect& r) {
            const QRect a = r.translated(w->mapTo(&window, QPoint()));
            return QRectF(QPointF(a.topLeft()) * escala, QSizeF(a.size()) * escala).toAlignedRect();
        };
        for (const auto& [donde, listas] : pares) {
            const auto [abierta, cerrada] = listas;
            // The page: the commonest pixel 3 to 8 pixels around the pair.
            std::map<QRgb, int> cuenta;
            const QRect pareja = enImagen(abierta, QRect(0, 0, 216, 24));
            for (int y = pareja.top() - 8; y <= pareja.bottom() + 8; ++y)
                for (int x = pareja.left() - 8; x <= pareja.right() + 8; ++x)
                    if (!pareja.adjusted(-2, -2, 2, 2).contains(x, y) && imagen.rect().contains(x, y)) ++cuenta[imagen.pixel(x, y)];
            const double pagina = luminance(
                std::max_element(cuenta.begin(), cuenta.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
            const auto cara = [&](QComboBox* l) { return luminanciaMedia(imagen, enImagen(l, caraDeLista(l))); };
            // The frame's weakest side: along its middle half, the strongest of its two
            // outer pixels against the page, their median.
            const auto marcoDe = [&](QComboBox* l) {
                const QRect r = enImagen(l, l->rect());
                const int grueso = std::max(1, qRound(2 * escala));
                double menor = 21;
                const auto lado = [&](QPoint desde, QPoint largo, QPoint hondo, int n) {
                    std::vector<double> v;
                    for (int i = n / 4; i < n - n / 4; ++i) {
                        double mayor = 1;
                        for (int j = 0; j < grueso; ++j)
                            mayor = std::max(mayor, razon(luminance(imagen.pixel(desde + largo * i + hondo * j)), pagina));
                        v.push_back(mayor);
                    }
                    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                    menor = std::min(menor, v[v.size() / 2]);
                };
                lado(r.topLeft(), {1, 0}, {0, 1}, r.width());
                lado(r.bottomLeft(), {1, 0}, {0, -1}, r.width());
                lado(r.topLeft(), {0, 1}, {1, 0}, r.height());
                lado(r.topRight(), {0, 1}, {-1, 0}, r.height());
                return menor;
            };
            const double caraAbierta = cara(abierta);
            const double caraCerrada = cara(cerrada);
            const double marcoAbierto = marcoDe(abierta);
            const double marcoCerrado = marcoDe(cerrada);
            const std::string cual = nombre + ", " + donde + ": page " + std::to_string(pagina) + ", enabled face " +
                                     std::to_string(caraAbierta) + " frame " + std::to_string(marcoAbierto) +
                                     ":1, disabled face " + std::to_string(caraCerrada) + " frame " +
                                     std::to_string(marcoCerrado) + ":1";
            const double aparte = razon(caraAbierta, pagina);
            const bool lejos = (caraCerrada - caraAbierta) * (pagina - caraAbierta) < 0 && razon(caraCerrada, caraAbierta) > 1.03;
            EXPECT_FALSE(lejos && razon(pagina > caraAbierta ? 1.0 : 0.0, caraAbierta) >= CajasLegibles::kFondoDistinto)
                << "the disabled face lies on the far side of the enabled one from the page: " << cual;
            if (aparte >= CajasLegibles::kFondoDistinto)
                EXPECT_GE(razon(caraCerrada, caraAbierta), 1.1) << "the disabled face looks like the enabled one: " << cual;
            if (aparte < CajasLegibles::kFondoCercano && !blancas)
                EXPECT_GE(marcoAbierto, CajasLegibles::kMarcoMinimo)
                    << "the enabled list's face and frame do not stand from the page: " << cual;
            EXPECT_LE(std::max(razon(caraCerrada, pagina), marcoCerrado), std::max(aparte, marcoAbierto) * 1.1)
                << "the disabled list stands out more than the enabled one: " << cual;
        }
    }
    QApplication::setPalette(saved);
}
