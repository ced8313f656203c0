#include "ProgramaREP.h"

#include "ImprimeArchivo.h"
#include "MarcoBatch.h"
#include "ParametrosEnvio.h"
#include "Paths.h"
#include "ResumenEnvio.h"
#include "SalidaLineas.h"

#include <exception>

ProgramaREP::ProgramaREP(IniFile ini, MessageService& mensajes, const Clock& reloj, int busyTimeoutMs)
    : ini_(std::move(ini)), mensajes_(mensajes), reloj_(reloj), busyTimeoutMs_(busyTimeoutMs)
{
}

int ProgramaREP::Main(std::string_view lineaComando)
{
    MarcoBatch marco(ini_, mensajes_, busyTimeoutMs_);
    try {
        if (!marco.UnaSolaCopia(kPrograma)) return kFallo;
        if (!marco.LeeIni(false)) return kFallo;

        const ParametrosEnvio p = ParametrosEnvio::Corta(lineaComando);
        EntornoResumen entorno{marco.db(), reloj_, marco.estado().gUsuario, marco.gDirReportes(),
                               Paths::resolve(marco.estado().gSysPath + "Trace.txt")};
        const ResultadoResumen resumen = ResumenEnvio(entorno, p);
        if (resumen.base.empty()) {
            mensajes_.show("La línea de comandos \"" + std::string(lineaComando)
                               + "\" no da un nombre válido para el resumen de envío (\"" + p.Formulario + p.Periodo
                               + p.Semana + p.ValorNC + "\"). No se generó el resumen en texto.",
                           "Error al Imprimir", MsgIcon::Critical);
            return kSinCopia;
        }

        SalidaLineas salida;
        const ResultadoImpresion impresion
            = ImprimeArchivo(salida, mensajes_, marco.gDirReportes(), resumen.base + ".PRN", "ARCHIVO");
        // Its box has been shown: a missing summary or an error that ended the rendering.
        if (!impresion.ok) return kFallo;
        if (!resumen.declaracion) return kSinCopia;

        // The file the interpreter wrote, whatever its name's dots.
        const std::filesystem::path copia = Paths::resolve(marco.gTmpDir() / (resumen.base + ".TXT"));
        std::filesystem::copy_file(impresion.salida, copia, std::filesystem::copy_options::overwrite_existing);
        return kEntregado;
    } catch (const std::exception& e) {
        return marco.ErrorDeEjecucion(e);
    }
}
