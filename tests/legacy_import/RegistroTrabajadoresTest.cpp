/*
 * Tests RegistroTrabajadores. It loads imported workers into ASEG and dependants into DEREHAB,
 * with their address rows in COMP, and it tells whether an imported row differs from what is
 * stored. Rows start from fixed column sets built through fila(), so each test states only the
 * columns it changes. guardaImportado writes a dependant row to IMPDER for the change checks that
 * read it. Stamped dates come from the fixture's clock, which tests move with set() between loads.
 */
#include "RegistroFixture.h"
#include "RegistroTrabajadores.h"

namespace {

// A worker with a passport (type 7: no address) or, with Tip_doc_a 4, an address.
FilaImportada trabajador(Columnas cambios = {}, Columnas mas = {})
{
    // Fec_baja is present as empty text, not absent, and the address columns are always given,
    // whatever the document type.
    FilaImportada f = fila({{"Tip_doc_a", "7"}, {"Doc_id_a", "AB123"}, {"Apellido_p", "QUISPE"}, {"Apellido_m", "MAMANI"},
                 {"Nombre_1", "ROSA"}, {"Fec_nac", "05/02/1980"}, {"Sexo", "2"}, {"Telefono", "4451234"},
                 {"Fec_insc", "01/03/2001"}, {"Situac", "11"}, {"SCTR", "1"}, {"ESSALUD_Vida", "1"},
                 {"Pension", "2"}, {"Fec_Insc_Pension", "21/05/1998"}, {"RucEps", "20100000009"},
                 {"Fec_baja", ""}, {"Tipo", "21"}, {"Nomvia", "LOS PINOS"}, {"Numer1", "120"}, {"inter1", "B"},
                 {"NomZon", "SAN ROQUE"}, {"refer1", "PARQUE"}, {"tipVia", "01"}, {"tipZon", "02"},
                 {"Ubigeo", "150101"}},
                cambios);
    // Applied after fila() has applied cambios, so a column in mas overrides both the base value
    // and cambios.
    for (const auto& [n, v] : mas) f.fija(n, v);
    return f;
}

// A dependant of worker AB123 under the fixture's RUC, with its own document CE555 and Dom_Propio
// 1.
FilaImportada derechohabiente(Columnas cambios = {})
{
    return fila({{"tip_doc_d", "6"}, {"Doc_id_d", kRuc}, {"Tip_doc_a", "4"}, {"Doc_id_a", "AB123"},
                 {"Tip_doc_f", "4"}, {"Doc_id_f", "CE555"}, {"Apellido_p", "QUISPE"}, {"Apellido_m", "ROJAS"},
                 {"Nombre_1", "ANA"}, {"Nombre_2", "LUZ"}, {"Fec_nac", "10/10/2010"}, {"Vinculo", "5"},
                 {"Tip_partida", "0"}, {"Partida", ""}, {"Situac", "10"}, {"Sexo", "2"}, {"Motivo_Baja", ""},
                 {"Doc_Incapacidad", ""}, {"Dom_Propio", "1"}, {"Nomvia", "LAS FLORES"}, {"Numer1", "7"},
                 {"inter1", "1"}, {"NomZon", "CENTRO"}, {"refer1", ""}, {"tipVia", "01"}, {"tipZon", "02"},
                 {"Ubigeo", "150102"}},
                cambios);
}

// Inserts the 27 listed columns of a dependant row into IMPDER, binding an absent value as NULL.
void guardaImportado(Database& db, const FilaImportada& f)
{
    static const char* const columnas[] = {"tip_doc_d", "Doc_id_d", "Tip_doc_a", "Doc_id_a", "Tip_doc_f",
                                           "Doc_id_f", "Apellido_p", "Apellido_m", "Nombre_1", "Nombre_2",
                                           "Fec_nac", "Vinculo", "Tip_partida", "Partida", "Situac", "Sexo",
                                           "Motivo_Baja", "Doc_Incapacidad", "Dom_Propio", "Nomvia", "Numer1",
                                           "inter1", "NomZon", "refer1", "tipVia", "tipZon", "Ubigeo"};
    std::string nombres, valores;
    // Builds the column list and "?1, ?2, ... ?27" side by side, so parameter i+1 always names
    // columns[i]. The count must match the array.
    for (int i = 0; i < 27; ++i) {
        nombres += (i ? ", " : "") + std::string(columnas[i]);
        valores += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    Statement s = db.prepare("INSERT INTO IMPDER (" + nombres + ") VALUES (" + valores + ")");
    for (int i = 0; i < 27; ++i) {
        const auto& v = f.valor(columnas[i]);
        if (v)
            s.bind(i + 1, *v);
        else
            s.bind(i + 1, std::nullopt);
    }
    s.run();
}

class RegistroTrabajadoresTest : public RegistroFixture {
protected:
    RegistroTrabajadores registro{db, reloj};

    // Returns the expression for the ASEG row with the lowest Correl_A that matches donde. It
    // gives "<null>" when no row matches or when the result is NULL, and an expression joined with
    // || is NULL when any part is.
    std::string aseg(const std::string& columna, const std::string& donde = "1")
    {
        return db.queryText("SELECT " + columna + " FROM ASEG WHERE " + donde + " ORDER BY Correl_A LIMIT 1")
            .value_or("<null>");
    }
};

TEST_F(RegistroTrabajadoresTest, AWorkerIsAddedThenUpdatedInPlace)
{
    // The row expected below shows how these values are stored: ESSALUD_Vida 2 becomes 0 and
    // Pension 0 becomes 3.
    registro.CargaDatosTrabajador(kRuc, trabajador({{"ESSALUD_Vida", "2"}, {"Pension", "0"}}), "21");
    // Fec_Alta comes from the clock, the birth date 05/02/1980 is stored as 1980-02-05, and
    // Doc_id_d comes from the RUC argument.
    EXPECT_EQ(aseg("Correl_A || '|' || Estado || '|' || Fec_Alta || '|' || ESSALUD_Vida || '|' || Pension || '|' || "
                   "Nombre_2 || '|' || Fec_nac || '|' || Tip_doc_a || '|' || Doc_id_d"),
              "1|1|2024-03-15 10:30:00|0|3|05/21/1998|1980-02-05|7|20501234011");
    // A first load sets neither date, and the empty Fec_baja is stored as NULL.
    EXPECT_TRUE(aseg("Fec_baja IS NULL AND fec_Act IS NULL") == "1");
    EXPECT_EQ(aseg("length(cNumero)"), "6");
    EXPECT_EQ(cuenta("SELECT count(*) FROM COMP"), 0) << "a passport holder has no address row";

    // Moves the clock so the update's fec_Act can be told apart from Fec_Alta.
    reloj.set(LocalDateTime{2024, 4, 1, 8, 0, 0});
    // The blanks around the document number still match the stored worker, so its row is updated.
    // Situac 12 with a withdrawal date gives Estado 3 and Fec_baja 2024-03-31, and Fec_Alta keeps
    // the first load's time.
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Doc_id_a", " AB123 "}, {"Situac", "12"}, {"Fec_baja", " 31/03/2024"}}),
                                  "21");
    EXPECT_EQ(cuenta("SELECT count(*) FROM ASEG"), 1) << "the same worker, its number imported with blanks";
    EXPECT_EQ(aseg("Estado || '|' || Fec_baja || '|' || fec_Act || '|' || Fec_Alta"),
              "3|2024-03-31|2024-04-01 08:00:00|2024-03-15 10:30:00");

    // Going back to Situac 11 gives Estado 2 and clears the withdrawal date.
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Situac", "11"}}), "21");
    EXPECT_EQ(aseg("Estado || '|' || coalesce(Fec_baja, 'null')"), "2|null");

    // A new document number adds a second worker numbered 2.
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Doc_id_a", "ZZ1"}, {"Telefono", std::nullopt}}), "21");
    EXPECT_EQ(aseg("Correl_A || '|' || coalesce(Telefono, 'null')", "Doc_id_a = 'ZZ1'"), "2|null")
        << "an absent text stays absent";
}

TEST_F(RegistroTrabajadoresTest, TypeThirtyFiveAlwaysAddsAndCorrelativesCountWithdrawnRows)
{
    // A withdrawn row (Estado 4) with Correl_A 7 already exists, so new rows are numbered from 8
    // on.
    db.execute("INSERT INTO ASEG (tip_doc_d, Doc_id_d, Correl_A, Estado) VALUES (6, ?1, 7, 4)", kRuc);
    const auto conDireccion = trabajador({{"Tip_doc_a", "4"}});
    // Type 35 adds a row on each call, even for the same worker, giving rows 8 and 9.
    registro.CargaDatosTrabajador(kRuc, conDireccion, "35");
    registro.CargaDatosTrabajador(kRuc, conDireccion, "35");
    registro.CargaDatosTrabajador(kRuc, conDireccion, " 35") /* ordinary path: updates the first row */;
    // Row 7 is left alone. Row 8 is updated by the " 35" call to Estado 2, and row 9 keeps its
    // first-load Estado 1.
    EXPECT_EQ(db.queryText("SELECT group_concat(Correl_A || ':' || Estado, ',') FROM (SELECT * FROM ASEG ORDER BY Correl_A)"),
              "7:4,8:2,9:1");
    // Each added row got one address row with Indica 1 under the same correlative, and the update
    // added none.
    EXPECT_EQ(db.queryText("SELECT group_concat(Correl || ':' || Indica || ':' || Ubigeo, ',') FROM "
                           "(SELECT * FROM COMP ORDER BY Correl)"),
              "8:1:150101,9:1:150101");
}

TEST_F(RegistroTrabajadoresTest, AFailedAddressStepLeavesNoWorkerRow)
{
    // A seven-digit Ubigeo makes the address step throw, and ASEG must stay empty.
    EXPECT_ANY_THROW(registro.CargaDatosTrabajador(kRuc, trabajador({{"Tip_doc_a", "4"}, {"Ubigeo", "1501011"}}), "21"));
    EXPECT_EQ(cuenta("SELECT count(*) FROM ASEG"), 0);
    // An impossible date and an absent sex also throw and leave no row.
    EXPECT_ANY_THROW(registro.CargaDatosTrabajador(kRuc, trabajador({{"Fec_nac", "31/02/1980"}}), "21"));
    EXPECT_ANY_THROW(registro.CargaDatosTrabajador(kRuc, trabajador({{"Sexo", std::nullopt}}), "21"));
    EXPECT_EQ(cuenta("SELECT count(*) FROM ASEG"), 0);
}

TEST_F(RegistroTrabajadoresTest, ChangesOfAWorker)
{
    EXPECT_TRUE(registro.ExistenCambiosTrabajador(kRuc, 4, "AB123", trabajador())) << "no stored worker";
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Tip_doc_a", "4"}}), "21");
    struct Caso {
        const char* nombre;
        Columnas cambios;
        bool esperado;
    };
    // Each case changes one column of the stored worker. Text compares exactly, so case and
    // trailing blanks count. Dates compare by the day they name, though an empty or absent birth
    // date counts as a change while an absent inscription date does not. Sexo is read by its
    // leading number.
    const Caso casos[] = {
        {"same values", {}, false},
        {"only the address differs", {{"Ubigeo", "150103"}}, true},
        {"telephone with a trailing blank", {{"Telefono", "4451234 "}}, true},
        {"surname case", {{"Apellido_p", "Quispe"}}, true},
        {"same date written otherwise", {{"Fec_insc", "1/3/2001"}}, false},
        {"absent inscription date", {{"Fec_insc", std::nullopt}}, false},
        {"empty withdrawal date against an absent one", {{"Fec_baja", ""}}, false},
        {"empty birth date", {{"Fec_nac", ""}}, true},
        {"absent birth date", {{"Fec_nac", std::nullopt}}, true},
        {"absent sex cannot be read", {{"Sexo", std::nullopt}}, true},
        {"sex 2B reads 2", {{"Sexo", "2B"}}, false},
        {"pension inscription date", {{"Fec_Insc_Pension", "22/05/1998"}}, true},
        {"ESSALUD 2 is stored 0", {{"ESSALUD_Vida", "2"}}, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(registro.ExistenCambiosTrabajador(kRuc, 4, "AB123", trabajador({{"Tip_doc_a", "4"}}, c.cambios)),
                  c.esperado)
            << c.nombre;

    db.exec("DELETE FROM COMP");
    EXPECT_FALSE(registro.ExistenCambiosTrabajador(kRuc, 4, "AB123", trabajador({{"Ubigeo", "999999"}})))
        << "without an address row only the worker's columns count";
    // Clearing the stored Nombre_2 is enough to report a change for an import that otherwise
    // matches.
    db.exec("UPDATE ASEG SET Nombre_2 = NULL");
    EXPECT_TRUE(registro.ExistenCambiosTrabajador(kRuc, 4, "AB123", trabajador()));
}

TEST_F(RegistroTrabajadoresTest, TypeChangeAgainstTheWorkerImportTable)
{
    // With no stored worker, no type change is reported.
    EXPECT_FALSE(registro.CambioTipo(kRuc, 7, "AB123"));
    registro.CargaDatosTrabajador(kRuc, trabajador(), "21");
    // The import row's blanks and leading zero (' 6', '07 ', 'AB123 ') still match type 7 and
    // document AB123.
    db.execute("INSERT INTO IMPTRAB (tip_doc_d, Doc_id_d, Tip_doc_a, Doc_id_a, Tipo) VALUES (' 6', ?1, '07 ', 'AB123 ', "
               "'21')",
               kRuc);
    EXPECT_FALSE(registro.CambioTipo(kRuc, 7, "AB123"));
    // Only a different Tipo in IMPTRAB counts as a type change.
    db.exec("UPDATE IMPTRAB SET Tipo = '22'");
    EXPECT_TRUE(registro.CambioTipo(kRuc, 7, "AB123"));
    db.exec("UPDATE ASEG SET Tipo = 35");
    EXPECT_FALSE(registro.CambioTipo(kRuc, 7, "AB123")) << "a worker of type 35 is never compared";
}

TEST_F(RegistroTrabajadoresTest, DependantsAreNumberedAndKeepTheirRows)
{
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Tip_doc_a", "4"}}), "21");
    // The partida " P-1 " is stored trimmed as P-1.
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Vinculo", "4"}, {"Partida", " P-1 "}}));
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Doc_id_f", "CE777"}}));
    reloj.set(LocalDateTime{2024, 5, 1, 9, 0, 0});
    // The trailing blanks still match the first dependant, so its row is updated in place.
    // Correl_f 1 stays, Estado becomes 2 and fec_Act takes the new time, and the first load's
    // Partida is kept although this row's is empty.
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Doc_id_f", "CE555  "}, {"Vinculo", "2"}}));
    EXPECT_EQ(db.queryText("SELECT group_concat(Correl_A || ':' || Correl_f || ':' || Doc_id_f || ':' || Estado || ':' "
                           "|| coalesce(Partida, 'null') || ':' || fec_Act, ',') FROM (SELECT * FROM DEREHAB ORDER BY "
                           "Correl_f)"),
              "1:1:CE555:2:P-1:2024-05-01 09:00:00,1:2:CE777:1:null:2024-03-15 10:30:00")
        << "a re-import with blanks keeps the row, its correlative and the partida of the first load";
    // Each of the two dependants has one address row with Indica 2.
    EXPECT_EQ(cuenta("SELECT count(*) FROM COMP WHERE Indica = 2"), 2);
    // An empty refer1 is stored as empty text, not NULL, or the whole || expression would be NULL.
    EXPECT_EQ(db.queryText("SELECT inter1 || '|' || refer1 FROM COMP WHERE Indica = 2 AND Correl = 1"), "1|");
}

TEST_F(RegistroTrabajadoresTest, DependantsOfTwoWorkersNeverShareAnAddressRow)
{
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Tip_doc_a", "4"}}), "21");
    registro.CargaDatosTrabajador(kRuc, trabajador({{"Tip_doc_a", "4"}, {"Doc_id_a", "ZZ900"}}), "21");
    // Both dependants use CE555 but belong to different workers, so each gets its own correlative
    // and its own address row with its own Ubigeo.
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Ubigeo", "150111"}}));
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Doc_id_a", "ZZ900"}, {"Ubigeo", "150122"}}));
    EXPECT_EQ(db.queryText("SELECT group_concat(d.Doc_id_a || ':' || c.Ubigeo, ',') FROM DEREHAB d JOIN COMP c ON "
                           "c.Correl = d.Correl_f AND c.Indica = 2"),
              "AB123:150111,ZZ900:150122");
}

TEST_F(RegistroTrabajadoresTest, DependantAddressRules)
{
    // No worker row: Correl_A 0. Document type 1 and no own address write no address.
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Tip_doc_f", "1"}, {"Doc_id_f", "41234567"}}));
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Dom_Propio", "0"}}));
    EXPECT_EQ(cuenta("SELECT count(*) FROM COMP"), 0);
    // With no worker row, both dependants are saved under Correl_A 0 and numbered 1 and 2.
    EXPECT_EQ(db.queryText("SELECT group_concat(Correl_A || ':' || Correl_f, ',') FROM DEREHAB"), "0:1,0:2");
    // Document type 7 with its own address does write an address row, under the third correlative.
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente({{"Tip_doc_f", "7"}, {"Doc_id_f", "P99"}}));
    EXPECT_EQ(cuenta("SELECT count(*) FROM COMP WHERE Indica = 2 AND Correl = 3"), 1);
}

TEST_F(RegistroTrabajadoresTest, ChangesOfADependant)
{
    // With nothing stored, the dependant is not found and a change is reported.
    EXPECT_FALSE(registro.ExisteDerechohabienteImp(kRuc, 4, "AB123", 4, "CE555"));
    EXPECT_TRUE(registro.ExistenCambiosDerechohabiente(kRuc, 4, "AB123", 4, "CE555"));
    registro.CargaDatosDerechohabiente(kRuc, derechohabiente());
    // Trailing blanks in both document numbers still find the stored dependant.
    EXPECT_TRUE(registro.ExisteDerechohabienteImp(kRuc, 4, "AB123 ", 4, "CE555 "));
    EXPECT_FALSE(registro.ExistenCambiosDerechohabiente(kRuc, 4, "AB123", 4, "CE555")) << "no IMPDER row";

    struct Caso {
        const char* nombre;
        Columnas cambios;
        bool esperado;
    };
    // Each case compares a single IMPDER row with the stored dependant. Vinculo is read as a
    // number, text compares exactly, and an absent Apellido_m is not a change.
    const Caso casos[] = {
        {"same values", {}, false},
        {"kinship 05 reads 5", {{"Vinculo", "05"}}, false},
        {"absent kinship cannot be read", {{"Vinculo", std::nullopt}}, true},
        {"street name with a trailing blank", {{"Nomvia", "LAS FLORES "}}, true},
        {"only the ubigeo differs", {{"Ubigeo", "150109"}}, true},
        {"absent second surname", {{"Apellido_m", std::nullopt}}, false},
    };
    for (const auto& c : casos) {
        // Cleared on every pass so the check reads only this case's import row.
        db.exec("DELETE FROM IMPDER");
        guardaImportado(db, derechohabiente(c.cambios));
        EXPECT_EQ(registro.ExistenCambiosDerechohabiente(kRuc, 4, "AB123", 4, "CE555"), c.esperado) << c.nombre;
    }
    db.exec("DELETE FROM COMP");
    db.exec("DELETE FROM IMPDER");
    guardaImportado(db, derechohabiente());
    EXPECT_TRUE(registro.ExistenCambiosDerechohabiente(kRuc, 4, "AB123", 4, "CE555")) << "type 4 without address row";
}

} // namespace
