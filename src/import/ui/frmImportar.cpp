/*
 * Builds the import dialog in twip coordinates converted to pixels and runs one import per
 * Aceptar. Each change of the folder box relists the expected annex file through muestraArchivo.
 * aceptar runs ImportacionAnexo with avance as its progress callback, locks the controls through
 * corriendo while it works, refreshes the nearest RegisterHost ancestor when rows were saved and,
 * after a complete run with refusals, hands the error log to reporteErrores. Every way of closing
 * goes through salir, which refuses while a run is active and answers whether any run saved rows.
 */
#include "frmImportar.h"

#include "FuncionesComunes.h"
#include "EntryKeys.h"
#include "HelpWindow.h"
#include "HourglassCursor.h"
#include "ImportacionAnexo.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "RegistroAnexo.h"
#include "ReporteErroresImportacion.h"
#include "Reportes.h"
#include "ScreenFactory.h"
#include "Twips.h"
#include "frmMensaje.h"
#include "guarded.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Initial count texts, shown again after a run whose pre-check failed.
const QString kTransferidosInicial = QStringLiteral("0          Registros Transferidos");
const QString kRechazadosInicial = QStringLiteral("0          Registros Rechazados");
// The dialog repaints and its counts move at most this often while a run works.
constexpr qint64 kIntervaloAvanceMs = 50;

QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// registro_ is looked up once from gTipoImporta; every use either checks it for null or follows
// such a check.
frmImportar::frmImportar(ProgramState& state, MuestraReporte muestraReporte, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      muestraReporte_(std::move(muestraReporte)), registro_(registroAnexo(state.gTipoImporta))
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmImportar"));
    setModal(true);
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(Twips::toPixelsX(5700, this), Twips::toPixelsY(4380, this));
    const auto place = [this](QWidget* w, int x, int y, int ancho, int alto) {
        w->setGeometry(Twips::toPixelsX(x, this), Twips::toPixelsY(y, this), Twips::toPixelsX(ancho, this),
                       Twips::toPixelsY(alto, this));
    };
    // Each label is kept in Label1_ under its index; indices 0, 1 and 4 are used here.
    const auto etiqueta = [this](int i, const char* texto, QWidget* padre) {
        auto* l = new QLabel(QString::fromUtf8(texto), padre);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1_[static_cast<std::size_t>(i)] = l;
        return l;
    };

    auto* titulo = etiqueta(1, "Seleccione la unidad y el directorio desde el que desea importar la información :", this);
    titulo->setWordWrap(true);
    place(titulo, 180, 60, 5325, 450);

    Frame2_ = new QFrame(this);
    Frame2_->setObjectName(QStringLiteral("Frame2"));
    Frame2_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(Frame2_, 60, 540, 5535, 3255);

    auto* directorios = etiqueta(4, "&Directorios :", Frame2_);
    place(directorios, 120, 180, 3000, 225);
    dirDirectorios_ = new QLineEdit(Frame2_);
    dirDirectorios_->setObjectName(QStringLiteral("dirDirectorios"));
    place(dirDirectorios_, 120, 420, 4875, 315);
    directorios->setBuddy(dirDirectorios_);
    // The folder is typed or chosen with "...", never pasted, as in every box of the module.
    EntryKeys::blockPaste(dirDirectorios_);
    cmdCarpeta_ = new QPushButton(QStringLiteral("..."), Frame2_);
    cmdCarpeta_->setObjectName(QStringLiteral("cmdCarpeta"));
    cmdCarpeta_->setAutoDefault(false);
    place(cmdCarpeta_, 5040, 420, 375, 315);

    // The file list only shows the file and never takes the focus, so its caption claims
    // no access key: Alt+A belongs to "&Aceptar" alone. The letter keeps its underline.
    auto* archivos = etiqueta(0, "", Frame2_);
    archivos->setTextFormat(Qt::RichText);
    archivos->setText(QStringLiteral("<u>A</u>rchivos a Importar :"));
    place(archivos, 120, 900, 3000, 225);
    flListaFiles_ = new QListWidget(Frame2_);
    flListaFiles_->setObjectName(QStringLiteral("flListaFiles"));
    flListaFiles_->setEnabled(false);
    place(flListaFiles_, 120, 1140, 5295, 555);

    Frame1_ = new QFrame(Frame2_);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    place(Frame1_, 60, 1740, 5415, 720);
    pgbCarga_ = new QProgressBar(Frame1_);
    pgbCarga_->setObjectName(QStringLiteral("pgbCarga"));
    pgbCarga_->setTextVisible(false);
    place(pgbCarga_, 60, 60, 5115, 300);
    lblInfo_ = new QLabel(Frame1_);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    place(lblInfo_, 120, 420, 5115, 225);
    // The progress frame is hidden until corriendo(true) shows it.
    Frame1_->hide();

    lblTransferidos_ = new QLabel(kTransferidosInicial, Frame2_);
    lblTransferidos_->setObjectName(QStringLiteral("lblTransferidos"));
    place(lblTransferidos_, 120, 2520, 2775, 255);
    lblRechazados_ = new QLabel(kRechazadosInicial, Frame2_);
    lblRechazados_->setObjectName(QStringLiteral("lblRechazados"));
    place(lblRechazados_, 120, 2880, 2655, 255);

    const char* botones[] = {"&Aceptar", "&Salir"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(botones[i]), this);
        b->setObjectName(QStringLiteral("cmdAccion_%1").arg(i));
        // The buttons sit at 2160 and 3900 twips, 1740 apart.
        place(b, 2160 + 1740 * i, 3900, 1620, 375);
        cmdAccion_[static_cast<std::size_t>(i)] = b;
    }
    // Enter runs the import; Salir never becomes the default by focus.
    cmdAccion_[0]->setDefault(true);
    cmdAccion_[1]->setAutoDefault(false);

    connect(cmdAccion_[0], &QPushButton::clicked, this, [this] { guarded(mensajes(), kCaption, [this] { aceptar(); }); });
    connect(cmdAccion_[1], &QPushButton::clicked, this, [this] { salir(); });
    // Every text change relists the file, including the change made by setCarpeta.
    connect(dirDirectorios_, &QLineEdit::textChanged, this, [this] { muestraArchivo(); });
    connect(cmdCarpeta_, &QPushButton::clicked, this, [this] {
        // The chooser opens at the current folder; cancelling answers empty and leaves the box
        // unchanged.
        const QString elegida = QFileDialog::getExistingDirectory(this, QString::fromUtf8("Directorios"), carpeta());
        if (!elegida.isEmpty()) setCarpeta(elegida);
    });

    if (registro_) HelpWindow::setHelpContextID(this, registro_->ayuda);
    // The folder the dialog starts in: the integrator's folder.
    setCarpeta(q(state_.gSysPath));
}

MessageService& frmImportar::mensajes() { return state_.gFunciones->mensajes(); }

void frmImportar::setCarpeta(const QString& carpeta) { dirDirectorios_->setText(carpeta); }

QString frmImportar::carpeta() const { return dirDirectorios_->text(); }

void frmImportar::muestraArchivo()
{
    // Cleared first so a name from the previous folder never remains listed.
    flListaFiles_->clear();
    if (!registro_ || carpeta().isEmpty()) return;
    const std::string nombre = state_.gFormulario + state_.gPeriodo + state_.gRuc + registro_->extension;
    // A composed name that is not a plain file name is never looked up.
    if (!Paths::isPlainFileName(nombre)) return;
    const auto ruta = Paths::resolve(std::filesystem::path(carpeta().toStdString()) / nombre);
    // The listed name is taken from the resolved path and shown only for a regular file.
    if (std::filesystem::is_regular_file(ruta)) flListaFiles_->addItem(QString::fromStdString(ruta.filename().string()));
}

void frmImportar::corriendo(bool si)
{
    // corriendo_ makes salir refuse while a run is active; the box, chooser and both buttons are
    // disabled for the run.
    corriendo_ = si;
    dirDirectorios_->setEnabled(!si);
    cmdCarpeta_->setEnabled(!si);
    cmdAccion_[0]->setEnabled(!si);
    cmdAccion_[1]->setEnabled(!si);
    Frame1_->setVisible(si);
}

void frmImportar::avance(const ProgresoImportacion& p, bool forzado)
{
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
    // Unforced updates closer than 50 ms to the last one are dropped; forced ones always show.
    if (!forzado && ahora - ultimoAvance_ < kIntervaloAvanceMs) return;
    ultimoAvance_ = ahora;
    if (p.revision) {
        // The pre-scan counts nothing: the dialog only repaints.
        QApplication::processEvents();
        return;
    }
    // The bar counts in bytes; a file beyond the bar's range is shown in proportion.
    const double escala = p.maximo > 1'000'000'000 ? 1'000'000'000.0 / static_cast<double>(p.maximo) : 1.0;
    pgbCarga_->setMaximum(static_cast<int>(static_cast<double>(p.maximo) * escala));
    pgbCarga_->setValue(static_cast<int>(static_cast<double>(p.valor) * escala));
    lblTransferidos_->setText(QString::number(p.transferidos) + QStringLiteral(" Transferidos"));
    lblRechazados_->setText(QString::number(p.rechazados) + QStringLiteral(" Rechazados"));
    QApplication::processEvents();
}

void frmImportar::aceptar()
{
    if (!registro_) return;
    const std::string carpeta = this->carpeta().toStdString();
    // An empty folder box or one that ExisteArchivo rejects stops with a critical message before
    // any run.
    if (carpeta.empty() || !FuncionesComunes::ExisteArchivo(carpeta)) {
        mensajes().show("No existe ningún archivo para Importar", kCaption, MsgIcon::Critical);
        return;
    }
    ImportacionAnexo run(state_, mensajes(), *registro_);
    ResultadoImportacion r;
    {
        corriendo(true);
        lblInfo_->setText(q(registro_->textoCarga));
        pgbCarga_->setValue(0);
        // Zeroed so the first update of the run is never throttled.
        ultimoAvance_ = 0;
        // The destructor unlocks the controls when the block ends, also when ejecuta throws.
        struct Restaura {
            frmImportar* f;
            ~Restaura() { f->corriendo(false); }
        } restaura{this};
        HourglassCursor espera;
        r = run.ejecuta(carpeta,
                        [this](const ProgresoImportacion& p) { avance(p, !p.revision && p.valor == p.maximo); });
        // The result's counts are written last, whatever updates the throttle dropped.
        lblTransferidos_->setText(QString::number(r.transferidos) + QStringLiteral(" Transferidos"));
        lblRechazados_->setText(QString::number(r.rechazados) + QStringLiteral(" Rechazados"));
    }
    if (r.fin == ResultadoImportacion::Fin::PrevioFallido) {
        lblTransferidos_->setText(kTransferidosInicial);
        lblRechazados_->setText(kRechazadosInicial);
    }
    // Every saved row shows in the form's register, also after an early stop.
    if (r.transferidos > 0) {
        guardoFilas_ = true;
        // Walks up the parent chain to the first RegisterHost and refreshes only that one.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* host = dynamic_cast<RegisterHost*>(w)) {
                host->refreshRegister(static_cast<Registro>(registro_->tipoImporta));
                break;
            }
    }
    // Only a complete run reports: with refusals the error report, otherwise the transferred
    // message.
    if (r.fin != ResultadoImportacion::Fin::Completa) return;
    if (r.rechazados > 0)
        reporteErrores(r.errores);
    else
        mensajes().show("Archivo : " + r.archivo.string() + " transferido", "Mensaje", MsgIcon::Information);
}

void frmImportar::reporteErrores(const std::string& errores)
{
    const QString tag = q(registro_->etiqueta);
    // Choice 3 unless answered; pregunta_ replaces the modal frmMensaje when set.
    int opcion = 3;
    if (pregunta_) {
        opcion = pregunta_(tag);
    } else {
        frmMensaje dialogo(this);
        dialogo.setTag(tag);
        opcion = dialogo.exec();
    }
    state_.gOpcionMensaje = opcion;
    // Registered and written whatever the choice; shown or printed as chosen.
    Reportes reportes(state_, mensajes(), this);
    std::shared_ptr<const ReporteEscrito> reporte;
    // The report is registered and written inside ImprimeReporte's callback; reporte is only
    // dereferenced after escrito confirms that callback ran to the end.
    const bool escrito = reportes.ImprimeReporte([&] {
        reporte = ReporteErroresImportacion::registra(
            state_.db(), *reloj_, state_.gUsuario, state_.gRptDir, errores,
            {registro_->codRep, registro_->tituloReporte, state_.gRuc, state_.gNombre, state_.gPeriodo});
    });
    // Choice 3 keeps the written report without showing it; choice 1 previews ("Vprevia"), any
    // other prints ("xx").
    if (!escrito || opcion == 3) return;
    if (muestraReporte_)
        muestraReporte_(this, *reporte, opcion == 1);
    else
        reportes.MuestraReporte(*reporte, opcion == 1 ? "Vprevia" : "xx");
}

void frmImportar::salir()
{
    // Ignored while a run is active, whichever way the close was asked for.
    if (corriendo_) return;
    ScreenFactory::unloadSelf(this);
    // Answers 1 when any run in this dialog saved rows, else 0.
    done(guardoFilas_ ? 1 : 0);
}

// Escape and other rejections go through salir, so they also wait for a run to end.
void frmImportar::reject() { salir(); }

void frmImportar::closeEvent(QCloseEvent* event)
{
    // The close is refused here; salir decides and closes the dialog through done.
    event->ignore();
    salir();
}
