#include "ComportamientoRegistro.h"

#include "ComportamientoDividendos.h"
#include "ComportamientoOtrasRentas.h"
#include "ComportamientoSegunda.h"
#include "ComportamientoTercera.h"
#include "LegacyText.h"
#include "Money.h"
#include "ParamLookups.h"
#include "ProgramState.h"
#include "TextoMonto.h"

#include <algorithm>

Tasas Tasas::De(const ProgramState& state, const std::vector<TasaFaltante>& faltantes)
{
    const auto vigente = [&](const char* codigo, double valor) -> std::optional<double> {
        const bool falta = std::any_of(faltantes.begin(), faltantes.end(),
                                       [&](const TasaFaltante& f) { return f.codigo == codigo; });
        if (falta) return std::nullopt;
        return valor;
    };
    Tasas tasas;
    tasas.pnDom1 = vigente("21", state.gTasaPNDom1);
    tasas.pnDom2 = vigente("22", state.gTasaPNDom2);
    tasas.pnNoDom = vigente("23", state.gTasaPNNoDom);
    tasas.tercera = vigente("31", state.gTasa3ra);
    tasas.dividendos = vigente("41", state.gTasaDiv);
    return tasas;
}

bool Tasas::vigente(std::string_view codigo) const
{
    const std::optional<double>* tasa = codigo == "21"   ? &pnDom1
                                        : codigo == "22" ? &pnDom2
                                        : codigo == "23" ? &pnNoDom
                                        : codigo == "31" ? &tercera
                                        : codigo == "41" ? &dividendos
                                                         : nullptr;
    return tasa && tasa->has_value();
}

std::optional<std::string> TasaFaltanteDeFila(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                                              const Tasas& tasas)
{
    const ComportamientoRegistro& comportamiento = ComportamientoRegistro::De(descripcion.registro);
    for (const CasillaMonto& casilla : descripcion.montos) {
        if (casilla.calculo == CalculoCasilla::Ninguno || casilla.monto < 0) continue;
        EntradaCalculo calculo;
        calculo.monto = entrada.montos.at(static_cast<std::size_t>(casilla.monto));
        if (TextoMonto::ValorOCero(calculo.monto) == 0) continue;
        calculo.literalVisible = entrada.literalVisible;
        calculo.natural = entrada.natural;
        calculo.domiciliado = entrada.domiciliado;
        calculo.codigoRenta = LegacyText::Left(entrada.itemRenta, 1);
        if (auto codigo = comportamiento.CodigoTasa(casilla.calculo, calculo); codigo && !tasas.vigente(*codigo))
            return codigo;
    }
    return std::nullopt;
}

const ComportamientoRegistro& ComportamientoRegistro::De(Registro registro)
{
    static const ComportamientoSegunda segunda;
    static const ComportamientoTercera tercera;
    static const ComportamientoDividendos dividendos;
    static const ComportamientoOtrasRentas otras;
    switch (registro) {
    case Registro::Segunda: return segunda;
    case Registro::Tercera: return tercera;
    case Registro::Dividendos: return dividendos;
    case Registro::NoDomiciliados: break;
    }
    return otras;
}

double Redondea2(double valor) { return Money::fromDouble(valor).toDouble(); }
