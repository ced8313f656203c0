/*
 * Keeps, per withholding code, the greatest all-digit document number saved in the run, and gives
 * the next one from it.
 */
#include "NumeradorDocumentos.h"

#include "EntryChecks.h"
#include "LegacyText.h"

#include <algorithm>
#include <charconv>

std::string NumeradorDocumentos::siguiente(int tipRetencion) const
{
    const auto it = mayor_.find(tipRetencion);
    // A code with no number yet starts from 0.
    return NumDocSiguiente(it == mayor_.end() ? 0 : it->second);
}

void NumeradorDocumentos::registra(int tipRetencion, std::string_view numDoc)
{
    // The numbers the table's maximum counts: digits only, at most 18 of them.
    const std::size_t primero = numDoc.find_first_not_of(' ');
    if (primero == std::string_view::npos) return;
    const std::string_view n = numDoc.substr(primero, numDoc.find_last_not_of(' ') - primero + 1);
    // At most 18 digits always fit std::int64_t, so from_chars cannot overflow.
    if (n.size() > 18 || !LegacyText::allDigits(n)) return;
    std::int64_t valor = 0;
    std::from_chars(n.data(), n.data() + n.size(), valor);
    // operator[] inserts 0 for a new code, so the first number is compared with 0.
    auto& mayor = mayor_[tipRetencion];
    mayor = std::max(mayor, valor);
}
