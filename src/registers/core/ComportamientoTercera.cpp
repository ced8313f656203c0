/*
 * Third-category withholding and row rules. Both computed boxes, the exercise's withholding and
 * the redeemed one, use the rate of code 31 on their own amount and are not rounded.
 */
#include "ComportamientoTercera.h"

#include "LegacyText.h"
#include "TextoMonto.h"

std::optional<double> ComportamientoTercera::Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                                     const Tasas& tasas) const
{
    if (calculo == CalculoCasilla::Ninguno) return std::nullopt;
    if (LegacyText::Trim(entrada.monto).empty()) return 0.0;
    // A blank amount gives 0 even when the rate is missing.
    if (!tasas.tercera) return std::nullopt;
    return TextoMonto::ValorOCero(entrada.monto) * *tasas.tercera;
}

std::optional<std::string> ComportamientoTercera::CodigoTasa(CalculoCasilla calculo, const EntradaCalculo&) const
{
    if (calculo == CalculoCasilla::Ninguno) return std::nullopt;
    return "31";
}

std::optional<FallaValidacion> ComportamientoTercera::ReglasPropias(const DescripcionRegistro& descripcion,
                                                                    const EntradaDialogo& entrada,
                                                                    ContextoValidacion& contexto) const
{
    using namespace ReglasComunes;
    // Only boxes 0 to 2 are checked for form here; box 3 is checked after its own emptiness test.
    if (auto falla = MontosBienFormados(descripcion, entrada, contexto, {0, 1, 2})) return falla;
    const long long monto = Centimos(entrada.montos[0]);
    const long long retencion = Centimos(entrada.montos[1]);
    const long long montoRR = Centimos(entrada.montos[2]);
    if (retencion > monto) {
        Aviso(contexto, "La casilla de retención debe ser menor a la casilla de base imponible");
        return FallaValidacion{"C1", "MskRetencion"};
    }
    if (monto < 0) {
        Aviso(contexto, "La casilla de base imponible debe ser mayor o igual a cero");
        return FallaValidacion{"C2", "MskMonto"};
    }
    // Redeemed income may equal the exercise's income but not exceed it, e.g. 500.00 against
    // 400.00 fails C3.
    if (montoRR > monto) {
        Aviso(contexto, "La casilla de rentas rescatadas debe ser menor o igual a la casilla de renta del ejercicio");
        return FallaValidacion{"C3", "MskMontoRR"};
    }
    // Tested on the raw text before the form check, so an empty box gives C4 rather than the form
    // message.
    if (entrada.montos[3].empty()) {
        Aviso(contexto, "Dato no está ingresado correctamente");
        return FallaValidacion{"C4", "MskRetencionRR"};
    }
    // The withholding on redeemed income is an amount like the others: at most two
    // decimals are stored.
    if (auto falla = MontosBienFormados(descripcion, entrada, contexto, {3})) return falla;
    // Compared against the third-category withholding of box 1, not against the redeemed income.
    if (Centimos(entrada.montos[3]) > retencion) {
        Aviso(contexto, "La casilla de retención de rentas rescatadas debe ser menor o igual a la casilla de "
                        "retención de 3ra. categoría");
        return FallaValidacion{"C5", "MskRetencionRR"};
    }
    return std::nullopt;
}
