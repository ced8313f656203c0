/*
 * Builds the query of the taxpayers a user may see, then runs it to make the combo items. Each
 * condition added in SqlContribuyentes appends its bound value at the same moment, so the values
 * stay in the order of the "?" parameters.
 */
#include "Contribuyentes.h"

#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ParamLookups.h"

std::string TipoUsuario(Database& db, std::string_view usuario)
{
    Statement s = db.prepare("SELECT Tipo FROM CLAVES WHERE Usuario = ?1 COLLATE LATIN1_NOCASE LIMIT 1");
    s.bindAll(usuario);
    // A user without a CLAVES row reads as "1", which restricts the list to that user's own
    // taxpayers.
    if (!s.step()) return "1";
    return s.text(0);
}

ConsultaSql SqlContribuyentes(Database& db, std::string_view usuario)
{
    ConsultaSql consulta;
    consulta.sql = "SELECT Tip_doc_d, Doc_id_d, Nombre, Usuario FROM CONT WHERE Tip_doc_d = ?";
    consulta.valores.emplace_back(std::int64_t{6});

    // Reads the length at position 46 (2 characters) and the exact flag at position 130 (1
    // character) of document type 6 in list 044.
    const std::string largo = LeeParam(db, "044", "6", 2, 46);
    const std::string exacto = LeeParam(db, "044", "6", 1, 130);
    if (LegacyNumber::Val(largo) == 11 && exacto == "1") {
        consulta.sql += " AND length(trim(Doc_id_d)) = ?";
        consulta.valores.emplace_back(std::int64_t{11});
    }
    // Any Tipo other than "0", including a missing row, adds the filter on the user's own rows.
    if (TipoUsuario(db, usuario) != "0") {
        consulta.sql += " AND Usuario = ? COLLATE LATIN1_NOCASE";
        consulta.valores.emplace_back(std::string(usuario));
    }
    consulta.sql += " ORDER BY Tip_doc_d, Doc_id_d";
    return consulta;
}

std::vector<std::string> CargaContribuyentes(Database& db, std::string_view usuario)
{
    std::vector<std::string> items;
    Statement s = SqlContribuyentes(db, usuario).prepara(db);
    while (s.step()) {
        const std::string numero = s.text(1);
        std::string item;
        // An 8-character number plus 5 blanks and an 11-character number plus 2 blanks are both 13
        // characters, so the name always starts at position 14.
        if (LegacyText::Len(LegacyText::Trim(numero)) == 8)
            item = LegacyText::Left(numero, 8) + LegacyText::Space(5);
        else
            item = FuncionesComunes::RellenaDerecha(numero, 11) + LegacyText::Space(2);
        items.push_back(item + s.text(2));
    }
    return items;
}
