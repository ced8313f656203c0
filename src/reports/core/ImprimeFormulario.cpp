/*
 * Draws the declaration page through SalidaReporte as a fixed sequence of rectangles and
 * positioned texts, all on page kHoja. The rule grid of the debt table comes first, then the
 * heading through EncabezadoHoja, then the debt rows from kFilasDeuda. After them come the
 * rectification and payment marks and the complementary rows from kComplementaria. Only the
 * amounts, the marks, the cheque rows and the complementary values read the declaration;
 * CeldaMonto gives every amount the same fixed-width form, so the figures line up in one column.
 */
#include "ImprimeFormulario.h"

#include "AlineaDerecha.h"
#include "CabeceraAnexo.h"
#include "DeclaracionImpresa.h"
#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "SalidaReporte.h"

namespace {

// Every command of this page goes to page 0 of the report.
constexpr int kHoja = 0;
constexpr const char* kMarca = " X ";

// One debt row: the label at x 270, its box number at 8825 and the amount at 9220, all at height
// y; `negrita` bolds both the label and the amount.
struct FilaDeuda {
    int y;
    const char* etiqueta;
    int casilla;
    bool negrita;
};

// Rows stand 270 twips apart, from 3990 to 5880, the same pitch as the rules drawn below; only the
// last row is bold.
constexpr FilaDeuda kFilasDeuda[] = {
    {3990, "Base imponible ", 356, false},
    {4260, "Impuesto resultante ", 359, false},
    {4530, "Retenciones rentas rescatadas o redimidas", 360, false},
    {4800, "Pagos previos(Efe.,cheq. y/o doc.val)", 520, false},
    {5070, "SALDO A PAGAR", 521, false},
    {5340, "Interés moratorio", 522, false},
    {5610, "TOTAL DE DEUDA TRIBUTARIA", 523, false},
    {5880, "IMPORTE A PAGAR", 524, true},
};

struct FilaComplementaria {
    int y;
    const char* etiqueta;
    int tamano;
    bool negrita;
    // Rows with a value draw a value cell from 8900 to 11000; rows with a number also draw a
    // number cell from 8500 to 8900.
    const char* numero; // box number printed beside the label; nullptr: none
    int xValor;         // 0: the row has no value
    int casilla;
};

constexpr FilaComplementaria kComplementaria[] = {
    {7770, "INFORMACION COMPLEMENTARIA", 9, true, nullptr, 0, 0},
    {8040, "Datos del Contador", 8, true, nullptr, 0, 0},
    {8310, "Apellidos", 8, false, nullptr, 8950, 815},
    {8580, "Nombres", 8, false, nullptr, 8950, 814},
    {8850, "Código de zona de la colegiatura o registro", 8, false, "209", 9000, 209},
    {9120, "RUC", 8, false, "208", 9000, 208},
    {9390, "C. P. C.  Nro.", 8, false, "211", 9000, 211},
    {9660, "C. M. A.  Nro.", 8, false, "212", 9000, 212},
    {9930, "Datos del Representante Legal", 8, true, nullptr, 0, 0},
    {10200, "Tipo de Documento", 8, false, "225", 9000, 225},
    {10470, "Número de Documento", 8, false, "226", 9000, 226},
    {10740, "Apellidos", 8, false, nullptr, 8950, 817},
    {11010, "Nombres", 8, false, nullptr, 8950, 818},
};

// Reads box `casilla`, formats box 209 with the pattern "0#" first, and hands the result to
// RellenaIzquierda with width 16.
std::string celdaComplementaria(const DeclaracionImpresa& d, int casilla)
{
    std::string valor = d.casilla(casilla);
    if (casilla == 209) valor = LegacyNumber::Format(std::string_view(valor), "0#");
    return FuncionesComunes::RellenaIzquierda(valor, 16);
}

} // namespace

std::string CeldaMonto(std::string_view valor)
{
    // The second section of the pattern serves negative values, so -1234 becomes "(1,234)" and
    // takes the 17-wide slot while 1234 takes 16.
    const std::string s = LegacyNumber::Format(valor, "###,###,###,##0;(###,###,###,##0)");
    return AlineaDerecha(s, LegacyNumber::Val(valor) < 0 ? 17 : 16);
}

void ImprimeFormulario(const DeclaracionImpresa& d, const std::string& totHojas, std::string_view nombreBanco,
                       SalidaReporte& salida)
{
    // Defaults: plain weight, size 8, page kHoja; the callers pass only what differs.
    auto texto = [&](int x, int y, std::string_view t, bool negrita = false, int tamano = 8) {
        salida.ImprimePos(x, y, t, negrita, tamano, kHoja);
    };
    auto cuadro = [&](int x1, int y1, int x2, int y2) { salida.ImprimeCuadro(x1, y1, x2, y2, kHoja); };

    // Rules of the debt table: horizontal rules every 270 twips, the box-number column
    // and the mark cell beside "SI" and "EFECTIVO".
    for (int i = 4; i <= 12; ++i) {
        // Each rectangle is 1080 twips tall and the next starts 270 lower (i 4: 3950 to 5030, i
        // 12: 6110 to 7190), so their overlapping sides read as rules every 270 twips.
        cuadro(180, 2870 + 270 * i, 11000, 3950 + 270 * i);
        // The same bands, narrowed to the box-number column from 8775 to 9175.
        cuadro(8775, 2870 + 270 * i, 9175, 3950 + 270 * i);
    }
    // One cell from 6110 to 6650 covers both the RECTIFICA row (6150) and the FORMA DE PAGO row
    // (6420), left of "SI" and "EFECTIVO".
    cuadro(6550, 6110, 6950, 6650);

    // Heading, identification, and the control and order line of a sent declaration.
    EncabezadoHoja{d, totHojas}.formulario(salida);

    // Determination of the debt.
    cuadro(180, 3130, 11000, 3400);
    texto(300, 3160, "DETERMINACION DE LA DEUDA TRIBUTARIA", true, 9);
    // x1 equals x2, so the rectangle collapses to a single vertical side at x 180 from 3400 to
    // 3940.
    cuadro(180, 3400, 180, 3940);
    texto(9680, 3430, "RENTA");
    texto(9150, 3670, "Ret. de 3ra. Cat.");
    cuadro(8780, 3400, 11000, 3940);
    for (const FilaDeuda& f : kFilasDeuda) {
        texto(270, f.y, f.etiqueta, f.negrita);
        texto(8825, f.y, std::to_string(f.casilla));
        texto(9220, f.y, CeldaMonto(d.casilla(f.casilla)), f.negrita);
    }

    // Rectification and payment.
    texto(270, 6150, "RECTIFICA");
    texto(7000, 6150, "SI");
    texto(9250, 6150, "NO");
    // A value of box 871 above zero puts the mark at 6600, inside the cell beside "SI"; zero,
    // negative or empty puts it at 8825, beside "NO".
    texto(LegacyNumber::Val(d.casilla(871)) > 0 ? 6600 : 8825, 6150, kMarca);
    texto(270, 6420, "FORMA DE PAGO");
    texto(7000, 6420, "EFECTIVO");
    texto(9250, 6420, "CHEQUE");
    // Cash marks EFECTIVO and skips the cheque rows entirely. Without cash, the cheque rows are
    // always printed, but the CHEQUE mark and the bank code appear only when the padded cheque
    // number is not blank.
    if (!d.gEfectivo.empty()) {
        texto(6600, 6420, kMarca);
    } else {
        const std::string cheque = FuncionesComunes::RellenaIzquierdaCon(d.gNroCheque, 14, " ");
        const bool conCheque = !LegacyText::Trim(cheque).empty();
        if (conCheque) texto(8825, 6420, kMarca);
        texto(270, 6690, "NRO. DE CHEQUE");
        texto(9380, 6690, cheque);
        texto(270, 6960, "CODIGO DE BANCO");
        if (conCheque) texto(8825, 6960, "015");
        // The bank name is trimmed, padded to 17 and then cut to 17, so a long name cannot run
        // past the page edge.
        texto(9200, 6960,
              LegacyText::Left(FuncionesComunes::RellenaIzquierdaCon(LegacyText::Trim(nombreBanco), 17, " "), 17));
    }

    // Complementary information: accountant and legal representative.
    for (const FilaComplementaria& f : kComplementaria) {
        texto(300, f.y, f.etiqueta, f.negrita, f.tamano);
        // Each frame spans from 50 above to 220 below the text, 270 twips in all, so consecutive
        // rows share their sides.
        cuadro(150, f.y - 50, 11000, f.y + 220);
        if (f.numero) {
            texto(8550, f.y, f.numero);
            cuadro(8500, f.y - 50, 8900, f.y + 220);
        }
        if (f.xValor) {
            texto(f.xValor, f.y, celdaComplementaria(d, f.casilla));
            cuadro(8900, f.y - 50, 11000, f.y + 220);
        }
    }
}
