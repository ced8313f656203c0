#pragma once

#include "MessageService.h"
#include "SalidaLineas.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The report file interpreter: reads a report the run wrote into the folder
// `dirReportes` (its bytes as written, never read again by its name: the name may stand
// for another file by then) line by line and sends its text lines through the line
// output, to the printer (destino "PRINTER") or, in any other case, into the text file
// dirReportes/<name before its first ".">.txt, begun before the report is looked at.
// The text file is written aside and put in place when the interpretation ends, also
// after an error (then it holds what was written before it). A line holding "<!" is a
// tag line: never output; its first tag alone acts ("<!font!>", "<!fontsize!>",
// "<!bold!>", "<!/bold!>", "<!underline!>", "<!/underline!>", "<!italic!>",
// "<!/italic!>", "<!np!>", compared exactly). A text line goes out with its escapes read
// back (MarcadoReporte::textoLegible): a text written into the mark-up comes out as
// typed. Lines of the report mark-up pass through verbatim but for their escapes.
struct ResultadoImpresion {
    // False when the report is missing or an error ended the interpretation (its box
    // has been shown); what was written before the error stays in the text file.
    bool ok = false;
    // The text file written in file mode (empty in printer mode or when none was made).
    std::filesystem::path salida;
    // Its bytes as written (read back through the open file).
    std::string texto;
};

// `reporte`: the bytes of the report file `archivo`; nullopt when there is none.
ResultadoImpresion ImprimeArchivo(SalidaLineas& salida, MessageService& mensajes,
                                  const std::filesystem::path& dirReportes, std::string_view archivo,
                                  const std::optional<std::string>& reporte, std::string_view destino);
