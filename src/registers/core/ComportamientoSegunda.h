#pragma once

#include "ComportamientoRegistro.h"

// Second category: the withholding follows the income type ("Tipo de renta") of a
// domiciled natural person, the legal clause ("Literal de ley") of a legal person, or
// the rate of a natural person who is not domiciled; both lists must have an item
// chosen while they are shown.
class ComportamientoSegunda final : public ComportamientoRegistro {
public:
    std::optional<double> Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                  const Tasas& tasas) const override;
    std::optional<std::string> CodigoTasa(CalculoCasilla calculo, const EntradaCalculo& entrada) const override;
    std::optional<FallaValidacion> ReglasPropias(const DescripcionRegistro& descripcion,
                                                 const EntradaDialogo& entrada,
                                                 ContextoValidacion& contexto) const override;
};
