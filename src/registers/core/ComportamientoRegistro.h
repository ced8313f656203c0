#pragma once

#include "DescripcionRegistro.h"
#include "ValidacionFila.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramState;
struct TasaFaltante;

// The rates of the exercise the computations use; a rate that is not in force for the
// exercise is absent, and nothing is computed with it.
struct Tasas {
    std::optional<double> pnDom1;  // 21: domiciled natural person, income type 1
    std::optional<double> pnDom2;  // 22: domiciled natural person, income type 2
    std::optional<double> pnNoDom; // 23: natural person not domiciled
    std::optional<double> tercera; // 31
    std::optional<double> dividendos; // 41

    // The rates of the program state, less those reported missing.
    static Tasas De(const ProgramState& state, const std::vector<TasaFaltante>& faltantes);
    // Whether the rate of a code of list 941 ("21", "22", "23", "31", "41") is in force.
    bool vigente(std::string_view codigo) const;
};

// What a computation reads of the dialog.
struct EntradaCalculo {
    std::string monto;           // text of the amount box (separators allowed)
    bool literalVisible = false; // fraliteral shown (second category)
    std::string tasaLiteral;     // text of LblTasa
    bool natural = true;         // OptPer(1)
    bool domiciliado = true;     // OptDom(1)
    std::string codigoRenta;     // first character of the chosen CboTipoRenta_1 item ("" with none)
};

// The behaviour in which the registers really differ: the withholding computation and
// the register's own row rules.
class ComportamientoRegistro {
public:
    virtual ~ComportamientoRegistro() = default;
    static const ComportamientoRegistro& De(Registro registro);

    // The withholding of a withholding box, computed from its amount; nullopt when the
    // register computes none or a rate it needs is missing.
    virtual std::optional<double> Calcula(CalculoCasilla calculo, const EntradaCalculo& entrada,
                                          const Tasas& tasas) const = 0;
    // The code of list 941 whose rate that computation uses for these entries; nullopt
    // when it uses none (no computation, a clause's own rate, no income type).
    virtual std::optional<std::string> CodigoTasa(CalculoCasilla calculo, const EntradaCalculo& entrada) const = 0;

    // The register's own rules, run after the document and name rules.
    virtual std::optional<FallaValidacion> ReglasPropias(const DescripcionRegistro& descripcion,
                                                         const EntradaDialogo& entrada,
                                                         ContextoValidacion& contexto) const = 0;
};

// The code of list 941 whose rate a withholding of the row is computed with, on an amount
// other than 0, and that is not in force for the exercise: without it the withholding
// cannot be known, and the row is not saved. nullopt when every rate needed is in force.
std::optional<std::string> TasaFaltanteDeFila(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                                              const Tasas& tasas);

// Rounded to two decimals, halves away from zero on the number's 15-digit decimal form.
double Redondea2(double valor);
