#pragma once

#include "CabeceraAnexo.h"
#include "LegacyNumber.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class FilasAnexo;
class SalidaReporte;
struct DeclaracionImpresa;

// The annex listings of the declaration report: one boxed line per withheld person of a
// register, under a heading block, with page breaks that repeat the annex page header,
// and a closing total line. The page state is shared by the listings of one report: the
// three portrait listings share their pages, the other-income listing opens landscape
// pages of its own. A page holds 18 rows; a total line counts as a row.
class AnexosDeclaracion {
public:
    AnexosDeclaracion(const DeclaracionImpresa& declaracion, const std::string& totHojas, SalidaReporte& salida);

    // The registers, in the order the report lists them.
    enum Registro { Segunda = 0, Tercera = 1, Dividendos = 2, OtrasRentas = 3 };
    struct DescripcionRegistro {
        int codigoDomiciliado; // the code of a domiciled person; the other is one more
        int casillaCuenta;     // box holding the register's row count
        const char* mensajeSinFilas;
    };
    static const DescripcionRegistro& descripcion(Registro registro);

    // The listing of a register, from its rows.
    void AnexoSegunda(FilasAnexo& filas) { anexoVertical(Segunda, filas); }
    void AnexoTercera(FilasAnexo& filas) { anexoVertical(Tercera, filas); }
    void AnexoDividendos(FilasAnexo& filas) { anexoVertical(Dividendos, filas); }
    void AnexoOtrasRentas(FilasAnexo& filas);

    // The annex page header on the current page.
    void CabeceraAnexo() { encabezado_.CabeceraAnexo(salida_, gHoja); }

    // Page state: the 0-based page of every command, the rows on the current page
    // (1 on a fresh page), the current y in twips.
    int gHoja = 0;
    int gFilaHoja = 1;
    int gPosYAnexo = 0;

private:
    void anexoVertical(Registro registro, FilasAnexo& filas);
    // Counts a row; at 19 the page breaks and the next page begins with the header, its
    // rows from y `ySiguiente` + 270.
    void cuentaFila(int ySiguiente);
    std::string lineaRegistros(Registro registro) const;
    // An amount column as printed, right-aligned in `ancho`; a Null column prints nothing.
    std::string_view monto(const std::optional<std::string_view>& valor, const LegacyNumber::FormatPattern& patron,
                           long ancho);

    const DeclaracionImpresa& declaracion_;
    SalidaReporte& salida_;
    EncabezadoHoja encabezado_;
    // The texts of the row being printed, kept for their capacity.
    std::string campo_;
    std::string numero_;
    std::array<char, 24> cifras_{};
};
