#pragma once

#include "ComportamientoRegistro.h"

// Dividends: the withholding is the taxable base at the dividends rate, rounded to the
// cent.
class ComportamientoDividendos final : public ComportamientoRegistro {
public:
    std::optional<double> Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                  const Tasas& tasas) const override;
    std::optional<std::string> CodigoTasa(CalculoCasilla calculo, const EntradaCalculo& entrada) const override;
    std::optional<FallaValidacion> ReglasPropias(const DescripcionRegistro& descripcion,
                                                 const EntradaDialogo& entrada,
                                                 ContextoValidacion& contexto) const override;
};
