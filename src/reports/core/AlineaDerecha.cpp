#include "AlineaDerecha.h"

#include "LegacyText.h"

#include <algorithm>

std::string AlineaDerecha(std::string_view texto, long ancho)
{
    const long largo = LegacyText::Len(texto);
    if (largo >= ancho) return std::string(texto);
    const long blancos = std::min<long>(ancho - largo, 80);
    std::string r(static_cast<size_t>(blancos), ' ');
    r.append(texto);
    return r;
}
