#pragma once

#include "Database.h"
#include "Money.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The counts and sums the rules of the send take from a declaration's withholding rows
// (F747ZORBATE2), gathered one row at a time as the rows are read or written. Amounts
// are taken as the SQL function cents() takes them; a sum that does not fit, or an
// amount that is not one, is told when that sum is asked for, not when it is gathered,
// so that a rule that needs no sum never fails on it.
class ResumenRegistros {
public:
    // One stored row: its codes tip_retencion, tip_doc_r and tip_renta, and its amount
    // columns mto_pagado, mto_retencion and mto_retencion_RR, as the table holds them.
    void agrega(const DbValue& tipRetencion, const DbValue& tipDocR, const DbValue& tipRenta, const DbValue& pagado,
                const DbValue& retencion, const DbValue& rescatada);
    // The same in two parts, for a reader that counts rows by groups: `filas` rows with
    // those codes, and the amounts of one third-category row (tip_retencion 6 or 7) of
    // tip_renta 0, the rows the sums take.
    void cuenta(const DbValue& tipRetencion, const DbValue& tipDocR, std::int64_t filas);
    void suma(const DbValue& pagado, const DbValue& retencion, const DbValue& rescatada);

    // Rows of a register group: 1 third category (tip_retencion 6, 7), 2 second (1, 2),
    // 3 dividends (4, 5), 4 other income (8, 9), 5 every row.
    std::int64_t comprobantes(int grupo) const;
    // Rows, of any register, declared with the armed forces' or the police's identity
    // card (tip_doc_r 2 or 3).
    std::int64_t carneFuerzas() const { return carneFuerzas_; }

    struct BaseRetencion {
        Money base;      // sum of mto_pagado
        Money retencion; // sum of mto_retencion
    };
    // Exact sums of the third-category rows of tip_renta 0; 0 when none qualifies. An
    // amount that is not one throws std::invalid_argument saying so; a sum that does not
    // fit throws MoneyOverflow naming it (whichever came first, row by row).
    BaseRetencion baseRetencion() const;
    // Exact sum of mto_retencion_RR over the same rows, told the same way.
    Money rescatada() const;

private:
    // A sum, or what stopped it: the first amount that is not one, or the first total
    // that did not fit.
    struct Suma {
        std::array<Money, 2> totales{};
        std::string error;       // not an amount
        std::string excedido;    // the name of the total that did not fit
        bool detenida() const { return !error.empty() || !excedido.empty(); }
        void agrega(const std::array<const DbValue*, 2>& importes, const std::array<const char*, 2>& nombres);
        void confirma() const;
    };

    std::array<std::int64_t, 5> grupos_{};
    std::int64_t carneFuerzas_ = 0;
    Suma baseRetencion_;
    Suma rescatada_;
};

// A declaration as stored: the values of its box rows (DET) and the counts and sums of
// its withholding rows, with its exercise. The pre-send check reads it from the
// database; the form's save gathers it as it writes, and its check builds it from what
// the save would write: the same rules judge all of them.
struct DeclaracionAlmacenada {
    // The exercise: "2010".
    std::string ejercicio;
    // Box number ("005") -> i_valor; std::nullopt for a row whose value is NULL.
    std::map<std::string, std::optional<std::string>, std::less<>> casillas;
    ResumenRegistros registros;

    // i_valor of the box row; "0" when the declaration has no row for the box. A row
    // without value throws LegacyError 94.
    std::string casilla(std::string_view numero) const;
    // Whether the declaration has a row for the box.
    bool existe(std::string_view numero) const { return casillas.find(numero) != casillas.end(); }
};
