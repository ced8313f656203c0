#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QComboBox;

// A drop-down list whose items are fixed-width records read back by character position
// (a code, a length or a kind in columns of their own after the text the user reads).
// Each item shows only the record's leading `visibles` characters, without trailing
// blanks, and keeps the whole record as its data: the screen reads the record of an
// item, never the text on show.
namespace ListaRegistros {

// Empties the list and fills it with one item per record, in order.
void llena(QComboBox* lista, const std::vector<std::string>& registros, std::size_t visibles);
// The whole record of an item; "" for an index out of range.
std::string registro(const QComboBox* lista, int indice);
// The record of the current item; "" when none is chosen.
std::string elegido(const QComboBox* lista);

} // namespace ListaRegistros
