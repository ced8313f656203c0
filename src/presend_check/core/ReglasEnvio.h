#pragma once

#include "DeclaracionAlmacenada.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The check could not be made; the text says why, for the user.
class VerificacionFallida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The declaration as the messages name it: "la declaración de tipo de documento \"06\",
// número \"20501234011\", formulario \"0747\" y periodo \"201000\"" (the number trimmed).
std::string NombreDeclaracion(std::string_view tipDoc, std::string_view docId, std::string_view formulario,
                              std::string_view periodo);

// A read of `que` ("la casilla 005 (DET)") of `declaracion` that failed with `e`: throws
// VerificacionFallida naming both and saying that the check was not made.
[[noreturn]] void FallaLectura(const std::exception& e, const std::string& que, const std::string& declaracion);

// The rules that decide whether the integrator accepts a declaration: the pre-send
// check applies them to the declaration it reads from the database, the declaration
// form to the declaration its save stores. Answers the message of each broken rule, in
// the order the rules run, as the check's report writes it after the rule's number
// ("El valor de la casilla 356 no coincide con ...").
//
// Rules, in order:
//   R1, R2  box 356 / 359 against the whole sum of the third-category bases /
//           retentions (tip_renta 0). They apply when box 005 is "0", or "1" with the
//           third-category flag (second character) of box 871 not another digit than 1.
//   R3      for the registers third, second, dividends, other income and all rows: the
//           row count against its box 593, 592, 594, 595, 662.
//   R4      box 360 against the whole sum of mto_retencion_RR of R1's rows.
//   R5-R8   when the exercise comes after "2011": boxes 592 and 594 must not exist,
//           no second-category and no dividend rows.
//   R9      where CarneFuerzas does not admit them (from the exercise "2006" on): no
//           rows declared with the armed forces' or the police's identity cards.
// Sums are exact (cents) before they are rounded to whole units (halves away from zero).
// A sum that does not fit in cents stops the rules: MoneyOverflow rises, naming it. A
// value a rule needs that cannot be read (a box row without value, an amount that is
// not one) throws VerificacionFallida naming it and `nombre`, the declaration as the
// message calls it.
std::vector<std::string> ReglasEnvio(const DeclaracionAlmacenada& declaracion, const std::string& nombre);
