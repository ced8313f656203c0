/*
 * Parses one pipe-separated line of the send-layout file into a LineaEnvio. Each numeric field is
 * validated, and a failure throws ErrorInstalacion with a text that names the field. The line is
 * first split into fields, then each field is converted by position through the two helpers below.
 */
#include "LineaEnvio.h"

#include "ErrorInstalacion.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A decimal number: optional sign, digits with at most one "." (at least one digit),
// blanks around it allowed.
std::optional<double> decimal(std::string_view campo) { return LegacyNumber::plainNumber(LegacyText::Trim(campo)); }

std::int64_t byteDe(const std::vector<std::string>& campos, int numeroCampo)
{
    // numeroCampo is 1-based, as in the messages. For example, "5.0" passes as 5, while "5.5",
    // "-1" and "256" throw.
    const std::string& campo = campos[static_cast<std::size_t>(numeroCampo - 1)];
    const auto n = decimal(campo);
    if (!n || *n != std::floor(*n) || *n < 0 || *n > 255)
        throw ErrorInstalacion("el campo " + std::to_string(numeroCampo) + " (\"" + campo
                               + "\") no es un número entero de 0 a 255.");
    return static_cast<std::int64_t>(*n);
}

DbValue numeroDe(const std::vector<std::string>& campos, int numeroCampo)
{
    const std::string& campo = campos[static_cast<std::size_t>(numeroCampo - 1)];
    const auto n = decimal(campo);
    if (!n)
        throw ErrorInstalacion("el campo " + std::to_string(numeroCampo) + " (\"" + campo + "\") no es un número.");
    // Whole values below 1e15 in magnitude become integers, so "12.0" is stored as 12. Fractions
    // such as "0.5", and whole values of 1e15 or more, stay doubles.
    if (*n == std::floor(*n) && std::fabs(*n) < 1e15) return static_cast<std::int64_t>(*n);
    return *n;
}

} // namespace

bool LineaEnvio::esFinal(std::string_view linea) { return LegacyText::Trim(linea).empty(); }

LineaEnvio LineaEnvio::lee(std::string_view linea)
{
    std::vector<std::string> campos;
    std::size_t desde = 0;
    // Stops after the 13th "|", so text after it is left unread. A line with fewer bars throws,
    // reporting how many complete fields it found.
    while (static_cast<int>(campos.size()) < kCampos) {
        const std::size_t barra = linea.find('|', desde);
        if (barra == std::string_view::npos)
            throw ErrorInstalacion("tiene " + std::to_string(campos.size())
                                   + " campos terminados en \"|\" y debe tener " + std::to_string(kCampos) + ".");
        campos.emplace_back(linea.substr(desde, barra - desde));
        desde = barra + 1;
    }

    LineaEnvio l;
    // campos[0] (field 1) is skipped. The indices here are 0-based, while byteDe and numeroDe take
    // 1-based field numbers: campos[4] is field 5.
    l.tabla_o = LegacyText::Trim(campos[1]);
    l.tabla_d = LegacyText::Trim(campos[2]);
    l.tabla_ext = LegacyText::Trim(campos[3]);
    l.indice = byteDe(campos, 5);
    l.obliga = byteDe(campos, 6);
    l.c_tip_doc_d = byteDe(campos, 7);
    for (int i = 0; i < 6; ++i) l.numeros[static_cast<std::size_t>(i)] = numeroDe(campos, 8 + i);
    return l;
}
