#pragma once

#include <exception>
#include <string>

// The legacy error number and description of a failure that ends an import run, as the
// error mapper (cajaErrorTransferencia) words it: a LegacyError by its number, a database
// failure by its legacy number (3022, 3051...) or else its engine code, anything else
// as 75 "Path/File access error".
struct ErrorTransferencia {
    long numero = 0;
    std::string descripcion;
    static ErrorTransferencia de(const std::exception& e);
};
