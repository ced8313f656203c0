#include "MarcadoReporte.h"

namespace MarcadoReporte {

namespace {
std::string tag(std::string_view abre, std::string_view valor, std::string_view cierra)
{
    std::string linea;
    linea.reserve(abre.size() + valor.size() + cierra.size());
    linea.append(abre).append(limpiaCampo(valor)).append(cierra);
    return linea;
}
} // namespace

std::string tagFuente(std::string_view fuente) { return tag(kFuente, fuente, kFuenteFin); }

std::string tagHojas(int hojas) { return tag(kHojas, std::to_string(hojas), kHojasFin); }

std::string tagOrientacion(char orientacion)
{
    return tag(kOrientacion, std::string_view(&orientacion, 1), kOrientacionFin);
}

std::string tagColor(std::string_view color) { return tag(kColor, color, kColorFin); }

std::string limpiaCampo(std::string_view texto)
{
    std::string limpio(texto);
    for (char& c : limpio) {
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    }
    return limpio;
}

} // namespace MarcadoReporte
