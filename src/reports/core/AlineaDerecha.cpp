#include "AlineaDerecha.h"

#include <algorithm>

void AlineaDerecha(std::string_view texto, long ancho, std::string& destino)
{
    // Characters, not bytes: every UTF-8 byte but a continuation byte begins one.
    const long largo = static_cast<long>(
        std::count_if(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (largo < ancho) destino.append(static_cast<size_t>(std::min<long>(ancho - largo, 80)), ' ');
    destino.append(texto);
}

std::string AlineaDerecha(std::string_view texto, long ancho)
{
    std::string r;
    AlineaDerecha(texto, ancho, r);
    return r;
}
