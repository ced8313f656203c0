#include "ComportamientoRegistro.h"

#include "ComportamientoDividendos.h"
#include "ComportamientoOtrasRentas.h"
#include "ComportamientoSegunda.h"
#include "ComportamientoTercera.h"
#include "Money.h"
#include "ParamLookups.h"
#include "ProgramState.h"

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
