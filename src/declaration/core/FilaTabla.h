#pragma once

#include "CalculaCNumero.h"
#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// A row of a table being written, laid out in the table's own column order so that its
// control number can be stamped. The columns and their kinds are read once, when the
// object is built; then each row only sets its values by the column indices found once
// with indice(). Columns that a writer does not know keep NULL.
class FilaTabla {
public:
    // `n`: the key length of the table's control number (5 CAB, 6 DET and HCAB, 9 the
    // module tables).
    FilaTabla(Database& db, std::string_view tabla, int n);

    // Index of a column (name compared without regard to case). Throws DbError naming the
    // table when the table has no such column.
    int indice(std::string_view columna) const;

    // Every value back to NULL.
    void limpia();
    void set(int indice, DbValue valor) { valores_[static_cast<std::size_t>(indice)] = std::move(valor); }
    const DbValue& valor(int indice) const { return valores_[static_cast<std::size_t>(indice)]; }

    // The values of a row read with "SELECT rowid, * FROM <table>" (or any query whose
    // columns from `desde` on are the table's columns in order).
    void leeDe(const Statement& fila, int desde);
    // "INSERT INTO <table> (every column) VALUES (?, ...)" and the binding of the row's
    // values to such a statement, in column order.
    // With `filas` > 1, one statement adds that many rows: VALUES (?, ...), (...), ...
    std::string sqlInsercion(int filas = 1) const;
    // Binds the row's values from parameter `primero` on (the row's place in a statement
    // of several rows: 1 + place x column count).
    void enlaza(Statement& insercion, int primero = 1) const;

    // The control number of the row as it stands.
    std::string cNumero() const { return sello_.stamp(valores_); }

    const std::vector<ColumnInfo>& columnas() const { return columnas_; }
    const std::vector<DbValue>& valores() const { return valores_; }
    // Moves the row's values to the end of `destino` (the row is then to be cleared).
    void mueveA(std::vector<DbValue>& destino);
    const std::string& tabla() const { return tabla_; }

private:
    std::string tabla_;
    std::vector<ColumnInfo> columnas_;
    std::vector<DbValue> valores_;
    CNumeroStamper sello_;
};
