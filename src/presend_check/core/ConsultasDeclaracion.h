#pragma once

#include "Database.h"
#include "Money.h"

#include <optional>
#include <string>
#include <string_view>

// The read-only lookups through which the pre-send check sees one saved declaration:
// its box rows in DET and its withholding rows in F747ZORBATE2. Each lookup reads at
// most one row; its statement is prepared on first use and reused. A query that fails
// throws (DbError), and so does a box row whose value is NULL (LegacyError 94): the
// caller decides what a failed read means. An empty selection is no failure.
//
// The declaration key: the document type by its leading number ("06" is 6, 0 when it
// has none); the document number compared without surrounding blanks on both sides in
// DET (a number stored with trailing blanks is found; the declaration form never stores
// leading ones) and, trimmed, as stored in F747ZORBATE2; the exercise and the form.
class ConsultasDeclaracion {
public:
    ConsultasDeclaracion(Database& db, std::string_view tipDoc, std::string_view docId, std::string_view periodo,
                         std::string_view formulario);

    // Whether the database holds a box row (DET) or a register row (F747ZORBATE2) of the
    // declaration.
    bool TieneFilas();
    // i_valor of the box row; "0" when the declaration has no row for the box.
    std::string ValorCasilla(std::string_view casilla);
    // Whether the declaration has a row for the box.
    bool ExisteCasilla(std::string_view casilla);

    struct BaseRetencion {
        Money base;       // sum of mto_pagado
        Money retencion;  // sum of mto_retencion
    };
    // Exact sums of the third-category rows (tip_retencion 6, 7) with that tip_renta;
    // 0 when no row qualifies. An amount text that is not a number makes the read fail.
    // A sum that does not fit throws MoneyOverflow naming it.
    BaseRetencion SumaBaseRetencion(int tipRenta);
    // Exact sum of mto_retencion_RR over the same rows.
    Money SumaRescatada(int tipRenta);
    // Number of rows of a register group, as text: 1 third category (tip_retencion 6, 7),
    // 2 second (1, 2), 3 dividends (4, 5), 4 other income (8, 9), 5 every row.
    std::string CuentaComprobantes(int grupo);
    // Number of rows, of any register, declared with the armed forces' or the police's
    // identity card (tip_doc_r 2 or 3), as text.
    std::string CuentaCarneFuerzas();

private:
    Statement& prepara(std::optional<Statement>& statement, std::string_view sql);
    void bindClave(Statement& s);
    std::string cuenta(Statement& s);

    Database& db_;
    DbValue tipo_;
    std::string docId_;
    std::string periodo_;
    std::string formulario_;
    std::optional<Statement> valorCasilla_;
    std::optional<Statement> sumaBaseRetencion_;
    std::optional<Statement> sumaRescatada_;
    std::optional<Statement> cuentaGrupo_;
    std::optional<Statement> cuentaTodos_;
    std::optional<Statement> cuentaCarne_;
};
