/*
 * Prints the withholding annexes of a printed declaration through SalidaReporte as placed texts
 * and boxes. anexoVertical draws a register's listing on the current page, and AnexoOtrasRentas
 * draws the other-income listing on a landscape page of its own. Each listing has a heading block,
 * one row per FilaAnexo pulled with siguiente(), and a closing line with the register count read
 * from the declaration. The y position gPosYAnexo, the page gHoja and the row counter gFilaHoja
 * are shared state, and cuentaFila breaks the page after each row. Formatted fields are built in
 * member buffers and handed out as views.
 */
#include "AnexosDeclaracion.h"

#include "AlineaDerecha.h"
#include "DeclaracionImpresa.h"
#include "FilasAnexo.h"
#include "FuncionesComunes.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MarcadoReporte.h"
#include "Money.h"
#include "SalidaReporte.h"

#include <charconv>

namespace {

constexpr int kFilasPorHoja = 19; // the counter value that breaks the page (18 rows a page)
// Height of every row and heading band, in the report's units; each row advances gPosYAnexo by it
// before drawing.
constexpr int kAlto = 270;
// Where gPosYAnexo restarts after a page break, so the next row lands just below the repeated
// header (portrait, then landscape).
constexpr int kYTrasCabecera = 1700;
constexpr int kYTrasCabeceraHorizontal = 2000;

struct Miembro {
    AnexosDeclaracion::DescripcionRegistro registro;
    const char* titulo;
    const char* tituloGrupo;
    int finCabecera; // height of the column-head box
    bool columnasPorFila; // the lines at x 450 and 720 drawn on every row
};

// Indexed directly by the Registro value in descripcion, anexoVertical and AnexoOtrasRentas, so
// its order must follow that enumeration.
const Miembro kMiembros[] = {
    {{1, 592, "No existe información registrada en retenciones de segunda categoría"},
     "RETENCIONES DE RENTA DE SEGUNDA CATEGORÍA", "RETENCIONES DE 2DA. CATEGORÍA", 540, false},
    {{6, 593, "No existe información registrada en retenciones de tercera categoría"}, "RETENCIONES DE TERCERA",
     "RETENCIONES DE TERCERA", 810, true},
    {{4, 594, "No existe información registrada en retenciones de Dividendos"}, "RETENCIONES DE DIVIDENDOS",
     "RETENCIONES DE DIVIDENDOS", 810, true},
    {{8, 595, "No existe información registrada en Otras Rentas y/o Pérdidas Atribuidas"},
     "RETENCIONES OTRAS RENTAS Y/O PÉRDIDAS ATRIBUIDAS", "RETENCIONES OTRAS RENTAS Y/O PÉRDIDAS ATRIBUIDAS", 810,
     true},
};

// Column heads of the other-income listing: top line, bottom line.
constexpr const char* kCabecerasOtrasRentas[9][2] = {
    {"RENTA 2DA.", "EXONERADA"},  {"RENTA 2DA.", "INAFECTA"},    {"RENTA 2DA.", "PERDIDA CAP."},
    {"RENTA 3RA.", "NO EMPRESA."}, {"RENTA 3RA.", "EXONERADA"},   {"RENTA 3RA.", "INAFECTA"},
    {"RENTA 3RA.", "PERDIDA NETA"}, {"   RENTA", "FTE. EXTR."},   {"IMP. RENTA", "FTE. EXTR."},
};

// The document type code; "-" for 0.
std::string_view tipoDocumento(std::int64_t codigo, std::array<char, 24>& cifras)
{
    if (codigo == 0) return "-";
    // 24 chars hold any 64-bit value with its sign, so to_chars cannot fail here; for example, 1
    // gives "1".
    const auto fin = std::to_chars(cifras.data(), cifras.data() + cifras.size(), codigo).ptr;
    return std::string_view(cifras.data(), static_cast<std::size_t>(fin - cifras.data()));
}

// The first `n` characters; a text of at most `n` bytes has at most `n` characters.
std::string_view izquierda(std::string_view texto, long n)
{
    // A text whose byte size is at most n is returned whole without counting its characters.
    return static_cast<long>(texto.size()) <= n ? texto : LegacyText::LeftView(texto, n);
}

// The document number, trimmed, in 15 characters (blanks after a shorter one).
std::string_view numeroDocumento(const FilaAnexo& f, std::string& campo)
{
    campo = FuncionesComunes::RellenaDerechaCon(LegacyText::TrimView(f.numDocR), 15, " ");
    return campo;
}

// Business name alone, or paternal surname, maternal surname, comma and first names.
std::string_view nombreRetenido(const FilaAnexo& f, std::string& campo)
{
    const std::string_view paterno = LegacyText::TrimView(f.desApellidoP);
    campo.assign(LegacyText::TrimView(izquierda(f.desRazon, 40)));
    campo += ' ';
    campo += paterno;
    campo += ' ';
    campo += LegacyText::TrimView(f.desApellidoM);
    // The comma goes in only when there is a paternal surname, and otherwise a blank.
    campo += paterno.empty() ? ' ' : ',';
    campo += LegacyText::TrimView(f.desNombres);
    // Cut to 42 characters only after trimming, so leading blanks from an empty business name do
    // not use up the width.
    return izquierda(LegacyText::TrimView(campo), 42);
}

// Kept as plain text as well because the total line formats through Money with it, not through
// FormatPattern.
constexpr const char* kPatronMonto = "###,###,###,##0.00";
const LegacyNumber::FormatPattern kMonto(kPatronMonto);
const LegacyNumber::FormatPattern kMontoSinSeparadores("###########0.00");

} // namespace

// A null amount leaves numero_ empty, so the field comes back as ancho blanks. The view points
// into campo_ and is overwritten by the next call, so each result must be printed before monto is
// called again.
std::string_view AnexosDeclaracion::monto(const std::optional<std::string_view>& valor,
                                          const LegacyNumber::FormatPattern& patron, long ancho)
{
    numero_.clear();
    if (valor) patron.appendTo(numero_, *valor);
    campo_.clear();
    AlineaDerecha(numero_, ancho, campo_);
    return campo_;
}

AnexosDeclaracion::AnexosDeclaracion(const DeclaracionImpresa& declaracion, const std::string& totHojas,
                                     SalidaReporte& salida)
    : declaracion_(declaracion), salida_(salida), encabezado_{declaracion, totHojas}
{
}

const AnexosDeclaracion::DescripcionRegistro& AnexosDeclaracion::descripcion(Registro registro)
{
    return kMiembros[registro].registro;
}

std::string AnexosDeclaracion::lineaRegistros(Registro registro) const
{
    // The count is read as text from the declaration's box. For example, "1234" formats as "1,234"
    // and is padded to "    1,234 registro(s)".
    const std::string& cuenta = declaracion_.casilla(kMiembros[registro].registro.casillaCuenta);
    return AlineaDerecha(LegacyNumber::Format(std::string_view(cuenta), "#,###,##0"), 9) + " registro(s)";
}

// ySiguiente is the y that the next row's += kAlto starts from after a break. For example, a
// counter at 18 becomes 19 here, so the page number goes up, the counter resets to 1, a new page
// and header are emitted and gPosYAnexo restarts.
void AnexosDeclaracion::cuentaFila(int ySiguiente)
{
    if (++gFilaHoja < kFilasPorHoja) return;
    ++gHoja;
    gFilaHoja = 1;
    salida_.NuevaHoja(gHoja + 1);
    CabeceraAnexo();
    gPosYAnexo = ySiguiente;
}

void AnexosDeclaracion::anexoVertical(Registro registro, FilasAnexo& filas)
{
    const Miembro& m = kMiembros[registro];
    auto texto = [&](int x, int y, std::string_view t, bool negrita, int tamano) {
        salida_.ImprimePos(x, y, t, negrita, tamano, gHoja);
    };
    auto cuadro = [&](int x1, int y1, int x2, int y2) { salida_.ImprimeCuadro(x1, y1, x2, y2, gHoja); };

    // Heading block.
    const int t = gPosYAnexo + 540;
    // The block stacks three bands: the title at t, the two group heads at g, and the column heads
    // at c.
    cuadro(180, t, 11000, t + kAlto);
    texto(370, t, m.titulo, true, 9);
    const int g = t + kAlto;
    cuadro(180, g - 40, 7000, g + kAlto);
    cuadro(7000, g - 40, 11000, g + kAlto);
    texto(3050, g + 30, "DATOS DEL RETENIDO", true, 9);
    texto(7850, g + 30, m.tituloGrupo, true, 9);
    const int c = g + kAlto;
    // The outer head box is finCabecera tall (540 or 810), while the person-type and domicile
    // columns are always 810 tall.
    cuadro(180, c, 11000, c + m.finCabecera);
    cuadro(180, c, 450, c + 810);
    cuadro(180, c, 720, c + 810);
    texto(200, c + 30, "TI", true, 9);
    texto(200, c + 300, "PE", true, 9);
    texto(470, c + 30, "CO", true, 9);
    texto(470, c + 300, "DO", true, 9);
    texto(740, c + 30, "TI", true, 9);
    texto(740, c + 300, "DO", true, 9);
    cuadro(990, c, 2550, c + 540);
    cuadro(7000, c, 9000, c + 540);
    texto(1600, c + 30, "NRO.", true, 9);
    texto(1600, c + 300, "DOC.", true, 9);
    texto(3650, c + 30, "NOMBRE O RAZON SOCIAL", true, 9);
    texto(7760, c + 30, "MONTO", true, 9);
    texto(9440, c + 30, "RETENCION", true, 9);
    // Set one band past the heads, and each row adds kAlto before drawing, so the first row starts
    // two bands below c.
    gPosYAnexo = c + kAlto;

    // Only the paid amounts are summed; the withholding column gets no total.
    MoneyTotal total("los montos del anexo \"" + std::string(m.titulo) + "\"");
    while (filas.siguiente()) {
        const FilaAnexo& f = filas.fila();
        const int r = (gPosYAnexo += kAlto);
        cuadro(180, r, 11000, r + kAlto);
        cuadro(990, r, 2550, r + kAlto);
        cuadro(7000, r, 9000, r + kAlto);
        if (m.columnasPorFila) {
            cuadro(180, r, 11000, r + kAlto);
            cuadro(180, r, 450, r + kAlto);
            cuadro(180, r, 720, r + kAlto);
        }
        // Without texts, only the grid is drawn and the page is still counted, and nothing is
        // added to the total, so the total stays zero.
        if (!salida_.conTextos()) {
            cuentaFila(kYTrasCabecera);
            continue;
        }
        const int y = r + 50;
        // Person type 1 prints as "NA", and any other value prints as "JU".
        texto(230, y, LegacyNumber::Val(f.tipPersona) == 1 ? "NA" : "JU", false, 8);
        // "DO" only when the withholding type equals this register's domiciled code, and "ND" for
        // every other type.
        texto(500, y, f.tipRetencion == m.registro.codigoDomiciliado ? "DO" : "ND", false, 8);
        texto(740, y, tipoDocumento(f.tipDocR, cifras_), false, 8);
        texto(1000, y, numeroDocumento(f, campo_), false, 8);
        texto(2600, y, nombreRetenido(f, campo_), false, 8);
        texto(7070, y, monto(f.montos[FilaAnexo::kPagado], kMonto, 18), false, 8);
        texto(9070, y, monto(f.montos[FilaAnexo::kRetencion], kMonto, 18), false, 8);

        const auto& pagado = f.montos[FilaAnexo::kPagado];
        // The row has already been printed when a null paid amount throws error 94 here.
        if (!pagado)
            throw LegacyError(94, "Invalid use of Null (mto_pagado of document " + std::string(f.numDocR) + ")");
        const auto importe = Money::parse(*pagado);
        // A paid amount that Money cannot parse throws error 13 and stops the listing.
        if (!importe)
            throw LegacyError(13, "Type mismatch (mto_pagado \"" + std::string(*pagado) + "\" of document " +
                                      std::string(f.numDocR) + ")");
        total += *importe;

        cuentaFila(kYTrasCabecera);
    }

    const int l = (gPosYAnexo += kAlto);
    cuadro(180, l, 11000, l + kAlto);
    cuadro(7000, l, 9000, l + kAlto);
    texto(6300, l + 50, "TOTAL", false, 8);
    texto(190, l + 50, lineaRegistros(registro), false, 8);
    texto(7070, l + 50, AlineaDerecha(total.value().format(kPatronMonto), 18), false, 8);
    // The total line is counted without cuentaFila, so it never starts a new page by itself.
    ++gFilaHoja;
}

void AnexosDeclaracion::AnexoOtrasRentas(FilasAnexo& filas)
{
    const Miembro& m = kMiembros[OtrasRentas];
    auto texto = [&](int x, int y, std::string_view t, bool negrita, int tamano) {
        salida_.ImprimePos(x, y, t, negrita, tamano, gHoja);
    };
    auto cuadro = [&](int x1, int y1, int x2, int y2) { salida_.ImprimeCuadro(x1, y1, x2, y2, gHoja); };

    // A landscape page of its own.
    salida_.NuevaHoja(gHoja + 1);
    // The orientation tag is written as a line of its own right after the new page, before the
    // header.
    salida_.EscribeLinea(MarcadoReporte::tagOrientacion('H'));
    CabeceraAnexo();

    // Heading block at fixed places.
    cuadro(180, 2000, 15150, 2270);
    texto(370, 2000, m.titulo, true, 9);
    cuadro(180, 2230, 2550, 2540);
    cuadro(2550, 2230, 15150, 2540);
    texto(300, 2300, "DATOS DEL  RETENIDO", true, 9);
    texto(3000, 2300, m.tituloGrupo, true, 9);
    cuadro(180, 2540, 15150, 3350);
    cuadro(180, 2540, 450, 3350);
    cuadro(180, 2540, 720, 3350);
    texto(470, 2570, "CO", true, 9);
    texto(470, 2840, "DO", true, 9);
    texto(740, 2570, "TI", true, 9);
    texto(740, 2840, "DO", true, 9);
    cuadro(990, 2540, 2550, 3080);
    texto(1600, 2570, "NRO.", true, 9);
    texto(1600, 2840, "DOC.", true, 9);
    for (int k = 0; k < 8; ++k) cuadro(2550 + 1400 * k, 2540, 3950 + 1400 * k, 3080);
    for (int k = 0; k < 9; ++k) {
        texto(2650 + 1400 * k, 2570, kCabecerasOtrasRentas[k][0], true, 9);
        texto(2650 + 1400 * k, 2840, kCabecerasOtrasRentas[k][1], true, 9);
    }
    // The first row lands at 3080.
    gPosYAnexo = 2810;

    while (filas.siguiente()) {
        const FilaAnexo& f = filas.fila();
        const int r = (gPosYAnexo += kAlto);
        cuadro(180, r, 15150, r + kAlto);
        cuadro(990, r, 2550, r + kAlto);
        // Every row gets nine amount boxes 1400 wide from x 2550.
        for (int k = 0; k < 9; ++k) cuadro(2550 + 1400 * k, r, 3950 + 1400 * k, r + kAlto);
        cuadro(180, r, 15150, r + kAlto);
        cuadro(180, r, 450, r + kAlto);
        cuadro(180, r, 720, r + kAlto);
        if (salida_.conTextos()) {
            const int y = r + 50;
            texto(500, y, f.tipRetencion == m.registro.codigoDomiciliado ? "DO" : "ND", false, 8);
            texto(740, y, tipoDocumento(f.tipDocR, cifras_), false, 8);
            texto(1000, y, numeroDocumento(f, campo_), false, 8);
            // Amounts are printed without thousands separators in 15 characters, one per column
            // from FilaAnexo::kPrimeroOtrasRentas on, and a null one stays blank.
            for (int k = 0; k < 9; ++k)
                texto(2350 + 1400 * k, y,
                      monto(f.montos[static_cast<size_t>(FilaAnexo::kPrimeroOtrasRentas + k)], kMontoSinSeparadores, 15),
                      false, 8);
        }
        cuentaFila(kYTrasCabeceraHorizontal);
    }

    // This closing line has only the register count, with no totals.
    const int l = (gPosYAnexo += kAlto);
    cuadro(180, l, 15150, l + kAlto);
    texto(190, l + 50, lineaRegistros(OtrasRentas), false, 8);
    ++gFilaHoja;
}
