#pragma once

#include "DatosFormulario.h"
#include "TablaTrabajo.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the declaration form holds and a save would not store. A save copies only the
// registers RegistrosQueSeGraban names (a rectifying declaration those of its ticked
// concepts; any other every register but the second category and the dividends from the
// exercise "2011" on), and the third-category totals go with that register's rows: a
// save that does not store them stores boxes 356, 359 and 360 empty, and the balance 521
// and the total debt 523 as the debt arithmetic gives them without those totals. The save
// asks before it stores less than the form holds, giving its reason for each register: the
// exercise, where it closes the register (OfertaEjercicio), else a concept the rectifying
// declaration does not tick; and it names an amount to pay that would be stored above the
// debt stored, so that it can be corrected first.
struct SinGrabar {
    // A register holding rows that are not stored.
    struct Filas {
        Registro registro = Registro::Segunda;
        int filas = 0;
        bool operator==(const Filas&) const = default;
    };

    // A box the save stores otherwise than the form shows it.
    struct Casilla {
        int numero = 0;
        std::string muestra; // as the form shows it
        std::string graba;   // as the save stores it ("": empty)
        bool operator==(const Casilla&) const = default;
    };

    std::vector<Filas> registros; // in register order
    // Of 356, 359 and 360 those holding a value that is not stored, then 521 and 523 as
    // the save computes them without those totals (none when no total holds a value).
    std::vector<Casilla> casillas;
    std::string periodo;

    // Box 524 "IMPORTE A PAGAR" (and the payment form's "Importe") that a save leaving the
    // above out would store above the debt 523 it stores (PagoEnExceso): 524 as shown,
    // 523 as stored. Only with something left out: alone it asks nothing.
    struct Exceso {
        std::string importe;
        std::string deuda;
        bool operator==(const Exceso&) const = default;
    };
    std::optional<Exceso> exceso;

    bool vacio() const { return registros.empty() && casillas.empty(); }
    bool operator==(const SinGrabar&) const = default;
};

// What a save of `datos` would not store, `cuentas` being the rows each register holds
// (CuentaRegistros, index static_cast<int>(Registro) - 1).
SinGrabar LoQueNoSeGraba(const DatosFormulario& datos, const std::array<int, 4>& cuentas);

// The form's values as the save stores them: unchanged, unless the third-category
// register is not stored and one of its totals holds a value; then 356, 359 and 360 are
// empty and 521 and 523 computed again without them (CalcularB, CalcularD).
DatosFormulario ComoSeGraba(const DatosFormulario& datos);

// The registers holding rows that a change of the exercise from `antes` to `despues`
// closes: stored under the first, not under the second. `rectificacion` is the one the
// form held under `antes`; under `despues` the concepts that exercise closes are
// unticked (OfertaEjercicio::AlCambiarEjercicio).
std::vector<SinGrabar::Filas> RegistrosQueCierra(std::string_view antes, std::string_view despues,
                                                 const Rectificacion& rectificacion,
                                                 const std::array<int, 4>& cuentas);

// The registers, stored under `despues`, holding rows declared with the cards
// (`carnes`: CuentaCarnes) that the exercise `antes` admitted and `despues` does not
// (CarneFuerzas).
std::vector<SinGrabar::Filas> CarnesQueCierra(std::string_view antes, std::string_view despues,
                                              const Rectificacion& rectificacion, const std::array<int, 4>& carnes);

// The save's question (Yes/No, No the default) naming what it would not store, each
// register with its row count under its reason, and the amount to pay in excess.
std::string PreguntaSinGrabar(const SinGrabar& sinGrabar);

// The concepts a rectifying declaration ticked under `antes` (`rectificacion`) that a change
// of the exercise to `despues` unticks (OfertaEjercicio::AlCambiarEjercicio), whether their
// registers hold rows or not, in register order.
std::vector<Registro> ConceptosQueDesmarca(std::string_view despues, const Rectificacion& rectificacion);

// What the form says when a change of the exercise to `periodo` closes registers that
// hold rows, or leaves rows declared with the cards in registers it stores, each register
// named with its row count; then the concepts it unticked (`desmarcados`) and the legal
// representative's document type it no longer admits (`tipoRepresentante`, the item as
// the list shows it; "" when none). "" when there is nothing to say.
std::string AvisoRegistrosCerrados(std::string_view periodo, const std::vector<SinGrabar::Filas>& cerrados,
                                   const std::vector<SinGrabar::Filas>& carnes = {},
                                   const std::vector<Registro>& desmarcados = {},
                                   std::string_view tipoRepresentante = {});
