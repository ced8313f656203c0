/*
 * Checks TextoMonto, which tests, reads, formats and prints the amount texts of the dialogs, and
 * the withholding each register computes through ComportamientoRegistro from an entry and a set of
 * rates. Calcula returns nullopt when a needed rate is missing or the register computes nothing,
 * and 0 for an empty amount. The rates are read from the 941 parameter rows by CargaTasas, which
 * also lists those it cannot find, and Tasas::De builds the set from the program state.
 */
#include "BaseRegistros.h"
#include "ComportamientoRegistro.h"
#include "ParamLookups.h"
#include "TextoMonto.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(TextoMonto, NumericTexts)
{
    // Digits with comma separators and at most one dot, optionally with spaces around; a sign, an
    // exponent, a lone dot or a comma after the dot is refused.
    for (const char* numerico : {"1,234.50", " 12 ", ".5", "12.", "0", "123456789012.34"})
        EXPECT_TRUE(TextoMonto::EsNumerico(numerico)) << numerico;
    for (const char* otro : {"", "   ", ".", "1.2.3", "abc", "-5", "1e5", "12,3.4.5", "1.2,3"})
        EXPECT_FALSE(TextoMonto::EsNumerico(otro)) << otro;
    // Valor drops the separators; ValorOCero gives 0 for a text that is not numeric.
    EXPECT_EQ(TextoMonto::Valor("1,234.5"), 1234.5);
    EXPECT_EQ(TextoMonto::ValorOCero("abc"), 0.0);
}

TEST(TextoMonto, DisplayFormIsExactToTheCent)
{
    // Rounding is half up on the decimal text: 1.005 gives 1.01 and 2.675 gives 2.68, which
    // rounding the nearest double would not, as neither is exact in binary.
    const struct {
        const char* texto;
        const char* mostrado;
    } casos[] = {
        {"1234.5", "1,234.50"},   {"12.", "12.00"},     {".5", "0.50"},
        {"12.348", "12.35"},      {"370.365", "370.37"}, {"0.015", "0.02"},
        {"1.005", "1.01"},        {"2.675", "2.68"},    {"123456789012.34", "123,456,789,012.34"},
        {"1,000", "1,000.00"},    {"0", "0.00"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoMonto::Formatea(c.texto), c.mostrado) << c.texto;
    // A text with no digits has no display form.
    EXPECT_EQ(TextoMonto::Formatea("."), std::nullopt);
}

TEST(TextoMonto, PlainNumberAndLeadingDigits)
{
    // Plano prints the shortest decimal with no trailing zeros, so 1234.55 × 0.30 prints as
    // 370.365 despite the double's error.
    EXPECT_EQ(TextoMonto::Plano(0), "0");
    EXPECT_EQ(TextoMonto::Plano(300), "300");
    EXPECT_EQ(TextoMonto::Plano(37.5), "37.5");
    EXPECT_EQ(TextoMonto::Plano(1234.55 * 0.30), "370.365");
    EXPECT_EQ(TextoMonto::Plano(0.3), "0.3");
    // Leading spaces are skipped and digits read up to the first other character; no digits gives
    // 0.
    EXPECT_EQ(TextoMonto::ValorDigitosIniciales("08"), 8);
    EXPECT_EQ(TextoMonto::ValorDigitosIniciales(" 8"), 8);
    EXPECT_EQ(TextoMonto::ValorDigitosIniciales(""), 0);
    EXPECT_EQ(TextoMonto::ValorDigitosIniciales("01  -  DNI"), 1);
}

namespace {

Tasas tasasCompletas()
{
    // All five rates set; pnDom1 applies to 90 % of the amount, as 1000 giving 135 below shows.
    Tasas t;
    t.pnDom1 = 0.15;
    t.pnDom2 = 0.30;
    t.pnNoDom = 0.30;
    t.tercera = 0.30;
    t.dividendos = 0.041;
    return t;
}

std::optional<double> calcula(Registro r, CalculoCasilla c, EntradaCalculo e, const Tasas& t = tasasCompletas())
{
    // Goes through the register's behaviour, with the full rates unless a test passes its own.
    return ComportamientoRegistro::De(r).Calcula(c, e, t);
}

} // namespace

TEST(CalculoRetencion, ExamplesOfTheRegisters)
{
    using enum Registro;
    const auto R = CalculoCasilla::Retencion;
    // Income type 1: 1,000.00 × 0.9 × 0.15 = 135; type 2: 1000 × 0.30 = 300.
    EntradaCalculo tipo1{.monto = "1,000.00", .codigoRenta = "1"};
    EXPECT_EQ(calcula(Segunda, R, tipo1), 135.0);
    EntradaCalculo tipo2{.monto = "1000", .codigoRenta = "2"};
    EXPECT_EQ(calcula(Segunda, R, tipo2), 300.0);
    // A domiciled natural person with no income type withholds 0.
    EntradaCalculo sinTipo{.monto = "1000"};
    EXPECT_EQ(calcula(Segunda, R, sinTipo), 0.0);
    // Not domiciled: 1234.55 × 0.30 = 370.365, rounded to 370.37 in this register.
    EntradaCalculo noDomiciliado{.monto = "1234.55", .domiciliado = false};
    EXPECT_EQ(calcula(Segunda, R, noDomiciliado), 370.37);
    // The clause's rate wins whatever the person type and domicile say.
    EntradaCalculo literal{.monto = "1000", .literalVisible = true, .tasaLiteral = " 0.0499 ", .codigoRenta = "1"};
    EXPECT_EQ(calcula(Segunda, R, literal), 49.9);
    // A visible clause with no rate, or a non-domiciled legal person, gives 0 rather than nullopt.
    EntradaCalculo literalSinClausula{.monto = "1000", .literalVisible = true, .natural = false,
                                      .domiciliado = false};
    EXPECT_EQ(calcula(Segunda, R, literalSinClausula), 0.0);
    EntradaCalculo juridica{.monto = "1000", .natural = false, .domiciliado = false};
    EXPECT_EQ(calcula(Segunda, R, juridica), 0.0);
    EXPECT_EQ(calcula(Segunda, R, EntradaCalculo{.monto = "", .codigoRenta = "1"}), 0.0);

    // Third category keeps the unrounded 370.365; its rescued-income withholding gives 0.05 × 0.30
    // = 0.015.
    const auto tercera = calcula(Tercera, R, EntradaCalculo{.monto = "1234.55"});
    ASSERT_TRUE(tercera);
    EXPECT_EQ(TextoMonto::Plano(*tercera), "370.365");
    EXPECT_EQ(TextoMonto::Plano(*calcula(Tercera, CalculoCasilla::RetencionRR, EntradaCalculo{.monto = "0.05"})),
              "0.015");
    // Dividends: 1234.55 × 0.041 = 50.61655, rounded to 50.62.
    EXPECT_EQ(calcula(Dividendos, R, EntradaCalculo{.monto = "1,234.55"}), 50.62);
    // The non-domiciled register computes no withholding.
    EXPECT_EQ(calcula(NoDomiciliados, R, EntradaCalculo{.monto = "1000"}), std::nullopt);
}

TEST(CalculoRetencion, MissingRateComputesNothing)
{
    // A default Tasas has no rate set.
    Tasas sinTasas;
    const auto R = CalculoCasilla::Retencion;
    EXPECT_EQ(calcula(Registro::Segunda, R, EntradaCalculo{.monto = "1000", .codigoRenta = "1"}, sinTasas),
              std::nullopt);
    EXPECT_EQ(calcula(Registro::Segunda, R, EntradaCalculo{.monto = "1000", .domiciliado = false}, sinTasas),
              std::nullopt);
    EXPECT_EQ(calcula(Registro::Tercera, R, EntradaCalculo{.monto = "1000"}, sinTasas), std::nullopt);
    EXPECT_EQ(calcula(Registro::Dividendos, R, EntradaCalculo{.monto = "1000"}, sinTasas), std::nullopt);
    // An empty amount withholds nothing, rate or no rate.
    EXPECT_EQ(calcula(Registro::Dividendos, R, EntradaCalculo{.monto = ""}, sinTasas), 0.0);
}

// The rates come from list 941 by their codes, each to its own place: distinct rates, and
// one code without a rate in force, which computes nothing.
TEST(CalculoRetencion, RatesReadFromTheParameterRows)
{
    // The 941 rows are replaced by five, numbered 1 to 5 in Correl_param; they fill four rates,
    // the third-category one stays unset, and CargaTasas reports it as code 31 for the state's
    // exercise 2010.
    BaseRegistros base;
    base.db.exec("DELETE FROM PARAM WHERE Numero = '941'");
    const std::pair<const char*, const char*> filas[] = {
        {"212004", "0 0.08     PN_D 1"}, {"222004", "0 0.12     PN_D 2"}, {"232004", "0 0.25     PN_ND"},
        {"242004", "0 0.02     PJ_D"},   {"412004", "0 0.041    DIV"},
    };
    int correl = 0;
    for (const auto& [argumento, funcion] : filas)
        base.db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('941', ?1, ?2, ?3)",
                        argumento, funcion, std::to_string(++correl));
    const auto faltantes = CargaTasas(base.db, base.state);
    EXPECT_EQ(faltantes, (std::vector<TasaFaltante>{{"31", "2010"}}));
    const Tasas tasas = Tasas::De(base.state, faltantes);
    EXPECT_EQ(tasas.pnDom1, 0.08);
    EXPECT_EQ(tasas.pnDom2, 0.12);
    EXPECT_EQ(tasas.pnNoDom, 0.25);
    EXPECT_EQ(tasas.tercera, std::nullopt);
    EXPECT_EQ(tasas.dividendos, 0.041);

    const auto R = CalculoCasilla::Retencion;
    // With the loaded rates: 1000 × 0.9 × 0.08 = 72, 1000 × 0.12 = 120, 1000 × 0.25 = 250, 1000 ×
    // 0.041 = 41.
    EXPECT_EQ(calcula(Registro::Segunda, R, EntradaCalculo{.monto = "1000", .codigoRenta = "1"}, tasas), 72.0);
    EXPECT_EQ(calcula(Registro::Segunda, R, EntradaCalculo{.monto = "1000", .codigoRenta = "2"}, tasas), 120.0);
    EXPECT_EQ(calcula(Registro::Segunda, R, EntradaCalculo{.monto = "1000", .domiciliado = false}, tasas), 250.0);
    EXPECT_EQ(calcula(Registro::Tercera, R, EntradaCalculo{.monto = "1000"}, tasas), std::nullopt);
    EXPECT_EQ(calcula(Registro::Dividendos, R, EntradaCalculo{.monto = "1000"}, tasas), 41.0);
}
