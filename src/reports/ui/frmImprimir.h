#pragma once

#include "Clock.h"
#include "DeclaracionImpresa.h"
#include "ReporteDeclaracion.h"
#include "ReporteEscrito.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class BarradeEstadoZEL;
class FormActivation;
class GridModel;
class MessageService;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;
struct ProgramState;

// The print dialog: the working (or, with gEnviadas, the sent) declarations of form 0747
// that the user may see; the choice of the declaration page, its annex listings or both;
// the report registered in the spool, written, and offered through the page-range dialog.
class frmImprimir : public QDialog {
    Q_OBJECT
public:
    // The road of a written report, given by the program (the print dispatch and the
    // page-range dialog of the report screens); tests put their own in place.
    struct ViaReporte {
        // Runs the builder of the report file under the hourglass; false (its box shown)
        // when the build failed.
        std::function<bool(const std::function<void()>& construye)> ImprimeReporte;
        // The page-range dialog over the report just written (read through its open
        // file) with its page count, from which the report is previewed and printed.
        std::function<void(std::shared_ptr<const ReporteEscrito> escrito, int paginas)> MuestraRango;
    };
    // Builds the road for a dialog over `owner`.
    using CreaVia = std::function<ViaReporte(QWidget* owner)>;

    frmImprimir(ProgramState& state, MessageService& messages, CreaVia via, QWidget* parent = nullptr,
                const Clock* reloj = nullptr);
    ~frmImprimir() override;

    void Form_Activate();
    void OptImp_Click(int index);
    void CmdImprimir_Click(int index);
    void grdContrib_RowColChange();

    // The report code of the chosen option: "ZRB001" declaration, "ZRB003" annexes,
    // "ZRB004" both.
    std::string gCodRep() const;
    // The declaration last loaded for printing.
    const DeclaracionImpresa& declaracion() const { return declaracion_; }

    QTableView* grdContrib() const { return grdContrib_; }
    GridModel* Dta1() const { return Dta1_; }
    QRadioButton* OptImp(int i) const { return OptImp_.at(static_cast<size_t>(i)); }
    QCheckBox* chkAnexos(int i) const { return chkAnexos_.at(static_cast<size_t>(i)); }
    QPushButton* CmdImprimir(int i) const { return CmdImprimir_.at(static_cast<size_t>(i)); }
    QGroupBox* fraLista() const { return fraLista_; }

    static constexpr int kPreliminar = 0;
    static constexpr int kImprimir = 1;
    static constexpr int kSalir = 2;

public slots:
    // Escape and the window's close box go through "&Salir".
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void imprime(int index);
    void actualizaBarra();
    BarradeEstadoZEL* barra() const;
    void muestraError(const std::string& mensaje);

    ProgramState& state_;
    MessageService& messages_;
    SystemClock relojSistema_;
    const Clock& reloj_;
    CreaVia via_;
    DeclaracionImpresa declaracion_;

    QGroupBox* fraLista_ = nullptr;
    QTableView* grdContrib_ = nullptr;
    GridModel* Dta1_ = nullptr;
    std::array<QRadioButton*, 3> OptImp_{};
    std::array<QCheckBox*, 4> chkAnexos_{};
    std::array<QPushButton*, 3> CmdImprimir_{};
    FormActivation* activation_ = nullptr;
    bool leaving_ = false;
};
