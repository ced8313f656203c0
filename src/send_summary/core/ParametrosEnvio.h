#pragma once

#include <string>
#include <string_view>

// The command line with which the integrator names one declaration to the batch
// programs: 36 characters cut by position, not trimmed and not validated. A shorter line
// gives shorter or empty fields; characters after position 36 are ignored.
//
//   1-2 Tip_doc_d | 3-17 Doc_id_d | 18-21 Formulario | 22-27 Periodo | 28 Semana | 29-36 ValorNC
struct ParametrosEnvio {
    std::string Tip_doc_d;
    std::string Doc_id_d;
    std::string Formulario;
    std::string Periodo;
    std::string Semana;
    std::string ValorNC;

    static ParametrosEnvio Corta(std::string_view lineaComando);

    // The command line as one text: a single argument exactly as given (blanks kept);
    // several arguments (a shell that split the line at its blanks) joined by one blank;
    // none gives "".
    static std::string LineaComando(int argc, const char* const* argv);

    // Whether a base name built from these fields may name files of the program's
    // folders: a plain name, without "/", "\", ":", "..", or control characters, and not
    // empty. Both batch programs check their names with it before they read, write or
    // delete anything under them.
    static bool EsNombreSeguro(std::string_view nombre);
};
