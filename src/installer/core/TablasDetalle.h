#pragma once

#include "Database.h"
#include "TablaDetalle.h"

#include <string>

// The module's detail tables in the shared database: created when absent, filled from
// their previous-generation table when created, and kept accepting the empty text in
// their name and amount columns. Every method runs its statements on the database it is
// given; the caller holds the transaction.
class TablasDetalle {
public:
    explicit TablasDetalle(Database& db) : db_(db) {}

    // True when the database holds a table of that name (compared without regard to case).
    bool ExisteTabla(const std::string& nombre);

    // When the table is absent: creates it with its columns, limits and named primary
    // key. A table that exists is left as it is. Answers true when the table was created
    // here; the installer then migrates the previous-generation rows into it (MigraTabla)
    // in a transaction of its own, so that a failed copy never takes the table with it.
    bool CreaTabla(const TablaDetalle& tabla);
    // CreaTabla, then MigraTabla when the table was created here (in the caller's
    // transaction). Answers true when the table was created here.
    bool CreaTablaDetalle(const TablaDetalle& tabla);

    // Copies every row of the previous-generation table into the new one, by column
    // name, with `mto_ret3ra_NE` empty and a fresh control number; the old table is not
    // touched. Nothing is copied when the old table does not exist. Throws
    // ErrorInstalacion when an old value does not fit its new column (the message names
    // the row, the column and the limit) and DbError when the database refuses a row
    // (a repeated key). Answers how many rows were copied.
    int MigraTabla(const TablaDetalle& tabla);

    // Makes the 17 name and amount columns of a module table accept the empty text.
    // The tables as created here already accept it (the empty text and NULL are
    // distinct values and no constraint refuses ""), so there is nothing to change;
    // answers whether `nombre` is one of the two module tables. Never fails.
    bool PermiteVacios(const std::string& nombre);

private:
    Database& db_;
};
