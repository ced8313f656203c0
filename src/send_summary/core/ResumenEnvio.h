#pragma once

#include "Clock.h"
#include "Database.h"
#include "ParametrosEnvio.h"

#include <filesystem>
#include <string>

// The send summary of the declaration a command line names, in two forms:
//   - the spool report ZRB002: a SPOOL row and its file in the report folder, in the
//     report mark-up; one block (header H1-H8, lines S1-S14) per CAB row of the key;
//   - the plain-text summary <Formulario><Periodo><Semana><ValorNC>.PRN in the report
//     folder, lines T1-T16 of the first CAB row.
// Before each pass the header query, with its values, is appended to Trace.txt in
// SysPath; a trace that cannot be written is passed over and told in `trazaOmitida`.
// Nothing is shown: a step that fails is skipped and the next one runs; a line
// whose lookup fails is built with the lookup's default; a spool report passed over is
// told in `spoolOmitido`. The amounts of boxes 523 and 524 are read first, as currency:
// one beyond its range, or a read of them that fails, ends the summary before anything
// is written (`fallo`).
// Both reports are written aside (OutputFile) and put in place only once whole: the spool
// report takes its number and its SPOOL row then, in one transaction. A report that
// cannot be written whole is never skipped: it throws std::runtime_error naming the file,
// and neither that report nor a row for it is left.
struct EntornoResumen {
    Database& db;
    const Clock& reloj;
    std::string usuario;                // SysUser, stored in SPOOL
    std::filesystem::path dirReportes;  // SysPath & "RPT"
    std::filesystem::path traza;        // SysPath & "Trace.txt"
};

struct ResultadoResumen {
    // Formulario & Periodo & Semana & ValorNC; "" when that is not a plain file name, or
    // when its files would take the name of a report registered in SPOOL (then no
    // plain-text summary was written).
    std::string base;
    // The spool file's name ("" when the registration failed).
    std::string archivoSpool;
    // Whether the key has a CAB row.
    bool declaracion = false;
    // The plain-text summary as written into <base>.PRN, read back through the file
    // (never by its name); "" when none was written.
    std::string textoPlano;
    // Why the spool report was passed over (the registration or its file failed), as
    // also appended to Trace.txt; "" when it was written.
    std::string spoolOmitido;
    // Why Trace.txt could not be written (a link or a pipe at its name, a file whose lock
    // another program held with no copy of it growing, a full disk); "" when every line
    // was appended.
    std::string trazaOmitida;
    // Why nothing was made: an amount of box 523 or 524 beyond the currency range, or
    // box rows that could not be read. Then nothing was registered or written; ""
    // otherwise.
    std::string fallo;
};

ResultadoResumen ResumenEnvio(EntornoResumen& entorno, const ParametrosEnvio& p);

// The eight header lines of the spool report (tags, date, page, time, title).
class ImpLinea;
void CabeceraResumen(ImpLinea& out, const LocalDateTime& ahora);

// Appends one line to Trace.txt (Windows-1252, CR LF); throws when it cannot.
void GrabaTraza(const std::filesystem::path& traza, const std::string& sentencia);
