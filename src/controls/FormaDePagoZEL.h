#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// The suite's payment control: the user chooses the form of payment (cash or cheque),
// the bank and the cheque number; the form writes and reads five text properties.
//
//   formapago   "E" cash, "C" cheque once the user chose; any other value written
//               ("X", "XX") is kept and read back as written while nothing is chosen
//   banco       the chosen bank's code; "XX" when no bank is chosen
//   numcheque   the cheque number as typed
//   importe     the amount to pay, as the form wrote it (shown, not typed here)
//   habilitado  "0": the control takes no input; any other value: it does
//
// Choosing cash, or the blank item (no form of payment), empties the bank and the cheque
// number and leaves them closed: what the control shows is what the form stores, and
// choosing a cheque again brings back neither. The bank and the number are open only for
// a cheque. Every change made by the user emits `cambiado`; values written through the
// properties do not.
class FormaDePagoZEL : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString formapago READ formapago WRITE setFormapago)
    Q_PROPERTY(QString banco READ banco WRITE setBanco)
    Q_PROPERTY(QString numcheque READ numcheque WRITE setNumcheque)
    Q_PROPERTY(QString importe READ importe WRITE setImporte)
    Q_PROPERTY(QString habilitado READ habilitado WRITE setHabilitado)

public:
    explicit FormaDePagoZEL(QWidget* parent = nullptr);

    // The banks offered: (code, name) in the order given.
    void setBancos(const std::vector<std::pair<QString, QString>>& bancos);

    QString formapago() const;
    QString banco() const;
    QString numcheque() const;
    QString importe() const;
    QString habilitado() const { return habilitado_; }

    void setFormapago(const QString& value);
    void setBanco(const QString& value);
    void setNumcheque(const QString& value);
    void setImporte(const QString& value);
    void setHabilitado(const QString& value);

    // The inner controls (objectNames cboFormaPago, cboBanco, txtNumCheque, txtImporte).
    QComboBox* cboFormaPago() const { return cboFormaPago_; }
    QComboBox* cboBanco() const { return cboBanco_; }
    QLineEdit* txtNumCheque() const { return txtNumCheque_; }
    QLineEdit* txtImporte() const { return txtImporte_; }

    static constexpr const char* kSinBanco = "XX";

signals:
    void cambiado();

private:
    void applyState();

    QComboBox* cboFormaPago_;
    QComboBox* cboBanco_;
    QLineEdit* txtNumCheque_;
    QLineEdit* txtImporte_;
    QString otraForma_;      // value written that is neither "E" nor "C"
    QString habilitado_;
    bool writing_ = false;
};
