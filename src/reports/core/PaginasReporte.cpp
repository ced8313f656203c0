#include "PaginasReporte.h"

#include "LegacyError.h"
#include "LegacyText.h"
#include "LineaMarcado.h"
#include "MarcadoReporte.h"
#include "Paths.h"

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool soloAscii(std::string_view bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

void saltaBom(std::string_view& datos, bool& utf8)
{
    if (datos.substr(0, 3) == "\xEF\xBB\xBF") {
        datos.remove_prefix(3);
        utf8 = true;
    }
}

} // namespace

PaginasReporte::PaginasReporte(const std::filesystem::path& ruta) : nombre_(ruta.filename().string())
{
    const std::filesystem::path resuelta = Paths::resolve(ruta);
    const int fd = ::open(resuelta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw LegacyError(53, "File not found", "PaginasReporte");
        throw LegacyError(75, "Path/File access error", "PaginasReporte");
    }
    try {
        mapea(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

PaginasReporte::PaginasReporte(int descriptor, std::string nombre) : nombre_(std::move(nombre)) { mapea(descriptor); }

void PaginasReporte::mapea(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw LegacyError(75, "Path/File access error", "PaginasReporte");
    tamanoMapa_ = static_cast<std::size_t>(info.st_size);
    if (tamanoMapa_ > 0) {
        void* mapa = ::mmap(nullptr, tamanoMapa_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapa == MAP_FAILED) throw LegacyError(75, "Path/File access error", "PaginasReporte");
        mapa_ = mapa;
        datos_ = std::string_view(static_cast<const char*>(mapa_), tamanoMapa_);
    }
    saltaBom(datos_, utf8_);
}

PaginasReporte::PaginasReporte(std::string contenido, std::string nombre)
    : nombre_(std::move(nombre)), contenido_(std::move(contenido)), datos_(contenido_)
{
    saltaBom(datos_, utf8_);
}

PaginasReporte::~PaginasReporte()
{
    if (mapa_) ::munmap(mapa_, tamanoMapa_);
}

std::string_view PaginasReporte::siguienteLinea(std::size_t& pos) const
{
    const std::size_t inicio = pos;
    const std::size_t fin = datos_.find_first_of("\r\n", inicio);
    if (fin == std::string_view::npos) {
        pos = datos_.size();
        return datos_.substr(inicio);
    }
    pos = fin + 1;
    if (datos_[fin] == '\r' && pos < datos_.size() && datos_[pos] == '\n') ++pos;
    return datos_.substr(inicio, fin - inicio);
}

void PaginasReporte::indexaHasta(int numero)
{
    using Tipo = LineaMarcado::Tipo;
    while (posicion_ < datos_.size() && static_cast<long>(paginas_.size()) <= static_cast<long>(numero) + 1) {
        const std::size_t inicio = posicion_;
        const std::string_view texto = siguienteLinea(posicion_);
        ++lineaActual_;
        const LineaMarcado linea = LineaMarcado::lee(texto);
        switch (linea.tipo) {
        case Tipo::Ilegible:
            ilegibles_.push_back({lineaActual_, linea.motivo});
            break;
        case Tipo::Hojas:
            if (!hojasAnunciadas_) hojasAnunciadas_ = linea.hojas;
            break;
        case Tipo::Color:
            color_ = linea.color;
            if (paginas_.size() == 1) paginas_[0].color = color_;
            break;
        case Tipo::Orientacion:
            if (linea.apaisada) apaisada_ = true;
            break;
        case Tipo::Texto:
        case Tipo::TextoVertical:
        case Tipo::Cuadro: {
            const auto campo = static_cast<std::size_t>(linea.pagina);
            if (campo >= paginaDeCampo_.size()) paginaDeCampo_.resize(campo + 1, -1);
            int& pagina = paginaDeCampo_[campo];
            if (pagina < 0) {
                pagina = static_cast<int>(paginas_.size());
                paginas_.push_back(Entrada{{}, apaisada_, color_, linea.pagina});
            }
            auto& tramos = paginas_[static_cast<std::size_t>(pagina)].tramos;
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
    if (numero < 0) return false;
    indexaHasta(numero);
    return numero < static_cast<int>(paginas_.size());
}

int PaginasReporte::totalPaginas()
{
    indexaHasta(std::numeric_limits<int>::max() - 1);
    return static_cast<int>(paginas_.size());
}

std::string PaginasReporte::decodifica(std::string_view bytes) const
{
    if (soloAscii(bytes)) return MarcadoReporte::textoLegible(bytes);
    // The escapes stand for ASCII characters, the same in either encoding.
    if (utf8_ || LegacyText::isValidUtf8(bytes)) return MarcadoReporte::textoLegible(bytes);
    return MarcadoReporte::textoLegible(LegacyText::decodeWindows1252(bytes));
}

PaginaReporte PaginasReporte::pagina(int numero)
{
    PaginaReporte hoja;
    hoja.numero = numero;
    if (!existePagina(numero)) return hoja;
    const Entrada& entrada = paginas_[static_cast<std::size_t>(numero)];
    hoja.apaisada = entrada.apaisada;
    hoja.color = entrada.color;
    for (const Tramo& tramo : entrada.tramos) {
        std::size_t pos = tramo.inicio;
        while (pos < tramo.fin) {
            const LineaMarcado linea = LineaMarcado::lee(siguienteLinea(pos));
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
