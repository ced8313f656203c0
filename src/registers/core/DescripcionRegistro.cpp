/*
 * Holds the fixed description of each of the four withholding registers: its screen and button
 * names, title, size in twips, the two retention-type codes stored in TIP_RETENCION, its amount
 * boxes, behaviour flags, the rate codes it uses, its tab order and the controls left enabled when
 * modifying. Descripcion serves them from one table built on first use; DescripcionDePantalla and
 * IndiceCasilla look them up by screen name and by control name.
 */
#include "DescripcionRegistro.h"

#include <stdexcept>

namespace {

constexpr const char* kDato = "Dato no está ingresado correctamente";
constexpr const char* kMonto = "Monto no está ingresado correctamente";

DescripcionRegistro segunda()
{
    DescripcionRegistro d;
    d.registro = Registro::Segunda;
    d.pantalla = "frm2daCateg";
    d.botones = "cmd2daCateg";
    d.titulo = "Retenciones de 2da. Categoría";
    d.anchoTwips = 9780;
    d.altoTwips = 6165;
    // These are the two codes LeeFilaGuardada accepts for this register's rows; MapeaFila reads
    // the first one as domiciled.
    d.codigoDomiciliado = 1;
    d.codigoNoDomiciliado = 2;
    // Box order is the montos index the rules and the loader use: MskMonto is box 0 and
    // MskRetencion box 1, computed as a Retencion.
    d.montos = {
        {"MskMonto", "MTO_PAGADO", "Renta Neta :", "Retención", kDato, false, CalculoCasilla::Ninguno, -1, 1, true},
        {"MskRetencion", "MTO_RETENCION", "Retención", "Retención", kDato, false, CalculoCasilla::Retencion, 0, -1,
         false},
    };
    d.juridicaNoDomiciliada = true;
    d.tieneTipoRenta = true;
    d.vaciaNumeroAntesQueTipo = true;
    d.opcionNombreNuevo = 1;
    d.tabsTrasMonto = 2;
    // Exactly the codes ComportamientoSegunda::CodigoTasa can return.
    d.codigosTasa = {"21", "22", "23"};
    // ordenTab lists control names in tab order; habilitadasAlModificar below names the boxes left
    // editable when a row is modified.
    d.ordenTab = {"optTipoDoc", "cboCodDoc", "TxtNumDoc", "txtNumRuc", "TxtApePat", "txtApeMat", "txtNombre1",
                  "TxtRazon", "CboTipoRenta", "MskMonto", "MskRetencion", "cmdGrabar", "cmdSalir", "optDesc",
                  "OptPer", "OptDom", "CboTipoRenta_1"};
    d.habilitadasAlModificar = {"MskMonto"};
    return d;
}

DescripcionRegistro tercera()
{
    DescripcionRegistro d;
    d.registro = Registro::Tercera;
    d.pantalla = "frm3raCateg";
    d.botones = "cmd3raCateg";
    d.titulo = "Retenciones de 3ra. Categoría";
    d.anchoTwips = 9795;
    d.altoTwips = 5715;
    d.codigoDomiciliado = 6;
    d.codigoNoDomiciliado = 7;
    // Box 1 is computed as Retencion and box 3 as RetencionRR; ComportamientoTercera uses the rate
    // of code 31 for both.
    d.montos = {
        {"MskMonto", "MTO_PAGADO", "Renta del ejercicio :", "Retención", kDato, true, CalculoCasilla::Ninguno, -1, 1,
         true},
        {"MskRetencion", "MTO_RETENCION", "Retención - 3ra categoría", "Retención", kDato, true,
         CalculoCasilla::Retencion, 0, -1, true},
        {"MskMontoRR", "MTO_PAGADO_RR", "Rentas rescatadas o redimidas :", "Retención", kDato, true,
         CalculoCasilla::Ninguno, -1, 3, true},
        {"MskRetencionRR", "MTO_RETENCION_RR", "Retención - Rentas rescatadas", "Retención", kDato, true,
         CalculoCasilla::RetencionRR, 2, -1, true},
    };
    d.codigosTasa = {"31"};
    d.ordenTab = {"optTipoDoc", "cboCodDoc", "TxtNumDoc", "txtNumRuc", "TxtApePat", "txtApeMat", "txtNombre1",
                  "TxtRazon", "MskMonto", "MskRetencion", "MskMontoRR", "MskRetencionRR", "cmdGrabar", "cmdSalir",
                  "optDesc", "OptPer", "OptDom"};
    // Both income boxes stay enabled when modifying; the withholding boxes do not.
    d.habilitadasAlModificar = {"MskMonto", "MskMontoRR"};
    return d;
}

DescripcionRegistro dividendos()
{
    DescripcionRegistro d;
    d.registro = Registro::Dividendos;
    d.pantalla = "frmDiv";
    d.botones = "cmdRetDiv";
    d.titulo = "Dividendos y cualquier otra forma de distribución de utilidades";
    d.anchoTwips = 9825;
    d.altoTwips = 5400;
    d.codigoDomiciliado = 4;
    d.codigoNoDomiciliado = 5;
    // Only MskRetencion is computed, at the rate of code 41.
    d.montos = {
        {"MskMonto", "MTO_PAGADO", "Base Imponible:", "Retención", kDato, true, CalculoCasilla::Ninguno, -1, 1, true},
        {"MskRetencion", "MTO_RETENCION", "Retención - Dividendos", "Retención", kDato, false,
         CalculoCasilla::Retencion, 0, -1, false},
    };
    d.juridicaNoDomiciliada = true;
    d.limpiaPersonaDomicilio = true;
    d.cambioNumeroPideItem = true;
    d.opcionNombreAlCrear = 0;
    d.tabsTrasMonto = 2;
    d.codigosTasa = {"41"};
    d.ordenTab = {"TxtApePat", "txtApeMat", "txtNombre1", "MskRetencion", "optDesc", "optTipoDoc", "txtNumRuc",
                  "TxtRazon", "MskMonto", "cmdGrabar", "cboCodDoc", "cmdSalir", "TxtNumDoc", "OptPer", "OptDom"};
    d.habilitadasAlModificar = {"MskMonto"};
    return d;
}

DescripcionRegistro otrasRentas()
{
    DescripcionRegistro d;
    d.registro = Registro::NoDomiciliados;
    d.pantalla = "frmNodomici";
    d.botones = "CmdNoDomici";
    d.titulo = "Otras Rentas y/o Pérdidas Atribuidas";
    d.anchoTwips = 9975;
    d.altoTwips = 7140;
    d.codigoDomiciliado = 8;
    d.codigoNoDomiciliado = 9;
    // Labels of the three groups the nine boxes fall in.
    const char* k2da = "Renta 2da. Categoría";
    const char* k3ra = "Renta 3ra. Categoría";
    const char* kExt = "Renta Fuente Extranjera";
    // These entries give only control, column, label, group and message, so the remaining fields
    // keep the struct's defaults; ComportamientoOtrasRentas computes nothing.
    d.montos = {
        {"MskMonto", "mto_ret2da_RE", "Renta exonerada :", k2da, kMonto},
        {"MskRetencion", "mto_ret2da_RI", "Renta inafecta :", k2da,
         "La casilla de retención no está ingresado correctamente"},
        {"MskMonto2da_PC", "mto_ret2da_PC", "Pérdida de Capital :", k2da, kMonto},
        {"MskMonto3ra_NE", "mto_ret3ra_NE", "Renta No Empresarial :", k3ra, kMonto},
        {"MskMonto3ra_RE", "mto_ret3ra_RE", "Renta exonerada :", k3ra, kMonto},
        {"MskMonto3ra_RI", "mto_ret3ra_RI", "Renta inafecta :", k3ra, kMonto},
        {"MskMonto3ra_PN", "mto_ret3ra_PN", "Pérdida Neta :", k3ra, kMonto},
        {"MskMonto_rfe_RN", "mto_rfe_RN", "Renta Fte. Extranjera:", kExt, kMonto},
        {"MskMonto_rfe_IR", "mto_rfe_IR", "Impto. a la Renta :", kExt, kMonto},
    };
    // Without persons, MapeaFila treats every row as a natural person.
    d.tienePersona = false;
    d.reglaD3 = false;
    d.razonReglaB = false;
    d.enterEnOpcionNombre = false;
    d.limpiaTipoDocumento = false;
    d.opcionNombreAlCrear = 0;
    d.nombreDeshabilitadoAlCrear = true;
    d.tabsTrasMonto = 1;
    d.puntoACero = false;
    d.ordenTab = {"TxtApePat", "txtApeMat", "txtNombre1", "TxtRazon", "MskMonto", "MskRetencion", "MskMonto2da_PC",
                  "MskMonto3ra_NE", "MskMonto3ra_RE", "MskMonto3ra_RI", "MskMonto3ra_PN", "MskMonto_rfe_RN",
                  "MskMonto_rfe_IR", "cmdGrabar", "cmdSalir", "optDesc", "OptDom", "optTipoDoc", "txtNumRuc",
                  "cboCodDoc", "TxtNumDoc"};
    d.bloqueaPersona = false;
    return d;
}

} // namespace

// The table is built once, in the order Segunda, Tercera, Dividendos, NoDomiciliados, and indexed
// by the enum value minus one, so those values must run from 1 to 4 in that order.
const DescripcionRegistro& Descripcion(Registro registro)
{
    static const DescripcionRegistro tabla[] = {segunda(), tercera(), dividendos(), otrasRentas()};
    return tabla[static_cast<int>(registro) - 1];
}

const DescripcionRegistro* DescripcionDePantalla(const std::string& pantalla)
{
    // Returns the first register whose screen name matches exactly; nullptr for any other name.
    for (Registro r : kRegistros)
        if (Descripcion(r).pantalla == pantalla) return &Descripcion(r);
    return nullptr;
}

int IndiceCasilla(const DescripcionRegistro& descripcion, const std::string& control)
{
    // The first box whose control name matches; -1 when none does. Each register here names its
    // boxes uniquely.
    for (std::size_t i = 0; i < descripcion.montos.size(); ++i)
        if (descripcion.montos[i].control == control) return static_cast<int>(i);
    return -1;
}
