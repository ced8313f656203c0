#pragma once

#include "Database.h"
#include "TablaDetalle.h"

#include <exception>
#include <string>

// The module's detail tables in the shared database: created when absent, filled from
// their previous-generation table when created, and kept accepting the empty text in
// their name and amount columns. Every method runs its statements on the database it is
// given; the caller holds the transaction.
//
// A table whose old rows could not be copied when it was created is marked in
// x0747_copia_pendiente (one row, its name) until a later copy succeeds; that table of
// marks exists only while it holds one.
class TablasDetalle {
public:
    explicit TablasDetalle(Database& db) : db_(db) {}

    // True when the database holds a table of that name (compared without regard to case).
    bool ExisteTabla(const std::string& nombre);

    // When the table is absent: creates it with its columns, limits and named primary
    // key. A table that exists is left as it is. Answers true when the table was created
    // here; the installer then copies the previous-generation rows into it
    // (CopiaFilasViejas) before it commits.
    bool CreaTabla(const TablaDetalle& tabla);

    // True when the old rows of the table, created earlier, still wait to be copied: a
    // copy was refused and none has succeeded since.
    bool CopiaPendiente(const TablaDetalle& tabla);

    // Copies the old rows into the table (MigraTabla) and clears its mark of a waiting
    // copy, all or nothing, inside the caller's transaction. When the copy fails, the rows
    // it copied are undone, the table is marked as waiting for them and the failure is
    // answered, to be shown once the caller has committed: the table and its key stay,
    // and a later run copies again. Answers nullptr when the rows were copied.
    std::exception_ptr CopiaFilasViejas(const TablaDetalle& tabla);

    // CreaTabla, then MigraTabla when the table was created here (in the caller's
    // transaction). Answers true when the table was created here.
    bool CreaTablaDetalle(const TablaDetalle& tabla);

    // Copies every row of the previous-generation table into the new one, by column
    // name, with `mto_ret3ra_NE` empty and a fresh control number; the old table is not
    // touched. Nothing is copied when the old table does not exist. Throws
    // ErrorInstalacion naming the old row when one of its values does not fit its new
    // column (the message names the column and the limit too) or its key is already in
    // the new table, and DbError when the database refuses a row for another reason.
    // Answers how many rows were copied.
    int MigraTabla(const TablaDetalle& tabla);

    // Makes the 17 name and amount columns of a module table accept the empty text.
    // The tables as created here already accept it (the empty text and NULL are
    // distinct values and no constraint refuses ""), so there is nothing to change;
    // answers whether `nombre` is one of the two module tables. Never fails.
    bool PermiteVacios(const std::string& nombre);

private:
    void MarcaCopiaPendiente(const TablaDetalle& tabla);
    void QuitaCopiaPendiente(const TablaDetalle& tabla);

    Database& db_;
};
