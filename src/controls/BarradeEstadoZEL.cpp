/*
 * Builds the suite's status bar as five sunken text panels, one each for the document, the name,
 * the exercise, the form and the week, and rewrites every panel from the stored values each time
 * any value changes. Each setter stores its value and then calls refresh, so the panels always
 * match the fields. The labels have to exist before the first refresh, which reads all of them.
 */
#include "BarradeEstadoZEL.h"

#include <QLabel>

namespace {

// Permanent widgets sit at the right and are not covered by temporary status messages; `stretch`
// sets how much of the spare width each panel gets.
QLabel* panel(QStatusBar* bar, const char* name, int stretch)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Plain text, so a name containing characters such as < or & shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 0, 4, 0);
    bar->addPermanentWidget(label, stretch);
    return label;
}

} // namespace

BarradeEstadoZEL::BarradeEstadoZEL(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    lblDocumento_ = panel(this, "lblDocumento", 2);
    lblRazonSocial_ = panel(this, "lblRazonSocial", 5);
    // A long name takes the room that is left and is cut there, never widening the window.
    lblRazonSocial_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblPeriodo_ = panel(this, "lblPeriodo", 1);
    lblFormulario_ = panel(this, "lblFormulario", 1);
    lblSemana_ = panel(this, "lblSemana", 1);
    // The panels show their captions with empty values before any setter is called.
    refresh();
}

void BarradeEstadoZEL::setNumdoc(const QString& value) { numdoc_ = value; refresh(); }
void BarradeEstadoZEL::setRazonsocial(const QString& value) { razonsocial_ = value; refresh(); }
void BarradeEstadoZEL::setPeriodo_ejercicio(const QString& value) { periodo_ = value; refresh(); }
void BarradeEstadoZEL::setFormulario(const QString& value) { formulario_ = value; refresh(); }
void BarradeEstadoZEL::setEsruc(int value) { esruc_ = value; refresh(); }
void BarradeEstadoZEL::setSemana(const QString& value) { semana_ = value; refresh(); }

void BarradeEstadoZEL::refresh()
{
    // With esruc 1 and numdoc "20123456789" the panel reads "RUC: 20123456789"; with 0 or any
    // other value it reads "Documento: 20123456789".
    lblDocumento_->setText((esruc_ == 1 ? QStringLiteral("RUC: ") : QStringLiteral("Documento: ")) + numdoc_);
    lblRazonSocial_->setText(razonsocial_);
    lblRazonSocial_->setToolTip(razonsocial_);
    lblPeriodo_->setText(QStringLiteral("Periodo: ") + periodo_);
    lblFormulario_->setText(QStringLiteral("Formulario: ") + formulario_);
    lblSemana_->setText(semana_);
    // An empty week hides its panel, so no blank box is left.
    lblSemana_->setVisible(!semana_.isEmpty());
}
