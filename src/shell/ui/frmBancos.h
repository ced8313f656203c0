#pragma once

#include <QDialog>

class GridModel;
class QPushButton;
class QTableView;
struct ProgramState;

// The banks query: a read-only grid of the banks of the integrator's parameter list.
class frmBancos : public QDialog {
    Q_OBJECT
public:
    // Creating the screen is its load: the query runs here (a database failure leaves the
    // constructor to the caller's error boundary).
    explicit frmBancos(ProgramState& state, QWidget* parent = nullptr);

    void Form_Activate();
    void CmdSalir_Click();

    QTableView* grdBancos() const { return grdBancos_; }
    GridModel* Dta1() const { return Dta1_; }
    QPushButton* CmdSalir() const { return CmdSalir_; }

    static constexpr const char* kCaption = "Consulta de Bancos";

public slots:
    // Escape and closing the window go through "&Salir".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load(ProgramState& state);

    QTableView* grdBancos_ = nullptr;
    GridModel* Dta1_ = nullptr;
    QPushButton* CmdSalir_ = nullptr;
    bool leaving_ = false;
};
