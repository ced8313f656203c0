/*
 * Writes report commands as "|"-separated text lines ending in CR LF into an in-memory block,
 * which is flushed to a report file or to a caller's stream. Each printing method reserves room
 * once and appends its fields in place. terminaLinea then re-encodes a non-ASCII line to
 * Windows-1252, adds the line end, and flushes once the block reaches kBloque bytes, or after
 * every line for a stream. Bytes that reach the file are also fed to huella_. Line printing counts
 * lines per page and breaks pages, calling cabecera after each break. A file is complete only
 * after close().
 */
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
#include <cstring>
#include <ostream>

namespace {

// The step passed to SumaPos with gPosY for each ImprimeLinea line.
constexpr std::int16_t kPasoLinea = 175;

// A tag line may keep "|" (no field ends inside it) but not a line break.
std::string limpiaTag(std::string_view texto)
{
    // CR or LF would split the tag across two lines of the file, so each becomes a space.
    std::string limpio(texto);
    for (char& c : limpio) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return limpio;
}

std::string_view bandera(bool negrita) { return negrita ? "True" : "False"; }

// The longest a whole number field takes with its "|".
constexpr std::size_t kCampoNumero = 12;

char* anexa(char* p, std::string_view texto)
{
    if (!texto.empty()) std::memcpy(p, texto.data(), texto.size());
    return p + texto.size();
}

// A field of a whole number and its "|". Positions, sizes and pages are small and not
// negative: their digits are written here; any other number through to_chars.
char* anexaNumero(char* p, int valor)
{
    // Digits are produced lowest first into cifras and copied back reversed; five suffice below
    // 100000, so 1720 gives "1720|". Negative or larger values go through to_chars, and
    // kCampoNumero's 12 bytes hold an int's sign, 10 digits and the "|".
    if (valor >= 0 && valor < 100000) {
        char cifras[5];
        int n = 0;
        auto resto = static_cast<unsigned>(valor);
        do {
            cifras[n++] = static_cast<char>('0' + resto % 10);
            resto /= 10;
        } while (resto != 0);
        while (n > 0) *p++ = cifras[--n];
    } else {
        p = std::to_chars(p, p + kCampoNumero, valor).ptr;
    }
    *p++ = '|';
    return p;
}

bool esAscii(std::string_view texto)
{
    // Any byte of 0x80 or above means the line needs re-encoding.
    return std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The report file `abre` opens, with its failures as the legacy errors 76 and 75.
OutputFile abreReporte(const std::function<OutputFile()>& abre)
{
    try {
        return abre();
    } catch (const OutputFile::Error& e) {
        // 76 only when the path is not found; every other open failure becomes 75.
        if (e.legacyNumber() == 76) throw LegacyError(76, "Path not found: " + e.file().string(), "ImpLinea");
        throw LegacyError(75, std::string("Path/File access error: ") + e.what(), "ImpLinea");
    }
}

} // namespace

OutputFile ImpLinea::abre(const std::filesystem::path& ruta)
{
    // The path is resolved through Paths, and an existing file is replaced.
    return abreReporte([&] { return OutputFile(Paths::resolve(ruta), OutputFile::Mode::Replace); });
}

OutputFile ImpLinea::aparte(const std::filesystem::path& ruta)
{
    return abreReporte([&] { return OutputFile::aside(ruta); });
}

ImpLinea::ImpLinea(const std::filesystem::path& ruta) : ImpLinea(abre(ruta)) {}

ImpLinea::ImpLinea(OutputFile archivo) : archivo_(std::move(archivo)) {}

ImpLinea::ImpLinea(std::ostream& salida) : salida_(&salida) {}

// A report file's pending bytes are not written here.
ImpLinea::~ImpLinea()
{
    // Lines still pending reach a caller's stream; a report file is complete only through
    // close().
    if (usado_ > 0 && salida_ && salida_->good()) salida_->write(bloque_.get(), static_cast<std::streamsize>(usado_));
}

char* ImpLinea::reserva(std::size_t bytes)
{
    // Room for `bytes` after the used part. A pointer returned earlier becomes invalid when the
    // block grows, so each line reserves once, before it writes.
    if (usado_ + bytes <= capacidad_) return bloque_.get() + usado_;
    // The block is written out once it holds kBloque bytes: twice that leaves room for any
    // line but a huge one, for which it grows.
    const std::size_t capacidad = std::max(2 * kBloque, usado_ + bytes);
    // The new block is left uninitialised; only the used prefix is copied into it.
    auto mayor = std::make_unique_for_overwrite<char[]>(capacidad);
    if (usado_ > 0) std::memcpy(mayor.get(), bloque_.get(), usado_);
    bloque_ = std::move(mayor);
    capacidad_ = capacidad;
    return bloque_.get() + usado_;
}

void ImpLinea::terminaLinea(std::size_t inicio, char* fin, bool noAscii)
{
    // usado_ is first set to the end of the raw line, so only this line's bytes are encoded.
    usado_ = static_cast<std::size_t>(fin - bloque_.get());
    if (noAscii) {
        // Nearly every line is plain ASCII, which is its own Windows-1252 form; the rare
        // other one is encoded whole.
        const std::string bytes =
            LegacyText::encodeWindows1252(std::string_view(bloque_.get() + inicio, usado_ - inicio));
        // The raw line is dropped and the encoded copy is written in its place. The copy lives
        // apart from the block, so a reallocation in reserva does not touch it.
        usado_ = inicio;
        fin = anexa(reserva(bytes.size() + 2), bytes);
    } else {
        fin = reserva(2);
    }
    *fin++ = '\r';
    *fin++ = '\n';
    usado_ = static_cast<std::size_t>(fin - bloque_.get());
    ++lineasEscritas_;
    // A stream gets each line at once; a file gets blocks of at least kBloque bytes.
    if (usado_ >= kBloque || salida_) vacia();
}

void ImpLinea::vacia()
{
    if (usado_ == 0) return;
    const std::string_view bloque(bloque_.get(), usado_);
    // usado_ is reset before writing, so after a failed write the buffered bytes are discarded
    // rather than written twice.
    usado_ = 0;
    if (salida_) {
        salida_->write(bloque.data(), static_cast<std::streamsize>(bloque.size()));
        if (!*salida_) throw LegacyError(57, "Device I/O error", "ImpLinea");
        return;
    }
    try {
        archivo_.write(bloque);
    } catch (const OutputFile::Error& e) {
        throw LegacyError(57, std::string("Device I/O error: ") + e.what(), "ImpLinea");
    }
    // Only bytes that reached the file are fed to the fingerprint, in the same order, so huella_
    // describes the file's content.
    huella_.agrega(bloque);
}

void ImpLinea::escribe(std::string_view linea)
{
    const std::size_t inicio = usado_;
    terminaLinea(inicio, anexa(reserva(linea.size()), linea), !esAscii(linea));
}

void ImpLinea::ImprimeLinea(std::string& texto)
{
    // texto is replaced by the whole command: x 10, the y from SumaPos, the marked-up text, not
    // bold, size 8, page gPagina - 1.
    const std::string y = SumaPos(gPosY, kPasoLinea);
    texto = "pPos|10|" + y + "|" + MarcadoReporte::comoTexto(texto) + "|False|8|" + std::to_string(gPagina - 1) + "|";
    escribe(texto);
    cuentaLinea();
}

void ImpLinea::ImprimeEtiqueta(std::string_view etiqueta)
{
    // Tags are written only while gPagina is at most 1.
    if (gPagina > 1) return;
    escribe(limpiaTag(etiqueta));
    cuentaLinea();
}

void ImpLinea::cuentaLinea()
{
    ++gLinea;
    // Pages hold 85 lines when gAnchoLinea is below 83, otherwise 83. The counter is reset and the
    // break marker written before cabecera runs, so the header's lines fall on the new page.
    const int limite = gAnchoLinea < 83 ? 85 : 83;
    if (gLinea < limite) return;
    gLinea = 0;
    ++gPagina;
    NuevaHoja();
    if (cabecera) cabecera();
}

void ImpLinea::ImprimeLinea(std::string_view texto)
{
    std::string copia(texto);
    ImprimeLinea(copia);
}

void ImpLinea::ImprimePos(int x, int y, std::string_view texto, bool negrita, double tamano, int hoja)
{
    // Sizes are whole points but for the odd 8.25.
    const bool tamanoEntero = tamano > -1e6 && tamano < 1e6 && tamano == static_cast<int>(tamano);
    const std::string tamanoTexto = tamanoEntero ? std::string() : LegacyNumber::CStr(tamano) + "|";
    const std::size_t inicio = usado_;
    // One reservation for the largest line this can produce, because p must not outlive a
    // reallocation.
    char* p = reserva(3 * texto.size() + tamanoTexto.size() + 5 * kCampoNumero + 16);
    p = anexa(p, MarcadoReporte::kPos);
    *p++ = '|';
    p = anexaNumero(p, x);
    p = anexaNumero(p, y);
    unsigned char bits = 0;
    // The OR of every byte is 0x80 or more exactly when some byte is, which decides re-encoding
    // without calling esAscii.
    for (char c : texto) bits |= static_cast<unsigned char>(c);
    p = MarcadoReporte::anexaTexto(p, texto);
    *p++ = '|';
    p = anexa(p, bandera(negrita));
    *p++ = '|';
    p = tamanoEntero ? anexaNumero(p, static_cast<int>(tamano)) : anexa(p, tamanoTexto);
    p = anexaNumero(p, hoja);
    terminaLinea(inicio, p, bits >= 0x80);
}

void ImpLinea::ImprimePos(int x, int y, std::string_view texto, int negrita, double tamano, int hoja)
{
    // Only kVerdadero counts as bold; any other value prints not bold.
    ImprimePos(x, y, texto, negrita == kVerdadero, tamano, hoja);
}

void ImpLinea::ImprimeCuadro(int x1, int y1, int x2, int y2, int hoja)
{
    const std::size_t inicio = usado_;
    char* p = anexa(reserva(5 * kCampoNumero + 16), MarcadoReporte::kCuadro);
    *p++ = '|';
    // Gives "x1|y1|x2|y2|hoja|", each field through anexaNumero.
    for (int valor : {x1, y1, x2, y2, hoja}) p = anexaNumero(p, valor);
    terminaLinea(inicio, p, false);
}

void ImpLinea::EscribeLinea(std::string_view linea) { escribe(limpiaTag(linea)); }

// A page break is one marker line, buffered like any other.
void ImpLinea::NuevaHoja() { escribe(MarcadoReporte::kNuevaHoja); }

void ImpLinea::close()
{
    // For a stream, the pending lines are written and flushed and the stream's state checked; the
    // stream itself is left open.
    if (salida_) {
        vacia();
        salida_->flush();
        if (!*salida_) throw LegacyError(57, "Device I/O error", "ImpLinea");
        return;
    }
    // A writer with no open file returns without writing anything.
    if (!archivo_.isOpen()) return;
    vacia();
    try {
        archivo_.close();
    } catch (const OutputFile::Error& e) {
        throw LegacyError(57, std::string("Device I/O error: ") + e.what(), "ImpLinea");
    }
}
