#pragma once

#include "Database.h"

#include <cstdint>
#include <string>
#include <string_view>

class FuncionesComunes;

// Checks and helpers of the entry screens.

// numero is a valid number for the document type `tipo` (list 044 of PARAM, the row
// of the number that tipo begins with: "06" finds "6"): its trimmed length equals
// (Funcion 130 not 0) or does not exceed (otherwise) the length in Funcion 46-47, and
// it is all digits (Funcion 128 not 0) or letters and digits (otherwise). False for a
// blank type or number and for an unknown type.
bool ValidaNumDoc(Database& db, std::string_view tipo, std::string_view numero);
// The same check against the type's Funcion record already read (callers that check
// many numbers read list 044 once).
bool NumDocValidoSegun(std::string_view funcion, std::string_view numero);
// That check's rule read once from a type's Funcion record, for callers that check
// many numbers of the same types: valida(numero) == NumDocValidoSegun(funcion, numero).
struct ReglaNumDoc {
    double largo = 0;
    bool exacto = false;
    bool soloDigitos = false;
    static ReglaNumDoc de(std::string_view funcion);
    bool valida(std::string_view numero) const;
};

// The next generated document number of a withholding code in the work table
// x0747_tmp1: the greatest NUM_DOC_R of that TIP_RETENCION among the numbers made only
// of digits (compared as numbers; other numbers are ignored), plus one, written with at
// least 8 digits ("00000001" for a register without rows).
std::string GeneraNumDoc(Database& db, int tipRetencion);
// The generated number that follows `mayor`: mayor + 1 with at least 8 digits.
std::string NumDocSiguiente(std::int64_t mayor);

// An amount without its "," separators: the part before the first "." without ",",
// then the "." and what follows unchanged; "0.00" for an empty or zero amount without
// decimals. `parteEntera`, when given, receives the part before the point without ",".
std::string QuitaSeparadores(std::string_view texto, std::string* parteEntera = nullptr);

// The typed amount is well formed (at most 12 integer digits and 2 decimals, one
// point, digits only) and has an integer part. Too many digits or points are shown
// ("Error" box) and refused; an amount without integer part (".5", "") or holding other
// characters is refused without a message.
bool ValidaMonto(FuncionesComunes& funciones, std::string_view texto);

// The database holds a table of that name (case ignored; this connection's TEMP tables
// count).
bool ExisteTabla(Database& db, std::string_view nombre);

// pos := pos + paso as a 16-bit sum (LegacyError 6 "Overflow" when it leaves the range,
// pos unchanged); answers the new pos as text.
std::string SumaPos(std::int16_t& pos, std::int16_t paso);
