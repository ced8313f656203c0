#pragma once

#include "Database.h"
#include "ParametrosModulo.h"
#include "SampleDatabase.h"
#include "TablaDetalle.h"
#include "TablaTrabajo.h"
#include "TablasDetalle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// A sample integrator database as the installer leaves it (module PARAM rows and the
// two detail tables), with the work table of the program's connection created.
class DeclarationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Transaction tx(db);
        ParametrosModulo(db).CargaParam();
        TablasDetalle tablas(db);
        tablas.CreaTablaDetalle(TablaDetalle::F747ZORBATE2());
        tablas.CreaTablaDetalle(TablaDetalle::HF747ZORBATE2());
        tx.commit();
        CreaTablas(db);
    }

    // DET rows of a declaration: CASILLA -> i_valor.
    std::map<std::string, std::string> det(const std::string& ruc, const std::string& periodo)
    {
        std::map<std::string, std::string> boxes;
        Statement s = db.prepare("SELECT CASILLA, i_valor FROM DET WHERE Doc_id_d = ? AND Periodo = ? "
                                 "AND Formulario = '0747' AND tip_doc_d = 6");
        s.bindAll(ruc, periodo);
        while (s.step()) boxes[s.text(0)] = s.text(1);
        return boxes;
    }

    SampleDatabase sample;
    Database db = sample.open();
};
