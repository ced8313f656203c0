#pragma once

#include "LegacyNumber.h"
#include "TablaTrabajo.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Database;

// The withholding rates of list 941 in force for one exercise (for each code the row with
// the latest first year not after it, as CargaTasas reads them), kept as the exact
// decimals the computations multiply by. A rate not in force is absent.
struct TasasEjercicio {
    std::optional<LegacyNumber::DecimalNumber> pnDom1;     // 21
    std::optional<LegacyNumber::DecimalNumber> pnDom2;     // 22
    std::optional<LegacyNumber::DecimalNumber> pnNoDom;    // 23
    std::optional<LegacyNumber::DecimalNumber> tercera;    // 31
    std::optional<LegacyNumber::DecimalNumber> dividendos; // 41

    static TasasEjercicio De(Database& db, std::string_view periodo);
    bool operator==(const TasasEjercicio&) const = default;
};

// amount x factors, exactly, formatted "###########0.00": the withholding the import
// stores and the one a change of exercise stores.
std::string formatoRetencion(const LegacyNumber::DecimalNumber& monto,
                             std::initializer_list<LegacyNumber::DecimalNumber> factores);

// What a stored row of the work table tells of how its withholding is computed.
struct FilaCalculo {
    int tipRetencion = 0;
    std::int64_t tipPersona = 0;
    std::int64_t tipRenta = 0;
};

// The withholding, formatted as formatoRetencion does, that a row computes on `monto` at
// the list 941 rates `tasas`: a natural person's second-category income (type 1 at 90 % x
// rate 21, type 2 at rate 22, not domiciled at rate 23), a dividend (rate 41) and the
// third category (rate 31, the income of the exercise and the redeemed income alike).
// nullopt when the row's withholding is not computed with a rate of list 941 (a legal
// person's clause, another income type, the other income register) or the rate is not in
// force.
std::optional<std::string> RetencionCalculada(const FilaCalculo& fila, const LegacyNumber::DecimalNumber& monto,
                                              const TasasEjercicio& tasas);

// A withholding a change of exercise kept as it was: it is not the one the former
// exercise's rate computes, so the user typed it (the third-category dialog and annex file
// take a withholding typed over the computed one).
struct RetencionConservada {
    Registro registro = Registro::Tercera;
    std::string documento; // NUM_DOC_R
    std::string nombre;    // NOMBRE_RS
    std::string columna;   // MTO_RETENCION or MTO_RETENCION_RR
    std::string retencion; // as stored
    bool operator==(const RetencionConservada&) const = default;
};

// What computing the withholdings again for a new exercise changed in the work table.
struct RecalculoRetenciones {
    std::array<int, 4> filas{}; // rows whose withholdings changed (index static_cast<int>(Registro) - 1)
    std::vector<RetencionConservada> conservadas;

    bool cambio() const;
    bool vacio() const { return !cambio() && conservadas.empty(); }
};

// The form's exercise changed from `antes` to `despues`: every withholding of the work
// table that the program computed is computed again at the rate of `despues` (stored as
// the import under `despues` stores it), in one transaction, with one prepared statement.
// The rows cannot tell a computed withholding from a typed one: where a dialog lets the
// user type it (the third category's two withholdings, which the annex file may also
// give) one that is not what the former exercise's rate computes was typed and is kept;
// where none does (the second category, the dividends) every withholding is computed. Rows whose amount does not read as a number, rows computed without a
// rate of list 941 and rows whose rate is not in force under either exercise are left as
// they are, and so is every row whose withholding both exercises' rates compute alike.
// Nothing is read when both exercises have the same rates.
RecalculoRetenciones RecalculaRetenciones(Database& db, std::string_view antes, std::string_view despues);

// Of the withholdings a change of exercise kept, those the work table still holds as
// they were kept (same register, document, column and value) and that the rate of
// `periodo` does not compute: the form's check names them.
std::vector<RetencionConservada> SiguenConservadas(Database& db, std::string_view periodo,
                                                   const std::vector<RetencionConservada>& conservadas);

// The form's check's advisory on those withholdings; "" when there are none.
std::string AvisoConservadas(std::string_view periodo, const std::vector<RetencionConservada>& conservadas);

// The part of the form's message on a change of exercise that says what the
// recomputation changed: the rows per register and the register's new totals (with the
// third category's boxes 356, 359 and 360), and the typed withholdings it kept. "" when
// it changed and kept nothing.
std::string AvisoRecalculo(Database& db, std::string_view periodo, const RecalculoRetenciones& recalculo);
