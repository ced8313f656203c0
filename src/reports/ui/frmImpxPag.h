#pragma once

#include "RangoPaginas.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class MessageService;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ProgramState;

// The page-range dialog: which pages of a freshly built report to preview (and print from
// the preview). It stays open after each preview, for further ranges of the same report,
// until "&Cancelar".
class frmImpxPag : public QDialog {
    Q_OBJECT
public:
    // Shows the accepted range of the report; the program opens the preview with it.
    using Muestra = std::function<void(const std::string& archivo, const RangoPaginas& rango)>;

    // Creating the dialog is its load. `archivo` is the report's name in the report
    // folder (the legacy Tag), `totalPaginas` its page count (caption and txtTotPaginas).
    frmImpxPag(ProgramState& state, MessageService& mensajes, std::string archivo, int totalPaginas, Muestra muestra,
               QWidget* parent = nullptr);

    // 0 "&Preliminar": checks the range, then shows it; 1 "&Cancelar": leaves.
    void cmdAccion_Click(int index);

    QPlainTextEdit* Text1() const { return Text1_; }
    QLineEdit* txtTotPaginas() const { return txtTotPaginas_; }
    QGroupBox* Frame1() const { return Frame1_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* txtPagDesde() const { return txtPagDesde_; }
    QLineEdit* txtPagHasta() const { return txtPagHasta_; }
    QPushButton* cmdAccion(int index) const { return cmdAccion_.at(static_cast<std::size_t>(index)); }
    const std::string& archivo() const { return archivo_; }

    // The notice, line by line.
    static const char* const kAviso;

public slots:
    // Escape leaves as "&Cancelar" does.
    void reject() override;

private:
    void Form_Load(ProgramState& state);

    MessageService& mensajes_;
    std::string archivo_;
    Muestra muestra_;

    QPlainTextEdit* Text1_ = nullptr;
    QLineEdit* txtTotPaginas_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLineEdit* txtPagDesde_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLineEdit* txtPagHasta_ = nullptr;
    std::array<QPushButton*, 2> cmdAccion_{};
};
