#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "HuellaReporte.h"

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

// The report file changed while it was read: another program shortened or rewrote it
// after it was opened. The text names the report (MensajesReporte::reporteCambiado).
class ReporteCambiado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
// The file is read in blocks into memory (never mapped). Another program may shorten or
// rewrite it meanwhile (the preview holds it for as long as it shows it), and a report is
// shown only with the bytes it held when it was opened (a report this program wrote: when
// it was written): a read that cannot vouch for its bytes throws ReporteCambiado, naming
// the report; what was read before stays as it was.
// - A report this program wrote (opened with what its writer wrote, HuellaReporte) is
//   read within the size written, and every block read is checked against what was
//   written into it: other bytes, or a file cut short, are a change, for that read and
//   every one after it. Nothing else about the file matters: a second name (a hard-link
//   backup), a chmod or a time put back leave it readable for as long as its bytes are
//   those written.
// - Any other report is read within the size it had when it was opened, and every read
//   is checked against the file as it was opened, before and after the read, by its size,
//   modification time and change time (which no user can set back, so a rewrite at the
//   same size with its time put back is found too). When only the change time moved (a
//   name given or taken, as a hard-link backup does, or its permissions), the bytes are
//   vouched for only when the whole file has been read into the index: they are read
//   again, and the same bytes keep the report readable. Before that, what has not been
//   read yet may have been rewritten with the same change, so it is a change.
// The file read is the one opened: a report another program puts at its name by renaming
// is another file, and leaves it.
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
    // The report file, held open; LegacyError 53 "File not found" when there is no such
    // file, 75 "Path/File access error" when it cannot be read.
    explicit PaginasReporte(const std::filesystem::path& ruta);
    // The report file this program wrote, open on `descriptor` (the caller keeps its own;
    // this object reads through a duplicate of it), checked against `huella`, what its
    // writer wrote into it; 75 when it cannot be read. `nombre` names it.
    PaginasReporte(int descriptor, std::string nombre, std::shared_ptr<const HuellaReporte> huella);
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
    bool indiceCompleto() const { return posicion_ >= tamano_; }

    // The page's commands, read from the file now; an empty page when it does not exist.
    // ReporteCambiado when the file changed (as does every routine that reads the file:
    // existePagina, totalPaginas).
    PaginaReporte pagina(int numero);

    // The count of the first "<!nHojas!>" tag indexed so far.
    std::optional<int> hojasAnunciadas() const { return hojasAnunciadas_; }
    // Lines that could not be read, in the order the index met them.
    const std::vector<LineaIlegible>& ilegibles() const { return ilegibles_; }
    // The file's name (without its folder).
    const std::string& nombre() const { return nombre_; }

private:
    // Takes the regular file open on `fd` (owned from now on): its size and time.
    void abre(int fd);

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
    // The next line of the index from posicion_ (without its end), in the block; posicion_
    // moves past the line end.
    std::string_view lineaDelIndice();
    // Reads the next block of the file into bloque_, keeping what follows posicion_.
    void leeBloque();
    // The file's bytes [desde, desde + cuantos), read now (for a file, into `lectura`).
    std::string_view bytes(std::size_t desde, std::size_t cuantos, std::string& lectura);
    // Reads exactly `cuantos` bytes at `desde` into `destino`, checked: against what was
    // written (huella_), else against the file's stamp before and after; ReporteCambiado
    // when the file changed or ends before them.
    void leeArchivo(std::size_t desde, std::size_t cuantos, char* destino);
    // The same read through whole blocks checked against huella_.
    void leeVerificado(std::size_t desde, std::size_t cuantos, char* destino);
    // The same read, unchecked.
    void leeBytes(std::size_t desde, std::size_t cuantos, char* destino) const;
    std::string decodifica(std::string_view bytes) const;

    std::string nombre_;
    std::string contenido_; // the in-memory report
    int fd_ = -1;           // the report file
    std::size_t tamano_ = 0; // bytes of the report (written, or of the file when it was opened)
    // What the writer wrote into the file, for a report this program wrote; the last block
    // of the file checked against it, and its bytes.
    std::shared_ptr<const HuellaReporte> huella_;
    std::size_t bloqueVerificado_ = static_cast<std::size_t>(-1);
    std::string verificado_;
    bool cambiado_ = false; // a read found the file other than written
    // What tells the file as it was opened from a changed one.
    struct Sello {
        long long tamano = 0;
        long long segundos = 0; // modification time
        long nanos = 0;
        long long segundosCambio = 0; // change time
        long nanosCambio = 0;
        bool operator==(const Sello&) const = default;
    };
    Sello sello_;
    // The file's stamp now (LegacyError 75 when it cannot be asked).
    Sello sello() const;
    // Whether the file is as it was opened: true when its stamp is the same; false when only
    // its change time moved, the whole file has been read into the index and its bytes are
    // the same (the stamp is taken as the new one); ReporteCambiado otherwise.
    bool compruebaSello();
    // A run of the file's bytes read into the index, and their digest.
    struct Leido {
        std::size_t inicio = 0;
        std::size_t cuantos = 0;
        HuellaReporte::Digesto digesto{};
    };
    std::vector<Leido> leidos_;
    std::size_t leidoHasta_ = 0; // the bytes before it have all been read into leidos_
    std::string bloque_;     // the file's bytes from inicioBloque_ on, being indexed
    std::size_t inicioBloque_ = 0;
    bool utf8_ = false;

    // Index state.
    std::size_t posicion_ = 0; // byte offset of the next line to index
    long lineaActual_ = 0;
    bool apaisada_ = false;
    std::optional<std::int32_t> color_;
    int ultimaPagina_ = -1;     // page field of the last command indexed
    std::vector<Entrada> paginas_; // by page number
    std::vector<int> paginaDeCampo_; // page number of each page field met (-1: none yet)
    std::optional<int> hojasAnunciadas_;
    std::vector<LineaIlegible> ilegibles_;
};
