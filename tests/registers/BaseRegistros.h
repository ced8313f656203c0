#pragma once

#include "Database.h"
#include "FuncionesComunes.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "SampleDatabase.h"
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
        creaTablaTrabajo(db);
        state.gRuc = "20603451288";
        state.gPeriodo = "2010";
    }

    static void creaTablaTrabajo(Database& db)
    {
        db.exec("CREATE TEMP TABLE x0747_tmp1 (TIP_RETENCION INTEGER, TIP_PERSONA INTEGER, DES_PERSONA TEXT, "
                "TIP_DOC_R INTEGER, DES_DOC_R TEXT, NUM_DOC_R TEXT, TIP_RENTA INTEGER, DES_RENTA TEXT, "
                "NOMBRE_RS TEXT, DES_RAZON TEXT, DES_APELLIDO_P TEXT, DES_APELLIDO_M TEXT, DES_NOMBRES TEXT, "
                "MTO_PAGADO TEXT, MTO_RETENCION TEXT, MTO_PAGADO_RR TEXT, MTO_RETENCION_RR TEXT, "
                "mto_ret2da_RE TEXT, mto_ret2da_RI TEXT, mto_ret2da_PC TEXT, mto_ret3ra_NE TEXT, "
                "mto_ret3ra_RE TEXT, mto_ret3ra_RI TEXT, mto_ret3ra_PN TEXT, mto_rfe_RN TEXT, mto_rfe_IR TEXT)");
    }

    std::string columna(std::int64_t fila, const std::string& nombre)
    {
        return db.queryText("SELECT " + nombre + " FROM x0747_tmp1 WHERE rowid = ?", fila).value_or("<NULL>");
    }
    long filas() { return static_cast<long>(db.queryInt("SELECT COUNT(*) FROM x0747_tmp1").value_or(0)); }
};
