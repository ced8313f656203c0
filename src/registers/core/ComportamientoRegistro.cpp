/*
 * Gathers the exercise's rates and picks each register's behaviour. kCamposTasa links each code of
 * list 941 to its Tasas member and its ProgramState field through member pointers, so Tasas::De
 * and Tasas::vigente share one table; TasaFaltanteDeFila asks the register's behaviour which code
 * each computed box needs and checks that code against Tasas.
 */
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

namespace {

// Each rate of list 941 the withholding dialogs use: its code, where Tasas keeps it and
// where the program state holds it.
struct CampoTasa {
    std::string_view codigo;
    std::optional<double> Tasas::*tasa;
    double ProgramState::*valor;
};
// Five entries; a code not listed here is never in force.
constexpr CampoTasa kCamposTasa[] = {
    {"21", &Tasas::pnDom1, &ProgramState::gTasaPNDom1},  {"22", &Tasas::pnDom2, &ProgramState::gTasaPNDom2},
    {"23", &Tasas::pnNoDom, &ProgramState::gTasaPNNoDom}, {"31", &Tasas::tercera, &ProgramState::gTasa3ra},
    {"41", &Tasas::dividendos, &ProgramState::gTasaDiv},
};

} // namespace

Tasas Tasas::De(const ProgramState& state, const std::vector<TasaFaltante>& faltantes)
{
    Tasas tasas;
    for (const CampoTasa& campo : kCamposTasa) {
        const bool falta = std::any_of(faltantes.begin(), faltantes.end(),
                                       [&](const TasaFaltante& f) { return f.codigo == campo.codigo; });
        // A rate reported missing stays nullopt even though the state holds a value for it.
        if (!falta) tasas.*campo.tasa = state.*campo.valor;
    }
    return tasas;
}

bool Tasas::vigente(std::string_view codigo) const
{
    const auto campo = std::find_if(std::begin(kCamposTasa), std::end(kCamposTasa),
                                    [&](const CampoTasa& c) { return c.codigo == codigo; });
    return campo != std::end(kCamposTasa) && (this->*campo->tasa).has_value();
}

std::optional<std::string> TasaFaltanteDeFila(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                                              const Tasas& tasas)
{
    const ComportamientoRegistro& comportamiento = ComportamientoRegistro::De(descripcion.registro);
    for (const CasillaMonto& casilla : descripcion.montos) {
        // Boxes with no computation or no source amount need no rate; below, neither does a source
        // amount that reads as 0.
        if (casilla.calculo == CalculoCasilla::Ninguno || casilla.monto < 0) continue;
        EntradaCalculo calculo;
        calculo.monto = entrada.montos.at(static_cast<std::size_t>(casilla.monto));
        if (TextoMonto::ValorOCero(calculo.monto) == 0) continue;
        calculo.literalVisible = entrada.literalVisible;
        calculo.natural = entrada.natural;
        calculo.domiciliado = entrada.domiciliado;
        // Only the first character of the income item is the code, as ComportamientoSegunda
        // compares it with "1" or "2".
        calculo.codigoRenta = LegacyText::Left(entrada.itemRenta, 1);
        // The first missing code, in box order, is returned.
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
    // NoDomiciliados, and any other value, get the other-income behaviour.
    case Registro::NoDomiciliados: break;
    }
    return otras;
}

// Rounds through Money's cent value and back.
double Redondea2(double valor) { return Money::fromDouble(valor).toDouble(); }
