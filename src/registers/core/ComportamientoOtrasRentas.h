#pragma once

#include "ComportamientoRegistro.h"

// Other attributed income or losses: nine independent amounts, nothing computed; the
// tax on foreign-source income may not exceed that income.
class ComportamientoOtrasRentas final : public ComportamientoRegistro {
public:
    std::optional<double> Calcula(CalculoCasilla, const EntradaCalculo&, const Tasas&) const override
    {
        return std::nullopt;
    }
    std::optional<std::string> CodigoTasa(CalculoCasilla, const EntradaCalculo&) const override { return std::nullopt; }
    std::optional<FallaValidacion> ReglasPropias(const DescripcionRegistro& descripcion,
                                                 const EntradaDialogo& entrada,
                                                 ContextoValidacion& contexto) const override;
};
