/*
 * Runs the modal print dialog. It shows a grid of declarations read from the database for the
 * current user and form, a choice of declaration, annexes or both, and buttons to preview, print
 * or leave. Moving to a row copies its RUC, period and name into the shared ProgramState and the
 * parent's status bar. Preliminar and Imprimir both go through imprime. It loads the chosen
 * declaration, asks ReporteDeclaracion whether it can be built, writes and registers the report
 * through the injected ViaReporte, and passes the report and its page count to the range dialog.
 * Salir, Escape and the close box all end in CmdImprimir_Click(kSalir), which sets leaving_ so
 * that closeEvent lets the close through.
 */
#include "frmImprimir.h"

#include "BarradeEstadoZEL.h"
#include "CabeEnPantalla.h"
#include "EntryKeys.h"
#include "FormActivation.h"
#include "FuncionesComunes.h"
#include "GridModel.h"
#include "HourglassCursor.h"
#include "ImpLinea.h"
#include "LegacyText.h"
#include "MensajesReporte.h"
#include "MessageService.h"
#include "PaginasReporte.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"
#include "guarded.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Columns of the list, in the order of the list's rows (see DeclaracionImpresa.h).
enum Columna { Ruc = 0, Nombre, Periodo, Periodof, Formulario, Norden, FecEnvio, Control, Correl, Estado, Rectifica };

// The indexes of the Columna enum address these entries (c[Rectifica], storedText(fila, Ruc)…), so
// the order here must match it. For sent lists, enviadas shows Norden, FecEnvio and Control, hides
// Rectifica and narrows Razón Social from 4000 to 3300 twips.
std::vector<GridColumn> columnas(bool enviadas)
{
    auto col = [](const char* caption, bool hidden, int width = 0) {
        GridColumn c;
        c.caption = QString::fromUtf8(caption);
        c.hidden = hidden;
        c.widthTwips = width;
        return c;
    };
    std::vector<GridColumn> c{
        col("RUC", false, 1500),
        col("Razón Social", false, enviadas ? 3300 : 4000),
        col("Periodo", true),
        col("Periodo", false, 1000),
        col("Formulario", false, 1100),
        col("Norden", !enviadas, 1000),
        col("Fec. envio", !enviadas, 1100),
        col("Número de control", !enviadas, 1500),
        col("Corr", true),
        col("Estado", true),
        col("Rectifica", enviadas, 900),
    };
    // Rectifica holds "1" or "0" and shows them as SI and NO.
    c[Rectifica].valueItems = {{"1", QStringLiteral("SI"), {}}, {"0", QStringLiteral("NO"), {}}};
    c[Norden].widest = QStringLiteral("00000000");
    c[FecEnvio].widest = QStringLiteral("00/00/0000");
    return c;
}

constexpr const char* kTituloError = "Error";

} // namespace

// relojSistema_ is declared before reloj_, so the fallback clock exists when reloj_ binds to it
// because no clock was passed.
frmImprimir::frmImprimir(ProgramState& state, MessageService& messages, CreaVia via, QWidget* parent,
                         const Clock* reloj)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      messages_(messages), reloj_(reloj ? *reloj : relojSistema_), via_(std::move(via))
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmImprimir"));
    setModal(true);

    fraLista_ = new QGroupBox(QStringLiteral("Declaraciones registradas"), this);
    fraLista_->setObjectName(QStringLiteral("fraLista"));
    // Which columns show is fixed here by gEnviadas as it stands when the dialog is built.
    Dta1_ = new GridModel(columnas(state_.gEnviadas), this);
    Dta1_->setObjectName(QStringLiteral("Dta1"));
    grdContrib_ = new QTableView(fraLista_);
    grdContrib_->setObjectName(QStringLiteral("grdContrib"));
    grdContrib_->verticalHeader()->setDefaultSectionSize(grdContrib_->fontMetrics().height() + 6);
    Dta1_->applyLayout(grdContrib_);
    // Return and Enter on the grid are caught in eventFilter and start a preview.
    grdContrib_->installEventFilter(this);
    auto* listaLayout = new QVBoxLayout(fraLista_);
    listaLayout->addWidget(grdContrib_);

    auto* fraOpciones = new QGroupBox(QStringLiteral("Opciones"), this);
    fraOpciones->setObjectName(QStringLiteral("fraOpciones"));
    auto* opcionesLayout = new QVBoxLayout(fraOpciones);
    const char* opciones[] = {"Declaración", "Anexos", "Declaración y anexos"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(opciones[i]), fraOpciones);
        o->setObjectName(QStringLiteral("OptImp_%1").arg(i));
        // A click routes the button's index to OptImp_Click, which also enables or clears the
        // annex boxes.
        connect(o, &QRadioButton::clicked, this, [this, i] { OptImp_Click(i); });
        opcionesLayout->addWidget(o);
        OptImp_[static_cast<size_t>(i)] = o;
    }
    // Declaración starts chosen, which is why every annex box below starts disabled.
    OptImp_[0]->setChecked(true);

    auto* fraAnexos = new QGroupBox(QStringLiteral("Anexos"), this);
    fraAnexos->setObjectName(QStringLiteral("fraAnexos"));
    auto* anexosLayout = new QVBoxLayout(fraAnexos);
    const char* anexos[] = {"Retenciones de 2da. Categoría", "Retenciones de 3ra. Categoría",
                            "Retenciones de dividendos", "Otras Rentas y/o Pérdidas Atribuidas"};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(anexos[i]), fraAnexos);
        c->setObjectName(QStringLiteral("chkAnexos_%1").arg(i));
        c->setEnabled(false);
        anexosLayout->addWidget(c);
        chkAnexos_[static_cast<size_t>(i)] = c;
    }

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    const char* textos[] = {"&Preliminar", "&Imprimir", "&Salir"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(textos[i]), this);
        b->setObjectName(QStringLiteral("CmdImprimir_%1").arg(i));
        // With no auto-default button, Enter in the grid reaches eventFilter and is not taken by a
        // button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { CmdImprimir_Click(i); });
        botones->addWidget(b);
        CmdImprimir_[static_cast<size_t>(i)] = b;
    }

    auto* abajo = new QHBoxLayout;
    abajo->addWidget(fraOpciones);
    abajo->addWidget(fraAnexos, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraLista_, 1);
    layout->addLayout(abajo);
    layout->addLayout(botones);

    connect(grdContrib_, &QTableView::doubleClicked, this, [this] { CmdImprimir_Click(kPreliminar); });
    // This is connected only when the view has a selection model. Row changes run inside guarded
    // with the window title.
    if (auto* seleccion = grdContrib_->selectionModel())
        connect(seleccion, &QItemSelectionModel::currentRowChanged, this,
                [this] { guarded(messages_, windowTitle().toStdString(), [this] { grdContrib_RowColChange(); }); });
    activation_ = new FormActivation(this, [this] { Form_Activate(); });

    // Form_Load runs last because it fills Dta1_ and may disable grdContrib_, both of which must
    // already exist.
    Form_Load();
}

frmImprimir::~frmImprimir() = default;

void frmImprimir::Form_Load()
{
    // Its own size, grown only where the font needs more room for the controls, as far as
    // the screen has room: where the list's columns need more, the list scrolls.
    setFixedSize(CabeEnPantalla::tamano(this, QSize(Twips::toPixelsX(8130, this), Twips::toPixelsY(5265, this)).expandedTo(minimumSizeHint())));
    if (state_.gEnviadas) {
        setWindowTitle(QStringLiteral("Imprimir"));
        fraLista_->setTitle(QStringLiteral("Declaraciones Enviadas"));
    } else {
        setWindowTitle(QStringLiteral("Imprimir "));
    }
    // The hourglass lasts until Form_Load returns, which covers the database read.
    HourglassCursor espera;
    Dta1_->setRows(ListaDeclaracionesImpresion(state_.db(), state_.gUsuario, state_.gFormulario, state_.gEnviadas));
    // With no rows the grid is disabled, so Form_Activate neither focuses it nor fills the status
    // bar.
    if (Dta1_->isEmpty()) grdContrib_->setEnabled(false);
}

void frmImprimir::Form_Activate()
{
    if (!grdContrib_->isEnabled()) return;
    grdContrib_->setFocus(Qt::ActiveWindowFocusReason);
    actualizaBarra();
}

BarradeEstadoZEL* frmImprimir::barra() const
{
    // The status bar is looked up among the parent's descendants. A dialog with no parent has
    // none.
    return parentWidget() ? parentWidget()->findChild<BarradeEstadoZEL*>() : nullptr;
}

void frmImprimir::actualizaBarra()
{
    BarradeEstadoZEL* b = barra();
    // The bar is left untouched when there is no bar or no current row.
    if (!b || Dta1_->currentRow(grdContrib_) < 0) return;
    b->setNumdoc(Dta1_->currentText(grdContrib_, Ruc));
    b->setRazonsocial(Dta1_->currentText(grdContrib_, Nombre));
    b->setPeriodo_ejercicio(Dta1_->currentText(grdContrib_, Periodof));
    b->setFormulario(Dta1_->currentText(grdContrib_, Formulario));
}

void frmImprimir::grdContrib_RowColChange()
{
    if (Dta1_->currentRow(grdContrib_) < 0) return;
    actualizaBarra();
    // These are the stored values, not the shown ones. RUC and name are trimmed, but the period is
    // kept as stored.
    state_.gRuc = LegacyText::Trim(Dta1_->currentStoredText(grdContrib_, Ruc));
    state_.gPeriodo = Dta1_->currentStoredText(grdContrib_, Periodo);
    state_.gNombre = LegacyText::Trim(Dta1_->currentStoredText(grdContrib_, Nombre));
}

void frmImprimir::OptImp_Click(int index)
{
    // The button is checked here as well, so calls made from code behave like a click.
    OptImp_.at(static_cast<size_t>(index))->setChecked(true);
    for (QCheckBox* c : chkAnexos_) {
        // Choosing Declaración unticks and disables every annex. The other two options only enable
        // the boxes and keep earlier ticks.
        if (index == OpcionesImpresion::kDeclaracion) c->setChecked(false);
        c->setEnabled(index != OpcionesImpresion::kDeclaracion);
    }
}

std::string frmImprimir::gCodRep() const
{
    // Radio 1 is tested before radio 2. Any other state, including none checked, gives the
    // declaration code.
    if (OptImp_[1]->isChecked()) return "ZRB003";
    if (OptImp_[2]->isChecked()) return "ZRB004";
    return "ZRB001";
}

void frmImprimir::muestraError(const std::string& mensaje)
{
    // Errors go through gFunciones when the program has one, otherwise to the message service with
    // a critical icon.
    if (state_.gFunciones)
        state_.gFunciones->MuestraMensaje(mensaje, kTituloError, 1, 1, 1);
    else
        messages_.show(mensaje, kTituloError, MsgIcon::Critical);
}

void frmImprimir::CmdImprimir_Click(int index)
{
    guarded(messages_, windowTitle().toStdString(), [&] {
        // leaving_ is set before done() so the close that follows passes closeEvent. Preliminar
        // and Imprimir both fall through to imprime.
        if (index == kSalir) {
            leaving_ = true;
            Dta1_->clear();
            ScreenFactory::unloadSelf(this);
            done(QDialog::Accepted);
            return;
        }
        imprime(index);
    });
}

void frmImprimir::imprime(int /*index: "&Imprimir" does what "&Preliminar" does*/)
{
    OpcionesImpresion opciones;
    // Radio 1 gives option 1 and radio 2 gives option 2; anything else is 0. For example, choosing
    // Anexos with no box ticked stops at the message below, before anything is loaded.
    opciones.opcion = OptImp_[1]->isChecked() ? 1 : OptImp_[2]->isChecked() ? 2 : 0;
    for (int i = 0; i < 4; ++i) opciones.chkAnexos[static_cast<size_t>(i)] = chkAnexos_[static_cast<size_t>(i)]->isChecked();
    if (opciones.opcion == OpcionesImpresion::kAnexos &&
        std::none_of(opciones.chkAnexos.begin(), opciones.chkAnexos.end(), [](bool b) { return b; })) {
        muestraError("Debe seleccionar algún anexo");
        return;
    }
    const int fila = Dta1_->currentRow(grdContrib_);
    // There is no message when the list is empty or no row is current.
    if (Dta1_->isEmpty() || fila < 0) return;

    // The chosen row.
    state_.gRuc = Dta1_->storedText(fila, Ruc);
    state_.gPeriodo = Dta1_->storedText(fila, Periodo);
    state_.gNombre = Dta1_->storedText(fila, Nombre);
    state_.gCorrel = Dta1_->storedText(fila, Correl);
    state_.gNorden = Dta1_->storedText(fila, Norden);
    state_.gControl = Dta1_->storedText(fila, Control);
    // Unlike grdContrib_RowColChange, these are copied untrimmed. Every key field of declaracion_
    // is set before CargarCasillas is given the database.
    declaracion_.gRuc = state_.gRuc;
    declaracion_.gPeriodo = state_.gPeriodo;
    declaracion_.gNombre = state_.gNombre;
    declaracion_.gCorrel = state_.gCorrel;
    declaracion_.gNorden = state_.gNorden;
    declaracion_.gControl = state_.gControl;
    declaracion_.gFormulario = state_.gFormulario;
    declaracion_.gEnviadas = state_.gEnviadas;
    declaracion_.CargarCasillas(state_.db());

    // A report refused for a register without rows registers nothing.
    ReporteDeclaracion reporte(state_.db(), declaracion_, opciones);
    // rechazo() holds a reason only when the report cannot be built. It is shown and nothing is
    // written.
    if (const auto motivo = reporte.rechazo()) {
        muestraError(*motivo);
        return;
    }

    // Written aside, then registered under its number: what is counted and shown is read
    // through the file written, never by its name.
    const ViaReporte via = via_(this);
    std::shared_ptr<const ReporteEscrito> escrito;
    // escrito is set only inside the builder, and a false return leaves before it is used. With
    // gRptDir "dir" and a report named "a.txt", gRutaReporte becomes "dir/a.txt".
    if (!via.ImprimeReporte([&] {
            escrito = ReporteEscrito::registra(state_.db(), reloj_, state_.gUsuario, state_.gRptDir, gCodRep(), 6,
                                               LegacyText::Trim(state_.gRuc),
                                               [&](ImpLinea& out) { reporte.escribe(out); });
            state_.gRutaReporte = state_.gRptDir + "/" + escrito->nombre();
        }))
        return;

    // The count the range is chosen in: the pages of the report that hold something. A
    // report changed already by another program is named in the box, and not offered.
    int paginas = 0;
    // When the report was changed, the message uses the report-print title and the dialog stays
    // open with no range offered.
    try {
        paginas = escrito->paginas()->totalPaginas();
    } catch (const ReporteCambiado& e) {
        messages_.show(e.what(), MensajesReporte::kTituloImpresion, MsgIcon::Critical);
        return;
    }
    via.MuestraRango(escrito, paginas);

    // The report stays in the spool; the dialog has done its work.
    leaving_ = true;
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

bool frmImprimir::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are taken. Return and Enter preview and are consumed, and every
    // other event goes to the default handling.
    if (watched == grdContrib_ && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmdImprimir_Click(kPreliminar);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape goes to the Salir path, so the list is cleared and the screen unloaded exactly as with
// the button.
void frmImprimir::reject() { CmdImprimir_Click(kSalir); }

void frmImprimir::closeEvent(QCloseEvent* event)
{
    // Until Salir has run, a close is ignored and sent to Salir, which sets leaving_ and ends the
    // dialog itself.
    if (!leaving_) {
        event->ignore();
        CmdImprimir_Click(kSalir);
        return;
    }
    QDialog::closeEvent(event);
}
