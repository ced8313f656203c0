#pragma once

#include "ComportamientoRegistro.h"

// Third category: two pairs, the income of the exercise and the redeemed income, both
// withheld at the third-category rate without rounding; the redeemed pair may not
// exceed the first.
class ComportamientoTercera final : public ComportamientoRegistro {
public:
    std::optional<double> Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                  const Tasas& tasas) const override;
    std::optional<std::string> CodigoTasa(CalculoCasilla calculo, const EntradaCalculo& entrada) const override;
    std::optional<FallaValidacion> ReglasPropias(const DescripcionRegistro& descripcion,
                                                 const EntradaDialogo& entrada,
                                                 ContextoValidacion& contexto) const override;
};
