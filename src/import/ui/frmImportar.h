#pragma once

#include "Clock.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
struct ProgramState;
struct RegistroAnexo;
struct ProgresoImportacion;
class MessageService;
class ReporteEscrito;

// The import dialog of a register's annex file (gTipoImporta 1 to 4, set by the
// declaration form). The folder that holds the file is chosen with a folder box and
// its chooser; the file list shows the one file the import reads, named gFormulario &
// gPeriodo & gRuc & the register's extension (found whatever its case). Aceptar runs the
// import, with the progress bar and the two counts moving; after a run that saved rows
// the form's register is refreshed; a run that refused lines asks what to do with its
// error report (frmMensaje). The dialog stays open until "&Salir"; it answers 1 when
// some run saved rows, else 0.
class frmImportar : public QDialog {
    Q_OBJECT
public:
    // Shows the error report just registered and written (read through its open file):
    // with vistaPrevia in the preview, else printed without it. Empty: the report
    // dispatch's preview and printing.
    using MuestraReporte = std::function<void(QWidget* owner, const ReporteEscrito& reporte, bool vistaPrevia)>;

    frmImportar(ProgramState& state, MuestraReporte muestraReporte, QWidget* parent = nullptr);

    // The folder box (what the folder list showed).
    void setCarpeta(const QString& carpeta);
    QString carpeta() const;
    // The clock of the error reports' date and time (tests).
    void setReloj(const Clock& reloj) { reloj_ = &reloj; }
    // The result dialog is shown through this function (tests answer it); by default
    // frmMensaje is shown modally. It gets the Tag and answers the choice 1, 2 or 3.
    void setPreguntaResultado(std::function<int(const QString& tag)> pregunta) { pregunta_ = std::move(pregunta); }

    static constexpr const char* kCaption = "Importar";

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void aceptar();
    void salir();
    void muestraArchivo();
    void corriendo(bool si);
    void avance(const ProgresoImportacion& p, bool forzado);
    // The error report of the run's error log (its bytes as the run wrote them).
    void reporteErrores(const std::string& errores);
    MessageService& mensajes();

    ProgramState& state_;
    MuestraReporte muestraReporte_;
    const RegistroAnexo* registro_;
    SystemClock relojSistema_;
    const Clock* reloj_ = &relojSistema_;
    std::function<int(const QString&)> pregunta_;
    bool corriendo_ = false;
    bool guardoFilas_ = false;
    qint64 ultimoAvance_ = 0;

    std::array<QLabel*, 6> Label1_{};
    QFrame* Frame2_;
    QFrame* Frame1_;
    QLineEdit* dirDirectorios_;
    QPushButton* cmdCarpeta_;
    QListWidget* flListaFiles_;
    QLabel* lblTransferidos_;
    QLabel* lblRechazados_;
    QProgressBar* pgbCarga_;
    QLabel* lblInfo_;
    std::array<QPushButton*, 2> cmdAccion_{};
};
