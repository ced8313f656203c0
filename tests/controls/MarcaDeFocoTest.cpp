// The focus ring of every kind of control that takes the focus (an entry box, a list, a tab
// bar, a grid with its current cell, a box of many lines, a button, the default one, a check
// box, an option box, a toolbar's button), measured on the pixels drawn, under palettes whose
// highlight stands out and palettes whose highlight does not (a pale one, one the colour of
// the window, one near a button face unlike the window), whichever way the focus came.
#include "MarcaDeFocoMedida.h"

#include "../shell_ui/WindowActivation.h"

#include "ArranqueQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The default palette with its highlight changed.
QPalette conResalte(const QColor& resalte)
{
    QPalette p = QApplication::palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Highlight, resalte);
    return p;
}

struct Paleta {
    const char* nombre;
    QPalette paleta;
};

// A dark window whose buttons' face is a mid grey, unlike the window and the boxes, and a
// highlight of nearly that grey: the style shades the face lighter than the palette's
// button colour.
QPalette caraAparte()
{
    QPalette p = darkPalette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Button, QColor(0x70, 0x70, 0x70));
        p.setColor(g, QPalette::Highlight, QColor(0x74, 0x74, 0x78));
    }
    return p;
}

std::vector<Paleta> paletas()
{
    const QPalette normal = QApplication::palette();
    return {{"default", normal},
            {"dark", darkPalette()},
            {"darker", darkerPalette()},
            {"grey button face apart, highlight near it", caraAparte()},
            {"pale highlight", conResalte(QColor(0xd6, 0xe4, 0xf0))},
            {"highlight as the window", conResalte(normal.color(QPalette::Active, QPalette::Window))},
            {"highlight as the boxes", conResalte(normal.color(QPalette::Active, QPalette::Base))}};
}

enum class Via { Tecla, Raton, Apertura };

const char* nombre(Via v)
{
    switch (v) {
    case Via::Tecla: return "Tab";
    case Via::Raton: return "a click";
    case Via::Apertura: return "the window opening";
    }
    return "";
}

// A dialog with a box, a list, a tab bar, a grid whose second row is chosen, a box of many
// lines without a frame, a button, the default button, a check box, an option box and a
// toolbar whose buttons take the focus by Tab.
struct Ventana {
    QDialog ventana;
    QLineEdit* caja = new QLineEdit(&ventana);
    QComboBox* lista = new QComboBox(&ventana);
    QTabBar* pestanas = new QTabBar(&ventana);
    QTableView* grilla = new QTableView(&ventana);
    QPlainTextEdit* lineas = new QPlainTextEdit(QStringLiteral("Falta registrar el importe a pagar"), &ventana);
    QPushButton* boton = new QPushButton(QStringLiteral("&Validar"), &ventana);
    QPushButton* porDefecto = new QPushButton(QStringLiteral("Aceptar"), &ventana);
    QCheckBox* casilla = new QCheckBox(QStringLiteral("Anexos"), &ventana);
    QRadioButton* opcion = new QRadioButton(QStringLiteral("Si"), &ventana);
    QToolBar* barra = new QToolBar(&ventana);
    QToolButton* herramienta = nullptr;
    QLineEdit* otra = new QLineEdit(&ventana);
    QStandardItemModel modelo{3, 3};

    Ventana()
    {
        lista->addItems({QStringLiteral("Declaración"), QStringLiteral("Anexos")});
        porDefecto->setDefault(true);
        barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
        herramienta = qobject_cast<QToolButton*>(barra->widgetForAction(barra->addAction(QStringLiteral("Imprimir"))));
        herramienta->setFocusPolicy(Qt::TabFocus);
        for (const char* t : {"Datos", "Segunda", "Tercera"}) pestanas->addTab(QString::fromLatin1(t));
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 3; ++c) modelo.setItem(f, c, new QStandardItem(QStringLiteral("%1-%2").arg(f).arg(c)));
        grilla->setModel(&modelo);
        grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
        grilla->setSelectionMode(QAbstractItemView::SingleSelection);
        grilla->setCurrentIndex(modelo.index(1, 1));
        lineas->setFrameShape(QFrame::NoFrame);
        // Two rows of controls, the grid below them.
        auto* layout = new QGridLayout(&ventana);
        int i = 0;
        const std::initializer_list<QWidget*> controles{otra,  caja,       lista,   pestanas, lineas,
                                                        boton, porDefecto, casilla, opcion,   barra};
        for (QWidget* w : controles) {
            layout->addWidget(w, i / 5, i % 5);
            ++i;
        }
        layout->addWidget(grilla, 2, 0, 1, 5);
        ventana.resize(900, 300);
    }
};

struct Control {
    const char* nombre;
    QWidget* (*de)(Ventana&);
};

const Control kControles[] = {
    {"entry box", [](Ventana& v) -> QWidget* { return v.caja; }},
    {"tab bar", [](Ventana& v) -> QWidget* { return v.pestanas; }},
    {"grid", [](Ventana& v) -> QWidget* { return v.grilla; }},
    {"frameless box of many lines", [](Ventana& v) -> QWidget* { return v.lineas; }},
    {"list", [](Ventana& v) -> QWidget* { return v.lista; }},
    {"button", [](Ventana& v) -> QWidget* { return v.boton; }},
    {"default button", [](Ventana& v) -> QWidget* { return v.porDefecto; }},
    {"check box", [](Ventana& v) -> QWidget* { return v.casilla; }},
    {"option box", [](Ventana& v) -> QWidget* { return v.opcion; }},
    {"toolbar's button", [](Ventana& v) -> QWidget* { return v.herramienta; }},
};

// Gives `control` the focus the way `via` says, in a window shown for the purpose.
bool enfoca(Ventana& v, QWidget* control, Via via)
{
    if (via == Via::Apertura) control->setFocus();
    v.ventana.show();
    if (!activate(&v.ventana)) return false;
    if (via == Via::Tecla) {
        QWidget::setTabOrder(v.otra, control);
        v.otra->setFocus();
        if (!QTest::qWaitFor([&] { return v.otra->hasFocus(); })) return false;
        QTest::keyClick(v.otra, Qt::Key_Tab);
    } else if (via == Via::Raton) {
        v.otra->setFocus();
        if (!QTest::qWaitFor([&] { return v.otra->hasFocus(); })) return false;
        // Where a person clicks: the grid's chosen cell, the tab already current, the box.
        if (control == v.grilla)
            QTest::mouseClick(v.grilla->viewport(), Qt::LeftButton, {}, v.grilla->visualRect(v.grilla->currentIndex()).center());
        else if (control == v.pestanas)
            QTest::mouseClick(v.pestanas, Qt::LeftButton, {}, v.pestanas->tabRect(v.pestanas->currentIndex()).center());
        else
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    return QTest::qWaitFor([&] { return control->hasFocus(); });
}

TEST(MarcaDeFoco, EveryControlShowsItsFocusAt3To1UnderAnyPaletteHoweverTheFocusCame)
{
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    for (const Paleta& p : paletas()) {
        QApplication::setPalette(p.paleta);
        for (const Control& c : kControles)
            for (const Via via : {Via::Apertura, Via::Raton, Via::Tecla}) {
                const std::string caso = std::string(c.nombre) + " under the " + p.nombre + " palette, focused by " +
                                         nombre(via);
                Ventana v;
                QWidget* control = c.de(v);
                // A tab bar and a toolbar's button take the focus by the keyboard only; a click
                // on a list opens its drop-down; a toolbar's button given the focus before its
                // window shows does not keep it.
                if (via == Via::Raton && (!(control->focusPolicy() & Qt::ClickFocus) || control == v.lista)) continue;
                if (via == Via::Apertura && control == v.herramienta) continue;
                if (!enfoca(v, control, via)) {
                    ADD_FAILURE() << caso << ": the focus did not come";
                    continue;
                }
                const QImage con = dibujoDe(control);
                v.otra->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !control->hasFocus(); })) << caso;
                const QImage sin = dibujoDe(control);
                if (control == v.pestanas) {
                    EXPECT_GE(marcaDePestana(v.pestanas, sin, con), 0.9) << caso << ": its current tab";
                } else if (control == v.grilla) {
                    EXPECT_GE(marcaDelBorde(control, sin, con), 0.9) << caso << ": its frame";
                    EXPECT_GE(marcaDeCelda(v.grilla, sin, con), 0.9) << caso << ": its current cell";
                } else {
                    // A check or option box around its caption, any other along its edge.
                    EXPECT_GE(marcaDe(control, sin, con), 0.9) << caso;
                }
            }
    }
    QApplication::setPalette(original);
}

// On a dark page whose desktop's boxes stand near its colour (their frames raised from the
// page to show where to type), boxes a screen makes white, and a highlight near the page's
// colour, whose shade the style would draw a focused box's frame in: the focused box's frame
// stands from the page at least as far as an unfocused box's, on the page it lies on, not on
// its own white back. The focused box is never the faintest; the ring inside it shows the
// focus.
TEST(MarcaDeFoco, TheFocusedBoxsFrameStandsFromItsPageAsFarAsAnUnfocusedOnes)
{
    struct Caso {
        const char* nombre;
        QRgb pagina, cajas, resalte;
    };
    const Caso casos[] = {
        {"boxes a step lighter than the page, the highlight theirs", 0xff2e3440, 0xff3b4252, 0xff3b4252},
        {"boxes and highlight the page's colour", 0xff2e3440, 0xff2e3440, 0xff2e3440},
    };
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    for (const Caso& c : casos) {
        QPalette p = darkPalette();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole r : {QPalette::Window, QPalette::Button}) p.setColor(g, r, QColor(c.pagina));
            p.setColor(g, QPalette::Base, QColor(c.cajas));
            p.setColor(g, QPalette::Highlight, QColor(c.resalte));
        }
        QApplication::setPalette(p);
        QDialog ventana;
        ventana.resize(300, 130);
        std::vector<QLineEdit*> cajas;
        for (int i = 0; i < 3; ++i) {
            auto* caja = new QLineEdit(QStringLiteral("1,250"), &ventana);
            caja->setGeometry(20, 10 + i * 38, 140, 26);
            QPalette blanca = caja->palette();
            blanca.setColor(QPalette::Base, Qt::white);
            blanca.setColor(QPalette::Text, Qt::black);
            caja->setPalette(blanca);
            cajas.push_back(caja);
        }
        ventana.show();
        ASSERT_TRUE(activate(&ventana)) << c.nombre;
        cajas[1]->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cajas[1]->hasFocus(); })) << c.nombre;
        QCoreApplication::processEvents();
        const QImage imagen = ventana.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double escala = imagen.devicePixelRatio();
        const double pagina = luminance(c.pagina);
        // Its frame: the outermost pixel of its edge, on its weakest side.
        const auto marco = [&](QLineEdit* caja) {
            const QRect r = QRectF(QPointF(caja->pos()) * escala, QSizeF(caja->size()) * escala).toAlignedRect();
            return borde(imagen, r, std::max(1, qRound(escala)), pagina);
        };
        const double enfocada = marco(cajas[1]);
        for (QLineEdit* otra : {cajas[0], cajas[2]})
            EXPECT_GE(enfocada, marco(otra) * 0.97)
                << c.nombre << ": the focused box's frame stands " << enfocada << ":1 from the page "
                << QColor(c.pagina).name().toStdString() << ", an unfocused box's " << marco(otra) << ":1";
    }
    QApplication::setPalette(original);
}

} // namespace
