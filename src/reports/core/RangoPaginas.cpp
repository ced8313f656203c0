/*
 * Checks a typed page range in the dialog's order and returns either the first failing message or
 * a range that is rounded and clamped to the page count.
 */
#include "RangoPaginas.h"

#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>

std::variant<RangoPaginas, std::string> RangoPaginas::valida(std::string_view desde, std::string_view hasta,
                                                             int totalPaginas)
{
    if (LegacyText::Trim(desde).empty()) return std::string(TextoRango::kSinInicio);
    const double inicio = LegacyNumber::Val(desde);
    if (inicio <= 0) return std::string(TextoRango::kInicioCero);
    if (inicio > totalPaginas) return std::string(TextoRango::kInicioMayor);
    if (LegacyText::Trim(hasta).empty()) return std::string(TextoRango::kSinFin);
    const double fin = LegacyNumber::Val(hasta);
    if (fin < inicio) return std::string(TextoRango::kFinMenor);

    RangoPaginas rango;
    rango.desde = std::max(1, static_cast<int>(LegacyNumber::roundHalfEven(inicio)));
    // Example with 10 pages: "2.5" to "99" gives 2 (half to even) to 10. "0.4" passes the check
    // above zero, rounds to 0 and is lifted to 1, and the line below keeps hasta at least that.
    rango.hasta = static_cast<int>(LegacyNumber::roundHalfEven(std::min(fin, static_cast<double>(totalPaginas))));
    rango.hasta = std::max(rango.hasta, rango.desde);
    return rango;
}
