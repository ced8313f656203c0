/*
 * Builds a page index over a report file, or a report held in a string, as far as it is needed,
 * and hands out each page's drawing commands on request. The constructors open or duplicate a
 * descriptor, and abre reads the first block. indexaHasta pulls lines through lineaDelIndice,
 * which refills bloque_ through leeBloque, and records for each page the byte runs (tramos) of its
 * command lines. pagina rereads those runs through bytes and leeArchivo. leeArchivo goes to
 * leeVerificado when a HuellaReporte is held; otherwise it checks the stamp before and after
 * leeBytes, and leidos_ keeps a digest of every indexed block so compruebaSello can vouch for the
 * file. In-memory reports never read, because fd_ stays -1.
 */
#include "PaginasReporte.h"

#include "LegacyError.h"
#include "LegacyText.h"
#include "LineaMarcado.h"
#include "MarcadoReporte.h"
#include "MensajesReporte.h"
#include "Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The file is read in blocks of this size: the first page of a report needs about one.
constexpr std::size_t kBloque = 64 * 1024;
// Only a mark at offset 0 counts. abre and the in-memory constructor start posicion_ after it and
// set utf8_, which makes decodifica take every non-ASCII field as UTF-8 without checking it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lets decodifica skip the encoding checks, because a field with no byte at or above 0x80 reads
// the same in Windows-1252 and in UTF-8.
bool soloAscii(std::string_view bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The line of `datos` from `pos` (without its end); `pos` moves past the line end (CR LF,
// LF or a lone CR).
std::string_view siguienteLinea(std::string_view datos, std::size_t& pos)
{
    const std::size_t inicio = pos;
    const std::size_t fin = datos.find_first_of("\r\n", inicio);
    if (fin == std::string_view::npos) {
        pos = datos.size();
        return datos.substr(inicio);
    }
    pos = fin + 1;
    // CR LF is one line end. Example: "a\r\nb" from pos 0 finds the CR at 1 and moves pos to 3,
    // returning "a". A CR that is the last byte of datos ends its line alone.
    if (datos[fin] == '\r' && pos < datos.size() && datos[pos] == '\n') ++pos;
    return datos.substr(inicio, fin - inicio);
}

// Every failure to open, stat or read, other than a missing file, becomes legacy error 75.
[[noreturn]] void sinAcceso() { throw LegacyError(75, "Path/File access error", "PaginasReporte"); }

} // namespace

PaginasReporte::PaginasReporte(const std::filesystem::path& ruta) : nombre_(ruta.filename().string())
{
    const std::filesystem::path resuelta = Paths::resolve(ruta);
    // The path goes through Paths::resolve before it is opened, and the descriptor is opened
    // close-on-exec so child processes don't inherit it.
    const int fd = ::open(resuelta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT, or ENOTDIR for a component that is not a folder, gives 53. Any other errno, such
        // as EACCES, gives 75.
        if (errno == ENOENT || errno == ENOTDIR) throw LegacyError(53, "File not found", "PaginasReporte");
        sinAcceso();
    }
    abre(fd);
}

PaginasReporte::PaginasReporte(int descriptor, std::string nombre, std::shared_ptr<const HuellaReporte> huella)
    : nombre_(std::move(nombre)), huella_(std::move(huella))
{
    // The duplicate belongs to this object and is closed by its destructor, while the caller's
    // descriptor stays open. Every read uses pread at an explicit offset, so the file offset the
    // two descriptors share is never relied on.
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) sinAcceso();
    abre(fd);
}

void PaginasReporte::abre(int fd)
{
    // fd_ is set first because sello and leeBloque read through it. A constructor that throws runs
    // no destructor, so the catch closes the descriptor itself and resets fd_.
    fd_ = fd;
    try {
        struct stat info {};
        // Only regular files are accepted; a folder, pipe or device gives 75.
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) sinAcceso();
        sello_ = sello();
        // With a huella, the size is the one written, not the file's current size. Otherwise the
        // size at opening bounds every later read, so bytes appended afterwards are never indexed.
        tamano_ = huella_ ? huella_->tamano() : static_cast<std::size_t>(sello_.tamano);
        leeBloque();
    } catch (...) {
        ::close(std::exchange(fd_, -1));
        throw;
    }
    if (bloque_.starts_with(kBom)) {
        posicion_ = kBom.size();
        utf8_ = true;
    }
}

// tamano_ can read contenido_.size() because members are initialised in declaration order, and
// contenido_ is declared before tamano_.
PaginasReporte::PaginasReporte(std::string contenido, std::string nombre)
    : nombre_(std::move(nombre)), contenido_(std::move(contenido)), tamano_(contenido_.size())
{
    if (contenido_.starts_with(kBom)) {
        posicion_ = kBom.size();
        utf8_ = true;
    }
}

PaginasReporte::~PaginasReporte()
{
    if (fd_ >= 0) ::close(fd_);
}

PaginasReporte::Sello PaginasReporte::sello() const
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0) sinAcceso();
    // Nanoseconds are kept beside seconds, so two writes within one second still differ when the
    // file system records them.
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec),
            info.st_mtim.tv_nsec,
            static_cast<long long>(info.st_ctim.tv_sec),
            info.st_ctim.tv_nsec};
}

bool PaginasReporte::compruebaSello()
{
    const Sello ahora = sello();
    if (ahora == sello_) return true;
    // soloCambio is the opening stamp with only the change time replaced. It equals ahora exactly
    // when size and modification time are unchanged.
    Sello soloCambio = sello_;
    soloCambio.segundosCambio = ahora.segundosCambio;
    soloCambio.nanosCambio = ahora.nanosCambio;
    // leidoHasta_ reaching tamano_ means leidos_ covers every byte, so rereading all of it checks
    // the whole file. leeBytes throws ReporteCambiado if the file is now shorter.
    if (ahora == soloCambio && leidoHasta_ >= tamano_) {
        // Only the change time moved: a name given or taken, or the permissions changed. The
        // report is the same when its bytes, all read into the index, are.
        std::string lectura;
        const bool iguales = std::all_of(leidos_.begin(), leidos_.end(), [&](const Leido& leido) {
            lectura.resize(leido.cuantos);
            leeBytes(leido.inicio, leido.cuantos, lectura.data());
            return HuellaReporte::digiere(lectura) == leido.digesto;
        });
        // The stamp is asked again after the reread, so a change during it is still caught. The
        // new change time becomes the reference, and false tells leeArchivo to read its bytes
        // again.
        if (iguales && sello() == ahora) {
            sello_ = ahora;
            return false;
        }
    }
    throw ReporteCambiado(MensajesReporte::reporteCambiado(nombre_));
}

void PaginasReporte::leeArchivo(std::size_t desde, std::size_t cuantos, char* destino)
{
    if (huella_) {
        leeVerificado(desde, cuantos, destino);
        return;
    }
    // Here the result is ignored: before the read, the check only needs not to throw.
    compruebaSello();
    // The file may change during the read: its stamp is asked again after it. When only a
    // name or the permissions changed meanwhile, the bytes are read again.
    constexpr int kIntentos = 3;
    // Example: a backup link is added during the first read. The check returns false, the bytes
    // are read again, and the second check, against the updated stamp, returns true. Three rounds
    // that each see a change-time move end in ReporteCambiado.
    for (int intento = 0; intento < kIntentos; ++intento) {
        leeBytes(desde, cuantos, destino);
        if (compruebaSello()) return;
    }
    throw ReporteCambiado(MensajesReporte::reporteCambiado(nombre_));
}

void PaginasReporte::leeVerificado(std::size_t desde, std::size_t cuantos, char* destino)
{
    // Once the file is found other than written, it is changed for every read after.
    const auto cambiado = [this] {
        cambiado_ = true;
        throw ReporteCambiado(MensajesReporte::reporteCambiado(nombre_));
    };
    if (cambiado_) cambiado();
    constexpr std::size_t kVerificado = HuellaReporte::kBloque;
    while (cuantos > 0) {
        // Example, taking HuellaReporte::kBloque as 4096: desde 5000 with cuantos 100 gives indice
        // 1, inicio 4096 and dentro 904, so all 100 bytes come from one verified block.
        const std::size_t indice = desde / kVerificado;
        const std::size_t inicio = indice * kVerificado;
        if (indice != bloqueVerificado_) {
            // The cache is marked empty before reading, so a throw never leaves a half-read block
            // taken as checked.
            bloqueVerificado_ = static_cast<std::size_t>(-1);
            // The last block is shorter, tamano_ minus its start, and it is empty when inicio is
            // at or past tamano_.
            verificado_.resize(std::min(kVerificado, tamano_ - std::min(inicio, tamano_)));
            try {
                leeBytes(inicio, verificado_.size(), verificado_.data());
            } catch (const ReporteCambiado&) {
                cambiado();
            }
            if (!huella_->coincide(indice, verificado_)) cambiado();
            bloqueVerificado_ = indice;
        }
        const std::size_t dentro = desde - inicio;
        // Bytes past the size written fall outside the block and are treated as a change.
        if (dentro >= verificado_.size()) cambiado();
        const std::size_t parte = std::min(cuantos, verificado_.size() - dentro);
        std::memcpy(destino, verificado_.data() + dentro, parte);
        destino += parte;
        desde += parte;
        cuantos -= parte;
    }
}

void PaginasReporte::leeBytes(std::size_t desde, std::size_t cuantos, char* destino) const
{
    while (cuantos > 0) {
        const ssize_t n = ::pread(fd_, destino, cuantos, static_cast<off_t>(desde));
        // EINTR repeats the same read. pread may return fewer bytes than asked for, so the loop
        // moves on by n.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) sinAcceso();
        // The file ends before the bytes it held when it was opened.
        if (n == 0) throw ReporteCambiado(MensajesReporte::reporteCambiado(nombre_));
        destino += n;
        desde += static_cast<std::size_t>(n);
        cuantos -= static_cast<std::size_t>(n);
    }
}

void PaginasReporte::leeBloque()
{
    // Drops the bytes before posicion_, which are already indexed, so bloque_ keeps only the
    // unfinished line. Example: with a block covering 0 to 65536 and posicion_ at 65500, 36 bytes
    // stay, inicioBloque_ becomes 65500, and the next read starts at 65536.
    bloque_.erase(0, posicion_ - inicioBloque_);
    inicioBloque_ = posicion_;
    const std::size_t tenia = bloque_.size();
    const std::size_t desde = inicioBloque_ + tenia;
    // lineaDelIndice calls this only when the block stops short of tamano_, so tamano_ - desde
    // cannot wrap.
    const std::size_t cuantos = std::min(kBloque, tamano_ - desde);
    bloque_.resize(tenia + cuantos);
    try {
        leeArchivo(desde, cuantos, bloque_.data() + tenia);
    } catch (...) {
        // On a throw the block shrinks back, leaving bloque_ as it was, apart from the
        // already-indexed bytes dropped above.
        bloque_.resize(tenia);
        throw;
    }
    // A huella needs no digests, because leeVerificado checks each block itself.
    if (huella_) return;
    // compruebaSello later rereads each recorded run and compares its digest. leidoHasta_ reaches
    // tamano_ with the last block.
    leidos_.push_back({desde, cuantos, HuellaReporte::digiere(std::string_view(bloque_).substr(tenia))});
    leidoHasta_ = desde + cuantos;
}

std::string_view PaginasReporte::lineaDelIndice()
{
    for (;;) {
        const std::string_view bloque = fd_ < 0 ? std::string_view(contenido_) : std::string_view(bloque_);
        const bool alFinal = inicioBloque_ + bloque.size() >= tamano_;
        const std::size_t desde = posicion_ - inicioBloque_;
        const std::size_t fin = bloque.find_first_of("\r\n", desde);
        // The line is whole in the block when its end is there (a CR with the byte after it,
        // which may be its LF), or when the block reaches the end of the report.
        if (fin == std::string_view::npos) {
            // A line with no end yet pulls in the next block. A line longer than kBloque grows the
            // block over several rounds.
            if (!alFinal) {
                leeBloque();
                continue;
            }
            posicion_ = inicioBloque_ + bloque.size();
            return bloque.substr(desde);
        }
        std::size_t siguiente = fin + 1;
        if (bloque[fin] == '\r') {
            // A CR as the block's last byte may have its LF in the next block, so the block is
            // extended first; otherwise CR LF would count as two line ends.
            if (siguiente == bloque.size() && !alFinal) {
                leeBloque();
                continue;
            }
            if (siguiente < bloque.size() && bloque[siguiente] == '\n') ++siguiente;
        }
        posicion_ = inicioBloque_ + siguiente;
        return bloque.substr(desde, fin - desde);
    }
}

std::string_view PaginasReporte::bytes(std::size_t desde, std::size_t cuantos, std::string& lectura)
{
    // In memory, this is a view of contenido_. From a file, it is a checked read whose view is
    // valid only until lectura is changed.
    if (fd_ < 0) return std::string_view(contenido_).substr(desde, cuantos);
    lectura.resize(cuantos);
    leeArchivo(desde, cuantos, lectura.data());
    return lectura;
}

void PaginasReporte::indexaHasta(int numero)
{
    using Tipo = LineaMarcado::Tipo;
    // Stops once paginas_ holds numero + 2 entries, or at the end of the file. Example: numero 0
    // stops when a second page field with a command has appeared.
    while (posicion_ < tamano_ && static_cast<long>(paginas_.size()) <= static_cast<long>(numero) + 1) {
        const std::size_t inicio = posicion_;
        const std::string_view texto = lineaDelIndice();
        // Counts every line, unreadable ones included, from 1, so ilegibles_ can give the file's
        // line numbers.
        ++lineaActual_;
        const LineaMarcado linea = LineaMarcado::lee(texto);
        switch (linea.tipo) {
        case Tipo::Ilegible:
            ilegibles_.push_back({lineaActual_, linea.motivo});
            break;
        case Tipo::Hojas:
            // Only the first count is kept.
            if (!hojasAnunciadas_) hojasAnunciadas_ = linea.hojas;
            break;
        case Tipo::Color:
            color_ = linea.color;
            // While only the first page exists, a colour tag also recolours it.
            if (paginas_.size() == 1) paginas_[0].color = color_;
            break;
        case Tipo::Orientacion:
            // Landscape is latched: a later tag never returns to portrait.
            if (linea.apaisada) apaisada_ = true;
            break;
        case Tipo::Texto:
        case Tipo::TextoVertical:
        case Tipo::Cuadro: {
            const auto campo = static_cast<std::size_t>(linea.pagina);
            // Grows the map to reach this page field, filling page fields not yet met with -1.
            if (campo >= paginaDeCampo_.size()) paginaDeCampo_.resize(campo + 1, -1);
            int& pagina = paginaDeCampo_[campo];
            if (pagina < 0) {
                pagina = static_cast<int>(paginas_.size());
                paginas_.push_back(Entrada{{}, apaisada_, color_, linea.pagina});
            }
            auto& tramos = paginas_[static_cast<std::size_t>(pagina)].tramos;
            // Consecutive commands of one page field stretch a single run to the end of the
            // current line, so the run also covers tags between them. pagina filters those out.
            if (linea.pagina == ultimaPagina_ && !tramos.empty()) tramos.back().fin = inicio + texto.size();
            else tramos.push_back({inicio, inicio + texto.size()});
            ultimaPagina_ = linea.pagina;
            break;
        }
        case Tipo::Fuente:
        case Tipo::NuevaHoja:
        case Tipo::Otra:
            break;
        }
    }
}

bool PaginasReporte::existePagina(int numero)
{
    // A negative number is refused without indexing.
    if (numero < 0) return false;
    indexaHasta(numero);
    return numero < static_cast<int>(paginas_.size());
}

int PaginasReporte::totalPaginas()
{
    // max - 1 keeps numero + 1 within int in indexaHasta, which then stops only at the file's end.
    indexaHasta(std::numeric_limits<int>::max() - 1);
    return static_cast<int>(paginas_.size());
}

std::string PaginasReporte::decodifica(std::string_view bytes) const
{
    if (soloAscii(bytes)) return MarcadoReporte::textoLegible(bytes);
    // The escapes stand for ASCII characters, the same in either encoding.
    if (utf8_ || LegacyText::isValidUtf8(bytes)) return MarcadoReporte::textoLegible(bytes);
    // Neither a BOM nor valid UTF-8: the field is converted from Windows-1252 before its escapes
    // are read back.
    return MarcadoReporte::textoLegible(LegacyText::decodeWindows1252(bytes));
}

PaginaReporte PaginasReporte::pagina(int numero)
{
    PaginaReporte hoja;
    hoja.numero = numero;
    // A page that does not exist yields only its number.
    if (!existePagina(numero)) return hoja;
    const Entrada& entrada = paginas_[static_cast<std::size_t>(numero)];
    hoja.apaisada = entrada.apaisada;
    hoja.color = entrada.color;
    std::string lectura;
    for (const Tramo& tramo : entrada.tramos) {
        const std::string_view trozo = bytes(tramo.inicio, tramo.fin - tramo.inicio, lectura);
        std::size_t pos = 0;
        while (pos < trozo.size()) {
            const LineaMarcado linea = LineaMarcado::lee(siguienteLinea(trozo, pos));
            // Lines inside a run that are not commands of this page's field, such as tags between
            // commands, are skipped.
            if (!linea.esComando() || linea.pagina != entrada.campo) continue;
            ComandoReporte comando;
            comando.tipo = linea.tipo == LineaMarcado::Tipo::Cuadro          ? ComandoReporte::Tipo::Cuadro
                           : linea.tipo == LineaMarcado::Tipo::TextoVertical ? ComandoReporte::Tipo::TextoVertical
                                                                             : ComandoReporte::Tipo::Texto;
            comando.x = linea.x;
            comando.y = linea.y;
            comando.x2 = linea.x2;
            comando.y2 = linea.y2;
            comando.texto = decodifica(linea.texto);
            comando.negrita = linea.negrita;
            comando.tamano = linea.tamano;
            hoja.comandos.push_back(std::move(comando));
        }
    }
    return hoja;
}
