#pragma once

#include "TablaTrabajo.h"

#include <string>
#include <vector>

// Which computation fills an amount box from its pair's amount.
enum class CalculoCasilla { Ninguno, Retencion, RetencionRR };

// One amount box of a register's dialog, in the order the dialog saves, validates and
// remembers them.
struct CasillaMonto {
    std::string control;       // "MskMonto", "MskRetencion", ...
    std::string columna;       // its column of the work table
    std::string etiqueta;      // caption of its label
    std::string marco;         // caption of the frame that holds it
    std::string mensajeSalida; // shown when the box is left holding something not a number
    bool habilitadaAlCrear = true;
    // A withholding box: filled by this computation from the amount box `monto`.
    CalculoCasilla calculo = CalculoCasilla::Ninguno;
    int monto = -1;                // index of the amount box a withholding box follows
    int retencion = -1;            // index of the withholding box an amount box fills
    bool editable = true;          // a withholding box the user may type over
};

// What the four dialogs differ in, as data. The few differences of behaviour live in
// ComportamientoRegistro.
struct DescripcionRegistro {
    Registro registro;
    std::string pantalla; // the screen's name: "frm2daCateg", "frm3raCateg", "frmDiv", "frmNodomici"
    std::string titulo;   // caption, also the title of the dialog's message boxes
    std::string botones;  // the control array of "&Grabar" (0) and "&Salir" (1)
    int anchoTwips = 0;
    int altoTwips = 0;
    int codigoDomiciliado = 0;   // TIP_RETENCION of a domiciled person
    int codigoNoDomiciliado = 0; // and of a person who is not domiciled
    std::vector<CasillaMonto> montos;

    bool tienePersona = true;          // person-type choice (OptPer)
    bool juridicaNoDomiciliada = false; // a legal person is never domiciled
    bool tieneTipoRenta = false;       // income type and legal clause lists
    bool reglaD3 = true;               // the RUC may not be the declarant's
    bool razonReglaB = true;           // TxtRazon admits characters without replacing them
    bool enterEnOpcionNombre = true;   // Enter on optDesc moves on
    bool limpiaTipoDocumento = true;   // clearing for the next row chooses "RUC" again
    bool limpiaPersonaDomicilio = false; // clearing chooses natural person and domiciled again
    bool cambioNumeroPideItem = false; // the no-type message of a changed number needs a chosen item
    bool vaciaNumeroAntesQueTipo = false; // "No Domiciliado" empties the number before the type list
    int opcionNombreAlCrear = -1;      // optDesc chosen at creation (-1 none)
    int opcionNombreNuevo = 0;         // optDesc chosen by a new-mode activation with "RUC"
    bool nombreDeshabilitadoAlCrear = false; // optDesc(1) starts disabled
    int tabsTrasMonto = 1;             // Tab presses of an accepted Enter in MskMonto
    bool puntoACero = true;            // a lone "." in a box of a pair becomes "0."
    std::vector<std::string> codigosTasa; // list 941 rates the computation uses
    std::vector<std::string> ordenTab;    // tab stops, an option array counting once
    std::vector<std::string> habilitadasAlModificar; // amount boxes enabled in modify mode
    bool bloqueaPersona = true;        // the modify loader locks fraPersona
};

const DescripcionRegistro& Descripcion(Registro registro);
// The register of a screen name; nullptr for another name.
const DescripcionRegistro* DescripcionDePantalla(const std::string& pantalla);

// The amount box of a control name, -1 when the register has none.
int IndiceCasilla(const DescripcionRegistro& descripcion, const std::string& control);

// The program's title, used by boxes that name no other.
inline constexpr const char* kTituloPrograma = "Zoduza y Zorbatemilos";
