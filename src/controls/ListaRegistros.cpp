/*
 * Fills a combo box from fixed-width records and reads each record back from the item's data, so
 * trimming the text on show never loses the columns after it.
 */
#include "ListaRegistros.h"

#include "LegacyText.h"

#include <QComboBox>

namespace ListaRegistros {

void llena(QComboBox* lista, const std::vector<std::string>& registros, std::size_t visibles)
{
    lista->clear();
    for (const std::string& r : registros)
        lista->addItem(QString::fromStdString(LegacyText::RTrim(LegacyText::Left(r, static_cast<long>(visibles)))),
                       QString::fromStdString(r));
}

std::string registro(const QComboBox* lista, int indice)
{
    // A -1 from currentIndex, when no item is chosen, lands here too.
    if (indice < 0 || indice >= lista->count()) return {};
    return lista->itemData(indice).toString().toStdString();
}

std::string elegido(const QComboBox* lista) { return registro(lista, lista->currentIndex()); }

} // namespace ListaRegistros
