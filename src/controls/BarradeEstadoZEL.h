#pragma once

#include <QStatusBar>
#include <QString>

class QLabel;

// The suite's status bar: shows the chosen taxpayer's document number and name, the
// exercise, the form number and the week. The screens only write its properties, by
// name (setProperty("numdoc", ...)) or through the setters.
class BarradeEstadoZEL : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(QString numdoc READ numdoc WRITE setNumdoc)
    Q_PROPERTY(QString razonsocial READ razonsocial WRITE setRazonsocial)
    Q_PROPERTY(QString periodo_ejercicio READ periodo_ejercicio WRITE setPeriodo_ejercicio)
    Q_PROPERTY(QString formulario READ formulario WRITE setFormulario)
    Q_PROPERTY(int esruc READ esruc WRITE setEsruc)
    Q_PROPERTY(QString semana READ semana WRITE setSemana)

public:
    explicit BarradeEstadoZEL(QWidget* parent = nullptr);

    QString numdoc() const { return numdoc_; }
    QString razonsocial() const { return razonsocial_; }
    QString periodo_ejercicio() const { return periodo_; }
    QString formulario() const { return formulario_; }
    int esruc() const { return esruc_; }
    QString semana() const { return semana_; }

    void setNumdoc(const QString& value);
    void setRazonsocial(const QString& value);
    void setPeriodo_ejercicio(const QString& value);
    void setFormulario(const QString& value);
    // 1: the document shown is a taxpayer number (RUC); any other value: a document.
    void setEsruc(int value);
    void setSemana(const QString& value);

private:
    void refresh();

    QString numdoc_;
    QString razonsocial_;
    QString periodo_;
    QString formulario_;
    int esruc_ = 0;
    QString semana_;

    QLabel* lblDocumento_;
    QLabel* lblRazonSocial_;
    QLabel* lblPeriodo_;
    QLabel* lblFormulario_;
    QLabel* lblSemana_;
};
