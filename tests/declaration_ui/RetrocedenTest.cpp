// A disabled control recedes toward what surrounds it, as drawn at the scale this process
// runs at (each scale in the child processes of Escalas.EveryScreenAt100_125And150Percent...),
// under the default palette, a dark one and the stock "darker" scheme: a disabled box's
// back stands on its page's side of the enabled box's (nearer the page, or past it) and
// apart from it, so that the boxes that take input are the ones that look like it; a box
// no one types into shows its value as a disabled one does; a caption is drawn disabled
// only when its box is; a label that shows a value does not look like an input; a disabled
// square stands apart from the frame it lies in; and on whole pixels (100 %) a disabled
// caption is clearly fainter than an enabled one.
#include "TodasLasPantallas.h"

#include "../controls/CaraDeLista.h"

#include "../controls/PixelContrast.h"
#include "../shell_ui/WindowActivation.h"

#include "ArranqueQt.h"
#include "DescripcionRegistro.h"
#include "DialogoRetencion.h"
#include "EtiquetaConBorde.h"
#include "FormaDePagoZEL.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string hex(QRgb c) { return QColor(c).name().toStdString(); }

struct Paleta {
    const char* nombre;
    QPalette paleta;
    bool oscura;
};

// Measures under each palette (the dark ones alone where `soloOscuras`), the desktop's own
// set again after.
void bajoCadaPaleta(bool soloOscuras, const std::function<void(const Paleta&)>& mide)
{
    ArranqueQt arranque(*qApp);
    const Paleta paletas[] = {
        {"default", QApplication::palette(), false}, {"dark", darkPalette(), true}, {"darker", darkerPalette(), true}};
    for (const Paleta& p : paletas)
        if (p.oscura || !soloOscuras) {
            QApplication::setPalette(p.paleta);
            mide(p);
        }
    QApplication::setPalette(paletas[0].paleta);
}

// A window as drawn now, kept as RETROCEDEN_CAPTURAS=folder/<name>.png when that is set.
QImage captura(QWidget* ventana, const std::string& nombre)
{
    const QImage imagen = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* carpeta = std::getenv("RETROCEDEN_CAPTURAS")) {
        const std::string escala = std::to_string(qRound(imagen.devicePixelRatio() * 100));
        QString archivo = QString::fromStdString(nombre + " " + escala + ".png");
        archivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
        imagen.save(QDir(QString::fromLocal8Bit(carpeta)).filePath(archivo));
    }
    return imagen;
}

// An area of a widget, in its window's image's pixels.
QRect enImagen(const QImage& imagen, QWidget* ventana, QWidget* w, const QRect& area)
{
    const double r = imagen.devicePixelRatio();
    const QRect a = area.translated(w->mapTo(ventana, QPoint()));
    return QRectF(QPointF(a.topLeft()) * r, QSizeF(a.size()) * r).toAlignedRect();
}

// What a box draws inside its frame.
QRect dentro(const QImage& imagen, QWidget* ventana, QWidget* w)
{
    return enImagen(imagen, ventana, w, w->rect().adjusted(3, 3, -3, -3));
}

// Where a disabled value area's back `cerrado` stands against its enabled twin's `abierto`
// on a page `pagina`: "" where it is on the page's side of the twin (nearer the page, or
// past it) and at least 1.1:1 from it.
std::string retrocede(QRgb cerrado, QRgb abierto, QRgb pagina)
{
    const double lado = (luminance(cerrado) - luminance(abierto)) * (luminance(pagina) - luminance(abierto));
    std::string falla;
    if (ratio(cerrado, abierto) < 1.1)
        falla += " only " + std::to_string(ratio(cerrado, abierto)) + ":1 from the enabled one's";
    if (lado < 0 || (lado == 0 && pagina != abierto)) falla += " on the far side of the enabled one's from the page";
    if (falla.empty()) return "";
    return hex(cerrado) + " beside " + hex(abierto) + " on a " + hex(pagina) + " page:" + falla;
}

// The mean relative luminance of a list's face as drawn (all its shades).
double caraMedia(const QImage& imagen, QWidget* ventana, QComboBox* lista)
{
    return luminanciaMedia(imagen, enImagen(imagen, ventana, lista, caraDeLista(lista)));
}

QLabel* etiqueta(QWidget* ventana, const char* texto)
{
    for (QLabel* l : ventana->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(texto)) return l;
    ADD_FAILURE() << "no caption \"" << texto << "\"";
    return nullptr;
}

frm746* enPestanaDe(frm746* forma, QWidget* w)
{
    for (int i = 0; i < forma->SSTab1()->count(); ++i)
        if (forma->SSTab1()->widget(i)->isAncestorOf(w)) forma->SSTab1()->setCurrentIndex(i);
    return forma;
}

// A new declaration's form as a user meets it: shown, active, its taxpayer identified.
std::unique_ptr<QWidget> nuevaIdentificada(TodasLasPantallas& f)
{
    std::unique_ptr<QWidget> w = f.abre(Pantalla::Nueva);
    w->show();
    EXPECT_TRUE(activate(w.get()));
    TodasLasPantallas::identificaNueva(static_cast<frm746*>(w.get()));
    return w;
}

// Where the caption of 524, whose box takes input, is not drawn as the caption of 520 (its
// strongest pixels): "" where it is.
std::string caption524(frm746* forma, const QImage& imagen)
{
    QLabel* importeAPagar = etiqueta(forma, "IMPORTE A PAGAR");
    QLabel* pagosPrevios = etiqueta(forma, "Pagos previos(efec,cheq y/o doc val)");
    if (!importeAPagar || !pagosPrevios) return "no caption";
    if (!forma->txtvalor(524)->isEnabled() || !forma->txtvalor(520)->isEnabled()) return "box 524 or 520 disabled";
    const QRgb tinta524 = drawn(imagen, enImagen(imagen, forma, importeAPagar, importeAPagar->contentsRect())).text;
    const QRgb tinta520 = drawn(imagen, enImagen(imagen, forma, pagosPrevios, pagosPrevios->contentsRect())).text;
    if (importeAPagar->isEnabled() && ratio(tinta524, tinta520) < 1.2) return "";
    return std::string("the caption of 524 is ") + (importeAPagar->isEnabled() ? "enabled" : "disabled") + ", drawn " +
           hex(tinta524) + ", that of 520 " + hex(tinta520);
}

// The debt tab, cash chosen, each box showing an amount: the disabled boxes (the totals,
// "Importe", which no key reaches, "Nº cheque") beside box 520, which takes input, on the
// tab's page; "Banco" beside "Forma de pago"; the captions of 524, which takes input, and
// 520 alike; "Importe"'s amount drawn as a disabled box's.
TEST(Escalas, OnTheDebtTabDisabledBoxesRecedeTowardThePage)
{
    bajoCadaPaleta(false, [](const Paleta& p) {
        const std::string bajo = std::string(" under the ") + p.nombre + " palette";
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(Pantalla::Formulario);
        auto* forma = static_cast<frm746*>(w.get());
        FormaDePagoZEL* pago = forma->FormaDePagoZEL1();
        enPestanaDe(forma, pago)->show();
        ASSERT_TRUE(activate(forma));
        pago->setFormapago(QStringLiteral("E"));
        pago->setImporte(QStringLiteral("1,000"));
        pago->txtNumCheque()->setText(QStringLiteral("123"));
        for (int n : {356, 359, 360, 520, 521, 522, 523, 524})
            if (forma->txtvalor(n)->text().isEmpty()) forma->txtvalor(n)->setText(QStringLiteral("1,000"));
        ASSERT_TRUE(pago->cboFormaPago()->isEnabled() && !pago->cboBanco()->isEnabled());
        const QImage imagen = captura(forma, std::string("debt tab ") + p.nombre);
        const std::string donde = std::to_string(qRound(imagen.devicePixelRatio() * 100)) + " %" + bajo;

        QWidget* pagina = forma->SSTab1()->currentWidget();
        const QRgb hoja = drawn(imagen, enImagen(imagen, forma, pagina, pagina->rect())).background;
        QLineEdit* escrita = forma->txtvalor(520);
        ASSERT_TRUE(escrita->isEnabled() && !escrita->isReadOnly());
        const Drawn abierta = drawn(imagen, dentro(imagen, forma, escrita));
        const std::pair<const char*, QLineEdit*> cerradas[] = {
            {"356", forma->txtvalor(356)}, {"359", forma->txtvalor(359)},     {"360", forma->txtvalor(360)},
            {"521", forma->txtvalor(521)}, {"523", forma->txtvalor(523)},     {"Importe", pago->txtImporte()},
            {"Nº cheque", pago->txtNumCheque()},
        };
        for (const auto& [nombre, caja] : cerradas) {
            EXPECT_TRUE(!caja->isEnabled() || caja->focusPolicy() == Qt::NoFocus) << nombre;
            const Drawn cerrada = drawn(imagen, dentro(imagen, forma, caja));
            EXPECT_EQ(retrocede(cerrada.background, abierta.background, hoja), "")
                << "box " << nombre << " at " << donde << ": its back looks like an input's";
        }
        // "Importe" shows its amount as a disabled box does: fainter than one typed, legible.
        const Drawn importe = drawn(imagen, dentro(imagen, forma, pago->txtImporte()));
        EXPECT_GE(ratio(importe.text, abierta.text), 1.5)
            << "\"Importe\" at " << donde << " draws " << hex(importe.text) << ", box 520 " << hex(abierta.text);
        EXPECT_GE(importe.contrast, 4.5) << "\"Importe\" at " << donde << " draws " << hex(importe.text);

        // "Banco"'s face, as the style shades it, apart from "Forma de pago"'s.
        const double banco = caraMedia(imagen, forma, pago->cboBanco());
        const double formaPago = caraMedia(imagen, forma, pago->cboFormaPago());
        const double caras = (std::max(banco, formaPago) + 0.05) / (std::min(banco, formaPago) + 0.05);
        EXPECT_GE(caras, 1.1) << "\"Banco\" beside \"Forma de pago\" at " << donde;

        EXPECT_EQ(caption524(forma, imagen), "") << "on a saved declaration at " << donde;
    });
}

// A new declaration's debt tab, the debt frame over the captions of 523 and 524 disabled:
// the caption of 524, whose box takes input, drawn as that of 520, under each palette.
TEST(Escalas, OnANewDeclarationTheCaptionOfABoxThatTakesInputIsDrawnEnabled)
{
    bajoCadaPaleta(false, [](const Paleta& p) {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = nuevaIdentificada(f);
        auto* forma = static_cast<frm746*>(w.get());
        enPestanaDe(forma, forma->txtvalor(524));
        const QImage imagen = captura(forma, std::string("new debt tab ") + p.nombre);
        EXPECT_EQ(caption524(forma, imagen), "")
            << "on a new declaration at " << qRound(imagen.devicePixelRatio() * 100) << " % under the " << p.nombre
            << " palette";
    });
}

// The second category's dialog, new: its disabled boxes recede toward the window from the
// enabled ones; in a dark palette its income type's description and rate, which take no
// input, stand as its disabled boxes do.
TEST(Escalas, TheSecondCategorysDisabledBoxesAndValueLabelsRecedeTowardTheWindow)
{
    bajoCadaPaleta(false, [](const Paleta& p) {
        TodasLasPantallas f;
        f.modificaDeclaracion2010();
        frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
        f.state.gModoDetalle = "0";
        DialogoRetencion dialogo(Descripcion(Registro::Segunda), f.state,
                                 std::make_shared<DialogoRetencion::Miembros>(), &formulario);
        dialogo.show();
        ASSERT_TRUE(activate(&dialogo));
        const QImage imagen = captura(&dialogo, std::string("second category ") + p.nombre);
        const std::string donde =
            std::to_string(qRound(imagen.devicePixelRatio() * 100)) + " % under the " + p.nombre + " palette";
        const QRgb ventana = drawn(imagen, enImagen(imagen, &dialogo, &dialogo, dialogo.rect())).background;
        QLineEdit* escrita = nullptr;
        std::vector<QWidget*> cerradas;
        for (QLineEdit* caja : dialogo.findChildren<QLineEdit*>()) {
            if (!caja->isVisible() || qobject_cast<QComboBox*>(caja->parentWidget())) continue;
            if (caja->isEnabled() && !caja->isReadOnly()) {
                if (!escrita) escrita = caja;
            } else {
                cerradas.push_back(caja);
            }
        }
        ASSERT_TRUE(escrita && !cerradas.empty());
        if (p.oscura)
            for (auto* etiquetaDeValor : dialogo.findChildren<EtiquetaConBorde*>())
                if (etiquetaDeValor->isVisible()) cerradas.push_back(etiquetaDeValor);
        const QRgb abierta = drawn(imagen, dentro(imagen, &dialogo, escrita)).background;
        for (QWidget* cerrada : cerradas)
            EXPECT_EQ(retrocede(drawn(imagen, dentro(imagen, &dialogo, cerrada)).background, abierta, ventana), "")
                << cerrada->objectName().toStdString() << " at " << donde << " looks like an input";
    });
}

// Under a dark palette a disabled check or option box's square (circle) stands apart from
// the frame it lies in, as in the print dialog's options, not melted into it.
TEST(Escalas, InADarkPaletteADisabledSquareStandsApartFromItsFrame)
{
    bajoCadaPaleta(true, [](const Paleta& p) {
        QDialog dialogo;
        auto* marco = new QGroupBox(QStringLiteral("Configuración de salida"), &dialogo);
        auto* disposicion = new QVBoxLayout(marco);
        std::vector<QAbstractButton*> cerradas{new QCheckBox(QStringLiteral("Inverso"), marco),
                                               new QRadioButton(QStringLiteral("Encuadernación"), marco)};
        disposicion->addWidget(new QCheckBox(QStringLiteral("Recopilar"), marco));
        for (QAbstractButton* b : cerradas) {
            b->setEnabled(false);
            disposicion->addWidget(b);
        }
        (new QVBoxLayout(&dialogo))->addWidget(marco);
        dialogo.show();
        ASSERT_TRUE(activate(&dialogo));
        const QImage imagen = captura(&dialogo, std::string("frame ") + p.nombre);
        // What surrounds a square: the commonest colour of the frame's inside.
        const QRgb alrededor = drawn(imagen, enImagen(imagen, &dialogo, marco, marco->contentsRect())).background;
        for (QAbstractButton* marca : cerradas) {
            const bool cuadrada = qobject_cast<QCheckBox*>(marca);
            QStyleOptionButton opcion;
            opcion.initFrom(marca);
            const QRect cuadro = marca->style()->subElementRect(
                cuadrada ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opcion, marca);
            const int borde = cuadrada ? 2 : 4;
            const QRect dentroDe = cuadro.adjusted(borde, borde, -borde, -borde);
            const QRgb dentroDelCuadro = drawn(imagen, enImagen(imagen, &dialogo, marca, dentroDe)).background;
            EXPECT_GE(ratio(dentroDelCuadro, alrededor), 1.1)
                << marca->text().toStdString() << " under the " << p.nombre << " palette: " << hex(dentroDelCuadro)
                << " in a frame of " << hex(alrededor);
        }
    });
}

// On whole pixels (100 %) under a dark palette the disabled tab captions of a new 2011
// declaration ("Si" chosen) and the sent view's "Validar" are clearly fainter than the
// enabled ones (their strongest pixels), as they are at every scale under the default palette.
TEST(Escalas, InADarkPaletteDisabledCaptionsAreClearlyFainterOnWholePixels)
{
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0) return; // smoothed letters: InhabilitadosTest
    bajoCadaPaleta(true, [](const Paleta& p) {
        struct Caso {
            std::string que;
            QRgb habilitado, inhabilitado;
        };
        std::vector<Caso> casos;
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = nuevaIdentificada(f);
            auto* forma = static_cast<frm746*>(w.get());
            forma->findChild<QLineEdit*>(QStringLiteral("mkeperiodo"))->setText(QStringLiteral("2011"));
            forma->findChild<QRadioButton*>(QStringLiteral("optRectifica_0"))->click();
            const QImage imagen = captura(forma, std::string("new 2011 Si ") + p.nombre);
            QTabBar* barra = forma->SSTab1()->tabBar();
            int abierta = -1;
            for (int i = 0; i < barra->count() && abierta < 0; ++i)
                if (barra->isTabEnabled(i) && i != barra->currentIndex()) abierta = i;
            ASSERT_GE(abierta, 0);
            const auto pestana = [&](int i) {
                return drawn(imagen, enImagen(imagen, forma, barra, barra->tabRect(i).adjusted(4, 4, -4, -3))).text;
            };
            for (int i = 0; i < barra->count(); ++i)
                if (!barra->isTabEnabled(i))
                    casos.push_back({"tab \"" + barra->tabText(i).toStdString() + "\"", pestana(abierta), pestana(i)});
            EXPECT_FALSE(casos.empty()) << "a 2011 declaration closes tabs";
        }
        {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(Pantalla::VistaEnviada);
            auto* forma = static_cast<frm746*>(w.get());
            forma->show();
            ASSERT_TRUE(activate(forma));
            const QImage imagen = captura(forma, std::string("sent view ") + p.nombre);
            const auto boton = [&](QPushButton* b) { return drawn(imagen, dentro(imagen, forma, b)).text; };
            ASSERT_TRUE(forma->cmdGeneral(1)->isEnabled() && !forma->cmdGeneral(0)->isEnabled());
            casos.push_back(
                {"\"Validar\" beside \"Grabar\"", boton(forma->cmdGeneral(1)), boton(forma->cmdGeneral(0))});
        }
        for (const Caso& c : casos)
            EXPECT_GE(ratio(c.habilitado, c.inhabilitado), 1.65)
                << c.que << " under the " << p.nombre << " palette: enabled " << hex(c.habilitado) << ", disabled "
                << hex(c.inhabilitado);
    });
}

} // namespace
