#pragma once

#include "MessageService.h"
#include "SalidaLineas.h"

#include <filesystem>
#include <string>
#include <string_view>

// The report file interpreter: reads a report of the folder `dirReportes` line by line
// and sends its text lines through the line output, to the printer (destino "PRINTER")
// or, in any other case, into the text file dirReportes/<name before its first ".">.txt,
// created before the report is looked for. A line holding "<!" is a tag line: never
// output; its first tag alone acts ("<!font!>", "<!fontsize!>", "<!bold!>",
// "<!/bold!>", "<!underline!>", "<!/underline!>", "<!italic!>", "<!/italic!>", "<!np!>",
// compared exactly). A text line goes out with its escapes read back
// (MarcadoReporte::textoLegible): a text written into the mark-up comes out as typed.
// Lines of the report mark-up pass through verbatim but for their escapes.
struct ResultadoImpresion {
    // False when the report is missing or an error ended the interpretation (its box
    // has been shown); what was written before the error stays in the text file.
    bool ok = false;
    // The text file written in file mode (empty in printer mode or when none was made).
    std::filesystem::path salida;
};

ResultadoImpresion ImprimeArchivo(SalidaLineas& salida, MessageService& mensajes,
                                  const std::filesystem::path& dirReportes, std::string_view archivo,
                                  std::string_view destino);
