/*
 * Runs the banks query on PARAM and returns its rows either as Banco values or as two-column grid
 * rows.
 */
#include "BancosQuery.h"

#include "Database.h"

std::vector<Banco> BancosQuery::Consulta(Database& db)
{
    Statement query = db.prepare(kSql);
    // List 004 fills ?1 and the excluded Argumento "00" fills ?2.
    query.bindAll("004", "00");
    std::vector<Banco> bancos;
    while (query.step()) bancos.push_back(Banco{query.text(0), query.text(1)});
    return bancos;
}

std::vector<std::vector<std::string>> BancosQuery::Filas(Database& db)
{
    std::vector<std::vector<std::string>> filas;
    for (Banco& banco : Consulta(db)) filas.push_back({std::move(banco.codigo), std::move(banco.descrip)});
    return filas;
}
