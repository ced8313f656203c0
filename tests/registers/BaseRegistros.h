#pragma once

#include "Database.h"
#include "FuncionesComunes.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "SampleDatabase.h"
#include "TablaTrabajo.h"
#include "ScriptedMessageService.h"

#include <string>

// A sample database with the module's parameter rows installed and an empty work table
// of the declaration form, the declarant 20603451288 and the exercise 2010.
struct BaseRegistros {
    SampleDatabase sample;
    Database db;
    ScriptedMessageService mensajes;
    FuncionesComunes funciones{mensajes};
    ProgramState state;

    BaseRegistros() : db(sample.open())
    {
        Transaction t(db);
        ParametrosModulo(db).CargaParam();
        t.commit();
        CreaTablas(db);
        state.gRuc = "20603451288";
        state.gPeriodo = "2010";
    }

    std::string columna(std::int64_t fila, const std::string& nombre)
    {
        return db.queryText("SELECT " + nombre + " FROM x0747_tmp1 WHERE rowid = ?", fila).value_or("<NULL>");
    }
    long filas() { return static_cast<long>(db.queryInt("SELECT COUNT(*) FROM x0747_tmp1").value_or(0)); }
};
