#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One drawing command of a page, positions in twips, size in points.
struct ComandoReporte {
    enum class Tipo { Texto, TextoVertical, Cuadro };
    Tipo tipo = Tipo::Texto;
    int x = 0;
    int y = 0;
    int x2 = 0; // Cuadro: the opposite corner
    int y2 = 0;
    std::string texto; // UTF-8
    bool negrita = false;
    int tamano = 0;
};

// One page of a report, as drawn: its commands in file order, the paper orientation it
// is printed in and the background it is previewed on (none read: the default).
struct PaginaReporte {
    int numero = 0; // 0-based
    bool apaisada = false;
    std::optional<std::int32_t> color; // 00BBGGRR or 800000nn (system colour nn)
    std::vector<ComandoReporte> comandos;
};

// A line of the report that belongs to the format but cannot be read; it is passed over.
struct LineaIlegible {
    long linea = 0; // 1-based line number in the file
    std::string motivo;
};

// The pages of a report file in the mark-up (see MarcadoReporte.h), read on demand: the
// file is indexed as far as the page asked for (a page is complete once a command of a
// later page, or the end of the file, has been read), and a page's commands are read
// from the file each time the page is asked for. So the first page of a report of
// thousands of pages is ready as soon as the second one begins in the file.
//
// Pages are the commands' page fields that hold something: a page holds every command
// whose page field is its own (the "pNuevaHoja" lines only separate them). A page field
// without a command makes no page, so a break before any output, or page fields skipped
// between two commands, count, show and print nothing. Pages are numbered 0, 1, 2... in
// the order their page fields first come in the file (the order of the page fields in a
// file the writer wrote). A page is landscape when the last orientation tag read before
// its first command is "H" (only "H" changes the orientation); it takes the last colour
// tag read before its first command, and the first page also the colour tags read
// before the second page begins.
//
// Text fields are Windows-1252, or UTF-8 when the file starts with a UTF-8 BOM or the
// field is valid UTF-8; their escapes are read back (MarcadoReporte::textoLegible), so a
// text shows as it was typed. Lines end with CR LF, LF or a lone CR.
class PaginasReporte {
public:
    // The report file, mapped into memory; LegacyError 53 "File not found" when there is
    // no such file, 75 "Path/File access error" when it cannot be read.
    explicit PaginasReporte(const std::filesystem::path& ruta);
    // The report file open on `descriptor` (kept by the caller), mapped into memory; 75
    // when it cannot be read. `nombre` names it.
    PaginasReporte(int descriptor, std::string nombre);
    // A report held in memory (tests, fuzzing); `nombre` names it in messages.
    PaginasReporte(std::string contenido, std::string nombre);
    PaginasReporte(const PaginasReporte&) = delete;
    PaginasReporte& operator=(const PaginasReporte&) = delete;
    ~PaginasReporte();

    // The page exists (indexes as far as needed).
    bool existePagina(int numero);
    // Number of pages, each holding something (indexes the whole file).
    int totalPaginas();
    // Pages whose existence is known so far, and whether the whole file is indexed.
    int paginasConocidas() const { return static_cast<int>(paginas_.size()); }
    bool indiceCompleto() const { return posicion_ >= datos_.size(); }

    // The page's commands, read from the file now; an empty page when it does not exist.
    PaginaReporte pagina(int numero);

    // The count of the first "<!nHojas!>" tag indexed so far.
    std::optional<int> hojasAnunciadas() const { return hojasAnunciadas_; }
    // Lines that could not be read, in the order the index met them.
    const std::vector<LineaIlegible>& ilegibles() const { return ilegibles_; }
    // The file's name (without its folder).
    const std::string& nombre() const { return nombre_; }

private:
    // Maps the regular file open on `fd`.
    void mapea(int fd);

    struct Tramo {
        std::size_t inicio = 0; // byte offsets of a run of lines
        std::size_t fin = 0;
    };
    struct Entrada {
        std::vector<Tramo> tramos;
        bool apaisada = false;
        std::optional<std::int32_t> color;
        int campo = 0; // the page field of its commands
    };

    // Indexes lines until a command of a page above `numero` has been read (or the end).
    void indexaHasta(int numero);
    // Next line from `pos` (without its end); `pos` moves past the line end.
    std::string_view siguienteLinea(std::size_t& pos) const;
    std::string decodifica(std::string_view bytes) const;

    std::string nombre_;
    std::string contenido_;   // the in-memory report
    void* mapa_ = nullptr;    // the mapped file
    std::size_t tamanoMapa_ = 0;
    std::string_view datos_;
    bool utf8_ = false;

    // Index state.
    std::size_t posicion_ = 0;
    long lineaActual_ = 0;
    bool apaisada_ = false;
    std::optional<std::int32_t> color_;
    int ultimaPagina_ = -1;     // page field of the last command indexed
    std::vector<Entrada> paginas_; // by page number
    std::vector<int> paginaDeCampo_; // page number of each page field met (-1: none yet)
    std::optional<int> hojasAnunciadas_;
    std::vector<LineaIlegible> ilegibles_;
};
