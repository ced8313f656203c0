/*
 * Wraps a table view and its GridModel as a list the user picks from. Lee fills the model from the
 * lectura_ callback and keeps the current row within range. filaCambiada fires on every
 * current-row change and after each read, and elegida fires on a double click or on Enter. The
 * static helpers find the nearest BarradeEstadoZEL and write four values into it.
 */
#include "ListaElegible.h"

#include "BarradeEstadoZEL.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

ListaElegible::ListaElegible(QTableView* grid, GridModel* model, Lectura lectura, QObject* parent)
    : QObject(parent), grid_(grid), model_(model), lectura_(std::move(lectura))
{
    model_->applyLayout(grid_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit filaCambiada(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { emit elegida(); });
    grid_->installEventFilter(this);
}

void ListaElegible::Lee()
{
    // The first read starts at row 0; later reads keep the previous row, clamped to the new count:
    // row 7 with 5 rows read becomes row 4.
    const int anterior = leida_ ? filaActual() : 0;
    model_->setRows(lectura_());
    // Only an empty first read disables the grid; nothing here enables it again.
    if (!leida_ && model_->isEmpty()) grid_->setEnabled(false);
    leida_ = true;
    if (!model_->isEmpty()) setFilaActual(std::clamp(anterior, 0, model_->rowCount() - 1));
    // Emitted even when no rows were read, so listeners refresh their view of the current row.
    emit filaCambiada();
}

std::string ListaElegible::celda(int column) const
{
    return model_->currentStoredText(grid_, column);
}

// A negative current row counts as none.
bool ListaElegible::hayFilaActual() const { return filaActual() >= 0; }

int ListaElegible::filaActual() const { return model_->currentRow(grid_); }

void ListaElegible::setFilaActual(int row)
{
    // With no rows, the current row is left as it is.
    if (model_->isEmpty()) return;
    model_->setCurrentRow(grid_, std::clamp(row, 0, model_->rowCount() - 1));
}

bool ListaElegible::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit elegida();
            // The key is consumed, so the table does not handle Enter or Return itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

BarradeEstadoZEL* ListaElegible::barraDeEstado(QWidget* widget)
{
    // At each level the widget itself is tried first, then its descendants, climbing parent by
    // parent, so the nearest bar wins.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* barra = qobject_cast<BarradeEstadoZEL*>(w)) return barra;
        if (auto* barra = w->findChild<BarradeEstadoZEL*>()) return barra;
    }
    return nullptr;
}

void ListaElegible::escribeBarra(QWidget* widget, const QString& numdoc, const QString& razonsocial,
                                 const QString& periodo, const QString& formulario)
{
    BarradeEstadoZEL* barra = barraDeEstado(widget);
    // With no status bar found, nothing is written.
    if (!barra) return;
    barra->setNumdoc(numdoc);
    barra->setRazonsocial(razonsocial);
    barra->setPeriodo_ejercicio(periodo);
    barra->setFormulario(formulario);
}
