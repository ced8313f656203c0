#pragma once

#include "ConsultaSql.h"
#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// Which taxpayers of the integrator's register (CONT) a user may see. User names
// compare ignoring case, as the original database compared them.

// The user's Tipo in CLAVES; "1" when the user has no row. "0" sees every taxpayer.
std::string TipoUsuario(Database& db, std::string_view usuario);

// The taxpayers (Tip_doc_d 6) that `usuario` may see, with the columns Tip_doc_d,
// Doc_id_d, Nombre, Usuario, ordered by Tip_doc_d and Doc_id_d. When the document type 6
// of list 044 says "exactly 11 characters", only numbers of 11 characters are listed.
ConsultaSql SqlContribuyentes(Database& db, std::string_view usuario);

// Items of the taxpayer combo: the number in positions 1-11 (an 8-character number
// followed by 5 blanks, any other cut or filled to 11 and followed by 2 blanks), then
// the name from position 14.
std::vector<std::string> CargaContribuyentes(Database& db, std::string_view usuario);
