#pragma once

#include "Clock.h"
#include "DatosFormulario.h"
#include "HuellaDeclaracion.h"
#include "ModifiedFlag.h"
#include "RecalculoRetenciones.h"
#include "RegisterHost.h"
#include "TablaTrabajo.h"
#include "Validacion.h"

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <optional>

class FormaDePagoZEL;
class GridModel;
class MessageService;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class ScreenFactory;
struct ProgramState;

// The declaration form 0747: identification, the four withholding registers, the debt
// with its payment and the complementary data, in the tab control SSTab1, and the
// commands "&Validar", "&Grabar", "&Salir". Opened modally through the screen factory
// ("frm746") in the mode the program state gives: new (gOperacion 1), modify (2) or sent
// view (gRegistraOrden). Creating the window is its load. Every rule and every statement
// is the declaration core's; the form copies its controls into DatosFormulario and sets
// the answers back into its controls.
//
// What the screens it opens use of it (they are shown with the form as their owner, so
// they find it by walking up from their owner):
//   - the withholding dialogs ("frm2daCateg", "frm3raCateg", "frmDiv", "frmNodomici") and
//     the import ("frmImportar"): the form is their RegisterHost. currentRegisterRow(r)
//     answers the rowid in x0747_tmp1 of the register grid's current row (the row a
//     modification changes); refreshRegister(r) rebinds the register (its rows are read
//     again from the work table) keeping the current row. The form recomputes the count
//     and total labels and the third-category boxes when the screen closes. They read
//     gModoDetalle ("0" new, "1" modify) and gTipoImporta (1-4) from the program state.
//     The register grids are named gridSegunda, gridTercera, gridDiv and GridNoDom, with
//     the column layouts of GrillasRegistros (cells by index: registerGrid/registerData).
//   - the inconsistency window ("FrmConsist"): the help context of SSTab1 (HelpWindow),
//     and gRutaReporte, which the validation sets to Mens.txt.
class frm746 : public QDialog, public RegisterHost {
    Q_OBJECT
public:
    frm746(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* owner = nullptr);
    ~frm746() override;

    // RegisterHost.
    std::optional<std::int64_t> currentRegisterRow(Registro registro) override;
    void refreshRegister(Registro registro) override;

    // Public procedures.
    void CargaIdent();
    void DesTodo();
    void CargarCab();
    // Binds one register: its rows read again from the work table; the first row current.
    void Get_Fields(Registro registro);
    // The four register buttons (index 0 new, 1 modify, 2 delete, 3 import).
    void cmdRegistro_Click(Registro registro, int index);
    // Asks and deletes the register grid's current row.
    void Elimina(Registro registro);
    // cmdGeneral: 0 "&Validar", 1 "&Grabar", 2 "&Salir".
    void cmdGeneral_Click(int index);
    // The save; answers whether it completed.
    bool GrabarForm();

    // The form's values as the validation and the save read them.
    DatosFormulario datos() const;
    bool Modificado() const { return Modificado_.value(); }

    // Controls by their names (arrays by index).
    QTabWidget* SSTab1() const { return SSTab1_; }
    QLineEdit* txtvalor(int casilla) const;
    QPushButton* cmdGeneral(int index) const { return cmdGeneral_.at(static_cast<std::size_t>(index)); }
    QPushButton* registerButton(Registro registro, int index) const;
    QTableView* registerGrid(Registro registro) const;
    GridModel* registerData(Registro registro) const;
    QLabel* countLabel(Registro registro) const;
    FormaDePagoZEL* FormaDePagoZEL1() const { return FormaDePagoZEL1_; }

    // Tests: the moment the form works at.
    void setReloj(const Clock* reloj) { reloj_ = reloj; }

    static constexpr const char* kCaption = kTituloFrm746;
    // A declaration chosen to be opened that is gone by the time the form reads it: the
    // form says so and does not open (the chooser then reads its list again).
    static constexpr const char* kYaNoExiste =
        "La declaración elegida ya no existe: otro usuario o programa la eliminó.";

public slots:
    // Escape and the window's close button go through "&Salir".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void construye();
    void construyeIdentificacion(QWidget* tab);
    void construyeRegistro(Registro registro, QWidget* tab);
    void construyeDeuda(QWidget* tab);
    void construyeComplementaria(QWidget* tab);
    QLineEdit* nuevaCasilla(int casilla, QWidget* parent);
    void conecta();
    void Form_Load();
    void LeeCasillas();
    void eligeCombos();
    // The legal representative's document types for the exercise taken, and the choice of
    // the one box 225 holds.
    void llenaTiposDocRepLegal();
    void eligeTipoDocRepLegal();

    // Handlers.
    void txtvalor_Change(int casilla);
    void txtvalor_GotFocus(int casilla);
    void txtvalor_LostFocus(int casilla);
    void mkeperiodo_Change();
    void cmbruc_Click();
    void optRectifica_Click(int index);
    void ChkRectifica_Click(int index);
    void cboTipDocRepLegal_Click();
    void CmbZona_Click();
    void SSTab1_Click(int previousTab);
    void SSTab1_GotFocus();

    void reglaDelEjercicio();
    // The rectification the controls hold, and the concepts that take a click by it and
    // the exercise taken (OfertaEjercicio).
    Rectificacion rectificacion() const;
    void habilitaConceptos();
    // The register commands the exercise taken offers (OfertaEjercicio::Comandos), of the
    // registers whose commands are active: a register its exercise closes offers neither
    // "&Nuevo" nor "Importar", by every road (typed, retyped, loaded, "Si"/"No").
    void ofreceComandos();
    void etiquetasRegistro(Registro registro);
    void Tercera_Nulo();
    // Boxes 356, 359 and 360 from the third-category rows.
    void totalesTercera();
    void avisoSinRegistros(const std::string& texto);
    void aplicaFoco(const Foco& foco);
    void setCasilla(int casilla, const std::string& texto);
    std::string casilla(int casilla) const;
    void cierra();
    void trabaja(const std::function<void()>& body);
    int indice(Registro registro) const { return static_cast<int>(registro) - 1; }

    ProgramState& state_;
    MessageService& messages_;
    ScreenFactory& screens_;
    SystemClock relojSistema_;
    const Clock* reloj_ = &relojSistema_;

    ModifiedFlag Modificado_;
    // The declaration as this form read it or last saved it (what a save must not undo
    // unasked).
    HuellaDeclaracion conocida_;
    bool CasillasCargadas_ = true;
    bool leaving_ = false;
    int tabAnterior_ = 0;
    std::array<bool, 4> refrescado_{};
    // The typed withholdings the retypes of the exercise kept, for "&Validar" to name.
    std::vector<RetencionConservada> conservadas_;

    QTabWidget* SSTab1_ = nullptr;
    // Identification.
    QGroupBox* frmBasico_ = nullptr;
    QLineEdit* txtNumRuc_ = nullptr;
    QComboBox* cmbruc_ = nullptr;
    QLineEdit* TxtRazon_ = nullptr;
    QLineEdit* txtTelefono_ = nullptr;
    QLineEdit* mkeperiodo_ = nullptr;
    QLabel* lblNorden_ = nullptr;
    QLineEdit* txtOrden_ = nullptr;
    QLabel* lblGuion_ = nullptr;
    QLineEdit* txtverifica_ = nullptr;
    QGroupBox* frmRec_ = nullptr;
    std::array<QRadioButton*, 2> optRectifica_{};
    std::array<QCheckBox*, 4> ChkRectifica_{};
    // Registers.
    std::array<QTableView*, 4> grids_{};
    std::array<GridModel*, 4> datos_{};
    std::array<QLabel*, 4> conteos_{};
    std::array<std::array<QPushButton*, 4>, 4> botones_{};
    // Per register, whether its commands are active: all until the sent view locks them;
    // once a register tab is chosen, the second and third category's only while their own
    // tab is the current one.
    std::array<bool, 4> comandosActivos_{true, true, true, true};
    QLabel* lblRetencion_2da_ = nullptr;
    QLabel* lblRetencion_3ra_ = nullptr;
    QLabel* lblRetencionRR_3ra_ = nullptr;
    QLabel* lblRetencion_Div_ = nullptr;
    // Debt.
    QGroupBox* Frame5_ = nullptr;
    QFrame* FraDeuda_1_ = nullptr;
    FormaDePagoZEL* FormaDePagoZEL1_ = nullptr;
    // Complementary data.
    QGroupBox* fraContador_ = nullptr;
    QLineEdit* TxtNombreA_ = nullptr;
    QLineEdit* TxtNombreN_ = nullptr;
    QComboBox* CmbZona_ = nullptr;
    QGroupBox* fraRepLegal_ = nullptr;
    QComboBox* cboTipDocRepLegal_ = nullptr;
    QLineEdit* txtApellidoRL_ = nullptr;
    QLineEdit* txtNombreRL_ = nullptr;
    QLabel* lblocul_ = nullptr;
    // Boxes and commands.
    std::map<int, QLineEdit*> txtvalor_;
    std::array<QPushButton*, 3> cmdGeneral_{};
};
