/*
 * Dividend withholding and row rules: the base at the rate of code 41, rounded to the cent, and
 * the rules that the withholding not exceed a base that is not negative.
 */
#include "ComportamientoDividendos.h"

#include "LegacyText.h"
#include "TextoMonto.h"

std::optional<double> ComportamientoDividendos::Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                                        const Tasas& tasas) const
{
    if (calculo != CalculoCasilla::Retencion) return std::nullopt;
    // A blank base withholds 0 even when the rate is missing; otherwise a missing rate yields
    // nullopt. With a rate of 0.041, a base of 333.33 gives 13.66653, kept as 13.67.
    if (LegacyText::Trim(entrada.monto).empty()) return 0.0;
    if (!tasas.dividendos) return std::nullopt;
    return Redondea2(TextoMonto::ValorOCero(entrada.monto) * *tasas.dividendos);
}

std::optional<std::string> ComportamientoDividendos::CodigoTasa(CalculoCasilla calculo, const EntradaCalculo&) const
{
    if (calculo != CalculoCasilla::Retencion) return std::nullopt;
    return "41";
}

std::optional<FallaValidacion> ComportamientoDividendos::ReglasPropias(const DescripcionRegistro& descripcion,
                                                                       const EntradaDialogo& entrada,
                                                                       ContextoValidacion& contexto) const
{
    using namespace ReglasComunes;
    // Boxes 0 and 1 are checked for form first, so Centimos below reads valid amounts; C1 is
    // tested before C2.
    if (auto falla = MontosBienFormados(descripcion, entrada, contexto, {0, 1})) return falla;
    if (Centimos(entrada.montos[1]) > Centimos(entrada.montos[0])) {
        Aviso(contexto, "La casilla de retención debe ser menor a la casilla de base imponible");
        return FallaValidacion{"C1", "MskRetencion"};
    }
    if (Centimos(entrada.montos[0]) < 0) {
        Aviso(contexto, "La casilla de base imponible debe ser ser mayor o igual a cero");
        return FallaValidacion{"C2", "MskMonto"};
    }
    return std::nullopt;
}
