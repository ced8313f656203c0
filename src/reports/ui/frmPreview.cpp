#include "frmPreview.h"

#include "HelpWindow.h"
#include "EntryKeys.h"
#include "ImpresoraReporte.h"
#include "PaginasReporte.h"
#include "PosicionaForm.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"
#include "guarded.h"

#include <QAction>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>

namespace {

constexpr int kAyuda = 1017;
constexpr int kAyudaEnviadas = 1018;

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

    for (int i = 0; i < 2; ++i) {
        auto* barra = new QScrollBar(Qt::Vertical, this);
        barra->setObjectName(QStringLiteral("vsbPic%1").arg(i));
        barra->setRange(0, 11000);
        barra->setSingleStep(i == 0 ? 400 : 350);
        barra->setPageStep(i == 0 ? 400 : 350);
        vsbPic_[static_cast<std::size_t>(i)] = barra;
        connect(barra, &QScrollBar::valueChanged, this, [this, i] { vsbPic_Change(i); });
    }
    vsbPic_[0]->setGeometry(Twips::toPixels(9240, 0, 280, 5055, this));
    vsbPic_[1]->setGeometry(Twips::toPixels(240, 480, 280, 4440, this));
    vsbPic_[1]->setVisible(false);

    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setRange(0, 8000);
    HScroll1_->setSingleStep(45);
    HScroll1_->setPageStep(45);
    HScroll1_->setGeometry(Twips::toPixels(0, 5040, 9495, 285, this));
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
    }

    // The window as the system places it, and of a fixed size (it has no maximise button
    // and its page area does not grow): its inside holds the toolbar's whole height and
    // ends at the vertical bar's right edge, so the page never shows beyond its bars.
    PosicionaForm(this, 75, 915, 5760, 9510);
    setFixedSize(vsbPic_[0]->geometry().right() + 1, Twips::toPixelsY(5760, this));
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
