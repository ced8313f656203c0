#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"
#include "Money.h"
#include "TablaTrabajo.h"

#include <array>
#include <optional>
#include <string>

// Loading of a saved or sent declaration's withholding rows into the work table
// x0747_tmp1 (which the caller has just created empty with CreaTablas).
//
// Source: F747ZORBATE2 rows of the declaration (doc_id_d, Periodo, formulario; the
// declarant's document type is not part of the condition) or, in sent view, the
// HF747ZORBATE2 rows of the chosen sending (`correl`). Each source row gives one
// work-table row, in the order the rows were stored, with:
//   - TIP_RETENCION, TIP_DOC_R, NUM_DOC_R copied; DES_DOC_R: PARAM 044 of the document
//     type, Funcion 32-41 trimmed ("" when PARAM has no row);
//   - TIP_PERSONA copied and DES_PERSONA: PARAM 010, Funcion 1-20 untrimmed (not for the
//     other-income register, which leaves both empty);
//   - the name rule: a paternal surname that is blank or NULL makes a business: NOMBRE_RS
//     takes des_razon as stored and the three name columns stay NULL; otherwise NOMBRE_RS
//     is the trimmed paternal surname, maternal surname and names joined by one blank
//     each, and the three name columns are copied as stored;
//   - the register's own amount columns copied as stored (text);
//   - second category only: TIP_RENTA copied and DES_RENTA by the income-type rule
//     (natural person 1 and code 1: PARAM 895, first 7 characters of the first row whose
//     Argumento begins with the income type; juridical person 2 and code 2: PARAM 940, 10
//     characters ("literal a)"); "" otherwise or when PARAM has no row).
// The PARAM descriptions are read once per load, not per row.
struct OrigenCarga {
    ClaveDeclaracion clave;
    std::optional<std::string> correl; // set: sent view, from HF747ZORBATE2

    bool enviada() const { return correl.has_value(); }
};

// What one register's loading found: its rows and its totals (amounts that are not
// numbers count 0).
struct TotalesRegistro {
    int filas = 0;
    Money pagado;      // sum of MTO_PAGADO (third category: box 356)
    Money retencion;   // sum of MTO_RETENCION (labels lblRetencion_2da/_3ra/_Div; box 359)
    Money retencionRR; // sum of MTO_RETENCION_RR (third category: label lblRetencionRR_3ra; box 360)
    // Set when one of the register's totals does not fit: the rows are loaded all the
    // same, but none of its totals is known (its labels stay empty, its boxes are not
    // set) and the form shows this error.
    std::optional<MoneyOverflow> desborde;
};

TotalesRegistro Carga_Segunda(Database& db, const OrigenCarga& origen);
TotalesRegistro Carga_Tercera(Database& db, const OrigenCarga& origen);
TotalesRegistro Carga_Div(Database& db, const OrigenCarga& origen);
TotalesRegistro Carga_Nodomiciliados(Database& db, const OrigenCarga& origen);

// The four loaders in their order (second, third category, dividends, other income) in
// one transaction, with what the form shows afterwards.
struct ResultadoCarga {
    std::array<TotalesRegistro, 4> registros; // index: static_cast<int>(Registro) - 1

    const TotalesRegistro& de(Registro r) const { return registros[static_cast<std::size_t>(static_cast<int>(r) - 1)]; }
    // Total labels ("#,###,###,##0.00", "0.00" without rows; "" when the register's
    // totals do not fit).
    std::string lblRetencion_2da() const;
    std::string lblRetencion_3ra() const;
    std::string lblRetencionRR_3ra() const;
    std::string lblRetencion_Div() const;
    // Boxes 356, 359 and 360 ("###,###,###,##0"), only when the third-category register has
    // rows and its totals fit; otherwise the boxes keep their values (nullopt).
    std::optional<std::array<std::string, 3>> casillas356_359_360() const;
};
ResultadoCarga CargaRegistros(Database& db, const OrigenCarga& origen);

// Formats of the register totals: labels "#,###,###,##0.00", debt boxes "###,###,###,##0".
std::string EtiquetaTotal(Money total);
std::string CasillaDeTotal(Money total);

// Register totals over the work table (the register buttons recompute them):
// Suma_Retencion(1|2|3): MTO_RETENCION of the second category, third category or dividends;
// Suma_Retencion_RR: MTO_RETENCION_RR of the third category; Suma_Pagado_Tercera:
// MTO_PAGADO of the third category. 0 without rows; amounts that are not numbers count 0.
// A total that does not fit throws MoneyOverflow naming the total and its register.
Money Suma_Retencion(Database& db, int nTipRetencion);
Money Suma_Retencion_RR(Database& db);
Money Suma_Pagado_Tercera(Database& db);

// Boxes that Tercera_Nulo empties, in this order (the form sets each to "" and lets the
// box arithmetic follow): 356, 359, 360, 520, 521, 522, 523, 524.
const std::array<int, 8>& CasillasTercera_Nulo();
