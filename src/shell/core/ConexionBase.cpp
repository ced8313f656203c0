/*
 * Opens the integrator's database and refuses one that lacks a needed table. It also turns a
 * connection failure into the 3051 text shown to the user, choosing the wording by the DbError's
 * problem.
 */
#include "ConexionBase.h"

#include "DbErrorText.h"

Database ConexionBase::Abre(const std::filesystem::path& archivo, std::span<const std::string_view> tablas,
                            int busyTimeoutMs)
{
    Database db = Database::open(archivo, busyTimeoutMs);
    std::string faltan;
    // Every missing table is collected, comma separated, so the message names all of them and not
    // just the first.
    for (std::string_view tabla : tablas)
        if (!db.tableExists(tabla)) faltan += (faltan.empty() ? "" : ", ") + std::string(tabla);
    if (!faltan.empty())
        throw DbError::notTheDatabase("El archivo " + archivo.string()
                                      + " no es la base de datos del Integrador del ZEL: no tiene las tablas " + faltan
                                      + ".");
    return db;
}

std::string ConexionBase::Texto3051(const DbError& error, std::string_view bloqueada)
{
    const std::string numero = " " + std::to_string(DbError::kLockedOrCannotOpen);
    switch (error.problem()) {
    case DbError::Problem::Locked:
        // For a held file the caller's own words follow the number directly, without the "- " used
        // in the other cases.
        return numero + std::string(bloqueada);
    case DbError::Problem::NotADatabase:
        // The check of the tables says in its own words which file and which tables.
        if (std::string_view(error.what()).starts_with("El archivo ")) return numero + "- " + error.what();
        break;
    default:
        break;
    }
    return numero + "- " + userTextOf(error);
}
