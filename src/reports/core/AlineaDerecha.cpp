#include "AlineaDerecha.h"

#include <algorithm>

std::string AlineaDerecha(std::string_view texto, long ancho)
{
    // Characters, not bytes: every UTF-8 byte but a continuation byte begins one.
    const long largo = static_cast<long>(
        std::count_if(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (largo >= ancho) return std::string(texto);
    const long blancos = std::min<long>(ancho - largo, 80);
    std::string r(static_cast<size_t>(blancos), ' ');
    r.append(texto);
    return r;
}
