#include "ReporteEscrito.h"

#include <unistd.h>

ReporteEscrito::ReporteEscrito(const OutputFile& archivo, std::string nombre)
    : fd_(archivo.openForReading()), nombre_(std::move(nombre))
{
}

ReporteEscrito::~ReporteEscrito() { ::close(fd_); }

std::unique_ptr<PaginasReporte> ReporteEscrito::paginas() const
{
    return std::make_unique<PaginasReporte>(fd_, nombre_);
}
