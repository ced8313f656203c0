/*
 * Prepares a statement and binds the given values to its parameters 1, 2, … in order.
 */
#include "ConsultaSql.h"

Statement ConsultaSql::prepara(Database& db, std::string_view sql, const std::vector<DbValue>& valores)
{
    Statement s = db.prepare(sql);
    int indice = 1;
    for (const auto& v : valores) s.bind(indice++, v);
    return s;
}
