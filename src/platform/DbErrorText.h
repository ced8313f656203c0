#pragma once

#include "Database.h"

#include <iostream>
#include <string>

// What a user reads when the database refuses or fails an operation: Spanish text that
// names what was being written (DbError::subject), or the database file when the file is
// the cause, and says what to do. The engine's own text never reaches the user; it goes
// to the error stream, for whoever must find the cause.
//
//     No se pudo grabar la casilla 028 (Teléfono).
//     La base de datos no admite su valor: es demasiado largo o no es válido.
//     Corrija el valor e intente nuevamente.
//
// The error number (3051, 3022, or the engine's code) is the caller's to add, as the
// legacy boxes show it. The engine's text (code, message, subject) is written to `log`
// first.
std::string userTextOf(const DbError& error, std::ostream& log = std::cerr);

// The number a legacy box shows for the error: the legacy number, else the engine's code.
long shownNumberOf(const DbError& error);
