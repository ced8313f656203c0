#pragma once

#include <QDialog>

#include <array>
#include <functional>

class GridModel;
class ListaElegible;
class MessageService;
class QLabel;
class QPushButton;
class QTableView;
class ScreenFactory;
struct ProgramState;

// The sent-declaration chooser: every sending of form gFormulario that the user may
// see, to open one in frm746 in sent view and register its order number.
class frmAbrirEnv : public QDialog {
    Q_OBJECT
public:
    // Creating the screen is its load (the list is read here).
    frmAbrirEnv(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* parent = nullptr);
    ~frmAbrirEnv() override;

    void Form_Activate();
    // Index 0 "&Registrar", 1 "&Salir".
    void CmdOpciones_Click(int index);

    QLabel* Label1(int index) const { return index == 0 ? Label1_ : nullptr; }
    QTableView* grdContrib() const { return grdContrib_; }
    GridModel* DtaNew() const { return DtaNew_; }
    QPushButton* CmdOpciones(int index) const { return CmdOpciones_.at(static_cast<std::size_t>(index)); }

    static constexpr const char* kCaption = "Registrar número de orden";

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void grdContrib_RowColChange();
    // Runs a handler; a failure shows the description and number in a box titled "Error".
    void trapped(const std::function<void()>& body);

    ProgramState& state_;
    MessageService& messages_;
    ScreenFactory& screens_;
    QLabel* Label1_ = nullptr;
    QTableView* grdContrib_ = nullptr;
    GridModel* DtaNew_ = nullptr;
    ListaElegible* lista_ = nullptr;
    std::array<QPushButton*, 2> CmdOpciones_{};
    bool leaving_ = false;
};
