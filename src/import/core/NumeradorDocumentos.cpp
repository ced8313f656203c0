#include "NumeradorDocumentos.h"

#include "EntryChecks.h"
#include "LegacyText.h"

#include <algorithm>

std::string NumeradorDocumentos::siguiente(int tipRetencion) const
{
    const auto it = mayor_.find(tipRetencion);
    return NumDocSiguiente(it == mayor_.end() ? 0 : it->second);
}

void NumeradorDocumentos::registra(int tipRetencion, std::string_view numDoc)
{
    // The numbers the table's maximum counts: digits only, at most 18 of them.
    const std::string n = LegacyText::Trim(numDoc);
    if (n.empty() || n.size() > 18 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const std::int64_t valor = std::stoll(n);
    auto& mayor = mayor_[tipRetencion];
    mayor = std::max(mayor, valor);
}
