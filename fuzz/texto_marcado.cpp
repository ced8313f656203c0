// The batch programs' outside inputs: the integrator's command line (first line of the
// input) cut into its fields and checked as a base name, and a report file (the rest; none
// when the input has no line end) read by the report file interpreter into a text file.

#include "CarpetaFuzz.h"
#include "ImprimeArchivo.h"
#include "IntegradorFuzz.h"
#include "ParametrosEnvio.h"
#include "ScriptedMessageService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const std::filesystem::path& carpeta()
{
    static const CarpetaFuzz dir("rep");
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string entrada(reinterpret_cast<const char*>(data), size);
    const std::size_t fin = entrada.find('\n');
    const std::string linea = entrada.substr(0, fin);
    const ParametrosEnvio p = ParametrosEnvio::Corta(linea);
    const std::string base = p.Formulario + p.Periodo + p.Semana + p.ValorNC;
    if (ParametrosEnvio::EsNombreSeguro(base) && base.find('/') != std::string::npos) std::abort();

    std::optional<std::string> reporte;
    if (fin != std::string::npos) reporte = entrada.substr(fin + 1);
    ScriptedMessageService mensajes;
    SalidaLineas salida;
    const ResultadoImpresion impresion = ImprimeArchivo(salida, mensajes, carpeta(), "r.PRN", reporte, "ARCHIVO");
    // The text file in place holds what the interpreter says it wrote.
    if (impresion.ok && bytesDe(impresion.salida) != impresion.texto) std::abort();
    return 0;
}
