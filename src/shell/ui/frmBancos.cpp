/*
 * Shows a modal, fixed-size grid of banks. The constructor builds a two-column model, the table
 * and the exit button, then calls Form_Load. Form_Load sizes the window, runs the query under an
 * hourglass and disables the grid when no rows came. On show, the grid gets the focus if it is
 * enabled. Every way out goes through CmdSalir_Click, which sets leaving_, empties the model,
 * unloads the screen and ends the dialog.
 */
#include "frmBancos.h"

#include "BancosQuery.h"
#include "EntryKeys.h"
#include "GridModel.h"
#include "HourglassCursor.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmBancos::frmBancos(ProgramState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmBancos"));
    setModal(true);

    GridColumn codigo;
    codigo.caption = QString::fromUtf8("Código");
    // The column widths are 900 and 5200 twips, 6100 in all, inside the 7065-twip window.
    codigo.widthTwips = 900;
    GridColumn descrip;
    descrip.caption = QString::fromUtf8("Descripción");
    descrip.widthTwips = 5200;
    Dta1_ = new GridModel({codigo, descrip}, this);
    Dta1_->setObjectName(QStringLiteral("Dta1"));

    grdBancos_ = new QTableView(this);
    grdBancos_->setObjectName(QStringLiteral("grdBancos"));
    // Each row is the font's height plus 6 pixels.
    grdBancos_->verticalHeader()->setDefaultSectionSize(grdBancos_->fontMetrics().height() + 6);
    Dta1_->applyLayout(grdBancos_);
    // The description column takes whatever width is left over.
    grdBancos_->horizontalHeader()->setStretchLastSection(true);

    CmdSalir_ = new QPushButton(QStringLiteral("&Salir"), this);
    CmdSalir_->setObjectName(QStringLiteral("CmdSalir"));
    // Not auto-default, so Enter does not press it.
    CmdSalir_->setAutoDefault(false);
    connect(CmdSalir_, &QPushButton::clicked, this, [this] { CmdSalir_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSalir_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdBancos_);
    layout->addLayout(buttons);

    Form_Load(state);
}

void frmBancos::Form_Load(ProgramState& state)
{
    resize(Twips::toPixelsX(7065, this), Twips::toPixelsY(4140, this));
    // Fixed at the size just set, so the user cannot resize the window.
    setFixedSize(size());
    // The hourglass lasts until Form_Load returns, which covers the query.
    HourglassCursor wait;
    setWindowTitle(QString::fromUtf8(kCaption));
    Dta1_->setTextRows(BancosQuery::Filas(state.db()));
    // With no rows the grid is disabled, and Form_Activate then gives it no focus.
    if (Dta1_->isEmpty()) grdBancos_->setEnabled(false);
    grdBancos_->viewport()->update();
}

void frmBancos::Form_Activate()
{
    if (grdBancos_->isEnabled()) grdBancos_->setFocus(Qt::ActiveWindowFocusReason);
}

void frmBancos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base class has shown the dialog, so the focus lands in a visible window.
    Form_Activate();
}

void frmBancos::CmdSalir_Click()
{
    // Set first, so a close that comes after this passes straight through closeEvent.
    leaving_ = true;
    Dta1_->clear();
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

void frmBancos::reject() { CmdSalir_Click(); }

void frmBancos::closeEvent(QCloseEvent* event)
{
    // A close not started by Salir is refused and redirected through it, so the model is cleared
    // and the factory is told about every exit.
    if (!leaving_) {
        event->ignore();
        CmdSalir_Click();
        return;
    }
    QDialog::closeEvent(event);
}
