/*
 * The header block is kept as data: two constant tables of commands, each either a box or a text
 * at fixed twip coordinates, which escribe walks in order and sends to the report output with the
 * page number. Texts that are not fixed take their value from the declaration at print time, so
 * the same tables serve every page. The subtitle entry is left out for the declaration page. The
 * control and order table is added only when the order number is not blank.
 */
#include "CabeceraAnexo.h"

#include "AlineaDerecha.h"
#include "DeclaracionImpresa.h"
#include "LegacyText.h"
#include "SalidaReporte.h"

namespace {

// What a command of the block prints.
enum class Valor { Fijo, Ruc, Nombre, Periodo, Copia, Control, Orden };

// One output command: when cuadro is set it is a box from (x, y) to (x2, y2), else a text at (x,
// y) with its bold flag and point size; the fields the other kind uses stay zero or empty.
struct Comando {
    bool cuadro;
    int x, y, x2, y2;
    const char* texto;
    Valor valor;
    bool negrita;
    int tamano;
    bool soloAnexo; // the subtitle of the annex pages
};

// x2 and y2 are 0 because only a box reads them.
constexpr Comando texto(int x, int y, const char* t, bool negrita, int tamano, Valor v = Valor::Fijo,
                        bool soloAnexo = false)
{
    return {false, x, y, 0, 0, t, v, negrita, tamano, soloAnexo};
}
// A box has an empty fixed text and size 0; valor is never asked for it.
constexpr Comando cuadro(int x1, int y1, int x2, int y2) { return {true, x1, y1, x2, y2, "", Valor::Fijo, false, 0, false}; }

// The commands are emitted in this array order, so the file's lines follow it.
constexpr Comando kBloque[] = {
    texto(380, 350, "VEDRA", true, 16),
    texto(360, 750, "DECLARACION", false, 8),
    texto(610, 1100, "PAGO", false, 8),
    texto(600, 1330, "747", true, 12),
    cuadro(150, 300, 1700, 1640),
    texto(4000, 420, "ZEL ZODUZA Y ZORBATEMILOS ", true, 9),
    texto(2650, 650, "(RETENCIONES DE 2DA. CATEGORÍA, 3RA. CATEGORÍA, DIVIDENDOS )", false, 7, Valor::Fijo, true),
    cuadro(1700, 300, 8500, 1100),
    texto(1750, 1170, "RUC", false, 8),
    texto(3500, 1170, "", true, 8, Valor::Ruc),
    cuadro(1700, 1100, 3400, 1370),
    cuadro(3400, 1100, 8500, 1370),
    texto(1750, 1450, "RAZON SOCIAL", false, 8),
    texto(3500, 1450, "", true, 8, Valor::Nombre),
    cuadro(1700, 1370, 3400, 1640),
    cuadro(3400, 1370, 8500, 1640),
    cuadro(6860, 1370, 7700, 1640),
    texto(6910, 1450, "PERIODO", false, 8),
    texto(7740, 1450, "", true, 8, Valor::Periodo),
    texto(9080, 400, "Copia para el", false, 8),
    texto(8750, 700, "", false, 9, Valor::Copia),
    cuadro(8500, 300, 11000, 1100),
    cuadro(8500, 1100, 11000, 1640),
};

// Only for a declaration with an order number.
constexpr Comando kControlOrden[] = {
    cuadro(150, 1640, 2650, 1910),
    texto(300, 1720, "NRO. CONTROL: ", false, 8),
    texto(1800, 1720, "", true, 8, Valor::Control),
    cuadro(8500, 1640, 11000, 1910),
    texto(8700, 1720, "NRO. ORDEN: ", false, 8),
    texto(10000, 1720, "", true, 8, Valor::Orden),
};

} // namespace

void EncabezadoHoja::escribe(SalidaReporte& salida, int hoja, bool conSubtitulo) const
{
    const DeclaracionImpresa& d = declaracion;
    // Resolves each text as it is emitted: the name is cut to 32 characters, control and order are
    // right-aligned in 8, and for hoja 2 with totHojas "5" the copy caption reads "Contribuyente
    // (3/5)".
    auto valor = [&](const Comando& c) -> std::string {
        switch (c.valor) {
        case Valor::Fijo: return c.texto;
        case Valor::Ruc: return d.gRuc;
        case Valor::Nombre: return LegacyText::Left(d.gNombre, 32);
        case Valor::Periodo: return d.gPeriodo;
        case Valor::Copia: return "Contribuyente (" + std::to_string(hoja + 1) + "/" + totHojas + ")";
        case Valor::Control: return AlineaDerecha(d.gControl, 8);
        case Valor::Orden: return AlineaDerecha(d.gNorden, 8);
        }
        // Reached only for a valor none of the cases names; such a text prints empty.
        return {};
    };
    auto emite = [&](const Comando& c) {
        if (c.cuadro)
            salida.ImprimeCuadro(c.x, c.y, c.x2, c.y2, hoja);
        else
            salida.ImprimePos(c.x, c.y, valor(c), c.negrita, c.tamano, hoja);
    };
    // formulario passes false, so the declaration page omits the soloAnexo subtitle; annex pages
    // print every entry.
    for (const Comando& c : kBloque)
        if (!c.soloAnexo || conSubtitulo) emite(c);
    // An order number made only of blanks counts as none, so a working declaration with an empty
    // gNorden gets no control row.
    if (!LegacyText::Trim(d.gNorden).empty())
        for (const Comando& c : kControlOrden) emite(c);
}
