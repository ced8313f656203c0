/*
 * Builds the payment control: two lists, a digit-only cheque field and a read-only amount, laid
 * out in a grid. It maps the form list's indices to the "E" and "C" codes the properties carry.
 * User changes go through the signal handlers, which empty the bank and number for any form but a
 * cheque and emit `cambiado`. The setters raise `writing_` around their index changes so those
 * handlers neither empty nor emit. `applyState` opens the bank and number only for a cheque, and
 * only while `habilitado_` is not "0".
 */
#include "FormaDePagoZEL.h"

#include "EntryKeys.h"
#include "LegacyText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// Items of the form-of-payment list, by index.
constexpr int kNinguna = 0;
// These indices follow the order of the items added to `cboFormaPago_`.
constexpr int kEfectivo = 1;
constexpr int kCheque = 2;

// The cheque number takes digits only.
EntryKeys::KeyVerdict soloDigitos(int code)
{
    // The key code is taken as a code point for the digit test.
    return LegacyText::isDigit(static_cast<char32_t>(code)) ? EntryKeys::KeyVerdict::keep(code)
                                                            : EntryKeys::KeyVerdict::refuse();
}
} // namespace

FormaDePagoZEL::FormaDePagoZEL(QWidget* parent) : QWidget(parent)
{
    cboFormaPago_ = new QComboBox(this);
    cboFormaPago_->setObjectName(QStringLiteral("cboFormaPago"));
    // The blank first item is `kNinguna`, no form of payment chosen.
    cboFormaPago_->addItems({QString(), QStringLiteral("Efectivo"), QStringLiteral("Cheque")});
    cboBanco_ = new QComboBox(this);
    cboBanco_->setObjectName(QStringLiteral("cboBanco"));
    // The blank bank item carries empty data, which `banco` reads as `kSinBanco`.
    cboBanco_->addItem(QString(), QString());
    txtNumCheque_ = new QLineEdit(this);
    txtNumCheque_->setObjectName(QStringLiteral("txtNumCheque"));
    EntryKeys::setMaxLength(txtNumCheque_, 15);
    txtImporte_ = new QLineEdit(this);
    txtImporte_->setObjectName(QStringLiteral("txtImporte"));
    // The amount is set only through `setImporte`: it cannot be typed in and is skipped by the
    // focus chain.
    txtImporte_->setReadOnly(true);
    txtImporte_->setFocusPolicy(Qt::NoFocus);
    txtImporte_->setAlignment(Qt::AlignRight);

    // Access keys that no tab or button of the declaration form takes (F, C, U are its
    // tabs'), so each leads to its own list.
    auto* labelForma = new QLabel(QStringLiteral("Fo&rma de pago:"), this);
    labelForma->setBuddy(cboFormaPago_);
    auto* labelBanco = new QLabel(QStringLiteral("&Banco:"), this);
    labelBanco->setBuddy(cboBanco_);
    auto* labelCheque = new QLabel(QString::fromUtf8("Nº c&heque:"), this);
    labelCheque->setBuddy(txtNumCheque_);
    auto* labelImporte = new QLabel(QStringLiteral("Importe:"), this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelForma, 0, 0);
    layout->addWidget(cboFormaPago_, 0, 1);
    layout->addWidget(labelImporte, 0, 2);
    layout->addWidget(txtImporte_, 0, 3);
    layout->addWidget(labelBanco, 1, 0);
    layout->addWidget(cboBanco_, 1, 1, 1, 3);
    layout->addWidget(labelCheque, 2, 0);
    layout->addWidget(txtNumCheque_, 2, 1);
    // Columns 1 and 3 stretch, so the lists and the amount share any extra width.
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);

    for (QWidget* w : {static_cast<QWidget*>(cboFormaPago_), static_cast<QWidget*>(cboBanco_),
                       static_cast<QWidget*>(txtNumCheque_)})
        EntryKeys::enterMovesFocus(w);
    EntryKeys::blockPaste(txtNumCheque_);
    EntryKeys::filterKeys(txtNumCheque_, soloDigitos);

    connect(cboFormaPago_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A change made by a setter returns here, so a written value neither empties the bank and
        // number nor emits `cambiado`.
        if (writing_) return;
        // Only a cheque has a bank and a number: cash or no form chosen empties them.
        if (index != kCheque) {
            // Signals are blocked while emptying, so the bank's handler does not emit a second
            // `cambiado` before the one below.
            const QSignalBlocker b1(cboBanco_);
            const QSignalBlocker b2(txtNumCheque_);
            cboBanco_->setCurrentIndex(0);
            txtNumCheque_->clear();
        }
        // Choosing cash or a cheque drops any other value written earlier. Choosing the blank item
        // keeps it, so `formapago` reads it back.
        if (index != kNinguna) otraForma_.clear();
        applyState();
        emit cambiado();
    });
    connect(cboBanco_, &QComboBox::currentIndexChanged, this, [this] {
        if (!writing_) emit cambiado();
    });
    // textEdited fires only on user edits, never on `setNumcheque`, so this handler needs no
    // `writing_` check.
    connect(txtNumCheque_, &QLineEdit::textEdited, this, [this] { emit cambiado(); });
    applyState();
}

void FormaDePagoZEL::setBancos(const std::vector<std::pair<QString, QString>>& bancos)
{
    // The chosen bank is kept by its code if the new list still has it; otherwise the blank item
    // is chosen (-1 becomes 0). Signals are blocked, so reloading the banks emits nothing.
    const QString elegido = cboBanco_->currentData().toString();
    const QSignalBlocker blocker(cboBanco_);
    cboBanco_->clear();
    cboBanco_->addItem(QString(), QString());
    for (const auto& [codigo, nombre] : bancos) cboBanco_->addItem(codigo + QStringLiteral(" - ") + nombre, codigo);
    cboBanco_->setCurrentIndex(std::max(0, cboBanco_->findData(elegido)));
}

QString FormaDePagoZEL::formapago() const
{
    switch (cboFormaPago_->currentIndex()) {
    case kEfectivo: return QStringLiteral("E");
    case kCheque: return QStringLiteral("C");
    // The blank item reads back the other value written, or an empty string if none was.
    default: return otraForma_;
    }
}

QString FormaDePagoZEL::banco() const
{
    const QString codigo = cboBanco_->currentData().toString();
    // No bank chosen reads as "XX".
    return codigo.isEmpty() ? QString::fromLatin1(kSinBanco) : codigo;
}

QString FormaDePagoZEL::numcheque() const { return txtNumCheque_->text(); }

QString FormaDePagoZEL::importe() const { return txtImporte_->text(); }

void FormaDePagoZEL::setFormapago(const QString& value)
{
    writing_ = true;
    // The comparison uses the trimmed value, but an unrecognised value is stored untrimmed: " E "
    // selects cash, while "X " is kept and read back as "X ".
    const QString forma = value.trimmed();
    if (forma == QLatin1String("E")) {
        cboFormaPago_->setCurrentIndex(kEfectivo);
        otraForma_.clear();
    } else if (forma == QLatin1String("C")) {
        cboFormaPago_->setCurrentIndex(kCheque);
        otraForma_.clear();
    } else {
        cboFormaPago_->setCurrentIndex(kNinguna);
        otraForma_ = value;
    }
    // `writing_` is lowered before `applyState`, which only enables or disables controls and emits
    // nothing.
    writing_ = false;
    applyState();
}

void FormaDePagoZEL::setBanco(const QString& value)
{
    writing_ = true;
    // A code not in the list, including an empty one, selects the blank item.
    cboBanco_->setCurrentIndex(std::max(0, cboBanco_->findData(value.trimmed())));
    writing_ = false;
}

void FormaDePagoZEL::setNumcheque(const QString& value) { txtNumCheque_->setText(value); }

void FormaDePagoZEL::setImporte(const QString& value) { txtImporte_->setText(value); }

void FormaDePagoZEL::setHabilitado(const QString& value)
{
    habilitado_ = value;
    applyState();
}

void FormaDePagoZEL::applyState()
{
    // Only "0", after trimming, closes the control. An empty value, as at construction, leaves it
    // open.
    const bool habil = habilitado_.trimmed() != QLatin1String("0");
    const bool cheque = cboFormaPago_->currentIndex() == kCheque;
    cboFormaPago_->setEnabled(habil);
    cboBanco_->setEnabled(habil && cheque);
    txtNumCheque_->setEnabled(habil && cheque);
}
