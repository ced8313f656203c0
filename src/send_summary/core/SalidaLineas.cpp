#include "SalidaLineas.h"

#include "LegacyError.h"
#include "LegacyText.h"

#include <system_error>

void SalidaLineas::AbreArchivo(const std::filesystem::path& ruta)
{
    CierraArchivo();
    archivo_.clear();
    archivo_.open(ruta, std::ios::binary | std::ios::out | std::ios::trunc);
    if (archivo_.is_open()) return;
    std::error_code ec;
    const bool carpeta = !ruta.has_parent_path() || std::filesystem::is_directory(ruta.parent_path(), ec);
    if (!carpeta) throw LegacyError(76, "Path not found: " + ruta.string());
    throw LegacyError(75, "Path/File access error: " + ruta.string());
}

void SalidaLineas::CierraArchivo()
{
    if (!archivo_.is_open()) return;
    archivo_.close();
    const bool fallo = archivo_.fail();
    archivo_.clear();
    if (fallo) throw LegacyError(57, "Device I/O error");
}

Impresora& SalidaLineas::impresoraOError()
{
    if (!impresora_) throw LegacyError(482, "Printer error");
    return *impresora_;
}

void SalidaLineas::escribe(std::string_view linea)
{
    if (!archivo_.is_open()) throw LegacyError(52, "Bad file name or number");
    const std::string bytes = LegacyText::encodeWindows1252(linea) + "\r\n";
    archivo_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!archivo_) throw LegacyError(57, "Device I/O error");
}

void SalidaLineas::EnviaLinea(std::string_view linea)
{
    const bool enArchivo = gDestino == "ARCHIVO";
    if (gNuevaPagina) {
        if (enArchivo)
            escribe("\x0F");
        else
            impresoraOError().NuevaPagina();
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
