#pragma once

#include <string>
#include <vector>

class Database;

// One bank of the integrator's parameter list 004.
struct Banco {
    std::string codigo;  // first 2 characters of Argumento
    std::string descrip; // first 36 characters of Funcion
    bool operator==(const Banco&) const = default;
};

// The banks query: every PARAM row of list 004 except the one whose trimmed Argumento
// is "00", in the order the database returns them.
class BancosQuery {
public:
    static std::vector<Banco> Consulta(Database& db);
    // The query's rows as grid rows (codigo, descrip).
    static std::vector<std::vector<std::string>> Filas(Database& db);

    static constexpr const char* kSql =
        "SELECT substr(ARGUMENTO, 1, 2) AS codigo, substr(FUNCION, 1, 36) AS descrip "
        "FROM PARAM "
        "WHERE NUMERO = ?1 AND trim(ARGUMENTO) <> ?2";
};
