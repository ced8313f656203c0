#pragma once

#include "Database.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The integrator's database as the programs open it: a file that is a database, may be
// written, is not held by another program, and holds the integrator's tables the
// program needs, checked before anything is written into it.
class ConexionBase {
public:
    // Opens the file (Database::open with the busy timeout given) and checks that it
    // holds every table of `tablas`. Throws DbError as Database::open does, and
    // DbError::notTheDatabase (3051) naming the file and the missing tables when one is
    // absent (an empty file, another program's database).
    static Database Abre(const std::filesystem::path& archivo, std::span<const std::string_view> tablas,
                         int busyTimeoutMs = Database::kBusyTimeoutMs);

    // Text of a connection failure numbered 3051: " 3051" followed by `bloqueada` (the
    // program's own words) when another program holds the file, else by what is wrong
    // with the file (not a database or damaged, read-only, not the integrator's, cannot
    // be opened), naming it.
    static std::string Texto3051(const DbError& error, std::string_view bloqueada);
};
