/*
 * Turns the bytes of a report held in memory into the line output. ImprimeArchivo first resets the
 * font state and destination that SalidaLineas carries, and in file mode it opens an aside text
 * file. Each line either goes out as text or, when it holds "<!", changes that state through
 * interpretaTag. Failures are thrown as LegacyError numbers and turned into boxes by muestraError.
 * colocaTexto then commits or discards any file that was opened, keeping its bytes in the result.
 */
#include "ImprimeArchivo.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MarcadoReporte.h"
#include "MarcoBatch.h"
#include "OutputFile.h"
#include "Paths.h"

#include <stdexcept>

namespace {

constexpr const char* kTitulo = "Impresión";

// The text after `tag` up to `cierre` on the same line; LegacyError 5 when the closing
// tag is missing.
std::string valorDe(const std::string& linea, long despues, std::string_view cierre)
{
    // InStr counts from 1 and answers 0 when the text is absent; the search starts at `despues`,
    // just past the opening tag.
    const long fin = LegacyText::InStr(linea, cierre, despues);
    if (fin == 0) throw LegacyError(5, "Invalid procedure call or argument");
    // Example: "<!font!>Arial<!/font!>" gives despues 9 and fin 14, so Mid takes 5 characters,
    // "Arial".
    return LegacyText::Mid(linea, despues, fin - despues);
}

void interpretaTag(SalidaLineas& salida, const std::string& linea)
{
    const long inicio = LegacyText::InStr(linea, "<!");
    // The tag ends where the text taken from "<!" first ends with "!>" ("<!>" is one).
    const long cierra = LegacyText::InStr(linea, "!>", inicio + 1);
    // A "<!" with no "!>" after it raises error 6, which ends the whole interpretation through the
    // catch in ImprimeArchivo.
    if (cierra == 0) throw LegacyError(6, "Overflow");
    const std::string tag = LegacyText::Mid(linea, inicio, cierra + 2 - inicio);
    const long despues = cierra + 2;
    // Example: "<!fontsize!>10<!/fontsize!>" passes "10" through Val and CInt and sets gTamFuente
    // to 10.
    if (tag == "<!font!>")
        salida.gFuente = valorDe(linea, despues, "<!/font!>");
    else if (tag == "<!fontsize!>")
        salida.gTamFuente = LegacyNumber::CInt(LegacyNumber::Val(valorDe(linea, despues, "<!/fontsize!>")));
    else if (tag == "<!bold!>")
        salida.gNegrita = true;
    else if (tag == "<!/bold!>")
        salida.gNegrita = false;
    else if (tag == "<!underline!>")
        salida.gSubrayado = true;
    else if (tag == "<!/underline!>")
        salida.gSubrayado = false;
    else if (tag == "<!italic!>")
        salida.gCursiva = true;
    else if (tag == "<!/italic!>")
        salida.gCursiva = false;
    else if (tag == "<!np!>")
        salida.gNuevaPagina = true;
}

// The box of an error that ends the interpretation; some end it silently.
void muestraError(MessageService& mensajes, long numero, const std::string& descripcion)
{
    // Numbers 55 and 2055 end the interpretation without a box; every other number shows a
    // critical box titled kTitulo, and unknown numbers show their number and description.
    switch (numero) {
    case 2055:
    case 55:
        return;
    case 20545:
        mensajes.show("La Impresión ha sido Cancelada.", kTitulo, MsgIcon::Critical);
        return;
    case 482:
        mensajes.show("No existe una impresora seleccionada.Verifique.", kTitulo, MsgIcon::Critical);
        return;
    case 380:
        mensajes.show("No Existe Información a Imprimir.Verifique.", kTitulo, MsgIcon::Critical);
        return;
    default:
        mensajes.show("Error Técnico : ( " + std::to_string(numero) + ") " + descripcion, kTitulo, MsgIcon::Critical);
    }
}

// Puts the text file in place with what it holds, its bytes kept in `resultado`; false
// when that fails (its box shown).
bool colocaTexto(SalidaLineas& salida, MessageService& mensajes, ResultadoImpresion& resultado)
{
    try {
        // The bytes are read while the file is still open, before CierraArchivo and commit.
        resultado.texto = salida.archivo().written();
        salida.CierraArchivo();
        salida.archivo().commit();
        return true;
    } catch (const LegacyError& e) {
        muestraError(mensajes, e.number(), e.description());
    } catch (const OutputFile::Error& e) {
        muestraError(mensajes, e.legacyNumber(), e.what());
    }
    // On failure the aside file is dropped and no bytes are reported, so ImprimeArchivo answers ok
    // false.
    salida.archivo().discard();
    resultado.texto.clear();
    return false;
}

} // namespace

ResultadoImpresion ImprimeArchivo(SalidaLineas& salida, MessageService& mensajes,
                                  const std::filesystem::path& dirReportes, std::string_view archivo,
                                  const std::optional<std::string>& reporte, std::string_view destino)
{
    ResultadoImpresion resultado;
    // The font state is reset on each call, so tags from an earlier report on the same
    // SalidaLineas do not carry over.
    salida.gFuente = "Courier New";
    salida.gTamFuente = 8;
    salida.gNegrita = salida.gSubrayado = salida.gCursiva = false;
    bool interpretado = false;
    try {
        if (destino == "PRINTER") {
            salida.gDestino = "PRINTER";
        } else {
            salida.gDestino = "ARCHIVO";
            // Example: "ABC.PRN" gives punto 4 and nombre "ABC.txt"; only the part before the
            // first "." is kept, so "A.B.PRN" gives "A.txt".
            const long punto = LegacyText::InStr(archivo, ".");
            const std::string nombre = LegacyText::Left(archivo, punto - 1) + ".txt";
            if (punto == 0 || !Paths::isPlainFileName(nombre))
                throw LegacyError(5, "Invalid procedure call or argument");
            resultado.salida = Paths::resolve(dirReportes / nombre);
            try {
                // The file is opened before the report is looked at, so a missing report still
                // leaves an empty text file, which is put in place afterwards.
                salida.AbreArchivo(OutputFile::aside(resultado.salida));
            } catch (const OutputFile::Error& e) {
                // Error 76 from the output file keeps its number and names the path; any other
                // output error becomes 75.
                if (e.legacyNumber() == 76) throw LegacyError(76, "Path not found: " + resultado.salida.string());
                throw LegacyError(75, std::string("Path/File access error: ") + e.what());
            }
        }
        // A missing report only shows its box; interpretado stays false, so the result is not ok.
        if (!Paths::isPlainFileName(archivo) || !reporte) {
            mensajes.show("Archivo Físico del Reporte no Existe", "Error al Imprimir", MsgIcon::Critical);
        } else {
            for (const std::string& linea : LegacyText::splitLines(LegacyText::decodeFileText(*reporte))) {
                if (LegacyText::InStr(linea, "<!") == 0)
                    salida.EnviaLinea(MarcadoReporte::textoLegible(linea));
                else
                    interpretaTag(salida, linea);
            }
            // Only the printer destination ends a document here; in file mode the lines stay in
            // the open file until colocaTexto.
            if (salida.gDestino != "ARCHIVO" && salida.impresora()) salida.impresora()->FinDocumento();
            interpretado = true;
        }
    } catch (const LegacyError& e) {
        muestraError(mensajes, e.number(), e.description());
    } catch (const std::exception& e) {
        // Exceptions other than LegacyError are shown as error 75 with their text.
        muestraError(mensajes, 75, e.what());
    }
    // After an error that ended the interpretation (its box shown) the text file keeps
    // what was written before it.
    const bool colocado = !salida.archivoAbierto() || colocaTexto(salida, mensajes, resultado);
    resultado.ok = interpretado && colocado;
    return resultado;
}
