#pragma once

#include <QDialog>

#include <array>

class GridModel;
class ListaElegible;
class MessageService;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class ScreenFactory;
struct ProgramState;

// The declaration chooser: the saved (gEnviadas False) or sent (True) declarations of
// form gFormulario that the user may see, to open one for modification in frm746
// (gOperacion 2) or to delete it with all its rows (gOperacion 3).
class frmModFor : public QDialog {
    Q_OBJECT
public:
    // Creating the screen is its load (the list is read here).
    frmModFor(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* parent = nullptr);
    ~frmModFor() override;

    void Form_Activate();
    // Index 0 "&Modificar"/"&Eliminar", 1 "&Salir".
    void CmdOpciones_Click(int index);

    QGroupBox* fradecreg() const { return fradecreg_; }
    QLabel* Label1(int index) const { return index == 0 ? Label1_ : nullptr; }
    QTableView* GrdContrib() const { return GrdContrib_; }
    GridModel* Dta1() const { return Dta1_; }
    QPushButton* CmdOpciones(int index) const { return CmdOpciones_.at(static_cast<std::size_t>(index)); }

    static constexpr const char* kCaptionModificar = "Modificar Formulario";
    static constexpr const char* kCaptionEliminar = "Eliminar Formularios";
    static constexpr const char* kPreguntaEliminar = "Se eliminarán todos los registros de la declaración ";
    static constexpr const char* kConfirmaEliminar = "¿Confirma que va a eliminar la declaración?";

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void GrdContrib_RowColChange();
    void escribeBarra();
    void Modifica();
    void Elimina();

    ProgramState& state_;
    MessageService& messages_;
    ScreenFactory& screens_;
    QGroupBox* fradecreg_ = nullptr;
    QLabel* Label1_ = nullptr;
    QTableView* GrdContrib_ = nullptr;
    GridModel* Dta1_ = nullptr;
    ListaElegible* lista_ = nullptr;
    std::array<QPushButton*, 2> CmdOpciones_{};
    bool leaving_ = false;
};
