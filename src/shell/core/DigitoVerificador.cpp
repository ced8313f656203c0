/*
 * Computes modulus-11 check digits and the two check digits of an order number. CalculaVerificador
 * calls DigitoVerificador twice, feeding the first digit into the second text, and
 * ValidaVerificador compares against that result.
 */
#include "DigitoVerificador.h"

#include "LegacyText.h"

std::string DigitoVerificador(std::string_view texto)
{
    const std::string t = LegacyText::Trim(LegacyText::Left(texto, 17));
    if (t.empty()) return {};
    const std::u32string caracteres = LegacyText::toUtf32(t);
    int suma = 0;
    int peso = 2;
    // Weights run 2 to 7 from the right and repeat, e.g. "123" gives 3×2 + 2×3 + 1×4 = 16, then 16
    // mod 11 = 5 and 11 - 5 = 6, which makes "1236".
    for (auto it = caracteres.rbegin(); it != caracteres.rend(); ++it) {
        if (LegacyText::isDigit(*it)) suma += peso * static_cast<int>(*it - U'0');
        peso = peso == 7 ? 2 : peso + 1;
    }
    int digito = 11 - suma % 11;
    if (digito == 11) digito = 1;
    if (digito == 10) digito = 0;
    return t + static_cast<char>('0' + digito);
}

std::string CalculaVerificador(std::string_view control, std::string_view norden)
{
    // Position 9 is the digit appended after the control number, so this takes the first check
    // digit when control trims to 8 characters.
    const std::string d1 = LegacyText::Mid(DigitoVerificador(control), 9, 1);
    const std::string d2 = LegacyText::Right(DigitoVerificador(std::string(control) + std::string(norden) + d1), 1);
    return d1 + d2;
}

bool ValidaVerificador(std::string_view control, std::string_view norden, std::string_view verificador)
{
    return CalculaVerificador(control, norden) == verificador;
}
