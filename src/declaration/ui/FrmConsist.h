#pragma once

#include "Clock.h"
#include "InconsistenciasImpresas.h"

#include <QDialog>
#include <QPointer>

class MessageService;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
struct ProgramState;

// The window of the inconsistencies found by the validation: shows the messages the
// validation wrote into gRutaReporte (Mens.txt) as it wrote them (gLineasReporte, never
// the file read again by its name), one message a line, and prints them straight to a
// printer the user picks (see InconsistenciasImpresas for the page layout). Opened
// modally by the declaration form through the screen factory ("FrmConsist"); it takes
// the help context of the form's tab control (the control named "SSTab1" of its owner)
// while it is open and gives it back when it closes.
class FrmConsist : public QDialog {
    Q_OBJECT
public:
    // Creating the window is its load.
    FrmConsist(ProgramState& state, MessageService& messages, QWidget* owner = nullptr);

    // Prints the list (the messages written, not the text box) to the printer chosen in
    // the print dialog, or to the printer set with setImpresora.
    void RepInconsist();
    // Prints the list on that printer (a printer or a PDF file). False when it failed
    // (its message has been shown).
    bool Imprime(QPrinter& printer);
    void CmdGrabar_Click();

    // Tests and tools: print to this printer without asking, at this moment.
    void setImpresora(QPrinter* printer) { impresora_ = printer; }
    void setReloj(const Clock* reloj) { reloj_ = reloj; }

    QPlainTextEdit* TxtPreliminar() const { return TxtPreliminar_; }
    QPushButton* cmdImprimir() const { return cmdImprimir_; }
    QPushButton* CmdGrabar() const { return CmdGrabar_; }

    // Draws one page of the list with its header and frame.
    static void DibujaPagina(QPainter& painter, const PaginaInconsistencias& pagina, double dpiX, double dpiY);

    static constexpr const char* kCaption = "Inconsistencias detectadas";
    static constexpr const char* kEtiqueta = "En su declaración se han detectado las siguientes inconsistencias :";

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramState& state_;
    MessageService& messages_;
    QPointer<QWidget> tabs_;
    QPlainTextEdit* TxtPreliminar_ = nullptr;
    QPushButton* cmdImprimir_ = nullptr;
    QPushButton* CmdGrabar_ = nullptr;
    QPrinter* impresora_ = nullptr;
    SystemClock relojSistema_;
    const Clock* reloj_ = &relojSistema_;
    bool leaving_ = false;
};
