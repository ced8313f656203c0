#pragma once
// Shared by the targets that work on files: a file's bytes, and the shared database of the
// stand-in integrator (its schema and sample rows, tools/zelvanto).

#include "Database.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string bytesDe(const std::filesystem::path& archivo)
{
    std::ifstream in(archivo, std::ios::binary);
    if (!in) std::abort();
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Database creaBaseIntegrador(const std::filesystem::path& archivo)
{
    Database db = Database::create(archivo);
    const std::filesystem::path standIn = std::filesystem::path(ZEL_SOURCE_DIR) / "tools" / "zelvanto";
    db.exec(bytesDe(standIn / "schema.sql"));
    db.exec(bytesDe(standIn / "sample.sql"));
    return db;
}
