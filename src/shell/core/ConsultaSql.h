#pragma once

#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// A query with its bound values, in the order of its parameters.
struct ConsultaSql {
    std::string sql;
    std::vector<DbValue> valores;

    Statement prepara(Database& db) const { return prepara(db, sql, valores); }

    // Prepares `sql` and binds `valores` to its parameters 1, 2, ...
    static Statement prepara(Database& db, std::string_view sql, const std::vector<DbValue>& valores);
};
