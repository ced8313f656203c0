#pragma once

#include "Database.h"
#include "LineaEnvio.h"

#include <filesystem>
#include <string>
#include <vector>

// Form 0747's rows of the integrator's send-layout table ENVIO_T, loaded from the file
// env747.txt of the integrator's tmp folder. After a load the form has exactly the rows
// the file lists, one per table name, each with the values of its last line; rows of
// other forms are never touched. The caller holds the transaction.
class EnvioModulo {
public:
    explicit EnvioModulo(Database& db) : db_(db) {}

    static constexpr const char* kFormulario = "0747";

    // sysPath & "tmp/env747.txt", each component matched without regard to case.
    static std::filesystem::path archivo(const std::string& sysPath);
    // The lines of the file up to the first blank one. Throws ErrorInstalacion naming
    // the file (and the line) when the file is missing or unreadable, when it has no
    // line before the first blank one, or when a line is not a valid send-layout line.
    static std::vector<LineaEnvio> LeeArchivo(const std::filesystem::path& archivo);

    // Deletes every ENVIO_T row of form 0747.
    void Purga();
    // Writes one row per line: updates the form's row of that table when an earlier
    // line wrote it, else inserts one. Values go into the statements as bound values.
    void Carga(const std::vector<LineaEnvio>& lineas);
    // True when ENVIO_T has a row of form 0747 for that table.
    bool ExisteEnvio(const std::string& tabla);

private:
    Database& db_;
};
