#pragma once

#include "Clock.h"
#include "Database.h"
#include "ReglasEnvio.h"
#include "SalidaLineas.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The pre-send check of a saved declaration: reads its boxes (DET) and the counts and
// sums of its withholding rows (F747ZORBATE2) and applies the rules of the send
// (ReglasEnvio); writes the report `archivo` (four header lines, then one numbered line
// per inconsistency, "001) ", in the order the rules find them) through `salida`,
// aside: it is put in place only once it is whole and only when the declaration is
// inconsistent (a consistent one leaves no report), and is not left at all when it
// cannot be written whole. A regular file (or a link to one) at `archivo`, an earlier
// run's report, is removed once the rules have run, before the report is written, so
// that a run removes no report but its own.
//
// tipDoc, docId, formulario and periodo are the command-line fields as received. The
// exercise is periodo's first four characters when it ends in "00", else periodo.
// A sum that does not fit in cents stops the check: MoneyOverflow rises, naming it.
//
// A check that cannot read is no finding: a read that fails, a value the rules cannot
// read, and a key of which the database holds no box and no register row, throw
// VerificacionFallida, whose text names what could not be read (or the declaration
// that does not exist). Every read is made before the report is opened, so nothing is
// written then.
ResultadoVerificacion VerificaInformacion(Database& db, const Clock& reloj, SalidaLineas& salida,
                                          std::string_view tipDoc, std::string_view docId,
                                          std::string_view formulario, std::string_view periodo,
                                          const std::filesystem::path& archivo);
