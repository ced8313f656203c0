#include "ImpLinea.h"

#include "EntryChecks.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MarcadoReporte.h"
#include "Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ostream>

namespace {

constexpr std::int16_t kPasoLinea = 175;

bool esTag(std::string_view texto) { return texto.substr(0, 2) == "<!"; }

// A tag line may keep "|" (no field ends inside it) but not a line break.
std::string limpiaTag(std::string_view texto)
{
    std::string limpio(texto);
    for (char& c : limpio) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return limpio;
}

const char* bandera(bool negrita) { return negrita ? "True" : "False"; }

// A field of a whole number and its "|".
void anexaNumero(std::string& linea, int valor)
{
    char cifras[16];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
    linea.append(cifras, fin);
    linea += '|';
}

} // namespace

ImpLinea::ImpLinea(const std::filesystem::path& ruta) : ruta_(Paths::resolve(ruta)), salida_(&archivo_)
{
    errno = 0;
    archivo_.open(ruta_, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!archivo_) {
        if (errno == ENOENT || errno == ENOTDIR) throw LegacyError(76, "Path not found", "ImpLinea");
        throw LegacyError(75, "Path/File access error", "ImpLinea");
    }
}

ImpLinea::ImpLinea(std::ostream& salida) : salida_(&salida) {}

ImpLinea::~ImpLinea() = default;

bool ImpLinea::dejaTag(std::string_view texto) const { return esTag(texto) && gPagina > 1; }

void ImpLinea::escribe(std::string_view linea)
{
    // Nearly every line is plain ASCII, which is its own Windows-1252 form.
    const bool ascii = std::all_of(linea.begin(), linea.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        salida_->write(linea.data(), static_cast<std::streamsize>(linea.size()));
        salida_->write("\r\n", 2);
    } else {
        bytes_ = LegacyText::encodeWindows1252(linea);
        bytes_ += "\r\n";
        salida_->write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }
    if (!*salida_) throw LegacyError(57, "Device I/O error", "ImpLinea");
    ++lineasEscritas_;
}

void ImpLinea::ImprimeLinea(std::string& texto)
{
    if (!esTag(texto)) {
        const std::string y = SumaPos(gPosY, kPasoLinea);
        texto = "pPos|10|" + y + "|" + MarcadoReporte::limpiaCampo(texto) + "|False|8|" + std::to_string(gPagina - 1) +
                "|";
    } else if (dejaTag(texto)) {
        return;
    } else {
        texto = limpiaTag(texto);
    }
    escribe(texto);

    ++gLinea;
    const int limite = gAnchoLinea < 83 ? 85 : 83;
    if (gLinea < limite) return;
    gLinea = 0;
    ++gPagina;
    escribe(MarcadoReporte::kNuevaHoja);
    if (cabecera) cabecera();
}

void ImpLinea::ImprimeLinea(std::string_view texto)
{
    std::string copia(texto);
    ImprimeLinea(copia);
}

void ImpLinea::ImprimePos(int x, int y, std::string_view texto, bool negrita, double tamano, int hoja)
{
    if (texto == MarcadoReporte::kNuevaHoja) {
        escribe(MarcadoReporte::kNuevaHoja);
        return;
    }
    if (esTag(texto)) {
        if (!dejaTag(texto)) escribe(limpiaTag(texto));
        return;
    }
    std::string& linea = linea_;
    linea.assign("pPos|");
    anexaNumero(linea, x);
    anexaNumero(linea, y);
    for (char c : texto) linea += (c == '|' || c == '\r' || c == '\n') ? ' ' : c;
    linea += '|';
    linea += bandera(negrita);
    linea += '|';
    // Sizes are whole points but for the odd 8.25.
    if (tamano > -1e6 && tamano < 1e6 && tamano == static_cast<int>(tamano)) anexaNumero(linea, static_cast<int>(tamano));
    else linea += LegacyNumber::CStr(tamano) + "|";
    anexaNumero(linea, hoja);
    escribe(linea);
}

void ImpLinea::ImprimePos(int x, int y, std::string_view texto, int negrita, double tamano, int hoja)
{
    ImprimePos(x, y, texto, negrita == kVerdadero, tamano, hoja);
}

void ImpLinea::ImprimeCuadro(int x1, int y1, int x2, int y2, int hoja)
{
    std::string& linea = linea_;
    linea.assign("pCuadro|");
    for (int valor : {x1, y1, x2, y2, hoja}) anexaNumero(linea, valor);
    escribe(linea);
}

void ImpLinea::EscribeLinea(std::string_view linea) { escribe(limpiaTag(linea)); }

void ImpLinea::close()
{
    if (salida_ != &archivo_) {
        salida_->flush();
        if (!*salida_) throw LegacyError(57, "Device I/O error", "ImpLinea");
        return;
    }
    if (!archivo_.is_open()) return;
    archivo_.flush();
    const bool bien = static_cast<bool>(archivo_);
    archivo_.close();
    if (!bien || !archivo_) throw LegacyError(57, "Device I/O error", "ImpLinea");
}
