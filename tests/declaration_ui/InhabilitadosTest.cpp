// A disabled control is told from its enabled twin at a glance, at the scale this process
// runs at (each scale in the child processes of EscalaDePantalla.EveryScreenOnAScreenOfThatSizeAndScale),
// under the default and two dark desktop palettes, measured on the pixels drawn: the
// disabled text fainter than the enabled one, by its darkest pixel and by its letters' ink
// as drawn (smoothed letters ink few pixels in the text's own colour), yet legible on its
// back; a disabled box's back, a disabled list's face and a disabled check or option box's
// square unlike the enabled one's. Every kind of control a screen disables: tabs, buttons,
// check boxes, option buttons, labels, lists and boxes (an amount, a masked year, a locked
// box); and a box no one can reach or type into is not drawn like one that takes input.
#include "TodasLasPantallas.h"

#include "../controls/CaraDeLista.h"

#include "../controls/PixelContrast.h"

#include "ArranqueQt.h"
#include "CajasLegibles.h"
#include "FormaDePagoZEL.h"
#include "LetraPantallas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

// A colour `parte` of the way from `desde` to `hacia`.
QRgb mezcla(QRgb desde, QRgb hacia, double parte)
{
    const auto paso = [parte](int a, int b) { return qRound(a + (b - a) * parte); };
    return qRgb(paso(qRed(desde), qRed(hacia)), paso(qGreen(desde), qGreen(hacia)), paso(qBlue(desde), qBlue(hacia)));
}

// Where a control draws its text, in its own pixels.
QRect areaDelTexto(QWidget* w)
{
    if (auto* boton = qobject_cast<QAbstractButton*>(w); boton && !qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opcion;
        opcion.initFrom(boton);
        opcion.text = boton->text();
        const auto parte = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return w->style()->subElementRect(parte, &opcion, w);
    }
    if (qobject_cast<QPushButton*>(w)) return w->rect().adjusted(4, 4, -4, -4);
    if (qobject_cast<QLineEdit*>(w)) return w->rect().adjusted(3, 3, -3, -3);
    return static_cast<QLabel*>(w)->contentsRect();
}

// Where a check or option box draws its square (its circle), within its edge; where a
// list draws its face, within its frame.
QRect areaDeLaCara(QWidget* w)
{
    if (auto* lista = qobject_cast<QComboBox*>(w)) return caraDeLista(lista);
    QStyleOptionButton opcion;
    opcion.initFrom(w);
    const bool marca = qobject_cast<QCheckBox*>(w);
    const QRect r = w->style()->subElementRect(marca ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                                               &opcion, w);
    const int borde = marca ? 2 : 4;
    return r.adjusted(borde, borde, -borde, -borde);
}

// Where a control draws its text (its face), in its window's pixels.
std::function<QRect()> en(QWidget* ventana, QWidget* w)
{
    return [ventana, w] { return areaDelTexto(w).translated(w->mapTo(ventana, QPoint())); };
}

std::function<QRect()> caraEn(QWidget* ventana, QWidget* w)
{
    return [ventana, w] { return areaDeLaCara(w).translated(w->mapTo(ventana, QPoint())); };
}

std::function<QRect()> pestana(QWidget* ventana, QTabBar* barra, int i)
{
    return [=] { return barra->tabRect(i).adjusted(4, 4, -4, -3).translated(barra->mapTo(ventana, QPoint())); };
}

// What tells a disabled control from its enabled twin.
enum class Medida {
    Texto,     // its text: fainter, yet legible
    Caja,      // a box: its text so, and its back unlike the enabled one's
    Cara,      // a check or option box's square, a box's back: unlike the enabled one's
    Sombreada, // a list's face, which the style shades: the mean of its shades unlike the enabled one's
};

// An enabled control and its disabled twin: the kind, each one's area in the window's
// pixels and what is measured. `habilita` enables the disabled control for a moment: its
// letters' ink is measured against its own, as it draws them at its place enabled (two
// controls at different places fall on the pixels differently); where `habilitado` is
// empty, that is its only twin.
struct Gemelos {
    std::string tipo;
    std::function<QRect()> habilitado, inhabilitado;
    Medida medida = Medida::Texto;
    std::function<void(bool)> habilita = {};
};

std::function<void(bool)> habilitando(QWidget* w)
{
    return [w](bool habilitar) { w->setEnabled(habilitar); };
}

class Ventana {
public:
    Ventana()
    {
        auto* rejilla = new QGridLayout(&ventana_);
        barra_ = new QTabBar(&ventana_);
        for (const char* texto : {"Identificación", "Ret. 2da.", "Ret. 2da."}) barra_->addTab(QString::fromUtf8(texto));
        barra_->setTabEnabled(2, false);
        rejilla->addWidget(barra_, 0, 0, 1, 2);
        gemelos_.push_back({"tab", pestana(&ventana_, barra_, 1), pestana(&ventana_, barra_, 2), Medida::Texto,
                            [this](bool abre) { barra_->setTabEnabled(2, abre); }});
        par<QPushButton>("button", "&Validar");
        par<QCheckBox>("check box", "Rentas de Segunda Categoría", true);
        par<QRadioButton>("option button", "Si", true);
        par<QLabel>("label", "BASE IMPONIBLE");
        auto* forma = new QComboBox(&ventana_);
        auto* banco = new QComboBox(&ventana_);
        forma->addItems({QString(), QStringLiteral("Efectivo")});
        banco->addItem(QString());
        agrega("list", forma, banco, Medida::Sombreada);
        caja("amount box", [](QLineEdit* e) {
            e->setAlignment(Qt::AlignRight);
            e->setText(QStringLiteral("1,250.00"));
        });
        caja("masked box", [](QLineEdit* e) {
            e->setInputMask(QStringLiteral("####"));
            e->setText(QStringLiteral("2011"));
        });
        caja("locked box", [](QLineEdit* e) {
            e->setAlignment(Qt::AlignRight);
            e->setText(QStringLiteral("15,000.00"));
            e->setReadOnly(true);
        });
    }

    QWidget* widget() { return &ventana_; }
    const std::vector<Gemelos>& gemelos() const { return gemelos_; }

private:
    void agrega(const std::string& tipo, QWidget* a, QWidget* b, Medida medida, bool cara = false)
    {
        auto* rejilla = static_cast<QGridLayout*>(ventana_.layout());
        const int fila = rejilla->rowCount();
        rejilla->addWidget(a, fila, 0);
        rejilla->addWidget(b, fila, 1);
        b->setEnabled(false);
        if (medida == Medida::Cara || medida == Medida::Sombreada)
            gemelos_.push_back({tipo, caraEn(&ventana_, a), caraEn(&ventana_, b), medida});
        else
            gemelos_.push_back({tipo, en(&ventana_, a), en(&ventana_, b), medida, habilitando(b)});
        if (cara) gemelos_.push_back({tipo + " square", caraEn(&ventana_, a), caraEn(&ventana_, b), Medida::Cara});
    }

    template <class Control>
    void par(const std::string& tipo, const char* texto, bool cara = false)
    {
        agrega(tipo, new Control(QString::fromUtf8(texto), &ventana_), new Control(QString::fromUtf8(texto), &ventana_),
               Medida::Texto, cara);
    }

    void caja(const std::string& tipo, const std::function<void(QLineEdit*)>& prepara)
    {
        auto* a = new QLineEdit(&ventana_);
        auto* b = new QLineEdit(&ventana_);
        prepara(a);
        prepara(b);
        agrega(tipo, a, b, Medida::Caja);
    }

    QWidget ventana_;
    QTabBar* barra_;
    std::vector<Gemelos> gemelos_;
};

// The palettes measured: the desktop's own (as the test starts) and two dark ones.
std::vector<std::pair<const char*, QPalette>> paletas()
{
    return {{"default", QApplication::palette()}, {"dark", darkPalette()}, {"darker", darkerPalette()}};
}

QImage captura(QWidget* ventana) { return ventana->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Each twin as `ventana` draws it now: the disabled text at least 1.5:1 from the enabled one
// (their luminance), by its darkest pixel and by its letters' ink, and 4.5:1 from its back;
// a disabled box's back, a list's face, a check box's square unlike the enabled one's.
void compara(QWidget* ventana, const std::vector<Gemelos>& gemelos, const std::string& donde)
{
    const QImage imagen = captura(ventana);
    const double escala = imagen.devicePixelRatio();
    const auto enPantalla = [escala](const QRect& r) {
        return QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toAlignedRect();
    };
    const std::string lugar = std::to_string(qRound(escala * 100)) + " %, " + donde;
    // INHABILITADOS_CAPTURAS=folder keeps each window as drawn.
    const char* carpeta = std::getenv("INHABILITADOS_CAPTURAS");
    const auto guarda = [carpeta](const QImage& imagen, const std::string& nombre) {
        if (!carpeta) return;
        QString archivo = QString::fromStdString(nombre + ".png");
        archivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
        imagen.save(QDir(QString::fromLocal8Bit(carpeta)).filePath(archivo));
    };
    guarda(imagen, lugar);
    // How dark its faintest letters ink, in the window's letter at this scale.
    const double tinta = LetraPantallas::tinta(ventana->font(), escala);
    for (const Gemelos& g : gemelos) {
        const QRect cerrado = enPantalla(g.inhabilitado());
        const Drawn inactivo = drawn(imagen, cerrado);
        // The disabled control itself enabled, where it can be.
        std::optional<Drawn> abierto;
        QImage otra;
        if (g.habilita) {
            g.habilita(true);
            otra = captura(ventana);
            g.habilita(false);
            guarda(otra, lugar + ", " + g.tipo + " enabled");
            abierto = drawn(otra, cerrado);
        }
        const Drawn activo = g.habilitado ? drawn(imagen, enPantalla(g.habilitado())) : *abierto;
        const double fondos = ratio(activo.background, inactivo.background);
        std::string caso = lugar + ", " + g.tipo + ": enabled on " + hex(activo.background) + ", disabled on " +
                           hex(inactivo.background);
        if (g.medida == Medida::Sombreada) {
            // Each row of a shaded face is as common as the next: the mean of its shades.
            const double abierta = luminanciaMedia(imagen, enPantalla(g.habilitado()));
            const double cerrada = luminanciaMedia(imagen, cerrado);
            const double caras = (std::max(abierta, cerrada) + 0.05) / (std::min(abierta, cerrada) + 0.05);
            if (std::getenv("INHABILITADOS_DETALLE")) std::printf("  %-90s faces %.2f:1\n", caso.c_str(), caras);
            EXPECT_GE(caras, 1.1) << caso << ": the disabled face as shaded looks like the enabled one, " << caras
                                  << ":1";
            continue;
        }
        if (g.medida == Medida::Cara) {
            if (std::getenv("INHABILITADOS_DETALLE")) std::printf("  %-90s backs %.2f:1\n", caso.c_str(), fondos);
            EXPECT_GE(fondos, 1.1) << caso << ": the disabled one looks like the enabled one";
            continue;
        }
        const double textos = ratio(activo.text, inactivo.text);
        caso += "; texts " + hex(activo.text) + " and " + hex(inactivo.text);
        EXPECT_GE(textos, 1.5) << caso << ": the disabled text looks like the enabled one";
        EXPECT_GE(inactivo.contrast, CajasLegibles::kContrasteMinimo) << caso << ": the disabled text is illegible";
        if (g.medida == Medida::Caja)
            EXPECT_GE(fondos, 1.12) << caso << ": the disabled box's back looks like the enabled one's";
        double tintas = 0;
        if (abierto) {
            // Its letters' ink fainter than its own enabled, as far as it can stay legible
            // (where the back leaves no room for both, as faint as that allows).
            const QRgb tintaAbierta = ink(otra, cerrado, *abierto);
            const QRgb tintaCerrada = ink(imagen, cerrado, inactivo);
            tintas = ratio(tintaAbierta, tintaCerrada);
            caso += ", their ink " + hex(tintaAbierta) + " and " + hex(tintaCerrada);
            // Letters drawn on whole pixels ink their colours; smoothed ones 1.37-1.51:1 apart
            // were hard to tell at a glance. As faint as legibility allows: its strongest pixel,
            // or where letters are smoothed, the darkest pixel of a round letter drawn alone
            // (half way from a whole pixel to the faintest letter's), near 4.5:1 from its back.
            const double distintas = escala == 1.0 ? 1.5 : 1.55;
            const double redonda =
                ratio(mezcla(inactivo.background, inactivo.text, (1.0 + tinta) / 2), inactivo.background);
            EXPECT_TRUE(tintas >= distintas ||
                        std::min(inactivo.contrast, redonda) < CajasLegibles::kContrasteMinimo * 1.1)
                << caso << ": the disabled letters ink " << tintas << ":1 from the enabled ones, and could be fainter";
        }
        if (std::getenv("INHABILITADOS_DETALLE"))
            std::printf("  %-120s texts %.2f:1, ink %.2f:1, disabled legible %.2f:1, backs %.2f:1\n", caso.c_str(), textos,
                        tintas, inactivo.contrast, fondos);
    }
}

TEST(Escalas, EachDisabledControlIsSeenAtAGlanceBesideItsEnabledTwin)
{
    ArranqueQt arranque(*qApp);
    const auto medidas = paletas();
    for (const auto& [nombre, paleta] : medidas) {
        QApplication::setPalette(paleta);
        Ventana v;
        v.widget()->show();
        compara(v.widget(), v.gemelos(), std::string("twins, ") + nombre + " palette");
    }
    QApplication::setPalette(medidas.front().second);
}

// The form's tab bar: a closed tab beside an open one that is not the current one, and
// each closed tab's caption beside itself open (none where every tab is open).
std::vector<Gemelos> pestanas(frm746* forma)
{
    QTabBar* barra = forma->SSTab1()->tabBar();
    int abierta = -1;
    std::vector<int> cerradas;
    for (int i = 0; i < barra->count(); ++i) {
        if (barra->isTabEnabled(i) && i != barra->currentIndex() && abierta < 0) abierta = i;
        if (!barra->isTabEnabled(i)) cerradas.push_back(i);
    }
    if (abierta < 0 || cerradas.empty()) return {};
    const auto nombre = [barra](int i) { return "tab \"" + barra->tabText(i).toStdString() + "\""; };
    std::vector<Gemelos> gemelos;
    for (const int i : cerradas)
        gemelos.push_back({nombre(i), i == cerradas.front() ? pestana(forma, barra, abierta) : nullptr,
                           pestana(forma, barra, i), Medida::Texto,
                           [barra, i](bool abre) { barra->setTabEnabled(i, abre); }});
    return gemelos;
}

template <class Control>
Control* control(QWidget* forma, const QString& nombre)
{
    auto* w = forma->findChild<Control*>(nombre);
    EXPECT_NE(w, nullptr) << nombre.toStdString();
    return w;
}

// The declaration form as a user meets its disabled controls: a 2011 declaration being
// made, "Si" chosen (its closed tabs, concepts 0 and 2 closed beside 1 and 3); the sent
// view (its closed tabs, "Validar" beside "Grabar", the closed frames' captions); a saved
// declaration's computed boxes beside the ones typed into.
TEST(Escalas, TheFormShowsItsDisabledControlsAtAGlance)
{
    ArranqueQt arranque(*qApp);
    const auto medidas = paletas();
    for (const auto& [nombre, paleta] : medidas) {
        QApplication::setPalette(paleta);
        const std::string bajo = std::string(" under the ") + nombre + " palette";
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            TodasLasPantallas::identificaNueva(forma);
            control<QLineEdit>(forma, QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2011"));
            control<QRadioButton>(forma, QStringLiteral("optRectifica_0"))->click();
            auto* abierto = control<QCheckBox>(forma, QStringLiteral("ChkRectifica_1"));
            auto* cerrado = control<QCheckBox>(forma, QStringLiteral("ChkRectifica_0"));
            ASSERT_TRUE(abierto->isEnabled() && !cerrado->isEnabled());
            std::vector<Gemelos> gemelos = pestanas(forma);
            EXPECT_FALSE(gemelos.empty()) << "a 2011 declaration closes tabs";
            gemelos.push_back({"check box square", caraEn(forma, abierto), caraEn(forma, cerrado), Medida::Cara});
            // Each closed concept's caption (the first beside an open one too).
            const QRegularExpression conceptos(QStringLiteral("^ChkRectifica_"));
            for (QCheckBox* concepto : forma->findChildren<QCheckBox*>(conceptos))
                if (!concepto->isEnabled())
                    gemelos.push_back({"concept \"" + concepto->text().toStdString() + "\"",
                                       concepto == cerrado ? en(forma, abierto) : nullptr, en(forma, concepto),
                                       Medida::Texto, habilitando(concepto)});
            compara(forma, gemelos, "frm746 new 2011 Si" + bajo);
        }
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::VistaEnviada);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            ASSERT_FALSE(forma->cmdGeneral(0)->isEnabled());
            std::vector<Gemelos> gemelos = pestanas(forma);
            gemelos.push_back({"button", en(forma, forma->cmdGeneral(1)), en(forma, forma->cmdGeneral(0)), Medida::Texto,
                               habilitando(forma->cmdGeneral(0))});
            compara(forma, gemelos, "frm746 sent view" + bajo);
        }
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            QLineEdit* escrita = forma->txtvalor(520);
            for (int i = 0; i < forma->SSTab1()->count(); ++i)
                if (forma->SSTab1()->widget(i)->isAncestorOf(escrita)) forma->SSTab1()->setCurrentIndex(i);
            // Each box showing an amount, whatever the declaration stores.
            if (escrita->text().isEmpty()) escrita->setText(QStringLiteral("100"));
            std::vector<Gemelos> cajas;
            for (int n : {356, 359, 360, 521, 523}) {
                QLineEdit* calculada = forma->txtvalor(n);
                EXPECT_FALSE(calculada->isEnabled()) << n;
                if (calculada->text().isEmpty()) calculada->setText(QStringLiteral("1,000"));
                cajas.push_back({"box " + std::to_string(n) + " beside 520", en(forma, escrita), en(forma, calculada),
                                 Medida::Caja, habilitando(calculada)});
            }
            compara(forma, cajas, "frm746" + bajo);
        }
        {
            // The debt tab's payment, cash chosen: "Banco" closed beside "Forma de pago";
            // "Importe", which no key reaches, beside a box typed into.
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            FormaDePagoZEL* pago = forma->FormaDePagoZEL1();
            for (int i = 0; i < forma->SSTab1()->count(); ++i)
                if (forma->SSTab1()->widget(i)->isAncestorOf(pago)) forma->SSTab1()->setCurrentIndex(i);
            pago->setFormapago(QStringLiteral("E"));
            ASSERT_TRUE(pago->cboFormaPago()->isEnabled() && !pago->cboBanco()->isEnabled());
            ASSERT_EQ(pago->txtImporte()->focusPolicy(), Qt::NoFocus);
            compara(forma,
                    {{"list \"Banco\" beside \"Forma de pago\"", caraEn(forma, pago->cboFormaPago()),
                      caraEn(forma, pago->cboBanco()), Medida::Sombreada},
                     {"\"Importe\" beside box 520", en(forma, forma->txtvalor(520)), en(forma, pago->txtImporte()),
                      Medida::Cara}},
                    "frm746 debt tab" + bajo);
        }
    }
    QApplication::setPalette(medidas.front().second);
}

} // namespace
