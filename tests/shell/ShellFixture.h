#pragma once

#include "Database.h"
#include "SampleDatabase.h"

#include <gtest/gtest.h>

#include <string>

// The PARAM rows that the module's installer adds to the integrator's sample rows
// (DNI document type, the literals 940, the rates that start in 2004, 981, 856).
inline void addInstalledParamRows(Database& db)
{
    struct Row {
        const char* numero;
        const char* argumento;
        const char* funcion;
        const char* correl;
    };
    static const Row rows[] = {
        {"044", "1",
         "DOC. NACIONAL DE IDENTIDAD     DNI         2 08 111110 03 "
         "111111111111111111111111110111110111111111011                      1 5 1",
         "002"},
        {"940", "12004", "literal a) Intereses Créditos Externos                                         0.0499", "001"},
        {"940", "22004", "literal b) Intereses Bancarios Abonados al exterior                            0.01", "002"},
        {"940", "32004", "literal c) Alquiler de Naves o aeronaves                                       0.10", "003"},
        {"940", "42004", "literal d) Regalías                                                            0.30", "004"},
        {"940", "52004", "literal f) Otras rentas                                                        0.30", "005"},
        {"941", "212004", "0 0.15    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   1", "001"},
        {"941", "222004", "0 0.30    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   2", "002"},
        {"941", "232004", "0 0.30    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_ND", "003"},
        {"941", "242004", "0 0.00    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PJ_D", "004"},
        {"941", "312004", "0 0.30    ZORBATEMILOS RENTA-3RA. CATEG.-RETENCIONES", "005"},
        {"941", "412004", "0 0.041   ZORBATEMILOS CATEG.-DIVIDENDOS", "006"},
        {"981", "0747", "940 941", "001"},
        {"856", "0747", "1.2 28/03/2012     790", "000"},
    };
    Transaction tx(db);
    Statement insert = db.prepare("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?, ?, ?, ?)");
    for (const auto& r : rows) {
        insert.reset();
        insert.bindAll(r.numero, r.argumento, r.funcion, r.correl);
        insert.run();
    }
    tx.commit();
}

// A fresh sample database with the installed PARAM rows.
class ShellDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { addInstalledParamRows(db); }

    SampleDatabase sample;
    Database db = sample.open();
};
