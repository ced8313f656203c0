#include "frmPreview.h"

#include "HelpWindow.h"
#include "CabeEnPantalla.h"
#include "EntryKeys.h"
#include "ImpresoraReporte.h"
#include "PaginasReporte.h"
#include "PosicionaForm.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"
#include "guarded.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr int kAyuda = 1017;
constexpr int kAyudaEnviadas = 1018;

// The part of the page area that shows, in twips: left of the vertical bar, above the
// horizontal one.
constexpr int kAnchoVisible = 9240;
constexpr int kAltoVisible = 5040;
// The horizontal bar's steps, in twips: an arrow moves as far as the vertical bar's arrow
// does, a click beside the slider a view's width less one arrow step.
constexpr int kPasoHorizontal = 400;
constexpr int kSaltoHorizontal = kAnchoVisible - kPasoHorizontal;

// Twips a wheel turns the page by for `angulo` eighths of a degree: a notch (120) moves as
// far as the desktop's lines per notch times the bar's arrow step.
int giro(int angulo, const QScrollBar* barra)
{
    return -angulo * QApplication::wheelScrollLines() * barra->singleStep() / 120;
}

} // namespace

void PaginaVista::muestra(QImage imagen)
{
    imagen_ = std::move(imagen);
    setFixedSize(imagen_.size());
    update();
}

void PaginaVista::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, imagen_);
}

frmPreview::frmPreview(std::unique_ptr<PaginasReporte> paginas, std::optional<RangoPaginas> rango,
                       ProgramState& state, MessageService& mensajes, ImpresoraReporte& impresora, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      sRut(paginas->nombre()), paginas_(std::move(paginas)), rango_(rango), mensajes_(mensajes), impresora_(impresora)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QString::fromUtf8(kCaption));
    QFont letra = font();
    letra.setBold(true);
    setFont(letra);

    picFondo_ = new QWidget(this);
    picFondo_->setObjectName(QStringLiteral("picFondo"));
    picFondo_->setAutoFillBackground(true);
    QPalette blanco = picFondo_->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    picFondo_->setPalette(blanco);
    picFondo_->setGeometry(Twips::toPixels(0, 0, 12015, 5325, this));

    picPrevia_ = new PaginaVista(picFondo_);
    picPrevia_->setObjectName(QStringLiteral("picPrevia"));
    // The wheel over the page area moves the page: up and down, sideways with Shift or a
    // sideways wheel.
    picFondo_->installEventFilter(this);
    picPrevia_->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        auto* barra = new QScrollBar(Qt::Vertical, this);
        barra->setObjectName(QStringLiteral("vsbPic%1").arg(i));
        barra->setRange(0, 11000);
        barra->setSingleStep(i == 0 ? 400 : 350);
        barra->setPageStep(i == 0 ? 400 : 350);
        vsbPic_[static_cast<std::size_t>(i)] = barra;
        connect(barra, &QScrollBar::valueChanged, this, [this, i] { vsbPic_Change(i); });
    }
    vsbPic_[0]->setGeometry(Twips::toPixels(kAnchoVisible, 0, 280, 5055, this));
    vsbPic_[1]->setGeometry(Twips::toPixels(240, 480, 280, 4440, this));
    vsbPic_[1]->setVisible(false);

    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setRange(0, 8000);
    HScroll1_->setSingleStep(kPasoHorizontal);
    HScroll1_->setPageStep(kSaltoHorizontal);
    HScroll1_->setGeometry(Twips::toPixels(0, kAltoVisible, 9495, 285, this));
    connect(HScroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });

    tlbPrevia_ = new QToolBar(this);
    tlbPrevia_->setObjectName(QStringLiteral("tlbPrevia"));
    tlbPrevia_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbPrevia_->setGeometry(Twips::toPixels(0, 5400, 9585, 360, this));
    const char* textos[] = {"", "", "Pag Anterior", "Pag Sgt", "Imprimir", "Salir"};
    for (int i = 1; i <= 5; ++i) {
        QAction* accion = tlbPrevia_->addAction(QString::fromUtf8(textos[i]));
        accion->setObjectName(QStringLiteral("tlbPrevia%1").arg(i));
        connect(accion, &QAction::triggered, this,
                [this, i] { guarded(mensajes_, kCaption, [&] { tlbPrevia_ButtonClick(i); }); });
        botones_[static_cast<std::size_t>(i)] = accion;
        // Tab walks the buttons that have a caption, each showing the focus, and Space presses
        // the one that has it; a click leaves the focus where it was.
        if (i >= 2) tlbPrevia_->widgetForAction(accion)->setFocusPolicy(Qt::TabFocus);
    }

    // The page is read as in any document viewer, whatever has the focus: the arrows move
    // it by a bar's arrow step, Page Down and Page Up by the view's height less one step
    // (at the page's end and start they turn to the next page, or to the previous one
    // shown at its end), Home and End go to the page's top and bottom.
    const std::pair<int, void (frmPreview::*)()> teclas[] = {
        {Qt::Key_Down, &frmPreview::lineaAbajo},   {Qt::Key_Up, &frmPreview::lineaArriba},
        {Qt::Key_Right, &frmPreview::lineaDerecha}, {Qt::Key_Left, &frmPreview::lineaIzquierda},
        {Qt::Key_PageDown, &frmPreview::pantallaAbajo}, {Qt::Key_PageUp, &frmPreview::pantallaArriba},
        {Qt::Key_Home, &frmPreview::inicioPagina},  {Qt::Key_End, &frmPreview::finPagina},
    };
    for (const auto& [tecla, accion] : teclas) {
        auto* atajo = new QShortcut(QKeySequence(tecla), this);
        connect(atajo, &QShortcut::activated, this,
                [this, accion = accion] { guarded(mensajes_, kCaption, [&] { (this->*accion)(); }); });
    }

    // The window as the system places it, and of a fixed size (it has no maximise button
    // and its page area does not grow): its inside holds the toolbar's whole height and
    // ends at the vertical bar's right edge, so the page never shows beyond its bars.
    PosicionaForm(this, 75, 915, 5760, 9510);
    setFixedSize(vsbPic_[0]->geometry().right() + 1, Twips::toPixelsY(5760, this));
    propio_ = size();
    fondo_ = picFondo_->geometry();
    vertical_ = vsbPic_[0]->geometry();
    horizontal_ = HScroll1_->geometry();
    barra_ = tlbPrevia_->geometry();
    // On a screen that has less room than the window asks for, the window is made smaller
    // and its page area with it: the bars stay at its edges and reach as far into the page.
    CabeEnPantalla::desplazaSolo(this);
    Form_Load(state);
}

frmPreview::~frmPreview() = default;

void frmPreview::Form_Load(ProgramState& state)
{
    HelpWindow::setHelpContextID(this, state.gEnviadas ? kAyudaEnviadas : kAyuda);
    sObject = "PresPrevia";
    pMostrar(0);
}

bool frmPreview::existeCaja(int caja)
{
    if (caja < 0) return false;
    const int pagina = (rango_ ? rango_->desde - 1 : 0) + caja;
    return paginas_->existePagina(pagina) && (!rango_ || rango_->contiene(pagina));
}

int frmPreview::paginaEnVista() const { return (rango_ ? rango_->desde - 1 : 0) + iNroHoja; }

void frmPreview::pMostrar(int Nrohoja)
{
    if (Nrohoja == 0) {
        muestraCaja(0);
    } else if (Nrohoja == -2 && iNroHoja > 0) {
        muestraCaja(iNroHoja - 1);
    } else if (Nrohoja == -1 && existeCaja(iNroHoja + 1)) {
        muestraCaja(iNroHoja + 1);
    }
    vsbPic_[0]->setValue(0);
    vsbPic_[1]->setValue(0);
    ImpresoraReporte::informaIlegibles(mensajes_, *paginas_, informadas_, kCaption);
}

void frmPreview::muestraCaja(int caja)
{
    const int numero = (rango_ ? rango_->desde - 1 : 0) + caja;
    PaginaReporte pagina;
    if (existeCaja(caja)) pagina = paginas_->pagina(numero);
    else pagina.numero = numero;
    // The box comes on view once its page has been read (a report changed meanwhile
    // leaves the page that was on view).
    iNroHoja = caja;
    const double dpi = picPrevia_->logicalDpiX();
    picPrevia_->muestra(pintor_.imagen(pagina, dpi, QSizeF(PintorReporte::kAnchoCaja, PintorReporte::kAltoCaja)));
    colocaPagina();
}

int frmPreview::anchoVisible() const
{
    return kAnchoVisible - Twips::fromPixelsX(std::max(0, propio_.width() - width()), this);
}

int frmPreview::altoVisible() const
{
    return kAltoVisible - Twips::fromPixelsY(std::max(0, propio_.height() - height()), this);
}

void frmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (propio_.isEmpty()) return;
    const int menos = std::max(0, propio_.width() - width());
    const int menosAlto = std::max(0, propio_.height() - height());
    picFondo_->setGeometry(fondo_.adjusted(0, 0, -menos, -menosAlto));
    vsbPic_[0]->setGeometry(vertical_.adjusted(-menos, 0, -menos, -menosAlto));
    HScroll1_->setGeometry(horizontal_.adjusted(0, -menosAlto, -menos, -menosAlto));
    tlbPrevia_->setGeometry(barra_.adjusted(0, -menosAlto, -menos, -menosAlto));
    // The bars reach as far into the page as they do with the whole page area, and a
    // screenful is what shows.
    const int masAncho = kAnchoVisible - anchoVisible();
    const int masAlto = kAltoVisible - altoVisible();
    HScroll1_->setMaximum(8000 + masAncho);
    HScroll1_->setPageStep(kSaltoHorizontal - masAncho);
    for (QScrollBar* barra : vsbPic_) barra->setMaximum(11000 + masAlto);
}

void frmPreview::colocaPagina()
{
    picPrevia_->move(Twips::toPixelsX(-100 - HScroll1_->value(), this), Twips::toPixelsY(-vsbPic_[0]->value(), this));
}

void frmPreview::tlbPrevia_ButtonClick(int index)
{
    switch (index) {
    case 2:
        pMostrar(-2);
        break;
    case 3:
        pMostrar(-1);
        break;
    case 4:
        sObject = "IMPRIMIR";
        impresora_.imprime(*paginas_, rango_, this);
        break;
    case 5:
        ScreenFactory::unloadSelf(this);
        done(QDialog::Accepted);
        break;
    default:
        break;
    }
}

void frmPreview::vsbPic_Change(int index)
{
    const int valor = vsbPic_[static_cast<std::size_t>(index)]->value();
    for (QScrollBar* barra : vsbPic_) {
        if (barra->value() != valor) barra->setValue(valor);
    }
    colocaPagina();
}

void frmPreview::HScroll1_Change() { colocaPagina(); }

void frmPreview::reject() { tlbPrevia_ButtonClick(5); }

void frmPreview::desplaza(QScrollBar* barra, int twips) { barra->setValue(barra->value() + twips); }

void frmPreview::lineaAbajo() { desplaza(vsbPic_[0], vsbPic_[0]->singleStep()); }
void frmPreview::lineaArriba() { desplaza(vsbPic_[0], -vsbPic_[0]->singleStep()); }
void frmPreview::lineaDerecha() { desplaza(HScroll1_, HScroll1_->singleStep()); }
void frmPreview::lineaIzquierda() { desplaza(HScroll1_, -HScroll1_->singleStep()); }

void frmPreview::pantallaAbajo()
{
    QScrollBar* barra = vsbPic_[0];
    if (barra->value() < barra->maximum()) desplaza(barra, altoVisible() - barra->singleStep());
    else if (existeCaja(iNroHoja + 1)) pMostrar(-1);
}

void frmPreview::pantallaArriba()
{
    QScrollBar* barra = vsbPic_[0];
    if (barra->value() > barra->minimum()) {
        desplaza(barra, barra->singleStep() - altoVisible());
    } else if (iNroHoja > 0) {
        pMostrar(-2);
        barra->setValue(barra->maximum());
    }
}

void frmPreview::inicioPagina() { vsbPic_[0]->setValue(vsbPic_[0]->minimum()); }
void frmPreview::finPagina() { vsbPic_[0]->setValue(vsbPic_[0]->maximum()); }

bool frmPreview::eventFilter(QObject* objeto, QEvent* event)
{
    if (event->type() != QEvent::Wheel || (objeto != picFondo_ && objeto != picPrevia_))
        return QDialog::eventFilter(objeto, event);
    const auto* rueda = static_cast<QWheelEvent*>(event);
    QPoint angulo = rueda->angleDelta();
    // Shift turns the wheel sideways, unless the platform already did.
    if ((rueda->modifiers() & Qt::ShiftModifier) && angulo.x() == 0) angulo = QPoint(angulo.y(), 0);
    desplaza(HScroll1_, giro(angulo.x(), HScroll1_));
    desplaza(vsbPic_[0], giro(angulo.y(), vsbPic_[0]));
    return true;
}
