/*
 * Lays out the printed list of inconsistencies. FilasMensaje numbers each message and folds it
 * into rows. Pagina places those rows on pages, each opened with the header. It keeps a message's
 * rows together where they fit, adds a closing count row, and sets each page's frame bottom. The
 * lambdas share the page list and usadas, the row count of the current page.
 */
#include "InconsistenciasImpresas.h"

#include "LegacyText.h"

#include <algorithm>

namespace {

constexpr int kLargoContinuacion = 86;

// The number as the legacy number-to-text conversion writes a positive number.
std::string numeroConBlanco(long n) { return " " + std::to_string(n); }

void cabecera(PaginaInconsistencias& pagina, const std::string& fecha, const std::string& hora)
{
    // The header texts sit at fixed twip positions, all in bold.
    pagina.textos.push_back({400, 30, "VEDRA", true});
    pagina.textos.push_back({400, 300, fecha, true});
    pagina.textos.push_back({4000, 300, "INCONSISTENCIAS DETECTADAS ", true});
    pagina.textos.push_back({9000, 300, "PAG. " + std::to_string(pagina.numero) + " ", true});
    pagina.textos.push_back({400, 570, hora, true});
    pagina.textos.push_back({3000, 570, "          0749 ZEL QUELMARIN", true});
}

} // namespace

std::vector<std::string> InconsistenciasImpresas::FilasMensaje(long numero, const std::string& linea)
{
    const std::string prefijo = numeroConBlanco(numero) + ". ";
    // Whether the message fits on one row is judged on its trimmed length, but the rows are cut
    // from the untrimmed line.
    if (LegacyText::Len(LegacyText::Trim(linea)) <= kLargoFila) return {prefijo + linea};
    std::vector<std::string> filas{prefijo + LegacyText::Left(linea, kLargoFila - 1) + "-"};
    const long largo = LegacyText::Len(linea);
    // For a 175-character line, the first row holds 89 characters and "-"; the loop then starts at
    // 90 and takes 86 characters in one row, and stops once desde passes the length.
    for (long desde = kLargoFila; desde <= largo; desde += kLargoContinuacion)
        filas.push_back("    " + LegacyText::Mid(linea, desde, kLargoContinuacion));
    return filas;
}

std::vector<PaginaInconsistencias> InconsistenciasImpresas::Pagina(const std::vector<std::string>& lineas,
                                                                   const std::string& fecha, const std::string& hora,
                                                                   int altoPagina)
{
    // Rows that fit: the last row's bottom (and the frame 270 under its top) inside the page.
    const int capacidad = std::clamp((altoPagina - kPrimeraFila) / kAltoFila, 1, kFilasPorPagina);

    std::vector<PaginaInconsistencias> paginas;
    int usadas = 0;
    // Before opening a page, closes the previous page's frame at the bottom of its used rows.
    auto nueva = [&] {
        if (!paginas.empty()) {
            PaginaInconsistencias& anterior = paginas.back();
            anterior.marcoY2 = kPrimeraFila + kAltoFila * usadas;
        }
        PaginaInconsistencias pagina;
        pagina.numero = static_cast<int>(paginas.size()) + 1;
        cabecera(pagina, fecha, hora);
        paginas.push_back(std::move(pagina));
        usadas = 0;
    };
    auto fila = [&](int x, const std::string& texto) {
        paginas.back().textos.push_back({x, kPrimeraFila + kAltoFila * usadas, texto, false});
        ++usadas;
    };

    nueva();
    long numero = 0;
    for (const std::string& linea : lineas) {
        std::vector<std::string> filas = FilasMensaje(++numero, linea);
        // A message longer than a whole page still starts on a fresh page and runs on.
        if (usadas > 0 && usadas + static_cast<int>(filas.size()) > capacidad) nueva();
        for (const std::string& texto : filas) {
            // Only a message longer than a whole page is split here.
            if (usadas == capacidad) nueva();
            fila(400, texto);
        }
    }
    // The closing count needs a free row of its own.
    if (usadas == capacidad) nueva();
    fila(500, " Inconsistencias Detectadas : " + numeroConBlanco(numero));
    // The last page is never closed by nueva, so its frame is set here.
    paginas.back().marcoY2 = kPrimeraFila + kAltoFila * usadas;
    return paginas;
}
