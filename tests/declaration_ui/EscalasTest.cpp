// Every screen of QV747 on a 1024x768 screen at 100 %, 125 % and 150 % (the desktop's
// 96, 120 and 144 dots per inch): each window at its own size, or the screen's free area where
// that is smaller, every text whole and legible, word gaps kept, the focus of every box, tab
// bar, grid (its current cell too) and button (default ones, check and option boxes and
// toolbars' too) plain to see under the default and two dark palettes, as the window opens
// and as the keys move it. At each of them and at 200 %, each window opens with its title bar
// on the screen and brings each of its controls into sight.
//
// Each scale runs in a child process of this test program on the offscreen platform,
// given a screen of that size and resolution: there the whole-text and contrast tests
// run again, and the tests below (windows, word gaps, focus marks, windows brought back
// within the screen, boxed labels).
#include "TodasLasPantallas.h"

#include "../controls/HuecosDePalabras.h"
#include "../controls/MarcaDeFocoMedida.h"
#include "../controls/PixelContrast.h"
#include "../shell_ui/WindowActivation.h"

#include "ArranqueQt.h"
#include "PantallaHija.h"
#include "DescripcionRegistro.h"
#include "DialogoImpresora.h"
#include "DialogoRetencion.h"
#include "EtiquetaConBorde.h"
#include "frmPreview.h"
#include "Twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kHijo = kHijoDeEscala;

// What a control shows of its caption: the access key's mark left out.
QString sinMarca(QString texto)
{
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return texto;
}

// The texts a widget shows of its own, line by line.
QStringList textosDe(const QWidget* w)
{
    QString texto;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return {};
        texto = l->buddy() ? sinMarca(l->text()) : l->text();
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        texto = sinMarca(b->text());
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        texto = sinMarca(g->title());
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        QStringList lineas;
        for (int i = 0; i < t->count(); ++i) lineas += sinMarca(t->tabText(i)).split(QLatin1Char('\n'));
        return lineas;
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        texto = e->displayText();
    }
    return texto.split(QLatin1Char('\n'));
}

// A control that shows the focus with a mark of its own: a box with a frame, a tab bar,
// a grid or a list of items, a button of any kind (a check or option box, a toolbar's).
bool marcaElFoco(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->hasFrame() && !qobject_cast<const QComboBox*>(e->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(e->parentWidget());
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w));
}

// A control by its name and class; a tab control's bar by its control's name.
std::string cualEs(const QWidget* w)
{
    const QString nombre = w->objectName().isEmpty() && w->parentWidget() ? w->parentWidget()->objectName() : w->objectName();
    return nombre.toStdString() + " (" + w->metaObject()->className() + ")";
}

class Escala {
public:
    // The window as it shows now: its place, its texts and its boxes.
    void mira(QWidget* ventana, const std::string& pantalla)
    {
        // The window within the free area, but that it may put the border of its frame past
        // the top-left corner, as the main window does: its title bar and what it shows stay
        // on the screen.
        const QRect libre = ventana->screen()->availableGeometry();
        const QRect ocupa = ventana->frameGeometry();
        const int borde = std::max(0, ventana->geometry().x() - ocupa.x());
        if (!libre.adjusted(-borde, -borde, 0, 0).contains(ocupa) || ocupa.width() > libre.width() ||
            ocupa.height() > libre.height())
            faltas_.push_back(pantalla + ": the window (" + texto(ocupa) + ", inside " + texto(ventana->geometry()) + ") goes beyond the screen's free area (" +
                              texto(libre) + ")");
        for (QWidget* w : ventana->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(ventana)) continue;
            for (const QString& linea : textosDe(w))
                for (const std::string& f : medida_.faltas(linea, w->font(), w->devicePixelRatioF()))
                    faltas_.push_back(pantalla + ": " + w->objectName().toStdString() + " " + f);
        }
    }

    // The focus where the window puts it as it opens; in a grid, on the cell Tab moves it
    // to; and again when the focus has gone and Shift+Tab brings it back. Under the palette
    // in use.
    void alAbrir(QWidget* ventana, const std::string& pantalla, const char* paleta)
    {
        const std::string donde = pantalla + " under the " + paleta + " palette: ";
        const auto tomaFoco = [ventana](QWidget* w) {
            return w->isVisibleTo(ventana) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        };
        const QList<QWidget*> hijos = ventana->findChildren<QWidget*>();
        if (std::none_of(hijos.begin(), hijos.end(), tomaFoco)) return;
        QWidget* foco = nullptr;
        if (!QTest::qWaitFor([&] { return (foco = QApplication::focusWidget()) && foco->window() == ventana; })) {
            faltas_.push_back(donde + "the window opens with the focus nowhere");
            return;
        }
        const std::string cual = cualEs(foco);
        auto* grilla = qobject_cast<QAbstractItemView*>(foco);
        std::vector<std::pair<std::string, QImage>> marcados;
        std::vector<QModelIndex> celdas;
        const auto toma = [&](const std::string& cuando) {
            celdas.push_back(grilla ? grilla->currentIndex() : QModelIndex());
            marcados.emplace_back(cuando, dibujoDe(foco));
            captura(ventana, donde + cuando);
        };
        toma("as the window opens");
        QTest::keyClick(foco, Qt::Key_Tab);
        if (foco->hasFocus()) {
            // A control that keeps Tab for itself; a person then clicks elsewhere (a grid no longer
            // does: Tab leaves it).
            if (grilla) toma("after Tab in the grid");
            QWidget* otro = foco->nextInFocusChain();
            while (otro != foco && (!tomaFoco(otro) || foco->isAncestorOf(otro))) otro = otro->nextInFocusChain();
            if (otro == foco) return; // nothing else takes the focus
            otro->setFocus(Qt::MouseFocusReason);
        }
        if (!QTest::qWaitFor([&] { return !foco->hasFocus(); })) {
            faltas_.push_back(donde + "the focus does not leave " + cual);
            return;
        }
        const QImage sin = dibujoDe(foco);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        if (QTest::qWaitFor([&] { return foco->hasFocus(); }))
            toma("after Shift+Tab");
        else
            faltas_.push_back(donde + "Shift+Tab does not bring the focus back to " + cual);
        for (std::size_t i = 0; i < marcados.size(); ++i) {
            ++cajas_;
            if (const double parte = marcaDe(foco, sin, marcados[i].second, celdas[i]); parte < 0.9)
                faltas_.push_back(donde + marcados[i].first + ", the focus of " + cual + " shows at 3:1 along " +
                                  std::to_string(static_cast<int>(parte * 100)) + " % of its weakest side");
        }
    }

    // The focus of each control on show that marks it, under the palette in use.
    void focos(QWidget* ventana, const std::string& pantalla, const char* paleta)
    {
        std::vector<QWidget*> cajas;
        for (QWidget* w : ventana->findChildren<QWidget*>())
            if (w->isVisibleTo(ventana) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && marcaElFoco(w))
                cajas.push_back(w);
        for (QWidget* caja : cajas) {
            QWidget* otra = nullptr;
            for (QWidget* w : ventana->findChildren<QWidget*>())
                if (w != caja && w->isVisibleTo(ventana) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
                    !caja->isAncestorOf(w) && !w->isAncestorOf(caja)) {
                    otra = w;
                    break;
                }
            if (!otra) continue;
            const double parte = marcaDeFoco(caja, otra);
            if (qobject_cast<QAbstractItemView*>(caja)) captura(ventana, pantalla + " " + paleta + " " + cualEs(caja));
            ++cajas_;
            if (parte < 0.9)
                faltas_.push_back(pantalla + " under the " + paleta + " palette: the focus of " +
                                  cualEs(caja) + " shows at 3:1 along " + std::to_string(static_cast<int>(parte * 100)) +
                                  " % of its weakest side");
        }
    }

    // A window given its size in twips: that size at this scale, or the screen's free area
    // where that is smaller. `conMarco` for a window whose size counts its frame.
    void tamano(QWidget* ventana, const std::string& pantalla, QSize twips, bool conMarco = false)
    {
        const QSize propio(Twips::toPixelsX(twips.width(), ventana), Twips::toPixelsY(twips.height(), ventana));
        const QSize marco = ventana->frameGeometry().size() - ventana->size();
        const QSize tiene = conMarco ? ventana->frameGeometry().size() : ventana->size();
        const QSize cabe = propio.boundedTo(ventana->screen()->availableGeometry().size() - (conMarco ? QSize() : marco));
        if (tiene != cabe)
            faltas_.push_back(pantalla + ": " + std::to_string(tiene.width()) + "x" + std::to_string(tiene.height()) +
                              " px, not its own " + std::to_string(cabe.width()) + "x" + std::to_string(cabe.height()) +
                              " (" + std::to_string(twips.width()) + "x" + std::to_string(twips.height()) + " twips)");
    }

    const std::vector<std::string>& faltas() const { return faltas_; }
    int cajas() const { return cajas_; }

private:
    // ESCALAS_CAPTURAS=folder keeps the window's image as each mark of the focus is measured.
    static void captura(QWidget* ventana, std::string nombre)
    {
        const QString carpeta = qEnvironmentVariable("ESCALAS_CAPTURAS");
        if (carpeta.isEmpty()) return;
        for (char& c : nombre)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        ventana->grab().save(carpeta + QLatin1Char('/') + QString::fromStdString(nombre) + QStringLiteral(".png"));
    }

    static std::string texto(const QRect& r)
    {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
               std::to_string(r.y());
    }

    HuecosDePalabras::Medida medida_;
    std::vector<std::string> faltas_;
    int cajas_ = 0;
};

// Each window's own size in twips, and whether that size counts the window's frame (the
// windows placed on the desktop as the main window is).
struct TamanoPropio {
    QSize twips;
    bool conMarco = false;
};

TamanoPropio tamanoPropio(Pantalla p)
{
    switch (p) {
    case Pantalla::Principal: return {{9720, 7420}, true};
    case Pantalla::ModificarGuardadas:
    case Pantalla::EliminarGuardadas:
    case Pantalla::EliminarEnviadas: return {{8100, 4500}};
    case Pantalla::RegistrarOrden: return {{9600, 4500}};
    case Pantalla::ImprimirAnexos:
    case Pantalla::ImprimirEnviadas: return {{8130, 5265}};
    case Pantalla::Inconsistencias: return {{8250, 4125}};
    case Pantalla::Bancos: return {{7065, 4140}};
    case Pantalla::Acercade: return {{5475, 3870}};
    case Pantalla::Preliminar: return {{9520, 5760}};
    case Pantalla::Resultado: return {{6150, 2790}};
    case Pantalla::Formulario:
    case Pantalla::VistaEnviada:
    case Pantalla::Nueva: return {{9615, 6825}, true};
    case Pantalla::Importar: return {{5700, 4380}};
    case Pantalla::RangoPaginas: return {{5445, 3570}};
    }
    return {};
}

const Registro kRetenciones[] = {Registro::Segunda, Registro::Tercera, Registro::Dividendos, Registro::NoDomiciliados};

} // namespace

// The window of each message box at the scale this process runs at (each scale in the
// child processes of the test below): each set of buttons, its question and its buttons'
// captions, their word gaps and letters.
TEST(Escalas, EveryWindowOfAMessageBoxFitsItsScreenAndKeepsItsWordGapsAndLetters)
{
    ArranqueQt arranque(*qApp);
    Escala escala;
    TodasLasPantallas::recorreCajasDeMensaje([&](QWidget& caja, const std::string& nombre) { escala.mira(&caja, nombre); });
    for (const std::string& falta : escala.faltas()) ADD_FAILURE() << falta;
}

// At the scale this process runs at (100 % on the test's own screen; each scale in the
// child processes of the test below).
TEST(Escalas, EveryWindowFitsItsScreenKeepsItsWordGapsAndShowsTheFocusOfEachBox)
{
    ArranqueQt arranque(*qApp);
    const QPalette original = QApplication::palette();
    Escala escala;
    const std::pair<const char*, QPalette> paletas[] = {
        {"default", original}, {"dark", darkPalette()}, {"darker", darkerPalette()}};
    for (const auto& [nombrePaleta, paleta] : paletas) {
        QApplication::setPalette(paleta);
        const bool primera = nombrePaleta == paletas[0].first;
        for (Pantalla p : kTodasLasPantallas) {
            TodasLasPantallas f;
            std::unique_ptr<QWidget> w = f.abre(p);
            enCadaPestana(w.get(), [&](const std::string& pestana) {
                if (pestana.empty()) escala.alAbrir(w.get(), nombre(p), nombrePaleta);
                if (primera && pestana.empty())
                    escala.tamano(w.get(), nombre(p), tamanoPropio(p).twips, tamanoPropio(p).conMarco);
                if (primera) escala.mira(w.get(), nombre(p) + pestana);
                escala.focos(w.get(), nombre(p) + pestana, nombrePaleta);
            });
            w->hide();
        }
        for (Registro r : kRetenciones) {
            TodasLasPantallas f;
            f.modificaDeclaracion2010();
            frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
            f.state.gModoDetalle = "0";
            const DescripcionRegistro& d = Descripcion(r);
            DialogoRetencion dialogo(d, f.state, std::make_shared<DialogoRetencion::Miembros>(), &formulario);
            enCadaPestana(&dialogo, [&](const std::string&) {
                if (primera) {
                    escala.mira(&dialogo, d.pantalla);
                    escala.tamano(&dialogo, d.pantalla, QSize(d.anchoTwips, d.altoTwips));
                }
                escala.focos(&dialogo, d.pantalla, nombrePaleta);
            });
        }
    }
    QApplication::setPalette(original);
    EXPECT_GT(escala.cajas(), 0);
    for (const std::string& falta : escala.faltas()) ADD_FAILURE() << falta;
}

// A window shown past an edge of the free area, or growing past it once shown, comes back
// within by the least move: up from the bottom, left from the right, its size kept. A
// window's border past the top-left corner (as the main window's) stays where it is.
TEST(Escalas, FitsAWindowShownOrGrownPastAnEdge)
{
    ArranqueQt arranque(*qApp);
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize tamano(libre.width() / 3, libre.height() / 3);
    const QPoint dentro = libre.topLeft() + QPoint(40, 30);
    const QPoint fuera = libre.bottomRight() - QPoint(50, 50);
    enum Queda { Igual, AlBorde };
    struct Caso {
        const char* donde;
        QPoint puesta;
        Queda x, y;
    };
    const Caso casos[] = {
        {"past the bottom", {dentro.x(), fuera.y()}, Igual, AlBorde},
        {"past the right only", {fuera.x(), dentro.y()}, AlBorde, Igual},
        {"past the right and the bottom", fuera, AlBorde, AlBorde},
        {"with its border past the top-left corner", libre.topLeft() - QPoint(4, 4), Igual, Igual},
        {"within", dentro, Igual, Igual},
    };
    for (const Caso& c : casos) {
        QDialog ventana;
        ventana.resize(tamano);
        ventana.move(c.puesta);
        ventana.show();
        // Left as asked, the window's frame or, where the frame is not known yet when it
        // shows, its inside is where it was put.
        const QRect ocupa = ventana.frameGeometry();
        const QPoint margen = ventana.geometry().topLeft() - ocupa.topLeft();
        const auto queda = [](Queda q, int tiene, int puesta, int margen, int finTiene, int borde) {
            return q == Igual ? tiene == puesta || tiene == puesta - margen : finTiene == borde;
        };
        EXPECT_TRUE(queda(c.x, ocupa.x(), c.puesta.x(), margen.x(), ocupa.right(), libre.right()) &&
                    queda(c.y, ocupa.y(), c.puesta.y(), margen.y(), ocupa.bottom(), libre.bottom()))
            << "a window shown " << c.donde << " of " << libre.width() << "x" << libre.height() << " at "
            << c.puesta.x() << "," << c.puesta.y() << " is at " << ocupa.x() << "," << ocupa.y() << " ("
            << ocupa.width() << "x" << ocupa.height() << ")";
        EXPECT_EQ(ventana.size(), tamano) << c.donde;
    }

    // Shown within, near the bottom, it unfolds a part of itself.
    QDialog ventana;
    auto* disposicion = new QVBoxLayout(&ventana);
    auto* arriba = new QWidget;
    arriba->setFixedSize(tamano);
    auto* oculta = new QWidget;
    oculta->setFixedSize(tamano);
    oculta->hide();
    disposicion->addWidget(arriba);
    disposicion->addWidget(oculta);
    ventana.move(dentro.x(), libre.bottom() - tamano.height() * 3 / 2);
    ventana.show();
    ASSERT_TRUE(libre.contains(ventana.frameGeometry()));
    const QRect antes = ventana.frameGeometry();
    oculta->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ventana.height() > antes.height() + tamano.height(); }, 10000));
    const QRect despues = ventana.frameGeometry();
    EXPECT_TRUE(libre.contains(despues)) << "grown to " << despues.width() << "x" << despues.height() << " at "
                                         << despues.x() << "," << despues.y();
    EXPECT_EQ(despues.x(), antes.x());
    EXPECT_EQ(despues.bottom(), libre.bottom());
}

// A window that needs more room than the free area has, shown near the bottom edge. One that
// cannot be made smaller (a main window held taller than the area) comes back up no further
// than its title bar's place at the area's top. A dialog taller than the area but narrower
// scrolls its contents up and down only: its vertical bar takes its room beside them, with no
// bar across and no field under the bar.
TEST(Escalas, FitsAWindowLargerThanTheScreenWithItsTitleBarOnItAndItsBarBesideItsFields)
{
    ArranqueQt arranque(*qApp);
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint abajo(libre.left() + 20, libre.bottom() - 40);

    QMainWindow principal;
    auto* centro = new QWidget;
    centro->setMinimumSize(libre.width() / 3, libre.height() * 3 / 2);
    principal.setCentralWidget(centro);
    principal.move(abajo);
    principal.show();
    const QRect ocupa = principal.frameGeometry();
    EXPECT_EQ(ocupa.top(), libre.top()) << "a window " << ocupa.height() << " high shown at " << abajo.y()
                                        << " on " << libre.width() << "x" << libre.height() << " is at "
                                        << ocupa.x() << "," << ocupa.y();

    QDialog dialogo;
    auto* disposicion = new QVBoxLayout(&dialogo);
    std::vector<QLineEdit*> campos;
    while (disposicion->totalMinimumSize().height() < libre.height() * 3 / 2) {
        campos.push_back(new QLineEdit);
        campos.back()->setFixedWidth(libre.width() / 4);
        disposicion->addWidget(campos.back());
    }
    dialogo.move(abajo);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    EXPECT_TRUE(libre.contains(dialogo.frameGeometry()))
        << dialogo.frameGeometry().width() << "x" << dialogo.frameGeometry().height() << " at "
        << dialogo.frameGeometry().x() << "," << dialogo.frameGeometry().y();
    auto* area = dialogo.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    const auto bajoLaBarra = std::count_if(campos.begin(), campos.end(), [&](QLineEdit* campo) {
        return campo->mapTo(area->viewport(), QPoint(campo->width(), 0)).x() > area->viewport()->width();
    });
    EXPECT_EQ(bajoLaBarra, 0) << "fields under the bar, of " << campos.size();
}

std::string fueraDeVista(const QWidget* control);

// A control scrolled into sight in a window larger than the screen brings its caption where
// the view has room for both: the label beside it, or the label whose access key gives it
// the focus, wherever that stands; the view scrolled away from them first.
TEST(Escalas, AControlScrolledIntoSightBringsItsCaptionWhereThereIsRoom)
{
    ArranqueQt arranque(*qApp);
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialogo;
    auto* rejilla = new QGridLayout(&dialogo);
    auto* ancho = new QWidget;
    ancho->setFixedSize(libre.width(), 10);
    rejilla->addWidget(ancho, 0, 0, 1, 3);
    std::vector<std::pair<QLineEdit*, QLabel*>> casos;
    for (int fila = 1; rejilla->totalMinimumSize().height() < libre.height() * 3 / 2; fila += 2) {
        auto* beside = new QLabel(QStringLiteral("Caption %1").arg(fila));
        beside->setFixedWidth(libre.width() / 4);
        auto* caja = new QLineEdit;
        caja->setFixedWidth(libre.width() / 4);
        rejilla->addWidget(beside, fila, 0);
        rejilla->addWidget(caja, fila, 2);
        casos.emplace_back(caja, beside);
        // Below it, a box named by a label above it, through its access key.
        auto* arriba = new QLabel(QStringLiteral("&Key %1").arg(fila));
        auto* otra = new QLineEdit;
        otra->setFixedWidth(libre.width() / 4);
        arriba->setBuddy(otra);
        rejilla->addWidget(arriba, fila + 1, 1);
        rejilla->addWidget(otra, fila + 2, 1);
        casos.emplace_back(otra, arriba);
        ++fila;
    }
    dialogo.show();
    ASSERT_TRUE(activate(&dialogo));
    auto* area = dialogo.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    for (const auto& [caja, leyenda] : casos) {
        if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(caja->mapTo(area->widget(), QPoint()).y() > libre.height() / 2
                                                ? 0
                                                : area->verticalScrollBar()->maximum());
        caja->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fueraDeVista(caja).empty() && fueraDeVista(leyenda).empty(); }, 1000))
            << leyenda->text().toStdString() << ": " << fueraDeVista(leyenda);
    }
}

// Qt's print dialog, as a report's preview opens it to print, grows downward when its
// options unfold ("Opciones >>"): it moves up so that its buttons stay on the screen.
TEST(Escalas, FitsThePrintDialogWhenItsOptionsUnfold)
{
    ArranqueQt arranque(*qApp);
    TodasLasPantallas f;
    std::unique_ptr<QWidget> vista = f.abre(Pantalla::Preliminar);
    vista->show();
    ASSERT_TRUE(activate(vista.get()));
    QRect libre, plegado, desplegado;
    QStringList fuera;
    QTimer::singleShot(0, vista.get(), [&] {
        QPrintDialog* dialogo = nullptr;
        QTest::qWaitFor([&] {
            dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            return dialogo && dialogo->isVisible();
        }, 30000);
        if (!dialogo) return;
        libre = dialogo->screen()->availableGeometry();
        plegado = dialogo->frameGeometry();
        QPushButton* opciones = nullptr;
        for (QPushButton* b : dialogo->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().endsWith(QStringLiteral(">>"))) opciones = b;
        if (opciones) {
            // Its access key, as a user unfolds it.
            activate(dialogo);
            const QKeyCombination tecla = QKeySequence::mnemonic(opciones->text())[0];
            QTest::keyClick(QApplication::focusWidget(), tecla.key(), tecla.keyboardModifiers());
            QTest::qWaitFor([&] { return opciones->text().endsWith(QStringLiteral("<<")); }, 10000);
            QTest::qWaitFor([&] { return dialogo->height() > plegado.height(); }, 10000);
            desplegado = dialogo->frameGeometry();
            for (QPushButton* b : dialogo->findChildren<QPushButton*>())
                if (b->isVisible() && !libre.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                    fuera << b->text();
        }
        dialogo->reject();
    });
    EXPECT_EQ(DialogoImpresora::elige(vista.get()), nullptr);
    ASSERT_FALSE(plegado.isNull()) << "the print dialog did not show";
    ASSERT_GT(desplegado.height(), plegado.height()) << "its options did not unfold";
    EXPECT_TRUE(libre.contains(desplegado)) << "unfolded to " << desplegado.width() << "x" << desplegado.height()
                                            << " at " << desplegado.x() << "," << desplegado.y() << " on "
                                            << libre.width() << "x" << libre.height();
    EXPECT_TRUE(fuera.isEmpty()) << "buttons off the screen: " << fuera.join(QStringLiteral(", ")).toStdString();
}

// Where a control stands out of sight: "" when it shows on the screen's free area, within its
// window and the view of each scroll area that holds it: whole, or from its start to the
// view's end where it is larger than that view.
std::string fueraDeVista(const QWidget* control)
{
    const QRect propio(control->mapToGlobal(QPoint(0, 0)), control->size());
    QRect cabe = control->screen()->availableGeometry();
    const auto recorta = [&cabe](const QWidget* w) { cabe = cabe.intersected(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())); };
    recorta(control->window());
    for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w)) recorta(area->viewport());
    const QRect vista = propio.intersected(cabe);
    const auto entero = [](int desde, int largo, int vistaDesde, int vistaLargo, int cabeDesde, int cabeLargo) {
        return largo <= cabeLargo ? vistaDesde == desde && vistaLargo == largo
                                  : vistaDesde == desde && vistaDesde + vistaLargo == cabeDesde + cabeLargo;
    };
    if (!vista.isEmpty() && entero(propio.x(), propio.width(), vista.x(), vista.width(), cabe.x(), cabe.width()) &&
        entero(propio.y(), propio.height(), vista.y(), vista.height(), cabe.y(), cabe.height()))
        return "";
    const auto texto = [](const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
               std::to_string(r.y());
    };
    return "shows " + (vista.isEmpty() ? std::string("nothing") : texto(vista)) + " of its " + texto(propio) +
           " where " + texto(cabe) + " can show";
}

// A control a person reaches on a window: one that takes the focus, and a caption; not the
// parts of a grid, a list or a text box, which scroll within it.
bool alcanzable(const QWidget* w, const QWidget* ventana)
{
    if (!w->isVisibleTo(ventana)) return false;
    for (const QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)) return false;
    // A control that hands its focus to another (a tab control to its bar) is reached as that one.
    if (w->focusProxy()) return false;
    if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return true;
    const auto* etiqueta = qobject_cast<const QLabel*>(w);
    return etiqueta && !etiqueta->text().trimmed().isEmpty();
}

// The window on its screen as it opens: its title bar and top-left corner on the free area
// (but that it may put its frame's border past the corner, as the main window does), no
// larger than the area; and each control it shows, on each tab, comes whole into sight on the
// screen: one that takes the focus as it takes it, a caption as the window's scroll bars
// bring it. Every window, the withholding dialogs too, at the scale this process runs at
// (each scale, 200 % too, in the child processes of the test below).
TEST(Alcance, EveryWindowOpensWithItsTitleBarOnTheScreenAndEveryControlWithinReach)
{
    ArranqueQt arranque(*qApp);
    std::vector<std::string> faltas;
    int alcanzados = 0;
    const auto mira = [&](QWidget* ventana, const std::string& pantalla) {
        const QRect libre = ventana->screen()->availableGeometry();
        const QRect ocupa = ventana->frameGeometry();
        const int borde = std::max(0, ventana->geometry().x() - ocupa.x());
        // ESCALAS_CAPTURAS=folder keeps the screen as the window opens (each tab chosen).
        if (const QString carpeta = qEnvironmentVariable("ESCALAS_CAPTURAS"); !carpeta.isEmpty()) {
            std::string archivo = "alcance " + pantalla;
            for (char& c : archivo)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
            ventana->screen()->grabWindow(0).save(carpeta + QLatin1Char('/') + QString::fromStdString(archivo) +
                                                  QStringLiteral(".png"));
        }
        if (!libre.adjusted(-borde, -borde, 0, 0).contains(ocupa.topLeft()) ||
            !libre.adjusted(-borde, -borde, 0, 0).contains(ocupa))
            faltas.push_back(pantalla + ": the window's frame " + std::to_string(ocupa.width()) + "x" +
                             std::to_string(ocupa.height()) + " at " + std::to_string(ocupa.x()) + "," +
                             std::to_string(ocupa.y()) + " is not within the screen's free area " +
                             std::to_string(libre.width()) + "x" + std::to_string(libre.height()));
        std::vector<QPointer<QWidget>> controles;
        for (QWidget* w : ventana->findChildren<QWidget*>())
            if (alcanzable(w, ventana)) controles.emplace_back(w);
        for (const QPointer<QWidget>& control : controles) {
            if (!control || !control->isVisible()) continue;
            ++alcanzados;
            const auto seVe = [&] { return control && fueraDeVista(control).empty(); };
            if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
                control->setFocus(Qt::TabFocusReason);
                if (!control->hasFocus()) {
                    faltas.push_back(pantalla + ": " + cualEs(control) + " does not take the focus");
                    continue;
                }
                // In sight as it takes the focus, unless the window hands the focus on at once.
                if (QTest::qWaitFor([&] { return seVe() || !control || !control->hasFocus(); }, 1000) && control &&
                    control->hasFocus())
                    continue;
                if (!control) continue;
            }
            // Else the scroll bars bring its top-left corner to the view's, as far as they go.
            for (QWidget* w = control->parentWidget(); w && w != ventana; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
                    const QPoint en = control->mapTo(area->widget(), QPoint(0, 0));
                    area->horizontalScrollBar()->setValue(en.x());
                    area->verticalScrollBar()->setValue(en.y());
                    break;
                }
            if (!QTest::qWaitFor(seVe, 1000))
                faltas.push_back(pantalla + ": " + cualEs(control) + " " + (control ? fueraDeVista(control) : "closed"));
        }
    };
    for (Pantalla p : kTodasLasPantallas) {
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(p);
        enCadaPestana(w.get(), [&](const std::string& pestana) { mira(w.get(), nombre(p) + pestana); });
        w->hide();
    }
    for (Registro r : kRetenciones) {
        TodasLasPantallas f;
        f.modificaDeclaracion2010();
        frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
        f.state.gModoDetalle = "0";
        const DescripcionRegistro& d = Descripcion(r);
        DialogoRetencion dialogo(d, f.state, std::make_shared<DialogoRetencion::Miembros>(), &formulario);
        enCadaPestana(&dialogo, [&](const std::string& pestana) { mira(&dialogo, d.pantalla + pestana); });
    }
    EXPECT_GT(alcanzados, 0);
    for (const std::string& falta : faltas) ADD_FAILURE() << falta;
}

// A tab bar wider than the view that shows it (the form's, on a screen too narrow for it):
// the last tab chosen and the bar focused, the tab comes into sight, not only the bar's
// start; and so does each tab the arrows choose.
TEST(Alcance, TheChosenTabOfABarWiderThanItsViewComesIntoSight)
{
    ArranqueQt arranque(*qApp);
    TodasLasPantallas f;
    std::unique_ptr<QWidget> ventana = f.abre(Pantalla::Formulario);
    ventana->show();
    ASSERT_TRUE(activate(ventana.get()));
    auto* pestanas = ventana->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(pestanas, nullptr);
    QTabBar* barra = pestanas->tabBar();
    auto* area = ventana->findChild<QScrollArea*>(QStringLiteral("desplaza"));
    // Where the form shows whole there is nothing to bring into sight.
    if (!area || barra->width() <= area->viewport()->width()) return;
    const QRect pantalla = ventana->screen()->availableGeometry();
    const auto seVe = [&](int i) {
        const QRect pestana(barra->mapToGlobal(barra->tabRect(i).topLeft()), barra->tabRect(i).size());
        const QRect vista(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        return vista.intersected(pantalla).contains(pestana);
    };
    // The last tab chosen, then its bar given the focus; then the arrows walk back.
    pestanas->setCurrentIndex(pestanas->count() - 1);
    barra->setFocus(Qt::TabFocusReason);
    for (int i = pestanas->count() - 1; i >= 0; --i) {
        if (!pestanas->isTabEnabled(i)) continue;
        if (barra->currentIndex() != i) QTest::keyClick(barra, Qt::Key_Left);
        ASSERT_EQ(barra->currentIndex(), i);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seVe(i); }, 1000)) << pestanas->tabText(i).toStdString()
                                                                    << " out of sight";
    }
}

// The preview on a screen that has less room than it asks for: its bars and toolbar whole
// on the screen, at its edges, and its page read by keyboard as far as with its whole page
// area: the arrows and Page Down reach the same corner of the page, a Page Down moving less
// than a view's height.
TEST(Alcance, ThePreviewKeepsItsBarsOnTheScreenAndItsKeysReachAsFarIntoThePage)
{
    ArranqueQt arranque(*qApp);
    TodasLasPantallas f;
    std::unique_ptr<QWidget> ventana = f.abre(Pantalla::Preliminar);
    auto* p = qobject_cast<frmPreview*>(ventana.get());
    ASSERT_NE(p, nullptr);
    p->show();
    ASSERT_TRUE(activate(p));
    const QRect libre = p->screen()->availableGeometry();
    EXPECT_TRUE(libre.contains(p->frameGeometry()));
    for (const QWidget* parte : {static_cast<QWidget*>(p->vsbPic(0)), static_cast<QWidget*>(p->HScroll1()),
                                 static_cast<QWidget*>(p->tlbPrevia())})
        EXPECT_EQ(fueraDeVista(parte), "") << parte->objectName().toStdString();
    // The page area shows left of the vertical bar and above the horizontal one.
    const auto vista = [&] { return QSize(p->vsbPic(0)->x(), p->HScroll1()->y()); };
    const auto hasta = [&] { return QPoint(vista().width(), vista().height()) - p->picPrevia()->pos(); };
    const auto teclea = [&](Qt::Key tecla, QScrollBar* barra) {
        QPoint antes = p->picPrevia()->pos();
        for (int i = 0; i < 100 && barra->value() < barra->maximum(); ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p, tecla);
            const QPoint paso = antes - p->picPrevia()->pos();
            EXPECT_LT(paso.x(), vista().width()) << QKeySequence(tecla).toString().toStdString();
            EXPECT_LT(paso.y(), vista().height()) << QKeySequence(tecla).toString().toStdString();
            antes = p->picPrevia()->pos();
        }
    };
    teclea(Qt::Key_Right, p->HScroll1());
    teclea(Qt::Key_PageDown, p->vsbPic(0));
    EXPECT_EQ(p->paginaEnVista(), 0);
    // With its whole page area the view ends 9240 + 100 + 8000 twips into the page across, and
    // 5040 + 11000 down, past the page's 15000.
    const QPoint alcanza(Twips::toPixelsX(17340, p), Twips::toPixelsY(15000, p));
    EXPECT_GE(hasta().x(), alcanza.x() - 1) << "the keys reach " << hasta().x() << " pixels across the page";
    EXPECT_GE(hasta().y(), alcanza.y() - 1) << "the keys reach " << hasta().y() << " pixels down the page";
}

// Which sides of a box drawn in `imagen` (a window's, at its pixel ratio) show its line: a
// pixel within 1.5 window pixels of the side's middle that stands 3:1 from the box's inside.
std::string ladosSinLinea(const QImage& imagen, QRect caja)
{
    const qreal r = imagen.devicePixelRatio();
    const QRectF c(caja.x() * r, caja.y() * r, caja.width() * r, caja.height() * r);
    const QRgb dentro = imagen.pixel(QPointF(c.center()).toPoint());
    const auto linea = [&](QPointF desde, QPointF paso) {
        for (int i = 0; i <= qCeil(1.5 * r); ++i) {
            const QPoint p = (desde + paso * i).toPoint();
            if (imagen.rect().contains(p) && ratio(imagen.pixel(p), dentro) >= 3.0) return true;
        }
        return false;
    };
    std::string faltan;
    if (!linea({c.left(), c.center().y()}, {1, 0})) faltan += " left";
    if (!linea({c.right() - 0.5, c.center().y()}, {-1, 0})) faltan += " right";
    if (!linea({c.center().x(), c.top()}, {0, 1})) faltan += " top";
    if (!linea({c.center().x(), c.bottom() - 0.5}, {0, -1})) faltan += " bottom";
    return faltan;
}

// A boxed label shows its line on each side whatever its width and place on a screen scaled
// by a fraction, where a window pixel is not a whole number of screen pixels.
TEST(Escalas, BoxedLabelShowsItsLineAtEveryWidthAndPlace)
{
    QWidget ventana;
    ventana.resize(560, 700);
    std::vector<EtiquetaConBorde*> cajas;
    for (int i = 0; i < 128; ++i) {
        auto* caja = new EtiquetaConBorde(&ventana);
        caja->setGeometry(10 + i / 16 * 60 + i % 8, 10 + i % 16 * 40, 20 + i % 16, 21 + i / 8 % 4);
        cajas.push_back(caja);
    }
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    const QImage imagen = ventana.grab().toImage();
    for (EtiquetaConBorde* caja : cajas)
        EXPECT_EQ(ladosSinLinea(imagen, caja->geometry()), "")
            << caja->width() << "x" << caja->height() << " at " << caja->x() << "," << caja->y() << ", "
            << imagen.devicePixelRatio() << " screen pixels a window pixel";
}

// The second category's income type: its description and rate boxes show their whole line
// within their frame, and stay where they are when a type is chosen.
TEST(Escalas, IncomeTypeBoxesShowTheirLineAndStayWhenATypeIsChosen)
{
    ArranqueQt arranque(*qApp);
    TodasLasPantallas f;
    f.modificaDeclaracion2010();
    frm746 formulario(f.state, f.messages, f.screens, &f.mainWindow);
    f.state.gModoDetalle = "0";
    DialogoRetencion dialogo(Descripcion(Registro::Segunda), f.state, std::make_shared<DialogoRetencion::Miembros>(),
                             &formulario);
    dialogo.show();
    ASSERT_TRUE(activate(&dialogo));
    auto* marco = dialogo.findChild<QWidget*>(QStringLiteral("frarenta"));
    auto* lista = dialogo.findChild<QComboBox*>(QStringLiteral("CboTipoRenta_1"));
    ASSERT_TRUE(marco && lista);
    const char* nombres[] = {"LblDescRenta_1", "LblTasa_1", "Label8", "Label7"};
    const auto lugares = [&] {
        std::vector<QRect> r;
        for (const char* n : nombres) {
            auto* w = dialogo.findChild<QWidget*>(QString::fromLatin1(n));
            r.push_back(w ? QRect(w->mapTo(&dialogo, QPoint()), w->size()) : QRect());
        }
        return r;
    };
    const auto mira = [&](const char* cuando) {
        const QImage imagen = dialogo.grab().toImage();
        const QRect dentroDelMarco = QRect(marco->mapTo(&dialogo, QPoint()), marco->size())
                                         .marginsRemoved(QMargins(1, 1, 1, 1));
        for (int i = 0; i < 2; ++i) {
            const QRect caja = lugares()[i];
            EXPECT_TRUE(dentroDelMarco.contains(caja)) << nombres[i] << " " << cuando << " out of its frame";
            EXPECT_EQ(ladosSinLinea(imagen, caja), "") << nombres[i] << " " << cuando << ", " << caja.width() << "x"
                                                       << caja.height() << " at " << caja.x() << "," << caja.y();
        }
    };
    const std::vector<QRect> antes = lugares();
    mira("before a type is chosen");
    // A type, chosen from the keyboard.
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Down);
    auto* tasa = dialogo.findChild<QLabel*>(QStringLiteral("LblTasa_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tasa->text().trimmed().isEmpty(); }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const std::vector<QRect> despues = lugares();
    for (std::size_t i = 0; i < antes.size(); ++i)
        EXPECT_EQ(despues[i], antes[i]) << nombres[i] << " moved from " << antes[i].x() << " (" << antes[i].width()
                                        << " wide) to " << despues[i].x() << " (" << despues[i].width() << " wide)";
    mira("once a type is chosen");
}

// Each scale on a screen of a size, in a child process: on 1024x768 the tests above, the
// whole-text test and the contrast test there; at 200 %, and on 800x600, the windows' reach
// alone (a window larger than the screen scrolls there). One test for each screen, so that
// they can run side by side.
struct Pantallazo {
    int ancho;
    int alto;
    int dpi;
};

class EscalaDePantalla : public ::testing::TestWithParam<Pantallazo> {};

TEST_P(EscalaDePantalla, EveryScreenOnAScreenOfThatSizeAndScale)
{
    if (qEnvironmentVariableIsSet(kHijo)) GTEST_SKIP() << "a child process runs no children";
    const auto [ancho, alto, dpi] = GetParam();
    const Hijo hijo = enPantalla(ancho, alto, dpi,
                                 dpi > 144 || ancho < 1024 ? QStringLiteral("Alcance.*")
                                                           : QStringLiteral("Escalas.*:TextosEnteros.*:Contrast.*:Alcance.*"));
    const std::string donde = std::to_string(dpi * 100 / 96) + " % (" + std::to_string(dpi) + " dpi) on " +
                              std::to_string(ancho) + "x" + std::to_string(alto);
    EXPECT_TRUE(hijo.paso()) << "the screens at " << donde << ":\n" << hijo.salida.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Escalas, EscalaDePantalla,
                         ::testing::Values(Pantallazo{1024, 768, 96}, Pantallazo{1024, 768, 120},
                                           Pantallazo{1024, 768, 144}, Pantallazo{1024, 768, 192},
                                           Pantallazo{800, 600, 144}, Pantallazo{800, 600, 192}),
                         [](const ::testing::TestParamInfo<Pantallazo>& info) {
                             return "At" + std::to_string(info.param.dpi * 100 / 96) + "PercentOn" +
                                    std::to_string(info.param.ancho) + "x" + std::to_string(info.param.alto);
                         });
