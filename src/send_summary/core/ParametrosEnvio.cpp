/*
 * Cuts the integrator's command line into fields at fixed positions counted from 1. It also
 * rebuilds that line from argv and checks base names built from the fields.
 */
#include "ParametrosEnvio.h"

#include "LegacyText.h"
#include "Paths.h"

ParametrosEnvio ParametrosEnvio::Corta(std::string_view lineaComando)
{
    ParametrosEnvio p;
    p.Tip_doc_d = LegacyText::Mid(lineaComando, 1, 2);
    p.Doc_id_d = LegacyText::Mid(lineaComando, 3, 15);
    p.Formulario = LegacyText::Mid(lineaComando, 18, 4);
    p.Periodo = LegacyText::Mid(lineaComando, 22, 6);
    p.Semana = LegacyText::Mid(lineaComando, 28, 1);
    p.ValorNC = LegacyText::Mid(lineaComando, 29, 8);
    return p;
}

std::string ParametrosEnvio::LineaComando(int argc, const char* const* argv)
{
    std::string linea;
    for (int i = 1; i < argc; ++i) {
        // Example: argv {"prog", "01", "123"} gives "01 123"; blanks inside a single argument are
        // kept.
        if (i > 1) linea += ' ';
        linea += argv[i];
    }
    return linea;
}

bool ParametrosEnvio::EsNombreSeguro(std::string_view nombre)
{
    // Beyond what Paths::isPlainFileName refuses, a ":" or ".." anywhere in the name is refused
    // too.
    return Paths::isPlainFileName(nombre) && nombre.find(':') == std::string_view::npos
           && nombre.find("..") == std::string_view::npos;
}
