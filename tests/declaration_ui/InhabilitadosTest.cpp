// A disabled control is told from its enabled twin at a glance, at the scale this process
// runs at (each scale in the child processes of Escalas.EveryScreenAt100_125And150Percent...),
// under the default and two dark desktop palettes, measured on the pixels drawn: the
// disabled text fainter than the enabled one, yet legible on its back; a disabled box's
// back unlike an enabled box's. Every kind of control a screen disables: tabs, buttons,
// check boxes, option buttons, labels and boxes (an amount, a masked year, a locked box).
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
        gemelos_.push_back({"tab", [this] { return pestana(1); }, [this] { return pestana(2); }});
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
    QRect pestana(int i) { return barra_->tabRect(i).adjusted(4, 4, -4, -3).translated(barra_->mapTo(&ventana_, QPoint())); }

    QRect enVentana(QWidget* w) { return areaDelTexto(w).translated(w->mapTo(&ventana_, QPoint())); }

    void agrega(const std::string& tipo, QWidget* a, QWidget* b, bool esCaja)
    {
        auto* rejilla = static_cast<QGridLayout*>(ventana_.layout());
        const int fila = rejilla->rowCount();
        rejilla->addWidget(a, fila, 0);
        rejilla->addWidget(b, fila, 1);
        b->setEnabled(false);
        gemelos_.push_back({tipo, [this, a] { return enVentana(a); }, [this, b] { return enVentana(b); }, esCaja});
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

TEST(Escalas, EachDisabledControlIsSeenAtAGlanceBesideItsEnabledTwin)
{
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    const std::pair<const char*, QPalette> paletas[] = {
        {"default", original}, {"dark", darkPalette()}, {"darker", darkerPalette()}};
    const bool detalle = std::getenv("INHABILITADOS_DETALLE") != nullptr;
    for (const auto& [nombre, paleta] : paletas) {
        QApplication::setPalette(paleta);
        Ventana v;
        v.widget()->show();
        const QImage imagen = v.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double escala = imagen.devicePixelRatio();
        const auto enPantalla = [escala](const QRect& r) {
            return QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toAlignedRect();
        };
        // INHABILITADOS_CAPTURAS=folder keeps the window as drawn under each palette.
        if (const char* carpeta = std::getenv("INHABILITADOS_CAPTURAS"))
            imagen.save(QDir(QString::fromLocal8Bit(carpeta))
                            .filePath(QStringLiteral("twins-%1-%2.png").arg(qRound(escala * 100)).arg(QLatin1String(nombre))));
        for (const Gemelos& g : v.gemelos()) {
            const Drawn activo = drawn(imagen, enPantalla(g.habilitado()));
            const Drawn inactivo = drawn(imagen, enPantalla(g.inhabilitado()));
            const double textos = ratio(activo.text, inactivo.text);
            const double fondos = ratio(activo.background, inactivo.background);
            const std::string caso = std::to_string(qRound(escala * 100)) + " %, " + nombre + " palette, " + g.tipo +
                                     ": enabled " + hex(activo.text) + " on " + hex(activo.background) + ", disabled " +
                                     hex(inactivo.text) + " on " + hex(inactivo.background);
            if (detalle)
                std::printf("  %-60s texts %.2f:1, disabled legible %.2f:1, backs %.2f:1\n", caso.c_str(), textos,
                            inactivo.contrast, fondos);
            EXPECT_GE(textos, 1.5) << caso << ": the disabled text looks like the enabled one";
            EXPECT_GE(inactivo.contrast, CajasLegibles::kContrasteMinimo) << caso << ": the disabled text is illegible";
            if (g.caja) EXPECT_GE(fondos, 1.12) << caso << ": the disabled box's back looks like the enabled one's";
        }
    }
    QApplication::setPalette(original);
}

} // namespace
