/*
 * Gathers the row counts and exact sums of a declaration's withholding rows, and reads box values
 * of a stored declaration. Each row goes through cuenta, which adds to the five group counters and
 * to the identity-card counter. A third-category row of tip_renta 0 also goes through suma, which
 * feeds two Suma accumulators; agrega does both steps for one whole row. A Suma stops at its first
 * bad amount or overflow and stays silent until baseRetencion or rescatada asks for it, when
 * confirma rethrows what stopped it.
 */
#include "DeclaracionAlmacenada.h"

#include "CarneFuerzas.h"
#include "LegacyError.h"
#include "LegacyText.h"

#include <cmath>
#include <stdexcept>

namespace {

// A code column's value as the engine compares it with a number: an integer, a whole
// real or a text of digits; nullopt for anything else.
std::optional<std::int64_t> codigo(const DbValue& valor)
{
    if (const auto* i = std::get_if<std::int64_t>(&valor)) return *i;
    if (const auto* d = std::get_if<double>(&valor)) {
        // A real is taken only when it is whole and below 1e15 in magnitude: 7.0 gives 7, while
        // 7.5 gives nullopt and so falls in no group.
        if (*d == std::floor(*d) && std::fabs(*d) < 1e15) return static_cast<std::int64_t>(*d);
        return std::nullopt;
    }
    if (const auto* s = std::get_if<std::string>(&valor)) {
        // The length bound of 15 characters keeps std::stoll inside the int64 range: "06" gives 6.
        if (!s->empty() && s->size() < 16 && LegacyText::allDigits(*s)) return std::stoll(*s);
    }
    return std::nullopt;
}

} // namespace

void ResumenRegistros::Suma::agrega(const std::array<const DbValue*, 2>& importes,
                                    const std::array<const char*, 2>& nombres)
{
    // Once stopped, later rows are ignored, so the first error or overflow is the one told.
    if (detenida()) return;
    // A row's amounts are read whole before any is added, as a query reads its row.
    std::array<std::optional<std::int64_t>, 2> centavos;
    try {
        for (std::size_t i = 0; i < importes.size(); ++i)
            if (importes[i]) centavos[i] = centsOf(*importes[i]);
    } catch (const std::invalid_argument& e) {
        error = e.what();
        return;
    }
    for (std::size_t i = 0; i < importes.size(); ++i) {
        try {
            // A null slot, as in rescatada_'s second, adds 0 under an empty name, because its
            // centavos entry stays empty.
            totales[i] = Money::sum(totales[i], Money::fromCents(centavos[i].value_or(0)), nombres[i]);
        } catch (const MoneyOverflow&) {
            excedido = nombres[i];
            return;
        }
    }
}

void ResumenRegistros::Suma::confirma() const
{
    // Since agrega returns once either is set, at most one of the two is ever set.
    if (!error.empty()) throw std::invalid_argument(error);
    if (!excedido.empty()) throw MoneyOverflow(excedido);
}

void ResumenRegistros::agrega(const DbValue& tipRetencion, const DbValue& tipDocR, const DbValue& tipRenta,
                              const DbValue& pagado, const DbValue& retencion, const DbValue& rescatada)
{
    cuenta(tipRetencion, tipDocR, 1);
    const auto retencionCodigo = codigo(tipRetencion);
    // A NULL or non-numeric tip_renta gives nullopt, which is not 0, so that row is counted but
    // not summed.
    if ((retencionCodigo == 6 || retencionCodigo == 7) && codigo(tipRenta) == 0) suma(pagado, retencion, rescatada);
}

void ResumenRegistros::cuenta(const DbValue& tipRetencion, const DbValue& tipDocR, std::int64_t filas)
{
    // Index 4 is group 5, every row; it is counted before any code is read, so rows whose codes
    // cannot be read still count.
    grupos_[4] += filas;
    const auto tipo = codigo(tipDocR);
    // The identity-card count depends only on tip_doc_r and comes before the return for an
    // unreadable tip_retencion.
    if (tipo && CarneFuerzas::esCarne(static_cast<int>(*tipo))) carneFuerzas_ += filas;
    const auto retencionCodigo = codigo(tipRetencion);
    if (!retencionCodigo) return;
    // Group of each tip_retencion: 6/7 third, 1/2 second, 4/5 dividends, 8/9 other income.
    switch (*retencionCodigo) {
    case 6:
    case 7: grupos_[0] += filas; return;
    case 1:
    case 2: grupos_[1] += filas; return;
    case 4:
    case 5: grupos_[2] += filas; return;
    case 8:
    case 9: grupos_[3] += filas; return;
    // Code 3, or any other code, is in no group of its own but still counts in group 5.
    default: return;
    }
}

void ResumenRegistros::suma(const DbValue& pagado, const DbValue& retencion, const DbValue& rescatada)
{
    baseRetencion_.agrega({&pagado, &retencion},
                          {"la base imponible de tercera categoría", "la retención de tercera categoría"});
    rescatada_.agrega({&rescatada, nullptr}, {"las retenciones rescatadas de tercera categoría", ""});
}

std::int64_t ResumenRegistros::comprobantes(int grupo) const
{
    // Groups are numbered 1 to 5 as the rules name them, so comprobantes(1) reads grupos_[0].
    if (grupo < 1 || grupo > 5) throw std::invalid_argument("register group " + std::to_string(grupo));
    return grupos_[static_cast<std::size_t>(grupo - 1)];
}

ResumenRegistros::BaseRetencion ResumenRegistros::baseRetencion() const
{
    // confirma throws before the totals are read, so a stopped sum never returns partial totals.
    baseRetencion_.confirma();
    return {baseRetencion_.totales[0], baseRetencion_.totales[1]};
}

Money ResumenRegistros::rescatada() const
{
    rescatada_.confirma();
    return rescatada_.totales[0];
}

std::string DeclaracionAlmacenada::casilla(std::string_view numero) const
{
    const auto it = casillas.find(numero);
    // A box without a row reads as "0"; existe tells this apart from a stored "0".
    if (it == casillas.end()) return "0";
    if (!it->second) throw LegacyError(94, "Invalid use of Null (box " + std::string(numero) + ")", "ValorCasilla");
    return *it->second;
}
