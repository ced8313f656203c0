#include "ProgramaREP.h"

#include "ImprimeArchivo.h"
#include "MarcoBatch.h"
#include "ParametrosEnvio.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ResumenEnvio.h"
#include "SalidaLineas.h"

#include <exception>

ProgramaREP::ProgramaREP(IniFile ini, MessageService& mensajes, const Clock& reloj)
    : ini_(std::move(ini)), mensajes_(mensajes), reloj_(reloj)
{
}

int ProgramaREP::Main(std::string_view lineaComando)
{
    MarcoBatch marco(ini_, mensajes_);
    try {
        if (!marco.UnaSolaCopia(kPrograma)) return kFallo;

        // A line too short for its six fields would give a base name made of what is
        // there, which may be the name of another report: it is refused before anything
        // is read or written.
        const long largo = LegacyText::Len(lineaComando);
        if (largo < kLargoLinea) {
            mensajes_.show("La línea de comandos \"" + std::string(lineaComando) + "\" tiene " + std::to_string(largo)
                               + " caracteres y debe tener " + std::to_string(kLargoLinea)
                               + " (Tip_doc_d, Doc_id_d, Formulario, Periodo, Semana y ValorNC). No se generó el "
                                 "resumen de envío ni se escribió ningún archivo.",
                           kTituloImprimir, MsgIcon::Critical);
            return kSinCopia;
        }
        if (!marco.LeeIni(false)) return kFallo;

        const ParametrosEnvio p = ParametrosEnvio::Corta(lineaComando);
        EntornoResumen entorno{marco.db(), reloj_, marco.estado().gUsuario, marco.gDirReportes(),
                               Paths::resolve(marco.estado().gSysPath + "Trace.txt")};
        const ResultadoResumen resumen = ResumenEnvio(entorno, p);
        if (!resumen.fallo.empty()) {
            mensajes_.show(resumen.fallo + ". No se generó el resumen de envío.", MarcoBatch::kTituloEjecucion,
                           MsgIcon::Critical);
            return kFallo;
        }
        if (!resumen.spoolOmitido.empty())
            mensajes_.show(resumen.spoolOmitido + ". El resumen en texto se genera igualmente.", kTituloImprimir,
                           MsgIcon::Exclamation);
        if (resumen.base.empty()) {
            mensajes_.show("La línea de comandos \"" + std::string(lineaComando)
                               + "\" no da un nombre válido para el resumen de envío (\"" + p.Formulario + p.Periodo
                               + p.Semana + p.ValorNC + "\"). No se generó el resumen en texto.",
                           kTituloImprimir, MsgIcon::Critical);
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
