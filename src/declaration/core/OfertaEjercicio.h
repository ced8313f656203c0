#pragma once

#include "TablaTrabajo.h"

#include <array>
#include <string_view>

struct Rectificacion;

// What a declaration offers by its exercise and "Si"/"No": one rule that the form follows
// when the exercise is typed or retyped, when the rectification changes and when a saved
// declaration is loaded, and that the save follows for the registers it stores. The
// second category and the dividends are declared only before the exercise "2011"
// (exercises compared as text; an empty one counts as earlier); the third category and
// the other income always. Index of every array: static_cast<int>(Registro) - 1, which
// is also the concept's (ChkRectifica) and the register tab's order.
namespace OfertaEjercicio {

// The registers, and the concepts a rectifying declaration may tick, that `periodo` opens.
std::array<bool, 4> Abiertos(std::string_view periodo);
bool Abre(std::string_view periodo, Registro registro);

// Whether the register takes new rows under `periodo`, typed ("&Nuevo") or imported: only
// where the exercise opens it, also while a declaration stored by an earlier version still
// ticks a concept the exercise closes (its tab open so that its rows can be seen).
bool AdmiteFilasNuevas(std::string_view periodo, Registro registro);

// The register's commands that `periodo` offers, by the form's index (0 "&Nuevo", 1
// "&Modificar", 2 "&Eliminar", 3 "Importar"): a register that takes no new rows offers
// neither "&Nuevo" nor "Importar"; its rows can always be opened, changed and deleted.
std::array<bool, 4> Comandos(std::string_view periodo, Registro registro);

// The rectification as it stands once the exercise is `periodo`: the concepts the
// exercise closes unticked, the others as they were.
Rectificacion AlCambiarEjercicio(std::string_view periodo, const Rectificacion& rectificacion);

// The concept check boxes that take a click: none when the declaration does not
// rectify; otherwise those the exercise opens, and a concept it closes while it is
// still ticked (a declaration stored so by an earlier version), so that it can be
// unticked; once unticked it takes no click again.
std::array<bool, 4> ConceptosHabilitados(std::string_view periodo, const Rectificacion& rectificacion);

} // namespace OfertaEjercicio
