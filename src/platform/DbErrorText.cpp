/*
 * Turns a DbError into Spanish text for the user, and writes the engine's details to a log stream.
 * userTextOf logs the code, the legacy number, the subject and what(), then hands the error to
 * textOf. textOf opens with the subject when there is one and picks a message by the kind of
 * problem. It falls back to a missing table or column, else to a general message. shownNumberOf
 * picks the number the caller shows beside the text.
 */
#include "DbErrorText.h"

#include <iostream>

namespace {

std::string fileOf(const DbError& error)
{
    // With no file name, the messages still read as sentences, e.g. "El archivo de la base de
    // datos ...".
    return error.file().empty() ? std::string("de la base de datos") : error.file();
}

std::string textOf(const DbError& error)
{
    std::string text;
    // This prefix is prepended to whichever message is chosen below.
    if (!error.subject().empty()) text = "No se pudo grabar " + error.subject() + ".\n";
    const std::string file = fileOf(error);
    switch (error.problem()) {
    case DbError::Problem::Refused:
        // A duplicate key gets its own message. Otherwise, a known subject means one value was
        // refused ("su valor"); with no subject, "uno de los valores".
        if (error.legacyNumber() == DbError::kDuplicateKey)
            return text + "La base de datos ya tiene un registro con los mismos datos.\n"
                          "Revise los datos e intente nuevamente.";
        if (!error.subject().empty())
            return text + "La base de datos no admite su valor: es demasiado largo o no es válido.\n"
                          "Corrija el valor e intente nuevamente.";
        return text + "La base de datos no admite uno de los valores: es demasiado largo o no es válido.\n"
                      "Revise los datos e intente nuevamente.";
    case DbError::Problem::Locked:
        return text + "El archivo " + file + " se encuentra abierto por otro usuario o programa que lo está "
                                             "modificando.\nIntente nuevamente por favor.";
    case DbError::Problem::ReadOnly:
        return text + "No se puede escribir en el archivo " + file +
               ": es de solo lectura o su usuario no tiene permiso para modificarlo.\n"
               "Pida al administrador del sistema permiso de escritura sobre el archivo y su carpeta, "
               "e intente nuevamente.";
    case DbError::Problem::DiskFull:
        return text + "No queda espacio libre en el disco del archivo " + file +
               ".\nLibere espacio en ese disco e intente nuevamente.";
    case DbError::Problem::Disk:
        return text + "No se pudo leer o escribir el archivo " + file +
               " (falla del disco o de la red).\nRevise el disco o la conexión e intente nuevamente.";
    case DbError::Problem::NotADatabase:
        return text + "El archivo " + file + " no es una base de datos o está dañado.\n"
                                             "Avise al administrador del sistema.";
    case DbError::Problem::CannotOpen:
        return text + "No se puede abrir el archivo " + file + ": no existe o su usuario no tiene acceso a él.\n"
                                                               "Revise la ubicación de la base de datos y sus permisos.";
    // Falls out of the switch. A missing name then gives "columna" when its kind is "column", and
    // "tabla" for any other kind.
    case DbError::Problem::Other:
        break;
    }
    if (const auto [kind, name] = error.missingName(); !name.empty())
        return text + "La base de datos" + (error.file().empty() ? "" : " " + error.file()) + " no tiene la " +
               (kind == "column" ? "columna " : "tabla ") + name + " que el programa necesita.\n"
               "Avise al administrador del sistema.";
    return text + "La base de datos" + (error.file().empty() ? "" : " " + error.file()) +
           " no pudo completar la operación.\n"
           "Intente nuevamente; si vuelve a ocurrir, avise al administrador del sistema.";
}

} // namespace

long shownNumberOf(const DbError& error)
{
    // A legacy number of 0 counts as none. For example, legacy 0 with engine code 5 shows 5.
    return error.legacyNumber() != 0 ? error.legacyNumber() : error.sqliteCode();
}

std::string userTextOf(const DbError& error, std::ostream& log)
{
    log << "Error de la base de datos " << error.sqliteCode();
    if (error.legacyNumber() != 0) log << " (" << error.legacyNumber() << ")";
    if (!error.subject().empty()) log << " al grabar " << error.subject();
    log << ": " << error.what() << '\n';
    // Flushed so that the log line is written before the caller shows the text.
    log.flush();
    return textOf(error);
}
