/*
 * Builds the column layouts of the four register grids from tables of title, work-table field,
 * width and format, and binds each field to its position in the register's query row. comunes
 * gives the twelve columns that three grids share, and each grid function adds its own columns.
 * construye turns the definitions into ColumnaGrilla values and attaches the display translations.
 * LayoutGrilla builds all four layouts once, on its first call, and picks one by the register's
 * numeric value.
 */
#include "GrillasRegistros.h"

#include "LegacyText.h"

#include <stdexcept>

namespace {

// A column as written in the tables below; formato defaults to "", so most entries give only three
// values.
struct Def {
    const char* titulo;
    const char* campo;
    int ancho; // 0: hidden
    const char* formato = "";
};

// A column's position in defs becomes its indice, so the order of the definitions is the grid's
// column order.
std::vector<ColumnaGrilla> construye(Registro registro, const std::vector<Def>& defs)
{
    const auto& campos = CamposRegistro(registro);
    const auto codigos = CodigosRegistro(registro);
    std::vector<ColumnaGrilla> columnas;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        ColumnaGrilla c;
        c.indice = static_cast<int>(i);
        c.titulo = defs[i].titulo;
        c.campo = defs[i].campo;
        c.oculta = defs[i].ancho == 0;
        c.anchoTwips = defs[i].ancho;
        c.formato = defs[i].formato;
        c.fuente = -1;
        // The field is matched to the query row without regard to case, so "mto_ret2da_RE" finds
        // its column whatever case CamposRegistro uses; the loop does not stop at a match, so the
        // last match wins.
        for (std::size_t k = 0; k < campos.size(); ++k)
            if (LegacyText::UCase(campos[k]) == LegacyText::UCase(c.campo)) c.fuente = static_cast<int>(k);
        // A field missing from the query row stops the build when LayoutGrilla is first called,
        // instead of showing an empty column.
        if (c.fuente < 0) throw std::logic_error("grid column without source: " + c.campo);
        if (c.campo == "DES_DOC_R") c.traducciones = {{"OTROS", "-"}};
        // The stored value is one of the register's codes: the first one from CodigosRegistro is
        // shown as "SI" and the second as "NO", so it must give at least two.
        if (c.campo == "TIP_RETENCION")
            c.traducciones = {{std::to_string(codigos[0]), "SI"}, {std::to_string(codigos[1]), "NO"}};
        columnas.push_back(std::move(c));
    }
    return columnas;
}

// Indices 0-11 shared by the second-category, third-category and dividend grids.
std::vector<Def> comunes(int documento, int numero, int persona, int nombre, int domiciliado, int base, int retencion)
{
    // Widths are in twips; width 0 hides the column (code, surnames, names, person-type code), but
    // it keeps its index.
    return {
        {"Tipo de doc (codigo)", "TIP_DOC_R", 0},
        {"Documento", "DES_DOC_R", documento},
        {"Número de documento", "NUM_DOC_R", numero},
        {"Tipo de Persona", "DES_PERSONA", persona},
        {"Nombre o Razón Social", "NOMBRE_RS", nombre},
        {"Domiciliado", "TIP_RETENCION", domiciliado},
        {"AP", "DES_APELLIDO_P", 0},
        {"AM", "DES_APELLIDO_M", 0},
        {"Nombres", "DES_NOMBRES", 0},
        {"Base Imponible", "MTO_PAGADO", base},
        {"Retencion", "MTO_RETENCION", retencion},
        {"Tipo de Persona Codigo", "TIP_PERSONA", 0},
    };
}

std::vector<ColumnaGrilla> segunda()
{
    // The second-category grid adds TIP_RENTA and DES_RENTA at indices 12 and 13.
    auto defs = comunes(1545, 1725, 1545, 1545, 1545, 1545, 1545);
    defs.push_back({"tip_renta", "TIP_RENTA", 1545});
    defs.push_back({"des_renta", "DES_RENTA", 1545});
    return construye(Registro::Segunda, defs);
}

std::vector<ColumnaGrilla> tercera()
{
    auto defs = comunes(1545, 1725, 1545, 1545, 1545, 1605, 1665);
    defs.push_back({"Rentas rescatadas", "MTO_PAGADO_RR", 1680});
    defs.push_back({"Ret. Rentas rescatadas", "MTO_RETENCION_RR", 1815});
    return construye(Registro::Tercera, defs);
}

std::vector<ColumnaGrilla> dividendos()
{
    return construye(Registro::Dividendos, comunes(1545, 1695, 1575, 1590, 1545, 1545, 1545));
}

std::vector<ColumnaGrilla> noDomiciliados()
{
    // Only the two exempt and non-taxable second-category columns use this grouped amount format;
    // the other amounts are shown as stored.
    const char* montos = "###,###,###,##0.00";
    auto columnas = construye(Registro::NoDomiciliados,
                              {
                                  {"Tipo de documento", "TIP_DOC_R", 0},
                                  {"Documento", "DES_DOC_R", 1695},
                                  {"Número de Documento", "NUM_DOC_R", 1545},
                                  {"Nombre o Razón Social", "NOMBRE_RS", 2880},
                                  {"Domiciliado", "TIP_RETENCION", 1545},
                                  {"Renta 2da exonerada", "mto_ret2da_RE", 1710, montos},
                                  {"Renta 2da Inafecta", "mto_ret2da_RI", 1560, montos},
                                  {"AP", "DES_APELLIDO_P", 0},
                                  {"AM", "DES_APELLIDO_M", 0},
                                  {"NOMBRES", "DES_NOMBRES", 0},
                                  {"Perdida de Capital", "mto_ret2da_PC", 1545},
                                  {"Renta 3ra exonerada", "mto_ret3ra_RE", 1755},
                                  {"Renta 3ra inafecta", "mto_ret3ra_RI", 1545},
                                  {"Perdida Neta", "mto_ret3ra_PN", 1695},
                                  {"Renta Fuente Ext.", "mto_rfe_RN", 1845},
                                  {"Impto. a la Renta", "mto_rfe_IR", 1545},
                                  {"Renta 3ra No Emp.", "mto_ret3ra_NE", 1545},
                              });
    // Shown right after "Perdida de Capital", although it is the last column.
    columnas[16].posicion = 11;
    return columnas;
}

} // namespace

const std::vector<ColumnaGrilla>& LayoutGrilla(Registro registro)
{
    // The array order must follow the register's numeric values, because value n takes entry n-1.
    // It is a function-local static, so it is built once; if construye throws, the build is tried
    // again on the next call.
    static const std::vector<ColumnaGrilla> layouts[4] = {segunda(), tercera(), dividendos(), noDomiciliados()};
    const int n = static_cast<int>(registro);
    // Values outside 1-4 throw instead of reading past the array.
    if (n < 1 || n > 4) throw std::invalid_argument("unknown register " + std::to_string(n));
    return layouts[n - 1];
}

const char* NombreGrilla(Registro registro)
{
    switch (registro) {
    case Registro::Segunda: return "gridSegunda";
    case Registro::Tercera: return "gridTercera";
    case Registro::Dividendos: return "gridDiv";
    case Registro::NoDomiciliados: return "GridNoDom";
    }
    // Reached only by a value outside the four enumerators; the caller gets an empty name.
    return "";
}

// Matches where TIP_RETENCION sits in the definitions: index 5 in comunes and index 4 in the
// no-domiciled list.
int ColumnaDomiciliado(Registro registro) { return registro == Registro::NoDomiciliados ? 4 : 5; }
