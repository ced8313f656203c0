#pragma once

#include <string>

class SalidaReporte;
struct DeclaracionImpresa;

// The header block that opens the declaration page and every annex page: the emblem
// box, the module title, RUC, name (its first 32 characters) and exercise, the copy box
// with the caption "Contribuyente (page/total)", and, for a declaration with an order
// number, the control and order numbers. Every command carries the page `hoja`; the
// caption shows hoja + 1 over `totHojas`.
struct EncabezadoHoja {
    const DeclaracionImpresa& declaracion;
    const std::string& totHojas;

    // The block of the declaration page (no subtitle).
    void formulario(SalidaReporte& salida) const { escribe(salida, 0, false); }
    // The block of an annex page: the same with the subtitle of the withholdings under
    // the title.
    void CabeceraAnexo(SalidaReporte& salida, int hoja) const { escribe(salida, hoja, true); }

private:
    void escribe(SalidaReporte& salida, int hoja, bool conSubtitulo) const;
};
