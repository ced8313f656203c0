/*
 * Writes a paged text report of the import errors stored in ERRIMPTD for one RUC. ejecuta passes a
 * writing callback to ReporteEscrito::registra, which supplies the ImpLinea output and returns the
 * written report. escribe prints a header, then one fixed-width line per error, ordered by worker
 * and dependant document, and starts a new page with a fresh header once a page is full. An error
 * code without a description in ERROR is printed as kOtroError followed by the code.
 */
#include "ReporteErroresImportar.h"

#include "FuncionesComunes.h"
#include "ImpLinea.h"
#include "LegacyError.h"
#include "LegacyText.h"
#include "ReporteEscrito.h"

#include <exception>

namespace {

constexpr const char* kOtroError = "Otro Error : ";
constexpr const char* kTitulo = "ERRORES AL IMPORTAR TRABAJADORES Y DERECHOHABIENTES";
constexpr const char* kColumnas =
    "T Doc.Trab.       T Doc.Derec.      Genero Error                   Descripción Error";
constexpr const char* kGuiones = "- --------------- - --------------- ------------------------------ "
                                 "------------------------------------------------";

// Pads to four digits: page 7 becomes "0007", and 12345 stays as it is.
std::string paginaTexto(int pagina)
{
    std::string t = std::to_string(pagina);
    return t.size() < 4 ? std::string(4 - t.size(), '0') + t : t;
}

} // namespace

ReporteErroresImportar::ReporteErroresImportar(Database& db, const Clock& reloj, std::string usuario,
                                               std::filesystem::path rptDir)
    : db_(db), reloj_(reloj), usuario_(std::move(usuario)), rptDir_(std::move(rptDir))
{
}

std::string ReporteErroresImportar::lineaDetalle(std::string_view tipDocA, std::string_view docIdA,
                                                 std::string_view tipDocD, std::string_view docIdD,
                                                 std::string_view campoErr, std::string_view descError)
{
    // Document numbers are padded to 15 characters and the field name is cut and padded to 30, so
    // the columns line up under kGuiones; the description is left as it is.
    return std::string(tipDocA) + " " + FuncionesComunes::RellenaDerecha(docIdA, 15) + " " + std::string(tipDocD) + " "
         + FuncionesComunes::RellenaDerecha(docIdD, 15) + " "
         + FuncionesComunes::RellenaDerecha(LegacyText::Left(campoErr, 30), 30) + " " + std::string(descError);
}

void ReporteErroresImportar::ErrImpHeader(ImpLinea& salida, std::string_view sNumRuc, std::string_view sPage) const
{
    const LocalDateTime ahora = reloj_.now();
    const std::string lineas[] = {
        "<!font!>Courier New<!/font!>",
        "<!fontsize!>8<!/fontsize!>",
        "<!bold!>",
        ahora.format("dd/mm/yyyy") + std::string(90, ' ') + "Pag . " + std::string(sPage),
        ahora.format("hh:mm:ss"),
        "<!underline!>",
        "<!fontsize!>10<!/fontsize!>",
        std::string(23, ' ') + kTitulo + std::string(23, ' '),
        "<!/underline!>",
        "",
        "<!fontsize!>12<!/fontsize!>",
        "RUC :" + std::string(sNumRuc),
        "<!fontsize!>8<!/fontsize!>",
        "",
        kColumnas,
        kGuiones,
        "<!/bold!>",
    };
    // Tags are written on every page: each page carries its whole header.
    for (const auto& l : lineas) {
        // Lines starting with "<!" are formatting tags written raw, and everything else is printed
        // as text.
        if (l.starts_with("<!"))
            salida.EscribeLinea(l);
        else
            salida.ImprimeLinea(std::string_view(l));
    }
}

void ReporteErroresImportar::escribe(ImpLinea& salida, std::string_view sNroRuc, Resultado& r) const
{
    salida.cabecera = nullptr;
    // The header's lines do not count towards the writer's page length: its count starts
    // afresh before the header, so that the writer never breaks a page inside it, and
    // again after it.
    const auto cabecera = [&](int pagina) {
        salida.gLinea = 0;
        ErrImpHeader(salida, sNroRuc, paginaTexto(pagina));
        salida.gLinea = 0;
        r.paginas = pagina;
    };
    int pagina = 1;
    cabecera(pagina);

    Statement s = db_.prepare(
        "SELECT e.tip_doc_a, e.doc_id_a, e.tip_doc_d, e.doc_id_d, e.CampoErr, r.DescError, e.CodError "
        "FROM ERRIMPTD e LEFT JOIN ERROR r ON r.CodError = e.CodError "
        "WHERE e.NumRuc = ?1 ORDER BY e.doc_id_a, e.doc_id_d");
    // Only the RUC passed in is trimmed; NumRuc is compared as stored.
    s.bind(1, LegacyText::Trim(sNroRuc));
    int lineas = 1;
    while (s.step()) {
        const std::string descripcion = s.isNull(5) ? kOtroError + s.text(6) : s.text(5);
        salida.ImprimeLinea(
            std::string_view(lineaDetalle(s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), descripcion)));
        // lineas starts at 1, so the page breaks after kLineasPorPagina detail lines.
        if (++lineas > kLineasPorPagina) {
            salida.EscribeLinea("<!np!>");
            salida.NuevaHoja();
            ++salida.gPagina;
            salida.gPosY = 0;
            cabecera(++pagina);
            lineas = 1;
        }
    }
}

ReporteErroresImportar::Resultado ReporteErroresImportar::ejecuta(std::string_view sNroRuc)
{
    Resultado r;
    try {
        r.archivo = ReporteEscrito::registra(db_, reloj_, usuario_, rptDir_, kCodigoReporte, 6, sNroRuc,
                                             [&](ImpLinea& salida) { escribe(salida, sNroRuc, r); })
                        ->nombre();
        r.correcto = true;
    } catch (const std::exception& e) {
        // correcto is set only after registra returns, so on failure the result carries the
        // exception's message and zero pages.
        r.paginas = 0;
        r.fallo = e.what();
    }
    return r;
}
