// A disabled control is told from its enabled twin at a glance, at the scale this process
// runs at (each scale in the child processes of Escalas.EveryScreenAt100_125And150Percent...),
// under the default and two dark desktop palettes, measured on the pixels drawn: the
// disabled text fainter than the enabled one, yet legible on its back; a disabled box's
// back unlike an enabled box's. Every kind of control a screen disables: tabs, buttons,
// check boxes, option buttons, labels and boxes (an amount, a masked year, a locked box).
#include "TodasLasPantallas.h"

#include "../controls/PixelContrast.h"

#include "ArranqueQt.h"
#include "CajasLegibles.h"

#include <QApplication>
#include <QCheckBox>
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

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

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

// Where a control, or a tab of a tab bar, draws its text in its window's pixels.
std::function<QRect()> en(QWidget* ventana, QWidget* w)
{
    return [ventana, w] { return areaDelTexto(w).translated(w->mapTo(ventana, QPoint())); };
}

std::function<QRect()> pestana(QWidget* ventana, QTabBar* barra, int i)
{
    return [=] { return barra->tabRect(i).adjusted(4, 4, -4, -3).translated(barra->mapTo(ventana, QPoint())); };
}

// An enabled control and its disabled twin, side by side: the kind, each one's text area
// in the window's pixels, and whether it is a box (whose back must differ too).
struct Gemelos {
    std::string tipo;
    std::function<QRect()> habilitado, inhabilitado;
    bool caja = false;
};

class Ventana {
public:
    Ventana()
    {
        auto* rejilla = new QGridLayout(&ventana_);
        barra_ = new QTabBar(&ventana_);
        for (const char* texto : {"Identificación", "Ret. 2da.", "Ret. 2da."}) barra_->addTab(QString::fromUtf8(texto));
        barra_->setTabEnabled(2, false);
        rejilla->addWidget(barra_, 0, 0, 1, 2);
        gemelos_.push_back({"tab", pestana(&ventana_, barra_, 1), pestana(&ventana_, barra_, 2)});
        par<QPushButton>("button", "&Validar");
        par<QCheckBox>("check box", "Rentas de Segunda Categoría");
        par<QRadioButton>("option button", "Si");
        par<QLabel>("label", "BASE IMPONIBLE");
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
    void agrega(const std::string& tipo, QWidget* a, QWidget* b, bool esCaja)
    {
        auto* rejilla = static_cast<QGridLayout*>(ventana_.layout());
        const int fila = rejilla->rowCount();
        rejilla->addWidget(a, fila, 0);
        rejilla->addWidget(b, fila, 1);
        b->setEnabled(false);
        gemelos_.push_back({tipo, en(&ventana_, a), en(&ventana_, b), esCaja});
    }

    template <class Control>
    void par(const std::string& tipo, const char* texto)
    {
        agrega(tipo, new Control(QString::fromUtf8(texto), &ventana_), new Control(QString::fromUtf8(texto), &ventana_),
               false);
    }

    void caja(const std::string& tipo, const std::function<void(QLineEdit*)>& prepara)
    {
        auto* a = new QLineEdit(&ventana_);
        auto* b = new QLineEdit(&ventana_);
        prepara(a);
        prepara(b);
        agrega(tipo, a, b, true);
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

// Each twin as `ventana` draws it now: the disabled text at least 1.5:1 from the enabled one
// (their luminance) and 4.5:1 from its back, a disabled box's back unlike the enabled one's.
void compara(QWidget* ventana, const std::vector<Gemelos>& gemelos, const std::string& donde)
{
    const QImage imagen = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double escala = imagen.devicePixelRatio();
    const auto enPantalla = [escala](const QRect& r) {
        return QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toAlignedRect();
    };
    const std::string lugar = std::to_string(qRound(escala * 100)) + " %, " + donde;
    // INHABILITADOS_CAPTURAS=folder keeps each window as drawn.
    if (const char* carpeta = std::getenv("INHABILITADOS_CAPTURAS")) {
        QString archivo = QString::fromStdString(lugar + ".png");
        archivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
        imagen.save(QDir(QString::fromLocal8Bit(carpeta)).filePath(archivo));
    }
    for (const Gemelos& g : gemelos) {
        const Drawn activo = drawn(imagen, enPantalla(g.habilitado()));
        const Drawn inactivo = drawn(imagen, enPantalla(g.inhabilitado()));
        const double textos = ratio(activo.text, inactivo.text);
        const double fondos = ratio(activo.background, inactivo.background);
        const std::string caso = lugar + ", " + g.tipo + ": enabled " + hex(activo.text) + " on " +
                                 hex(activo.background) + ", disabled " + hex(inactivo.text) + " on " +
                                 hex(inactivo.background);
        if (std::getenv("INHABILITADOS_DETALLE"))
            std::printf("  %-75s texts %.2f:1, disabled legible %.2f:1, backs %.2f:1\n", caso.c_str(), textos,
                        inactivo.contrast, fondos);
        EXPECT_GE(textos, 1.5) << caso << ": the disabled text looks like the enabled one";
        EXPECT_GE(inactivo.contrast, CajasLegibles::kContrasteMinimo) << caso << ": the disabled text is illegible";
        if (g.caja) EXPECT_GE(fondos, 1.12) << caso << ": the disabled box's back looks like the enabled one's";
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

// The form's tab bar: a closed tab beside an open one that is not the current one (none
// where every tab is open).
std::vector<Gemelos> pestanas(frm746* forma)
{
    QTabBar* barra = forma->SSTab1()->tabBar();
    int abierta = -1;
    int cerrada = -1;
    for (int i = 0; i < barra->count(); ++i) {
        if (barra->isTabEnabled(i) && i != barra->currentIndex() && abierta < 0) abierta = i;
        if (!barra->isTabEnabled(i) && cerrada < 0) cerrada = i;
    }
    if (abierta < 0 || cerrada < 0) return {};
    return {{"tab \"" + barra->tabText(cerrada).toStdString() + "\"", pestana(forma, barra, abierta),
             pestana(forma, barra, cerrada)}};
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
            EXPECT_EQ(gemelos.size(), 1u) << "a 2011 declaration closes tabs";
            gemelos.push_back({"check box", en(forma, abierto), en(forma, cerrado)});
            compara(forma, gemelos, "frm746 new 2011 Si" + bajo);
        }
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::VistaEnviada);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            ASSERT_FALSE(forma->cmdGeneral(0)->isEnabled());
            std::vector<Gemelos> gemelos = pestanas(forma);
            gemelos.push_back({"button", en(forma, forma->cmdGeneral(1)), en(forma, forma->cmdGeneral(0))});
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
                cajas.push_back({"box " + std::to_string(n) + " beside 520", en(forma, escrita), en(forma, calculada), true});
            }
            compara(forma, cajas, "frm746" + bajo);
        }
    }
    QApplication::setPalette(medidas.front().second);
}

} // namespace
