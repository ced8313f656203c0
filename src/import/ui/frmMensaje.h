#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

// The result of an import that refused lines: tells the user that the error report was
// generated and asks what to do with it. The Tag ("2DA", "3RA", "DIV", "IFC"; only its
// first three characters count, case-sensitively) words the texts. The choice: 1
// preview ("&Preliminar"), 2 print ("&Imprimir"), 3 leave it in the spool ("&Salir").
class frmMensaje : public QDialog {
    Q_OBJECT
public:
    explicit frmMensaje(QWidget* parent = nullptr);

    void setTag(const QString& tag) { tag_ = tag; }
    const QString& tag() const { return tag_; }
    // The user's choice once the dialog has closed (0 while open).
    int opcion() const { return opcion_; }

    static constexpr const char* kCaption = "Importar Trabajadores / Derechohabientes";

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {} // only the buttons close it

private:
    void activa();
    void elige(int opcion);

    QLabel* lblMensaje_;
    std::array<QPushButton*, 3> cmdAccion_{};
    QString tag_;
    int opcion_ = 0;
};
