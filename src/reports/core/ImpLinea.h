#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "HuellaReporte.h"
#include "OutputFile.h"

// The report writer: every report of the module (the declaration with its annexes, the
// import error reports, the send summary) is written through one ImpLinea object in the
// report mark-up (see MarcadoReporte.h). A builder creates the object on the report file,
// sets the page state, writes through the three routines below and calls close().
//
//   ImpLinea out(rptDir / nombre);                    // file created or emptied
//   out.ImprimeEtiqueta(MarcadoReporte::tagFuente());  // a header tag
//   out.ImprimePos(380, 350, "VEDRA", true, 16, 0);    // pPos|380|350|VEDRA|True|16|0|
//   out.ImprimeCuadro(180, 3950, 11000, 5030, 0);      // pCuadro|180|3950|11000|5030|0|
//   out.NuevaHoja();                                   // page break of a positioned report
//   out.close();
//
// Lines are written in Windows-1252 (a character outside it becomes "?"), each ended by
// CR LF. A text handed to ImprimeLinea or ImprimePos is always text, whatever it holds
// ("pNuevaHoja", "<!np!>", "|"): it is written as MarcadoReporte::comoTexto says, and
// tags and page breaks have routines of their own.
//
// Tag rule: while gPagina is above 1 a header tag is dropped (nothing written, nothing
// counted), so tags reach only the first page.
//
// Failures throw LegacyError: 76 "Path not found" or 75 "Path/File access error" (naming
// the file) when the file cannot be created or what stands at its name is not a regular
// file, 57 "Device I/O error" when lines cannot be written (a report file takes its lines
// in large blocks, so the failure shows at the line that fills a block or at close()), 6
// "Overflow" when gPosY passes 32767. The object closes its file when it goes.
class ImpLinea {
public:
    // Writes into the report file, created or emptied (through OutputFile).
    explicit ImpLinea(const std::filesystem::path& ruta);
    // Writes into a file the caller opened, such as one written aside; after close() the
    // caller puts it in place through archivo().
    explicit ImpLinea(OutputFile archivo);
    // The report file `ruta` opened for writing, created or emptied, with the failures
    // above (76, 75).
    static OutputFile abre(const std::filesystem::path& ruta);
    // A report file written aside for `ruta` (OutputFile::aside), with the same failures.
    static OutputFile aparte(const std::filesystem::path& ruta);
    // Writes into a stream the caller keeps (a string stream in tests).
    explicit ImpLinea(std::ostream& salida);
    ImpLinea(const ImpLinea&) = delete;
    ImpLinea& operator=(const ImpLinea&) = delete;
    ~ImpLinea();

    // --- Page state of a line-based report (read and set by the builders) ---
    // Line width in characters: a page holds 85 lines when it is below 83, else 83.
    // The print dispatch's width is 104; the import error report's header sets 82.
    int gAnchoLinea = 104;
    // Lines written on the current page (written tags count).
    int gLinea = 0;
    // 1-based page being written; ImprimeLinea writes its lines on page gPagina - 1.
    int gPagina = 1;
    // y of the last plain line of ImprimeLinea, in twips; 0 at each page header.
    std::int16_t gPosY = 0;
    // Writes the header of a new page; ImprimeLinea calls it right after a page break
    // (gLinea already 0, gPagina already the new page, "pNuevaHoja" written). The
    // header writes its lines through ImprimeLinea and sets gLinea and gPosY itself
    // (the import error report: gPosY 0, tags, then gLinea 1). Empty: no header.
    std::function<void()> cabecera;

    // One line of a line-based report: the text becomes "pPos|10|" y "|" text
    // "|False|8|" (gPagina - 1) "|", with y = gPosY + 175 (so the first plain line after
    // a header lies at y 175, the n-th at 175 x n). The line is written and counted; when
    // gLinea reaches the page limit (85 or 83, see gAnchoLinea): gLinea 0, gPagina + 1,
    // "pNuevaHoja", then the header callback. `texto` receives the line as written.
    void ImprimeLinea(std::string& texto);
    void ImprimeLinea(std::string_view texto);

    // A header tag line ("<!font!>Courier New<!/font!>"), written and counted as a line of
    // ImprimeLinea; dropped uncounted by the tag rule.
    void ImprimeEtiqueta(std::string_view etiqueta);

    // One positioned text "pPos|x|y|text|True|size|page|" (bold "True" or "False").
    // Counts nothing: the builders that use it keep their own page index. `negrita` as
    // the legacy Integer: bold only for the true value -1 (1 writes "False"). Size in its
    // plain text form ("8", "8.25").
    void ImprimePos(int x, int y, std::string_view texto, bool negrita, double tamano, int hoja);
    void ImprimePos(int x, int y, std::string_view texto, int negrita, double tamano, int hoja);
    static constexpr int kVerdadero = -1;

    // One rectangle "pCuadro|x1|y1|x2|y2|page|" (two opposite corners).
    void ImprimeCuadro(int x1, int y1, int x2, int y2, int hoja);

    // The page break "pNuevaHoja". Counts nothing.
    void NuevaHoja();

    // One line of the builder's own as it stands, whatever the page (CR and LF written as
    // blanks): the tag that turns a later page to landscape,
    // "<!Orientacion!>H<!/Orientacion!>", which the tag rule would drop. Counts nothing.
    // Never a text from the database or a file.
    void EscribeLinea(std::string_view linea);

    // Lines written so far (tags and page breaks included).
    long lineasEscritas() const { return lineasEscritas_; }

    // Flushes and closes the report file (nothing for a caller's stream); LegacyError 57
    // when what was written cannot be saved.
    void close();
    // The report file (not open for a caller's stream).
    OutputFile& archivo() { return archivo_; }
    // What has been written into the report file so far (nothing for a caller's stream):
    // whole once close() has returned.
    const HuellaReporte& huella() const { return huella_; }

private:
    // Lines are composed straight into one block of pending bytes. The block goes to the
    // report file once it holds kBloque bytes (and at close); to a caller's stream after
    // every line, so that the caller sees each line as soon as it is written.
    static constexpr std::size_t kBloque = 256 * 1024;
    // Room for `bytes` more at the end of the block; answers where they go.
    char* reserva(std::size_t bytes);
    // Ends the line composed from block offset `inicio` up to `fin`: Windows-1252 (when
    // `noAscii`), CR LF, counted, the block written out when due.
    void terminaLinea(std::size_t inicio, char* fin, bool noAscii);
    // Writes the block; LegacyError 57 when the output refuses it.
    void vacia();
    void escribe(std::string_view linea);
    // Counts a written line of a line-based report and breaks the page at its limit.
    void cuentaLinea();

    OutputFile archivo_;
    HuellaReporte huella_;
    std::ostream* salida_ = nullptr; // a caller's stream; null for the report file
    std::unique_ptr<char[]> bloque_;
    std::size_t capacidad_ = 0;
    std::size_t usado_ = 0;
    long lineasEscritas_ = 0;
};
