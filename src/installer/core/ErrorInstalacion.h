#pragma once

#include <stdexcept>
#include <string>

// A failure of an installation step that is not an error of the database engine: a
// missing or malformed input file, a row that cannot be migrated. Its text is the
// message shown to the user.
class ErrorInstalacion : public std::runtime_error {
public:
    explicit ErrorInstalacion(const std::string& mensaje) : std::runtime_error(mensaje) {}
};
