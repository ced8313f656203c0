#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
struct ProgramState;

// The About box: the module's version and the date of its parameter rows.
class frmAcercade : public QDialog {
    Q_OBJECT
public:
    // Creating the screen is its load (reads the update date).
    explicit frmAcercade(ProgramState& state, QWidget* parent = nullptr);

    void cmdAceptar_Click();

    QLabel* Image1() const { return Image1_; }
    QFrame* SSPanel1() const { return SSPanel1_; }
    QLabel* Text3() const { return Text3_; }
    QLabel* Text1() const { return Text1_; }
    QFrame* Line1() const { return Line1_; }
    QLabel* txtAct() const { return txtAct_; }
    QLabel* txtVersion() const { return txtVersion_; }
    QPushButton* cmdAceptar() const { return cmdAceptar_; }

    static constexpr const char* kCaption = "Acerca de Zelvanto ";

public slots:
    // Escape and closing the window leave as "&Aceptar" does.
    void reject() override;

private:
    void Form_Load(ProgramState& state);

    QLabel* Image1_ = nullptr;
    QFrame* SSPanel1_ = nullptr;
    QLabel* Text3_ = nullptr;
    QLabel* Text1_ = nullptr;
    QFrame* Line1_ = nullptr;
    QLabel* txtAct_ = nullptr;
    QLabel* txtVersion_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
};
