#include "ConexionBase.h"

Database ConexionBase::Abre(const std::filesystem::path& archivo, std::span<const std::string_view> tablas,
                            int busyTimeoutMs)
{
    Database db = Database::open(archivo, busyTimeoutMs);
    std::string faltan;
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
        return numero + std::string(bloqueada);
    case DbError::Problem::NotADatabase:
        if (std::string_view(error.what()).starts_with("El archivo ")) return numero + "- " + error.what();
        return numero + "- El archivo no es una base de datos o está dañado (" + error.what() + ")";
    case DbError::Problem::ReadOnly:
        return numero + "- No se puede escribir en la base de datos (" + error.what() + ")";
    case DbError::Problem::Other:
        break;
    }
    return numero + "- No se puede abrir la base de datos (" + error.what() + ")";
}
