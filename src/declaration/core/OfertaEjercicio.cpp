/*
 * Works out from the exercise text which of the four registers, and which concepts a rectifying
 * declaration may tick, are open, and derives from that the commands a register tab offers and the
 * concept boxes that take a click. Abiertos holds the rule; the other functions read an entry of
 * it, mask the ticks with it or combine the ticks with it, all over arrays indexed by the Registro
 * value minus one.
 */
#include "OfertaEjercicio.h"

#include "GrabaRegistros.h"

namespace OfertaEjercicio {

namespace {
// The first exercise without second-category and dividend registers.
constexpr std::string_view kSinSegunda = "2011";

// Registro values start at 1, so the value 1 maps to index 0 and 4 to index 3.
std::size_t indice(Registro registro) { return static_cast<std::size_t>(static_cast<int>(registro) - 1); }
} // namespace

std::array<bool, 4> Abiertos(std::string_view periodo)
{
    // Plain text comparison, not numeric: "2010" and "" are earlier, so all four entries are true;
    // "2011" and "2012" are not, giving {false, true, false, true}.
    const bool conSegunda = periodo < kSinSegunda;
    return {conSegunda, true, conSegunda, true};
}

bool Abre(std::string_view periodo, Registro registro) { return Abiertos(periodo)[indice(registro)]; }

bool AdmiteFilasNuevas(std::string_view periodo, Registro registro) { return Abre(periodo, registro); }

std::array<bool, 4> Comandos(std::string_view periodo, Registro registro)
{
    const bool nuevas = AdmiteFilasNuevas(periodo, registro);
    // Only "&Nuevo" and "Importar" follow the exercise; "&Modificar" and "&Eliminar" stay true.
    return {nuevas, true, true, nuevas};
}

Rectificacion AlCambiarEjercicio(std::string_view periodo, const Rectificacion& rectificacion)
{
    Rectificacion r = rectificacion;
    const auto abiertos = Abiertos(periodo);
    // A tick survives only where the exercise opens the concept: under "2012" the ticks {true,
    // true, true, false} become {false, true, false, false}.
    for (std::size_t k = 0; k < r.conceptos.size(); ++k) r.conceptos[k] = r.conceptos[k] && abiertos[k];
    return r;
}

std::array<bool, 4> ConceptosHabilitados(std::string_view periodo, const Rectificacion& rectificacion)
{
    std::array<bool, 4> habilitados{};
    // A declaration that does not rectify gets all four false whatever its ticks.
    if (!rectificacion.rectifica) return habilitados;
    const auto abiertos = Abiertos(periodo);
    // OR, not AND: a concept the exercise closes stays clickable while ticked, so it can be
    // unticked, and becomes unclickable once AlCambiarEjercicio or the user clears it.
    for (std::size_t k = 0; k < habilitados.size(); ++k) habilitados[k] = abiertos[k] || rectificacion.conceptos[k];
    return habilitados;
}

} // namespace OfertaEjercicio
