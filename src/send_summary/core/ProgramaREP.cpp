#include "ProgramaREP.h"

#include "ImprimeArchivo.h"
#include "LegacyText.h"
#include "MarcoBatch.h"
#include "OutputFile.h"
#include "ParametrosEnvio.h"
#include "Paths.h"
#include "ResumenEnvio.h"
#include "SalidaLineas.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// The hand-over of an earlier run is taken away before this run writes anything: after
// the run it is there only when this run handed it over. A link there is removed itself,
// never what it points to.
void quitaEntregaAnterior(const std::filesystem::path& copia)
{
    if (::unlink(copia.c_str()) == 0 || errno == ENOENT) return;
    throw std::runtime_error("cannot remove " + copia.string() + ": " + std::strerror(errno));
}

} // namespace

ProgramaREP::ProgramaREP(IniFile ini, MessageService& mensajes, const Clock& reloj, int busyTimeoutMs)
    : ini_(std::move(ini)), mensajes_(mensajes), reloj_(reloj), busyTimeoutMs_(busyTimeoutMs)
{
}

int ProgramaREP::Main(std::string_view lineaComando)
{
    MarcoBatch marco(ini_, mensajes_, busyTimeoutMs_);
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
        const std::string base = p.Formulario + p.Periodo + p.Semana + p.ValorNC;
        const std::filesystem::path copia = Paths::resolve(marco.gTmpDir() / (base + ".TXT"));
        if (ParametrosEnvio::EsNombreSeguro(base)) quitaEntregaAnterior(copia);
        EntornoResumen entorno{marco.db(), reloj_, marco.estado().gUsuario, marco.gDirReportes(),
                               Paths::resolve(marco.estado().gSysPath + "Trace.txt")};
        const ResultadoResumen resumen = ResumenEnvio(entorno, p);
        if (!resumen.fallo.empty()) {
            mensajes_.show(resumen.fallo + ". No se generó el resumen de envío.", MarcoBatch::kTituloEjecucion,
                           MsgIcon::Critical);
            return kFallo;
        }
        if (!resumen.trazaOmitida.empty())
            mensajes_.show("No se escribió la traza: " + resumen.trazaOmitida + ". El resumen se genera igualmente.",
                           kTituloImprimir, MsgIcon::Exclamation);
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
        // The summary and its rendering as this run wrote them, never read again by their
        // names in RPT: another user may have put another file there meanwhile.
        const ResultadoImpresion impresion = ImprimeArchivo(salida, mensajes_, marco.gDirReportes(),
                                                            resumen.base + ".PRN", resumen.textoPlano, "ARCHIVO");
        // Its box has been shown: an error that ended the rendering.
        if (!impresion.ok) return kFallo;
        if (!resumen.declaracion) return kSinCopia;

        // The rendering, byte for byte, handed over whole.
        OutputFile::writeWhole(copia, impresion.texto);
        return kEntregado;
    } catch (const std::exception& e) {
        return marco.ErrorDeEjecucion(e);
    }
}
