/*
 * Holds one row of values in the table's own column order and turns it into INSERT statements.
 * Column indices from indice() line up with both the values and the bound parameters, so a row of
 * several values is bound from one offset.
 */
#include "FilaTabla.h"

#include "LegacyText.h"

FilaTabla::FilaTabla(Database& db, std::string_view tabla, int n)
    : tabla_(tabla), columnas_(db.columns(tabla)), valores_(columnas_.size()), sello_(columnas_, n)
{
}

int FilaTabla::indice(std::string_view columna) const
{
    const std::string buscada = LegacyText::UCase(columna);
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        if (LegacyText::UCase(columnas_[i].name) == buscada) return static_cast<int>(i);
    throw DbError(1, 0, "the table " + tabla_ + " has no column " + std::string(columna));
}

void FilaTabla::limpia()
{
    for (auto& v : valores_) v = std::monostate{};
}


void FilaTabla::leeDe(const Statement& fila, int desde)
{
    for (std::size_t i = 0; i < valores_.size(); ++i) valores_[i] = fila.value(desde + static_cast<int>(i));
}

std::string FilaTabla::sqlInsercion(int filas) const
{
    std::string columnas, valores;
    for (std::size_t i = 0; i < columnas_.size(); ++i) columnas += (i ? ", " : "") + columnas_[i].name;
    for (int f = 0; f < filas; ++f) {
        valores += f ? ", (" : "(";
        // With filas 2 and three columns, this gives "(?, ?, ?), (?, ?, ?)".
        for (std::size_t i = 0; i < columnas_.size(); ++i) valores += i ? ", ?" : "?";
        valores += ")";
    }
    return "INSERT INTO " + tabla_ + " (" + columnas + ") VALUES " + valores;
}

void FilaTabla::enlaza(Statement& insercion, int primero) const
{
    for (std::size_t i = 0; i < valores_.size(); ++i) insercion.bind(primero + static_cast<int>(i), valores_[i]);
}

void FilaTabla::mueveA(std::vector<DbValue>& destino)
{
    // The moved-from values are left for the caller to clear with limpia before the next row.
    for (auto& v : valores_) destino.push_back(std::move(v));
}
