// The batch programs' outside inputs: the integrator's command line (first line of the
// input) cut into its fields and checked as a base name, and a report file (the rest)
// read by the report file interpreter into a text file.

#include "ImprimeArchivo.h"
#include "ParametrosEnvio.h"
#include "ScriptedMessageService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& carpeta()
{
    static const std::filesystem::path dir = [] {
        char plantilla[] = "/tmp/zel-fuzz-XXXXXX";
        const char* creada = mkdtemp(plantilla);
        if (!creada) std::abort();
        return std::filesystem::path(creada);
    }();
    return dir;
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

    const std::string reporte = fin == std::string::npos ? std::string() : entrada.substr(fin + 1);
    std::ofstream(carpeta() / "r.PRN", std::ios::binary | std::ios::trunc) << reporte;
    ScriptedMessageService mensajes;
    SalidaLineas salida;
    (void)ImprimeArchivo(salida, mensajes, carpeta(), "r.PRN", "ARCHIVO");
    return 0;
}
