/*
 * Runs the pre-send check once and turns its result into message boxes, files in TMP/ and an exit
 * status. MarcoBatch holds the run's single-copy guard, settings, connection and temporary
 * directory. The command line gives the base name of the files, and VerificaInformacion reads the
 * declaration, applies the rules and writes the .ERR report. When the declaration is inconsistent,
 * GrabaMarcaError writes the .TXT marker. A check that could not be made arrives as
 * VerificacionFallida; any other exception goes to MarcoBatch::ErrorDeEjecucion.
 */
#include "ProgramaCNSINF.h"

#include "LegacyError.h"
#include "LegacyText.h"
#include "MarcoBatch.h"
#include "OutputFile.h"
#include "ParametrosEnvio.h"
#include "Paths.h"
#include "SalidaLineas.h"
#include "VerificaInformacion.h"

#include <exception>

ProgramaCNSINF::ProgramaCNSINF(IniFile ini, MessageService& mensajes, const Clock& reloj, int busyTimeoutMs)
    : ini_(std::move(ini)), mensajes_(mensajes), reloj_(reloj), busyTimeoutMs_(busyTimeoutMs)
{
}

int ProgramaCNSINF::Main(std::string_view lineaComando)
{
    // Built before the try, so that the last catch can hand any failure to it.
    MarcoBatch marco(ini_, mensajes_, busyTimeoutMs_);
    try {
        if (!marco.UnaSolaCopia(kPrograma)) return kFallo;

        const ParametrosEnvio p = ParametrosEnvio::Corta(lineaComando);
        // For "06", " 20501234011 ", "0747", "201000" and an empty week, the base is
        // "06205012340110747201000".
        const std::string base = p.Tip_doc_d + LegacyText::Trim(p.Doc_id_d) + p.Formulario + p.Periodo + p.Semana;
        // Checked before settings are read, so a line that gives no plain file name leaves TMP/
        // untouched.
        if (!ParametrosEnvio::EsNombreSeguro(base)) {
            mensajes_.show("La línea de comandos \"" + std::string(lineaComando)
                               + "\" no da un nombre válido para los archivos de resultado (\"" + base
                               + "\"). No se verificó la información ni se escribió ningún archivo.",
                           kTituloVerificar, MsgIcon::Critical);
            return kFallo;
        }

        if (!marco.LeeIni(true)) return kFallo;

        const std::filesystem::path reporte = Paths::resolve(marco.gTmpDir() / (base + ".ERR"));
        SalidaLineas salida;
        const ResultadoVerificacion resultado = VerificaInformacion(
            marco.db(), reloj_, salida, p.Tip_doc_d, p.Doc_id_d, p.Formulario, p.Periodo, reporte);

        // An earlier run's report was removed before this run wrote its own; a report that
        // could not be written whole is not left. What stands at the name now is another
        // run's, and stays: nothing is removed here.
        if (!resultado.reporteEscrito)
            mensajes_.show("No se pudo escribir el reporte de inconsistencias " + reporte.string() + ": "
                               + resultado.errorReporte,
                           kTituloVerificar, MsgIcon::Critical);

        // A consistent run succeeds only if its report step went through; a marker left by an
        // earlier run stays where it is.
        if (resultado.consistente) return resultado.reporteEscrito ? kConsistente : kFallo;

        mensajes_.show(resultado.reporteEscrito
                           ? "Existen datos inconsistentes en la información a enviar. Revisar el archivo "
                                 + reporte.string()
                           : "Existen datos inconsistentes en la información a enviar. Su reporte " + reporte.string()
                                 + " no se pudo escribir: vuelva a verificar la información.",
                       "Error en la información a enviar", MsgIcon::Critical);
        const std::filesystem::path marca = Paths::resolve(marco.gTmpDir() / (base + ".TXT"));
        // The earlier marker goes before the new one is written, so a marker that cannot be
        // written leaves none behind.
        if (MarcoBatch::VerificaArchivo(marca)) std::filesystem::remove(marca);
        const bool marcada = GrabaMarcaError(marca);
        // Inconsistent is answered only when both the marker and the report were written;
        // otherwise the run fails after showing its boxes.
        return marcada && resultado.reporteEscrito ? kInconsistente : kFallo;
    } catch (const VerificacionFallida& e) {
        // A check that could not be made: no finding, nothing written.
        mensajes_.show(e.what(), kTituloVerificar, MsgIcon::Critical);
        return kFallo;
    } catch (const std::exception& e) {
        // Any other exception gets its message from MarcoBatch, whose answer becomes the exit
        // status.
        return marco.ErrorDeEjecucion(e);
    }
}

bool ProgramaCNSINF::GrabaMarcaError(const std::filesystem::path& archivo)
{
    SalidaLineas salida;
    // The destination is set to a file before opening, as VerificaInformacion does for the report.
    salida.gDestino = "ARCHIVO";
    try {
        // Written aside: the marker appears whole or not at all.
        salida.AbreArchivo(OutputFile::aside(archivo));
        salida.EnviaLinea("0747 ERROR");
        salida.CierraArchivo();
        // Only commit puts the aside file at the marker's name.
        salida.archivo().commit();
        return true;
    } catch (const LegacyError& e) {
        // The two kinds of failure are shown in one format, each with its legacy error number.
        mensajes_.show("Error :  " + std::to_string(e.number()) + " - " + e.description(), kTituloVerificar,
                       MsgIcon::Critical);
    } catch (const OutputFile::Error& e) {
        mensajes_.show("Error :  " + std::to_string(e.legacyNumber()) + " - " + e.what(), kTituloVerificar,
                       MsgIcon::Critical);
    }
    return false;
}
