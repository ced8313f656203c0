/*
 * Holds field rules that the annex checks share: a field's value in a byte column, the name
 * treatment, and the shape of an amount. An amount's characters are counted by byte for ASCII text
 * and by code point otherwise.
 */
#include "ReglasCampo.h"

#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>

std::optional<std::uint8_t> valorByte(std::string_view dato)
{
    const double r = LegacyNumber::roundHalfEven(LegacyNumber::Val(dato));
    // NaN also fails this test. For example, "2.5" rounds to 2, while "255.5" rounds to 256 and
    // gives nullopt.
    if (!(r >= 0 && r <= 255)) return std::nullopt;
    return static_cast<std::uint8_t>(r);
}

bool tratamientoNombre(std::string& dato, long limite)
{
    // The name is cut to the limit before "Ñ" is replaced.
    dato = LegacyText::Left(dato, limite);
    if (dato.find("Ñ") != std::string::npos || dato.find("ñ") != std::string::npos)
        dato = FuncionesComunes::ReemplazaEnie(dato);
    return FuncionesComunes::ValidaNombre(dato);
}

FormaMonto formaMonto(std::string_view dato)
{
    const auto forma = [](const auto& t) {
        FormaMonto f;
        f.largo = static_cast<long>(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            const auto c = static_cast<char32_t>(t[i]);
            if (c == U'.') {
                // antesDelPunto is set only at the first point, as a count of characters, so
                // "12.3.4" gives 2 points and 2.
                if (f.puntos++ == 0) f.antesDelPunto = static_cast<long>(i);
            } else if (FuncionesComunes::FiltraTeclaNumero(LegacyText::windows1252Code(c), false) == 0) {
                f.caracterInvalido = true;
            }
        }
        return f;
    };
    // Plain ASCII counts its characters byte by byte.
    if (std::all_of(dato.begin(), dato.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return forma(dato);
    return forma(LegacyText::toUtf32(dato));
}
