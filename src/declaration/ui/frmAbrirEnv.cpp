/*
 * Lists the sendings of form gFormulario that the user may see. On "&Registrar" it opens the
 * chosen one in frm746 with gRegistraOrden set. The ListaElegible ties the grid to its GridModel
 * and rereads the list at load, at each activation and after frm746 returns. A row change writes
 * the status bar, and a choice in the list runs "&Registrar". Both commands first copy the current
 * row's cells into ProgramState, where the screens opened next find the declaration. Escape and
 * the close box end through "&Salir".
 */
#include "frmAbrirEnv.h"

#include "CabeEnPantalla.h"
#include "FormActivation.h"
#include "EntryKeys.h"
#include "GridModel.h"
#include "HourglassCursor.h"
#include "LegacyText.h"
#include "ListaElegible.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "SelectorEnviadas.h"
#include "Twips.h"
#include "guarded.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using E = SelectorEnviadas;

std::vector<GridColumn> columnas()
{
    // Nine captions in the order of SelectorEnviadas' column indices, one GridColumn each, so kRuc
    // through kRectifica address these columns here and in lista_->celda.
    const char* captions[E::kColumnas] = {"RUC",        "Razón Social", "Periodo", "Formulario", "Norden",
                                          "Fec. envio", "Número de control", "Correl", "Rectifica"};
    std::vector<GridColumn> cols;
    for (const char* caption : captions) {
        GridColumn c;
        c.caption = QString::fromUtf8(caption);
        cols.push_back(c);
    }
    // Hidden while the sent state is on, as it always is here.
    cols[E::kCorrel].hidden = true;
    cols[E::kRectifica].hidden = true;
    cols[E::kNombre].widthTwips = 3300;
    return cols;
}

} // namespace

frmAbrirEnv::frmAbrirEnv(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      messages_(messages), screens_(screens)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmAbrirEnv"));
    setModal(true);
    setWindowTitle(QString::fromUtf8(kCaption));

    auto* marco = new QGroupBox(QStringLiteral("Declaraciones Enviadas"), this);
    Label1_ = new QLabel(
        QString::fromUtf8("Seleccione la Declaración en la que  desea registrar el numero de orden asignado por VEDRA :"),
        marco);
    Label1_->setObjectName(QStringLiteral("Label1_0"));
    Label1_->setWordWrap(true);
    grdContrib_ = new QTableView(marco);
    grdContrib_->setObjectName(QStringLiteral("grdContrib"));
    DtaNew_ = new GridModel(columnas(), this);
    DtaNew_->setObjectName(QStringLiteral("DtaNew"));
    // User and form are copied now, so every reread lists the same user's and form's sendings even
    // if the program state changes while the screen is open; only the database is reached through
    // state_ each time.
    const std::string usuario = state_.gUsuario;
    const std::string formulario = state_.gFormulario;
    lista_ = new ListaElegible(grdContrib_, DtaNew_, [this, usuario, formulario] {
        return E::Lista(state_.db(), usuario, formulario);
    }, this);

    const char* captions[2] = {"&Registrar", "&Salir"};
    for (int i = 0; i < 2; ++i) {
        QPushButton*& b = CmdOpciones_[static_cast<std::size_t>(i)];
        b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("CmdOpciones_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { CmdOpciones_Click(i); });
    }
    auto* frameLayout = new QVBoxLayout(marco);
    frameLayout->addWidget(Label1_);
    frameLayout->addWidget(grdContrib_);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdOpciones_[0]);
    botones->addWidget(CmdOpciones_[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marco);
    layout->addLayout(botones);
    // Its own size, as far as the screen has room: where the columns need more, the grid
    // scrolls.
    resize(CabeEnPantalla::tamano(this, QSize(Twips::toPixelsX(9600, this), Twips::toPixelsY(4500, this))));

    // A row change only writes the status bar; a choice in the list acts as "&Registrar".
    connect(lista_, &ListaElegible::filaCambiada, this, [this] { grdContrib_RowColChange(); });
    connect(lista_, &ListaElegible::elegida, this, [this] { CmdOpciones_Click(0); });
    new FormActivation(this, [this] { Form_Activate(); });

    // Load.
    lista_->Lee();
}

frmAbrirEnv::~frmAbrirEnv() = default;

void frmAbrirEnv::trapped(const std::function<void()>& body)
{
    // An exception of any type ends the handler and is shown rather than leaving the event loop;
    // the screen stays open.
    try {
        body();
    } catch (...) {
        messages_.show(describeCurrentException(), "Error", MsgIcon::None);
    }
}

void frmAbrirEnv::Form_Activate()
{
    trapped([this] {
        lista_->Lee();
        if (grdContrib_->isEnabled()) grdContrib_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void frmAbrirEnv::grdContrib_RowColChange()
{
    // Nothing is written while the dialog is disabled or the list has no current row, so the bar
    // keeps what it last showed.
    if (!isEnabled() || !lista_->hayFilaActual()) return;
    ListaElegible::escribeBarra(this, QString::fromStdString(LegacyText::Trim(lista_->celda(E::kRuc))),
                                QString::fromStdString(LegacyText::Trim(lista_->celda(E::kNombre))),
                                QString::fromStdString(LegacyText::Trim(lista_->celda(E::kPeriodo))),
                                QString::fromStdString(state_.gFormulario));
}

void frmAbrirEnv::CmdOpciones_Click(int index)
{
    trapped([this, index] {
        // Copied even for "&Salir", so the row last stood on stays in the program state after the
        // chooser closes; only RUC and name are trimmed.
        if (lista_->hayFilaActual()) {
            state_.gRuc = LegacyText::Trim(lista_->celda(E::kRuc));
            state_.gPeriodo = lista_->celda(E::kPeriodo);
            state_.gNombre = LegacyText::Trim(lista_->celda(E::kNombre));
            state_.gCorrel = lista_->celda(E::kCorrel);
            state_.gControl = lista_->celda(E::kControl);
            state_.gNorden = lista_->celda(E::kNorden);
        }
        if (index == 1) {
            state_.gRegistraOrden = false;
            // leaving_ is set before the dialog ends so closeEvent lets the close through instead
            // of routing back here.
            leaving_ = true;
            ScreenFactory::unloadSelf(this);
            done(QDialog::Accepted);
            return;
        }
        if (!lista_->hayFilaActual()) return;
        // The row index is kept so the same position is current again after the list is reread
        // below.
        const int posicion = lista_->filaActual();
        state_.gRegistraOrden = true;
        state_.gFormCargado = false;
        screens_.show("frm746", true, this);
        lista_->Lee();
        if (posicion >= 0) lista_->setFilaActual(posicion);
    });
}

void frmAbrirEnv::reject() { CmdOpciones_Click(1); }

void frmAbrirEnv::closeEvent(QCloseEvent* event)
{
    // A close that did not come through "&Salir" is refused and sent there, so the program state
    // is left the same way however the window closes.
    if (!leaving_) {
        event->ignore();
        CmdOpciones_Click(1);
        return;
    }
    QDialog::closeEvent(event);
}
