#pragma once

#include "ComportamientoRegistro.h"
#include "DescripcionRegistro.h"
#include "EntryKeys.h"
#include "GrabaRetencion.h"
#include "ModifiedFlag.h"
#include "ValidacionFila.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FuncionesComunes;
class MessageService;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class RegisterHost;
struct ProgramState;

// The withholding dialog of one register ("frm2daCateg", "frm3raCateg", "frmDiv",
// "frmNodomici"), built from the register's description: the withheld person's
// document, person type, domicile and name, the register's amounts and their computed
// withholdings. In new mode it saves one person after another into the work table; in
// modify mode it changes the amounts of the register grid's current row and closes.
// Each opening loads the window anew; the remembered amount values (ValorInicial) live
// in Miembros, which the program keeps from one opening to the next.
class DialogoRetencion : public QDialog {
    Q_OBJECT
public:
    struct Miembros {
        std::vector<double> ValorInicial;
    };

    DialogoRetencion(const DescripcionRegistro& descripcion, ProgramState& state,
                     std::shared_ptr<Miembros> miembros, QWidget* owner = nullptr);
    ~DialogoRetencion() override;

    // Public procedures of the dialog.
    ResultadoGrabacion Graba();
    void Limpia_variables();
    void Modifica();
    // The withholding of the first pair (Calcula_Retencion) and of the redeemed income
    // (Calcula_RetencionRR); nullopt when a rate it needs is missing.
    std::optional<double> Calcula_Retencion() const;
    std::optional<double> Calcula_RetencionRR() const;

    // "&Grabar" (0) and "&Salir" (1).
    void cmdBoton_Click(int index);

    const DescripcionRegistro& descripcion() const { return descripcion_; }
    bool Modificado() const { return Modificado_.value(); }
    bool Limpiado() const { return Limpiado_; }

public slots:
    // Escape presses nothing: the dialog has no cancel button.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window.
    void construye();
    QLineEdit* nuevaCaja(const char* nombre, int largo);
    QRadioButton* nuevaOpcion(QButtonGroup* grupo, const char* nombre, int indice, const QString& texto);
    void conecta();
    void ajustaTamano();
    void guardaFocoDeOpcion(QButtonGroup* grupo, const std::function<void()>& reaccion);

    void Form_Load();
    void Form_Activate();
    void cierra();

    // Reactions of the controls (run also when code sets them).
    void optTipoDoc_Click(int index);
    void cboCodDoc_Click();
    void TxtNumDoc_Change();
    void optDesc_Click(int index);
    void OptDom_Click(int index);
    void OptPer_Click(int index);
    void CboTipoRenta_1_Click();
    void CboTipoRenta_Click();
    bool Valida_TipoRenta();
    bool Valida_TipoRenta_1();

    // Amount boxes, by index in the description.
    void montoGotFocus(int i);
    void montoLostFocus(int i);
    void montoChange(int i);
    EntryKeys::KeyVerdict montoKeyPress(int i, int codigo);
    void escribeRetencion(int w);            // the computation of box w into it, as plain text
    std::optional<double> calcula(int w) const;

    // Keys of the entry boxes: the character the box takes (0 none).
    EntryKeys::KeyVerdict teclaEntrada(QObject* caja, int codigo);
    // The one key filter of the dialog's controls (the amounts, the boxes, the lists and
    // the option buttons): typed characters and Enter.
    void filtraTeclas(QWidget* control);
    void teclaEnter(QObject* control);

    // Options and lists set from code.
    void elige(QRadioButton* opcion);
    static void ninguna(QButtonGroup* grupo);
    void sinItem(QComboBox* lista);
    void fijaAnchoCombo(QComboBox* lista, int caracteres);

    // Focus: moved only to a control that can take it now; Enter's Tab is queued.
    bool puedeEnfocar(const QWidget* control) const;
    void enfoca(QWidget* control);
    void EnviaTab();
    QWidget* siguienteParada(QWidget* desde, bool adelante) const;
    QWidget* parada(const std::string& nombre) const;
    QWidget* controlDeNombre(const std::string& nombre) const;

    EntradaDialogo entrada() const;
    EntradaCalculo entradaCalculo(int monto) const;
    bool visible(const QWidget* control) const;
    void grisa(QWidget* control, bool gris);
    void muestraTasasFaltantes();

    const DescripcionRegistro& descripcion_;
    const ComportamientoRegistro& comportamiento_;
    ProgramState& state_;
    FuncionesComunes& funciones_;
    MessageService& mensajes_;
    std::shared_ptr<Miembros> miembros_;
    RegisterHost* host_ = nullptr;
    Tasas tasas_;

    ModifiedFlag Modificado_;
    bool Limpiado_ = false;
    bool activado_ = false;
    bool cerrando_ = false;
    int largoTipoDoc_ = 8;                 // length of the chosen document type (0 none)
    std::vector<double> ultimoValor_;      // each amount box's value before its last change
    QWidget* enFoco_ = nullptr;            // the box whose GotFocus ran last

    // Controls, under the system's names; arrays indexed as the system indexes them.
    QGroupBox* Frame3_ = nullptr; // Div: person type, domicile and document together
    QGroupBox* fraPersona_ = nullptr;
    QGroupBox* fraCondicion_ = nullptr;
    QGroupBox* FraDocumento1_ = nullptr;
    std::array<QFrame*, 2> FraDocumento_{};
    QGroupBox* fraDesc_ = nullptr;
    QFrame* fraTipos_ = nullptr;
    std::array<QFrame*, 2> fraDescripcion_{};
    QGroupBox* frarenta_ = nullptr;
    QGroupBox* fraliteral_ = nullptr;
    std::vector<QGroupBox*> marcosMonto_;

    QButtonGroup* OptPer_ = nullptr;
    QButtonGroup* OptDom_ = nullptr;
    QButtonGroup* optTipoDoc_ = nullptr;
    QButtonGroup* optDesc_ = nullptr;
    std::array<QRadioButton*, 3> OptPerBoton_{};
    std::array<QRadioButton*, 3> OptDomBoton_{};
    std::array<QRadioButton*, 2> optTipoDocBoton_{};
    std::array<QRadioButton*, 2> optDescBoton_{};

    QLineEdit* txtNumRuc_ = nullptr;
    QComboBox* cboCodDoc_ = nullptr;
    QLineEdit* txtDescDoc_ = nullptr;
    QLineEdit* TxtNumDoc_ = nullptr;
    QLineEdit* TxtRazon_ = nullptr;
    QLineEdit* TxtApePat_ = nullptr;
    QLineEdit* txtApeMat_ = nullptr;
    QLineEdit* txtNombre1_ = nullptr;
    std::vector<QLabel*> etiquetasNombre_; // Label1(1), (5), (6), (7)

    QComboBox* CboTipoRenta_1_ = nullptr;
    QLabel* LblDescRenta_1_ = nullptr;
    QLabel* LblTasa_1_ = nullptr;
    QComboBox* CboTipoRenta_ = nullptr;
    QLabel* LblDescRenta_ = nullptr;
    QLabel* LblTasa_ = nullptr;

    QLabel* Label2_ = nullptr;
    // The frames, in a view that scrolls where the screen has less room than they need.
    QWidget* contenido_ = nullptr;
    QScrollArea* desplaza_ = nullptr;
    std::vector<QLineEdit*> montos_;
    std::array<QPushButton*, 2> botones_{};
};
