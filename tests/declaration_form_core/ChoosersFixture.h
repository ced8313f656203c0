#pragma once

#include "Database.h"
#include "ParametrosModulo.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"
#include "TablasDetalle.h"

// A sample database as the installer leaves it (installed PARAM rows, the module's
// detail tables) holding the sample's saved declaration of 20501234011 for 2010 and the
// sent declaration of 20102998767 for 2009 (sending 001, control 12345678).
inline void installSampleDeclarations(Database& db)
{
    SampleDatabase::loadLegacyDetail(db);
    Transaction tx(db);
    ParametrosModulo(db).CargaParam();
    TablasDetalle tablas(db);
    tablas.CreaTablaDetalle(TablaDetalle::F747ZORBATE2());
    tablas.CreaTablaDetalle(TablaDetalle::HF747ZORBATE2());
    tx.commit();
}
