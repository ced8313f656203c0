#pragma once

#include "Database.h"
#include "MessageService.h"

#include <string_view>
#include <vector>

// Runs one statement with its values bound as parameters. A failure is shown at once
// ("Error Número : " number, a line feed and the description; critical icon, title
// "Error al Ejecutar Sentencia SQL") and the caller goes on: the answer tells whether
// the statement ran.
bool EjecutaSQL(Database& db, MessageService& mensajes, std::string_view sql, const std::vector<DbValue>& valores = {});
