#pragma once

#include <string>
#include <string_view>
#include <variant>

// The pages of one preview or print, 1-based and inclusive. It belongs to that one call:
// no range is kept for the next report.
struct RangoPaginas {
    int desde = 1;
    int hasta = 1;

    // The 0-based page lies in the range.
    bool contiene(int pagina) const { return desde <= pagina + 1 && pagina + 1 <= hasta; }

    // The range typed in the page-range dialog, checked in the dialog's order against the
    // report's page count; the message of the first check that fails, else the range.
    // Texts are read as leading numbers (blanks ignored, 0 when none) and each page is
    // rounded half to even ("1.5" is 2). The last page is not refused when it passes the
    // page count: it is cut to it, however large it is typed.
    static std::variant<RangoPaginas, std::string> valida(std::string_view desde, std::string_view hasta,
                                                          int totalPaginas);
};

// Messages of the page-range checks.
namespace TextoRango {
inline constexpr const char* kSinInicio = "Ingrese página de inicio";
inline constexpr const char* kInicioCero = "Página inicial debe ser a partir de 1";
inline constexpr const char* kInicioMayor = "Página inicial no debe ser mayor a total de páginas del reporte";
inline constexpr const char* kSinFin = "Ingrese página de Fin";
inline constexpr const char* kFinMenor = "Página final no debe ser menor a página inicial";
} // namespace TextoRango
