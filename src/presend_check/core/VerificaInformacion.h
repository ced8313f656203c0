#pragma once

#include "Clock.h"
#include "Database.h"
#include "SalidaLineas.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The check could not be made; the text says why, for the user.
class VerificacionFallida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one check of a declaration found.
struct ResultadoVerificacion {
    bool consistente = true;
    // The numbered message lines, in the order written ("001) El valor de ...").
    std::vector<std::string> mensajes;
    // False when the report could not be written whole (opened, written or closed);
    // `errorReporte` then says why. The rules ran all the same.
    bool reporteEscrito = true;
    std::string errorReporte;
};

// The consistency rules of a saved declaration before it is sent. Compares its boxes
// (DET) with the sums and counts of its withholding rows (F747ZORBATE2) and applies the
// rules of its exercise; writes the report `archivo` (four header lines, then one
// numbered line per inconsistency, in the order the rules find them) through `salida`,
// aside: it is put in place only once it is whole and only when the declaration is
// inconsistent (a consistent one leaves no report), and is not left at all when it
// cannot be written whole. A regular file (or a link to one) at `archivo`, an earlier
// run's report, is removed once the rules have run, before the report is written, so
// that a run removes no report but its own.
//
// tipDoc, docId, formulario and periodo are the command-line fields as received. The
// exercise is periodo's first four characters when it ends in "00", else periodo.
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
//   R9      from the exercise "2006" on: no rows declared with the armed forces' or the
//           police's identity cards.
// Sums are exact (cents) before they are rounded to whole units (halves away from zero).
// A sum that does not fit in cents stops the check: MoneyOverflow rises, naming it.
//
// A check that cannot read is no finding: a read that fails, and a key of which the
// database holds no box and no register row, throw VerificacionFallida, whose text names
// what could not be read (or the declaration that does not exist). Every read is made
// before the report is opened, so nothing is written then.
ResultadoVerificacion VerificaInformacion(Database& db, const Clock& reloj, SalidaLineas& salida,
                                          std::string_view tipDoc, std::string_view docId,
                                          std::string_view formulario, std::string_view periodo,
                                          const std::filesystem::path& archivo);
