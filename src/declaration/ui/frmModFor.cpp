/*
 * Lists the saved or sent declarations of form gFormulario for the user and, by gOperacion, opens
 * the chosen one in frm746 for modification or deletes it. Form_Load sets the captions for the
 * operation and the view, then the ListaElegible fills the grid. The list is read again on each
 * activation and after each modification or deletion, keeping the row index where it can. Row
 * changes write the status bar and copy RUC, period and name into ProgramState; the command also
 * copies the correlative before acting.
 */
#include "frmModFor.h"

#include "CabeEnPantalla.h"
#include "FormActivation.h"
#include "EntryKeys.h"
#include "GridModel.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "ListaElegible.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "SelectorDeclaraciones.h"
#include "Twips.h"
#include "guarded.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using S = SelectorDeclaraciones;

std::vector<GridColumn> columnas(bool enviadas)
{
    // Each column says whether it shows in the saved view and in the sent view: state only among
    // saved ones; order number, sending date and control number only among sent ones; correlative,
    // rectification and order never, though celda still reads them.
    struct Def {
        const char* caption;
        bool enGuardadas;
        bool enEnviadas;
    };
    const Def defs[S::kColumnas] = {
        {"Ruc", true, true},          {"Razón social", true, true}, {"Período", true, true},
        {"Formulario", true, true},   {"Estado", true, false},      {"Norden", false, true},
        {"Fec. envio", false, true},  {"Número de control", false, true}, {"Correlativo", false, false},
        {"Rectifica", false, false},  {"Orden", false, false},
    };
    std::vector<GridColumn> cols;
    for (const Def& d : defs) {
        GridColumn c;
        c.caption = QString::fromUtf8(d.caption);
        c.hidden = !(enviadas ? d.enEnviadas : d.enGuardadas);
        cols.push_back(c);
    }
    cols[S::kNombre].widthTwips = 3300;
    // The state shows as a picture, its word as the cell's tip: so narrow, the columns on
    // show fit the grid beside the name's own width.
    QStyle* style = QApplication::style();
    cols[S::kEstado].valueItems = {
        {"0", QStringLiteral("Consistente"), style->standardIcon(QStyle::SP_DialogApplyButton)},
        {"9", QStringLiteral("Con inconsistencias"), style->standardIcon(QStyle::SP_MessageBoxWarning)},
        {"1", QStringLiteral("Enviada"), style->standardIcon(QStyle::SP_DialogYesButton)},
    };
    cols[S::kEstado].picturesOnly = true;
    return cols;
}

} // namespace

frmModFor::frmModFor(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      messages_(messages), screens_(screens)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmModFor"));
    setModal(true);
    setWindowTitle(QString::fromUtf8(kCaptionModificar));

    fradecreg_ = new QGroupBox(QStringLiteral("Declaraciones Registradas"), this);
    fradecreg_->setObjectName(QStringLiteral("fradecreg"));
    Label1_ = new QLabel(QString::fromUtf8("Seleccione la Declaración  que desea modificar :"), fradecreg_);
    Label1_->setObjectName(QStringLiteral("Label1_0"));
    GrdContrib_ = new QTableView(fradecreg_);
    GrdContrib_->setObjectName(QStringLiteral("GrdContrib"));
    Label1_->setBuddy(GrdContrib_);
    // Columns, user, form and view are fixed at construction from the program state, so the screen
    // keeps one view for its whole life.
    Dta1_ = new GridModel(columnas(state_.gEnviadas), this);
    Dta1_->setObjectName(QStringLiteral("Dta1"));
    const std::string usuario = state_.gUsuario;
    const std::string formulario = state_.gFormulario;
    const bool enviadas = state_.gEnviadas;
    lista_ = new ListaElegible(GrdContrib_, Dta1_, [this, usuario, formulario, enviadas] {
        return S::Lista(state_.db(), usuario, formulario, enviadas);
    }, this);

    const char* captions[2] = {"&Aceptar", "&Salir"};
    for (int i = 0; i < 2; ++i) {
        CmdOpciones_[static_cast<std::size_t>(i)] = new QPushButton(QString::fromUtf8(captions[i]), this);
        CmdOpciones_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("CmdOpciones_%1").arg(i));
        CmdOpciones_[static_cast<std::size_t>(i)]->setAutoDefault(false);
        connect(CmdOpciones_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { CmdOpciones_Click(i); });
    }

    auto* frameLayout = new QVBoxLayout(fradecreg_);
    frameLayout->addWidget(Label1_);
    frameLayout->addWidget(GrdContrib_);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdOpciones_[0]);
    botones->addWidget(CmdOpciones_[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fradecreg_);
    layout->addLayout(botones);
    // Its own size, as far as the screen has room: where the columns need more, the grid
    // scrolls.
    resize(CabeEnPantalla::tamano(this, QSize(Twips::toPixelsX(8100, this), Twips::toPixelsY(4500, this))));

    connect(lista_, &ListaElegible::filaCambiada, this, [this] { GrdContrib_RowColChange(); });
    connect(lista_, &ListaElegible::elegida, this, [this] { CmdOpciones_Click(0); });
    new FormActivation(this, [this] { Form_Activate(); });

    Form_Load();
}

frmModFor::~frmModFor() = default;

void frmModFor::Form_Load()
{
    // Operation 3 turns the captions to deletion and 2 only renames the command; any other value
    // keeps "&Aceptar", which CmdOpciones_Click still takes to Modifica.
    if (state_.gOperacion == 3) {
        setWindowTitle(QString::fromUtf8(kCaptionEliminar));
        Label1_->setText(QString::fromUtf8("Seleccione la Declaración que desea eliminar :"));
        CmdOpciones_[0]->setText(QStringLiteral("&Eliminar"));
    } else if (state_.gOperacion == 2) {
        CmdOpciones_[0]->setText(QStringLiteral("&Modificar"));
    }
    HelpWindow::setHelpContextID(this, state_.gEnviadas ? 1018 : 1017);
    if (state_.gEnviadas) fradecreg_->setTitle(QStringLiteral("Declaraciones Enviadas"));
    lista_->Lee();
}

void frmModFor::Form_Activate()
{
    // While Modifica has frm746 open the whole dialog is disabled, and a disabled parent disables
    // the grid, so activations then neither reread nor refocus.
    if (!GrdContrib_->isEnabled()) return;
    guarded(messages_, windowTitle().toStdString(), [this] { lista_->Lee(); });
    GrdContrib_->setFocus(Qt::ActiveWindowFocusReason);
    if (!lista_->hayFilaActual()) return;
    escribeBarra();
}

void frmModFor::escribeBarra()
{
    // Cells go to the bar untrimmed, unlike the values copied into the program state.
    ListaElegible::escribeBarra(this, QString::fromStdString(lista_->celda(S::kRuc)),
                                QString::fromStdString(lista_->celda(S::kNombre)),
                                QString::fromStdString(lista_->celda(S::kPeriodo)),
                                QString::fromStdString(lista_->celda(S::kFormulario)));
}

void frmModFor::GrdContrib_RowColChange()
{
    if (!lista_->hayFilaActual()) return;
    escribeBarra();
    // gRuc, gPeriodo and gNombre follow the cursor on every row change, before any command is
    // pressed.
    state_.gRuc = LegacyText::Trim(lista_->celda(S::kRuc));
    state_.gPeriodo = lista_->celda(S::kPeriodo);
    state_.gNombre = LegacyText::Trim(lista_->celda(S::kNombre));
}

void frmModFor::CmdOpciones_Click(int index)
{
    guarded(messages_, windowTitle().toStdString(), [this, index] {
        if (lista_->hayFilaActual()) {
            state_.gRuc = LegacyText::Trim(lista_->celda(S::kRuc));
            state_.gPeriodo = lista_->celda(S::kPeriodo);
            state_.gNombre = LegacyText::Trim(lista_->celda(S::kNombre));
            // The correlative is copied only here, at the moment of the command; Elimina builds
            // its key with it.
            state_.gCorrel = LegacyText::Trim(lista_->celda(S::kCorrel));
        }
        if (index == 1) {
            leaving_ = true;
            // Leaving empties the status bar and the grid's model; leaving_ lets closeEvent pass
            // the close.
            ListaElegible::escribeBarra(this, {}, {}, {}, {});
            Dta1_->clear();
            ScreenFactory::unloadSelf(this);
            done(QDialog::Accepted);
            return;
        }
        if (!lista_->hayFilaActual()) return;
        // Every operation other than 3 goes to Modifica, which itself sets gOperacion to 2 for
        // frm746.
        if (state_.gOperacion != 3) Modifica();
        else Elimina();
    });
}

void frmModFor::Modifica()
{
    const int posicion = lista_->filaActual();
    state_.gOperacion = 2;
    state_.gFormCargado = false;
    // The dialog is disabled while frm746 is shown and enabled again on both paths: on failure
    // before the exception goes on to guarded's report, so a failure does not leave the chooser
    // disabled.
    setEnabled(false);
    try {
        screens_.show("frm746", true, this);
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    lista_->Lee();
    if (posicion >= 0) lista_->setFilaActual(posicion);
    GrdContrib_->setFocus();
}

void frmModFor::Elimina()
{
    const std::string titulo = windowTitle().toStdString();
    // Both questions must be accepted, an OK/Cancel warning that all the declaration's rows go and
    // then a Yes/No confirmation; any other answer deletes nothing and gives focus back to the
    // grid.
    if (messages_.show(kPreguntaEliminar, "Eliminar Formulario", MsgIcon::Exclamation, MsgButtons::OKCancel, 2) !=
        MsgAnswer::OK) {
        GrdContrib_->setFocus();
        return;
    }
    if (messages_.show(kConfirmaEliminar, titulo, MsgIcon::Question, MsgButtons::YesNo, 2) != MsgAnswer::Yes) {
        GrdContrib_->setFocus();
        return;
    }
    // RUC, period and form come from the current cells as they stand; the correlative comes from
    // the program state, set from the same row by CmdOpciones_Click just before.
    S::Clave clave{lista_->celda(S::kRuc), lista_->celda(S::kPeriodo), lista_->celda(S::kFormulario),
                   state_.gCorrel};
    S::Elimina(state_.db(), clave, state_.gEnviadas);
    // Reread so the deleted declaration leaves the grid.
    lista_->Lee();
    GrdContrib_->setFocus();
}

void frmModFor::reject() { CmdOpciones_Click(1); }

void frmModFor::closeEvent(QCloseEvent* event)
{
    // As in the sent chooser, a close not made through "&Salir" is refused and routed to it.
    if (!leaving_) {
        event->ignore();
        CmdOpciones_Click(1);
        return;
    }
    QDialog::closeEvent(event);
}
