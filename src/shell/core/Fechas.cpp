/*
 * Reads and writes "dd/mm/yyyy" calendar dates and tells whether one is not after the clock's
 * current day. lee splits the text at the first two slashes and checks the digits of each part and
 * the days of the month. The defaulted comparison orders by year, then month, then day, which is
 * chronological order.
 */
#include "Fechas.h"

#include "LegacyText.h"

#include <cstdio>

namespace {

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool esBisiesto(int anio) { return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0; }

int diasDelMes(int anio, int mes)
{
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Expects mes in 1..12; lee checks the month before calling it, because the || chain stops at
    // the first failing test.
    return mes == 2 && esBisiesto(anio) ? 29 : dias[mes - 1];
}

// Digits of one part: 1..maxLen digits, nothing else.
std::optional<int> parte(std::string_view s, std::size_t minLen, std::size_t maxLen)
{
    if (s.size() < minLen || s.size() > maxLen) return std::nullopt;
    int v = 0;
    for (char c : s) {
        // Any non-digit, such as a sign or an inner blank, refuses the part.
        if (!LegacyText::isDigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::optional<Fecha> Fecha::lee(std::string_view texto)
{
    const std::string t = LegacyText::Trim(texto);
    const auto p1 = t.find('/');
    if (p1 == std::string::npos) return std::nullopt;
    // A third slash stays in the year part and makes it fail as a non-digit.
    const auto p2 = t.find('/', p1 + 1);
    if (p2 == std::string::npos) return std::nullopt;
    const std::string_view sv(t);
    const auto dia = parte(sv.substr(0, p1), 1, 2);
    const auto mes = parte(sv.substr(p1 + 1, p2 - p1 - 1), 1, 2);
    const auto anio = parte(sv.substr(p2 + 1), 4, 4);
    if (!dia || !mes || !anio) return std::nullopt;
    // Day 31 of a 30-day month is refused, and 29 February only in a leap year.
    if (*anio < 1 || *mes < 1 || *mes > 12 || *dia < 1 || *dia > diasDelMes(*anio, *mes)) return std::nullopt;
    return Fecha{*anio, *mes, *dia};
}

std::string Fecha::ddmmyyyy() const
{
    char buffer[16];
    // Day and month are zero-padded, so a date read from "7/5/yyyy" is written as "07/05/yyyy".
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", dia, mes, anio);
    return buffer;
}

bool FechaNoPosterior(std::string_view fecha, const Clock& reloj)
{
    const auto f = Fecha::lee(fecha);
    // A text that is not a valid date gives false, the same answer as a date after today.
    return f && *f <= Fecha::de(reloj.now());
}
