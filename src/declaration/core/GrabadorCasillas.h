#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"
#include "DeclaracionAlmacenada.h"
#include "FilaTabla.h"

#include <optional>
#include <string>
#include <string_view>

// Writes the boxes of one declaration into DET. Built once per save (it prepares its
// statements and reads DET's column order once); the caller holds the transaction.
//
//     GrabadorCasillas det(db, {ruc, periodo, "0747"});
//     det.GrabaCasilla("524", "1,200");   // DET 524 = "1200", idcasilla "05"
class GrabadorCasillas {
public:
    GrabadorCasillas(Database& db, ClaveDeclaracion clave);

    // Writes one box: casilla is the 3-digit box number ("002"), valor the value as text.
    // A value that is empty after trimming, or "________", writes nothing and answers
    // false. Otherwise the declaration's row of that box is added, or edited when it
    // exists (a box written twice keeps the second value), with i_valor in the box's
    // storage form (FormaAlmacenada), idcasilla "05" for box 524 and "01" for the rest,
    // and a fresh control number (n = 6); answers true. Database errors rise as DbError
    // naming the box as its subject: "la casilla 028", with the caption of the control
    // the value was typed in when there is one ("la casilla 028 (Teléfono)").
    bool GrabaCasilla(std::string_view casilla, std::string_view valor, std::string_view rotulo = {});

    // Deletes every DET row of the declaration (tip_doc_d 6); answers how many.
    int BorraCasillas();

    // The boxes written since the last BorraCasillas (or since the object was built),
    // each with the value it holds now.
    const decltype(DeclaracionAlmacenada::casillas)& escritas() const { return escritas_; }

    // What GrabaCasilla stores as i_valor for that value of the box: nullopt when it
    // writes nothing.
    static std::optional<std::string> ValorAlmacenado(std::string_view casilla, std::string_view valor);

    const ClaveDeclaracion& clave() const { return clave_; }

private:
    bool graba(std::string_view casilla, std::string_view valor);

    Database& db_;
    ClaveDeclaracion clave_;
    FilaTabla fila_;
    int colTipDoc_, colRuc_, colPeriodo_, colFormulario_, colCasilla_, colValor_, colIdCasilla_, colCNumero_;
    Statement actualiza_;
    Statement agrega_;
    decltype(DeclaracionAlmacenada::casillas) escritas_;
};
