/*
 * Checks the nine amounts for form, then that the foreign-source tax (box 8) does not exceed the
 * foreign-source income (box 7); nothing is computed.
 */
#include "ComportamientoOtrasRentas.h"

std::optional<FallaValidacion> ComportamientoOtrasRentas::ReglasPropias(const DescripcionRegistro& descripcion,
                                                                        const EntradaDialogo& entrada,
                                                                        ContextoValidacion& contexto) const
{
    using namespace ReglasComunes;
    if (auto falla = MontosBienFormados(descripcion, entrada, contexto, {0, 1, 2, 3, 4, 5, 6, 7, 8})) return falla;
    // Compared in cents; equal amounts pass.
    if (Centimos(entrada.montos[8]) > Centimos(entrada.montos[7])) {
        Aviso(contexto, "El impto. a la renta no puede ser mayor a la renta fte. extranjera");
        return FallaValidacion{"C6", "MskMonto_rfe_IR"};
    }
    return std::nullopt;
}
