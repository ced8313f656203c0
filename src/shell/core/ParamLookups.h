#pragma once

#include "Database.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ProgramState;

// Lookups over the integrator's parameter table PARAM (Numero, Argumento, Funcion,
// Correl_param), whose Funcion is a fixed-width record read by character position
// (positions from 1). Argumento compares as the original database did, ignoring case.
// Every value reaches the database as a bound parameter; none of these writes.

// `largo` characters of Funcion from position `inicio` (the length comes before the
// start; fewer when the record is shorter) of the row whose Numero is `numero` and whose
// Argumento equals `argumento` exactly ("06" does not find "6"); "" when there is none.
std::string LeeParam(Database& db, std::string_view numero, std::string_view argumento, int largo, int inicio);

// Argumento of the first row of list `numero` (ascending Argumento) that begins with
// the trimmed `prefijo`; "" when there is none. `largo` and `inicio` do not affect the
// result; they are kept for the callers' sake.
std::string BuscaArgumento(Database& db, std::string_view numero, std::string_view prefijo, int largo = 0,
                           int inicio = 0);

// A row of list `numero` whose Argumento equals the trimmed `argumento`.
bool ExisteParam(Database& db, std::string_view numero, std::string_view argumento);

// A document type (list 044) whose Argumento equals the trimmed `codigo` and, when
// `posicion` > 0, whose Funcion holds "1" at that position.
bool ExisteTipoDoc(Database& db, std::string_view codigo, int posicion);

// Combo items of list `numero` whose Argumento matches `patron` ("*" any text, "?" one
// character, "#" one digit, "[...]" a character list), in force for the exercise
// `periodo` (Argumento characters 2-5 not after it, as text), ordered by the slice s of
// `largo` characters of Funcion from `inicio`. List "895" keeps only the codes 1 and 2.
// Item: the first character of Argumento filled to 12, 5 blanks, then s; only the 17
// leading characters when the first 15 characters of s are blank.
std::vector<std::string> CargaComboParam(Database& db, std::string_view periodo, std::string_view numero,
                                         std::string_view patron, int largo, int inicio);

// The position of list 044's Funcion that holds "1" when the type may identify a
// withheld person (a row of a withholding register).
constexpr int kTipoDocRetenido = 78;
// The position of the legal representative's document types (the declaration form).
constexpr int kTipoDocRepresentante = 82;

// Items of the document-type combos: the types (list 044, never "6") whose Funcion
// holds "1" at `posicion`, in the order of Funcion 56-57. The armed forces' and police
// cards (02 and 03) are left out for a withheld person (`posicion` kTipoDocRetenido)
// where CarneFuerzas does not admit them, and from the exercise "2007" on in the other
// lists. With `conBlanco`, a first item of 75 blanks.
// Item layout: 1-2 the code, 8-67 the name, 68-69 the length of the number,
// 71 the kind of characters ("5" digits only), 73 the length kind.
std::vector<std::string> CargaTiposDocumento(Database& db, std::string_view periodo, int posicion, bool conBlanco);
// The same items, and, where they no longer offer the type `guardado` (a stored code,
// "02"), that type's item in its place of the list every exercise offers, so that a list
// shows what was stored; the declaration's check names it.
std::vector<std::string> CargaTiposDocumento(Database& db, std::string_view periodo, int posicion, bool conBlanco,
                                             std::string_view guardado);
// The type `codigo` ("02") is one the list at `posicion` offers in an earlier exercise but
// no longer in `periodo` (a card from the exercise the cards are left out).
bool TipoDocumentoRetirado(Database& db, std::string_view periodo, int posicion, std::string_view codigo);
// The characters of a document-type item that a list shows (code and name); the length
// and kinds after them are read, not shown.
constexpr std::size_t kVisiblesTipoDocumento = 67;

// The trimmed bank name (list 004, Funcion 1-36) of a bank code; "" when unknown.
std::string DescBanco(Database& db, std::string_view codigo);

// The rate of `codigo` in list `numero` in force for the exercise `periodo` (the row
// with the latest start year, Argumento characters 3-6, not after it), as number text;
// "" when no row qualifies.
std::string TasaVigente(Database& db, std::string_view codigo, std::string_view numero, std::string_view periodo);

// A rate code of list 941 without a rate in force for the exercise.
struct TasaFaltante {
    std::string codigo;
    std::string ejercicio;

    // The message the callers show before they refuse to compute a withholding.
    std::string mensaje() const;
    bool operator==(const TasaFaltante&) const = default;
};
// One line per missing rate.
std::string MensajeTasasFaltantes(const std::vector<TasaFaltante>& faltantes);

// Sets the six rates of the program state (codes 21, 22, 23, 24, 31, 41 of list 941)
// for the exercise state.gPeriodo. A code without a rate in force gets 0 and is
// answered, with its code and exercise, so that the caller shows a message instead of
// computing with it. Empty answer: every rate is in force.
[[nodiscard]] std::vector<TasaFaltante> CargaTasas(Database& db, ProgramState& state);

// Fingerprint of the parameter lists that list 981 names for the form: the sum over
// each listed number p of p x (sum of the numeric Correl_param of the rows of list p).
// 0 when list 981 has no row for the form.
double CalculaVersionParam(Database& db, std::string_view formulario);

// Match of the original database's pattern operator (case-insensitive).
bool CoincidePatron(std::string_view texto, std::string_view patron);
