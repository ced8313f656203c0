#pragma once

#include "Database.h"
#include "ParametrosModulo.h"
#include "ReferenciasImportacion.h"
#include "SampleDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The sample database with the rows the module's installer adds (document type 1, the
// letters of the law 940, the rates from 2004, the import's messages).
inline void instalaFilasModulo(Database& db)
{
    Transaction tx(db);
    ParametrosModulo p(db);
    p.CargaParam();
    p.CargaErrores();
    tx.commit();
}

// The declarant of the tests and a RUC of another taxpayer (both with a valid check digit).
inline constexpr const char* kRucDeclarante = "20501234011";
inline constexpr const char* kRucRetenido = "20100000009";

// A line from its fields, each ended by "|".
inline std::string unir(const std::vector<std::string>& campos)
{
    std::string linea;
    for (const auto& c : campos) linea += c + "|";
    return linea;
}

class ReferenciasFixture : public ::testing::Test {
protected:
    SampleDatabase sample;
    Database db = sample.open();
    ReferenciasImportacion referencias = [this] {
        instalaFilasModulo(db);
        return ReferenciasImportacion::carga(db);
    }();
};
