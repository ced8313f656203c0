#pragma once

#include "TablaTrabajo.h"

#include <string>
#include <utility>
#include <vector>

// The column layouts of the four register grids (gridSegunda, gridTercera, gridDiv,
// GridNoDom) as data, for the grid model of the screens. A column's `indice` is its
// position in the grid: the dialogs and the register buttons read the current row's
// cells by these indices, so the order is fixed. Every grid is read-only.
struct ColumnaGrilla {
    int indice = 0;
    std::string titulo;
    std::string campo;      // the work-table column it shows (bound by name)
    int fuente = 0;         // index of that column in the register's query row (CamposRegistro)
    bool oculta = false;
    int anchoTwips = 0;     // 0 for hidden columns
    std::vector<std::pair<std::string, std::string>> traducciones; // stored text -> text shown
    std::string formato;    // number format of the cell ("###,###,###,##0.00"), "" shown as stored
    int posicion = -1;      // display position when moved (counted over all columns), -1 not moved
};

// The layout of a register's grid, in index order.
const std::vector<ColumnaGrilla>& LayoutGrilla(Registro registro);
// Name of the register's grid ("gridSegunda", "gridTercera", "gridDiv", "GridNoDom").
const char* NombreGrilla(Registro registro);
// Grid index of the "Domiciliado" column (its stored value is the row's TIP_RETENCION):
// 5, or 4 in GridNoDom. Document type and number are at indices 0 and 2 in every grid.
int ColumnaDomiciliado(Registro registro);
