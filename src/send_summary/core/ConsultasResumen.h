#pragma once

#include "Database.h"
#include "LegacyNumber.h"

#include <string>
#include <string_view>

// The lookups and amount formats of the send summary.
namespace ConsultasResumen {

// Name of the taxpayer (CONT) of that document type and number (compared trimmed),
// without surrounding blanks; "" when there is none.
std::string NombreContribuyente(Database& db, long tipo, std::string_view documento);
// Abbreviation of a document type: characters 32-43 of its PARAM 044 row (Argumento the
// type's decimal digits, "6"), without surrounding blanks; "RUC" when there is no row.
std::string AbrevDocumento(Database& db, long tipo);
// Short name of a bank: characters 38-49 of its PARAM 004 row, without surrounding
// blanks; "" when there is none. The code is bound as it is stored.
std::string NombreBanco(Database& db, std::string_view codigo);
// An amount text as the summary shows it: whole units (halves away from zero) in
// groups of three with ","; "0" for zero; a text that is not a number unchanged.
std::string FormatoImporte(std::string_view monto);
inline std::string FormatoMonto(std::string_view monto) { return FormatoImporte(monto); }
// A currency amount as the summary shows it, from its exact value.
std::string FormatoImporte(const LegacyNumber::DecimalNumber& monto);
inline std::string FormatoMonto(const LegacyNumber::DecimalNumber& monto) { return FormatoImporte(monto); }

} // namespace ConsultasResumen
