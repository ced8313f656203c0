/*
 * Sends report lines either into an output file the caller opened aside or to a printer, chosen on
 * each line by gDestino. OutputFile failures on a write or a close become LegacyError 57, and
 * printer mode without a printer raises 482.
 */
#include "SalidaLineas.h"

#include "LegacyError.h"
#include "LegacyText.h"

#include <utility>

void SalidaLineas::AbreArchivo(OutputFile archivo)
{
    // An open file is closed before it is replaced; if that close fails, the new file is not
    // taken.
    CierraArchivo();
    archivo_ = std::move(archivo);
}

void SalidaLineas::CierraArchivo()
{
    if (!archivo_.isOpen()) return;
    try {
        archivo_.close();
    } catch (const OutputFile::Error& e) {
        throw LegacyError(57, std::string("Device I/O error: ") + e.what());
    }
}

Impresora& SalidaLineas::impresoraOError()
{
    if (!impresora_) throw LegacyError(482, "Printer error");
    return *impresora_;
}

void SalidaLineas::escribe(std::string_view linea)
{
    if (!archivo_.isOpen()) throw LegacyError(52, "Bad file name or number");
    try {
        archivo_.write(LegacyText::encodeWindows1252(linea) + "\r\n");
    } catch (const OutputFile::Error& e) {
        throw LegacyError(57, std::string("Device I/O error: ") + e.what());
    }
}

void SalidaLineas::EnviaLinea(std::string_view linea)
{
    const bool enArchivo = gDestino == "ARCHIVO";
    if (gNuevaPagina) {
        if (enArchivo)
            escribe("\x0F");
        else
            impresoraOError().NuevaPagina();
        // Cleared only once the break has gone out, so a failed write leaves it pending for the
        // next line.
        gNuevaPagina = false;
    }
    if (LegacyText::Trim(linea).empty()) {
        if (enArchivo)
            escribe(" ");
        else
            impresoraOError().Imprime("");
        return;
    }
    if (enArchivo) {
        escribe(linea);
        return;
    }
    Impresora& impresora = impresoraOError();
    impresora.Fuente(gFuente, gTamFuente, gNegrita, gCursiva, gSubrayado);
    impresora.Imprime(linea);
}
