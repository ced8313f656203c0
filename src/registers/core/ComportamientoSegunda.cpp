/*
 * Second-category withholding and row rules. Calcula and CodigoTasa follow the same branches, so
 * TasaFaltanteDeFila checks exactly the rate Calcula would use: a shown legal clause uses its own
 * rate text, a domiciled natural person the rate of income type 1 or 2, and a non-domiciled
 * natural person code 23. A legal person without a clause withholds 0.
 */
#include "ComportamientoSegunda.h"

#include "LegacyText.h"
#include "TextoMonto.h"

std::optional<double> ComportamientoSegunda::Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                                     const Tasas& tasas) const
{
    if (calculo != CalculoCasilla::Retencion) return std::nullopt;
    if (LegacyText::Trim(entrada.monto).empty()) return 0.0;
    const double monto = TextoMonto::ValorOCero(entrada.monto);
    if (entrada.literalVisible) {
        // A clause whose rate does not read as a number withholds nothing.
        const auto tasa = TextoMonto::Valor(LegacyText::Trim(entrada.tasaLiteral));
        if (!tasa) return 0.0;
        return Redondea2(*tasa * monto);
    }
    if (entrada.natural && entrada.domiciliado) {
        // Type 1 is withheld on 90% of the amount: 1000 becomes 900 times the rate of code 21.
        if (entrada.codigoRenta == "1") {
            if (!tasas.pnDom1) return std::nullopt;
            return Redondea2(monto * 0.9 * *tasas.pnDom1);
        }
        if (entrada.codigoRenta == "2") {
            if (!tasas.pnDom2) return std::nullopt;
            return Redondea2(monto * *tasas.pnDom2);
        }
        // No income type chosen withholds 0, and CodigoTasa then names no code.
        return 0.0;
    }
    if (entrada.natural) {
        if (!tasas.pnNoDom) return std::nullopt;
        return Redondea2(monto * *tasas.pnNoDom);
    }
    return 0.0;
}

std::optional<std::string> ComportamientoSegunda::CodigoTasa(CalculoCasilla calculo, const EntradaCalculo& entrada) const
{
    if (calculo != CalculoCasilla::Retencion || entrada.literalVisible || !entrada.natural) return std::nullopt;
    // Non-domiciled is tested before the income type, so "23" holds whatever item is chosen.
    if (!entrada.domiciliado) return "23";
    if (entrada.codigoRenta == "1") return "21";
    if (entrada.codigoRenta == "2") return "22";
    return std::nullopt;
}

std::optional<FallaValidacion> ComportamientoSegunda::ReglasPropias(const DescripcionRegistro& descripcion,
                                                                    const EntradaDialogo& entrada,
                                                                    ContextoValidacion& contexto) const
{
    using namespace ReglasComunes;
    // The list choices are checked before any amount, so a missing choice is reported first.
    if (entrada.literalVisible && !entrada.literalElegido) {
        Aviso(contexto, "Debe seleccionar el literal de ley");
        return FallaValidacion{"T1", "CboTipoRenta"};
    }
    if (entrada.rentaVisible && !entrada.rentaElegida) {
        Aviso(contexto, "Debe seleccionar el tipo de Renta al que pertenece.");
        return FallaValidacion{"T2", "CboTipoRenta_1"};
    }
    if (auto falla = MontosBienFormados(descripcion, entrada, contexto, {0, 1})) return falla;
    // Compared in cents after boxes 0 and 1 are checked for form; an equal withholding passes.
    if (Centimos(entrada.montos[1]) > Centimos(entrada.montos[0])) {
        Aviso(contexto, "La casilla de retención debe ser menor a la casilla de renta");
        return FallaValidacion{"C1", "MskRetencion"};
    }
    if (Centimos(entrada.montos[0]) < 0) {
        Aviso(contexto, "La casilla de renta debe ser mayor o igual a cero");
        return FallaValidacion{"C2", "MskMonto"};
    }
    return std::nullopt;
}
