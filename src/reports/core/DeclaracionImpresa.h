#pragma once

#include "Database.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The declaration chosen in the print dialog, as the declaration report reads it: its
// key and identification, its boxes by number and the payment columns of its header.
struct DeclaracionImpresa {
    // Identification (the chosen list row).
    std::string gRuc;
    std::string gNombre;
    std::string gPeriodo;
    std::string gFormulario;
    // Sent declarations only; empty for a working one.
    std::string gCorrel;
    std::string gNorden;
    std::string gControl;
    bool gEnviadas = false;

    // Box values by box number, 1 to 999 (boxes 1-860 and 861-999 of the two arrays the
    // form keeps); "" where the declaration has no row for the box.
    std::array<std::string, 1000> gCasillas;
    // Payment columns of the header row (CAB or HCAB); a Null column gives "".
    std::string gBanco;
    std::string gCheque;
    std::string gNroCheque;
    std::string gEfectivo;

    const std::string& casilla(int numero) const { return gCasillas.at(static_cast<size_t>(numero)); }

    // Empties the boxes.
    void BorraArray();

    // Loads the boxes (DET, or HDET with the correl for a sent declaration) and the
    // payment columns of the header (CAB or HCAB) of the declaration named by gRuc,
    // gPeriodo, gFormulario (and gCorrel), after emptying the boxes. The version boxes
    // 721 and 722 are not loaded; a row whose CASILLA is not a whole number from 1 to
    // 999 has no box and is passed over.
    void CargarCasillas(Database& db);

    static constexpr int kPrimeraCasilla = 1;
    static constexpr int kUltimaCasilla = 999;
};

// One row of the print dialog's list of declarations, in the list's column order:
// 0 doc_id_d, 1 Nombre, 2 periodo, 3 Periodof, 4 Formulario, 5 norden, 6 fec_env,
// 7 Control, 8 Correl, 9 estado, 10 rectifica (the working list has no values in 5 to 8).
using FilaListaImpresion = std::vector<DbValue>;

// The declarations of form `formulario` that `usuario` may see (every taxpayer's when
// the user's type is "0"): the working ones (CAB, every estado; by RUC, latest exercise
// first) or the sendings (HCAB with estado 1, one row per sending, by RUC).
std::vector<FilaListaImpresion> ListaDeclaracionesImpresion(Database& db, std::string_view usuario,
                                                            std::string_view formulario, bool enviadas);
