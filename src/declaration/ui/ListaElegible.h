#pragma once

#include "Database.h"
#include "GridModel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class BarradeEstadoZEL;
class QTableView;
class QWidget;

// What the two declaration choosers share: a read-only grid over a list read from the
// core, read again on each activation with the chosen row kept, whose double click and
// Enter act as the chooser's first button; and the main window's status bar, which
// they write.
class ListaElegible : public QObject {
    Q_OBJECT
public:
    using Lectura = std::function<std::vector<GridRow>()>;

    ListaElegible(QTableView* grid, GridModel* model, Lectura lectura, QObject* parent = nullptr);

    // Reads the list again. The row that was current stays current (the last row when
    // the list got shorter); the first row is current after the first reading. The grid
    // is disabled when the first reading finds no row.
    void Lee();
    // The current row's cell as stored and as text ("" when there is no current row).
    std::string celda(int column) const;
    bool hayFilaActual() const;
    int filaActual() const;
    void setFilaActual(int row);

    QTableView* grid() const { return grid_; }
    GridModel* model() const { return model_; }

    // The status bar of the main window (the first BarradeEstadoZEL found in the window
    // chain of `widget`), nullptr when none.
    static BarradeEstadoZEL* barraDeEstado(QWidget* widget);
    // Writes the status bar's four properties (nothing when there is none).
    static void escribeBarra(QWidget* widget, const QString& numdoc, const QString& razonsocial,
                             const QString& periodo, const QString& formulario);

signals:
    // The current row changed (also when the list is read again).
    void filaCambiada();
    // Double click or Enter on the grid.
    void elegida();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    GridModel* model_;
    Lectura lectura_;
    bool leida_ = false;
};
