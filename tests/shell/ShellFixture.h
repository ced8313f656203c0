#pragma once

#include "Database.h"
#include "ParametrosModulo.h"
#include "SampleDatabase.h"

#include <gtest/gtest.h>


// The PARAM rows that the module's installer adds to the integrator's sample rows
// (DNI document type, the literals 940, the rates that start in 2004, 981, 856).
inline void addInstalledParamRows(Database& db)
{
    Transaction tx(db);
    ParametrosModulo(db).CargaParam();
    tx.commit();
}

// A fresh sample database with the installed PARAM rows.
class ShellDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { addInstalledParamRows(db); }

    SampleDatabase sample;
    Database db = sample.open();
};
