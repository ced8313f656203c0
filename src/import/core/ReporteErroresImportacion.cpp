/*
 * Writes the import error report: a page header drawn by cabecera, then each line of the decoded
 * error log indented 20 blanks, a ruled sub-total after every kLineasPorBloque lines and a ruled
 * total at the end. The header function is stored in the writer's cabecera member before its first
 * call and captures its arguments by reference. The path overload opens an ImpLinea on the file
 * and delegates; registra passes the same writing to ReporteEscrito::registra as its body. The
 * answer is the writer's page counter read after close.
 */
#include "ReporteErroresImportacion.h"

#include "ImpLinea.h"
#include "LegacyText.h"
#include "MarcadoReporte.h"

#include <vector>

using LegacyText::Len;
using LegacyText::Space;

namespace {

// Width of the centred title area; centred lines are padded to at least this many characters.
constexpr long kAncho = 82;
// Left margin put before every header line.
const std::string kMargen(15, ' ');
const std::string kFamilia = "ZEL ZODUZA Y ZORBATEMILOS";

// The text written over the characters of `s` from `inicio` (1-based), never past its end.
void sobreescribe(std::string& s, long inicio, std::string_view texto)
{
    // Works in UTF-32 so columns count characters, not UTF-8 bytes; e.g. "AB" from 3 over "xxxx"
    // gives "xxAB", from 4 gives "xxxA", since the string never grows.
    std::u32string t = LegacyText::toUtf32(s);
    const std::u32string r = LegacyText::toUtf32(texto);
    for (std::size_t i = 0; i < r.size() && static_cast<std::size_t>(inicio - 1) + i < t.size(); ++i)
        t[static_cast<std::size_t>(inicio - 1) + i] = r[i];
    s = LegacyText::toUtf8(t);
}

// A text centred in the report's width: k + 5 blanks, the text, k blanks, at least 82.
std::string centrado(std::string_view texto, long primeraColumna = 0)
{
    // Half the free width; e.g. a 25-character text gives k = 28 and a line of 33 blanks, the text
    // and 28 blanks, 86 characters.
    const long k = (kAncho - Len(texto)) / 2;
    std::string linea = Space(k + 5) + std::string(texto) + Space(k);
    // A title that would start under the date (columns 1 to 10) starts one blank after it.
    if (primeraColumna > 0 && k + 6 < primeraColumna) {
        const long largo = Len(linea);
        linea = Space(primeraColumna - 1) + std::string(texto);
        if (Len(linea) < largo) linea += Space(largo - Len(linea));
    }
    if (Len(linea) < kAncho) linea += Space(kAncho - Len(linea));
    return linea;
}


// Sets the writer's width, position and line counter, emits the markup tags for font, sheet count,
// vertical orientation and colour, then three blank lines and the title, date-and-page,
// time-and-period, declarant and column-heading lines.
void cabecera(ImpLinea& out, const ReporteErroresImportacion::Datos& d, const Clock& reloj, int hojas)
{
    out.gAnchoLinea = static_cast<int>(kAncho);
    const LocalDateTime ahora = reloj.now();
    const std::string pagina = "Pag:" + std::to_string(out.gPagina);
    out.gPosY = 0;
    out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
    out.ImprimeEtiqueta(MarcadoReporte::tagHojas(hojas));
    out.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('V'));
    out.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorVentana));
    out.gLinea = 1;
    for (int i = 0; i < 3; ++i) out.ImprimeLinea(std::string_view());

    std::string titulo = centrado(kFamilia);
    // The fixed string goes over column 1 of the centred family line, and codRep goes over column
    // 101 of the full line, cut at its end.
    sobreescribe(titulo, 1, "VEDRA");
    titulo = kMargen + titulo + Space(5);
    sobreescribe(titulo, 101, d.codRep);
    out.ImprimeLinea(titulo);

    std::string segunda = centrado(d.titulo, 12);
    sobreescribe(segunda, 1, ahora.format("dd/mm/yyyy"));
    segunda += Space(4);
    // Places the page text so it ends at column 90; e.g. "Pag:1" fills columns 86 to 90 of the
    // line after the date and the four blanks.
    sobreescribe(segunda, kAncho - Len(pagina) + 9, pagina);
    out.ImprimeLinea(kMargen + segunda);

    out.ImprimeLinea(kMargen + ahora.format("hh:nn:ss") + Space(29) + "PERIODO " + d.periodo);
    out.ImprimeLinea(std::string_view());
    out.ImprimeLinea(std::string_view());
    std::string contribuyente = kMargen + "CONTRIBUYENTE:  " + d.ruc + "  " + d.nombre;
    // The declarant line is padded to at least 110 characters.
    if (Len(contribuyente) < 110) contribuyente += Space(110 - Len(contribuyente));
    out.ImprimeLinea(contribuyente);
    const std::string regla = Space(15) + std::string(91, '_');
    out.ImprimeLinea(regla);
    out.ImprimeLinea(Space(20) + "       LÍNEA        DESCRIPCIÓN DEL ERROR  ");
    out.ImprimeLinea(regla);
}

} // namespace

int ReporteErroresImportacion::escribe(const std::filesystem::path& archivo, std::string_view logErrores,
                                       const Datos& datos, const Clock& reloj)
{
    ImpLinea out(archivo);
    return escribe(out, logErrores, datos, reloj);
}

int ReporteErroresImportacion::escribe(ImpLinea& out, std::string_view logErrores, const Datos& datos,
                                       const Clock& reloj)
{
    // The log bytes are decoded and split into lines before counting.
    const std::vector<std::string> lineas = LegacyText::splitLines(LegacyText::decodeFileText(logErrores));
    // Announced sheets: one per full block of 69 lines plus one; e.g. 140 lines give 140 / 69 + 1
    // = 3.
    const int hojas = static_cast<int>(lineas.size() / kLineasPorBloque) + 1;
    out.gLinea = 0;
    out.gPagina = 1;
    out.cabecera = [&] { cabecera(out, datos, reloj, hojas); };
    out.cabecera();

    const std::string regla = Space(15) + std::string(91, '_');
    long cuenta = 0;
    for (const std::string& linea : lineas) {
        ++cuenta;
        out.ImprimeLinea(Space(20) + linea);
        // A sub-total block with the running count follows each 69th line; 140 lines give
        // sub-totals at 69 and 138.
        if (cuenta % kLineasPorBloque == 0) {
            out.ImprimeLinea(regla);
            out.ImprimeLinea(Space(20) + "Sub-Total de Errores:  " + std::to_string(cuenta));
            out.ImprimeLinea(regla);
        }
    }
    // The total is ruled with 89 underscores, two fewer than the header and sub-total rules.
    const std::string reglaTotal = Space(15) + std::string(89, '_');
    out.ImprimeLinea(reglaTotal);
    out.ImprimeLinea(Space(20) + "Total de Errores:      " + std::to_string(cuenta));
    out.ImprimeLinea(reglaTotal);
    // Closed before gPagina is read, so the answer is the final page count.
    out.close();
    return out.gPagina;
}

std::shared_ptr<const ReporteEscrito> ReporteErroresImportacion::registra(Database& db, const Clock& reloj,
                                                                          const std::string& usuario,
                                                                          const std::filesystem::path& rptDir,
                                                                          std::string_view logErrores,
                                                                          const Datos& datos)
{
    // Registered as document type 6 under the trimmed RUC; the page count escribe answers is not
    // used here.
    return ReporteEscrito::registra(db, reloj, usuario, rptDir, datos.codRep, 6, LegacyText::Trim(datos.ruc),
                                    [&](ImpLinea& out) { escribe(out, logErrores, datos, reloj); });
}
