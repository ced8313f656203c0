// The installer run on sample integrator folders: tables, rows, repeated runs, failures.

#include "CalculaCNumero.h"
#include "FileText.h"
#include "Instalador.h"
#include "LegacyText.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace {

// One expected column of a module table: its name, the declared type text as the schema stores it,
// and its key position.
struct Columna {
    std::string nombre;
    std::string tipo;
    int clave; // position in the primary key, 0 outside it
};

// The module tables as the other programs read them: names, declared types, key order.
std::vector<Columna> columnasEsperadas(bool historica)
{
    // The four leading key columns shared by both tables, at key positions 1 to 4.
    std::vector<Columna> c{{"tip_doc_d", "BYTE", 1}, {"doc_id_d", "TEXT(15)", 2}, {"periodo", "TEXT(6)", 3},
                           {"formulario", "TEXT(4)", 4}};
    // Key offset after correl: in the historic table correl takes position 5, so tip_retencion
    // moves from 5 to 6 and tip_renta from 9 to 10.
    const int d = historica ? 1 : 0;
    if (historica) c.push_back({"correl", "TEXT(3)", 5});
    // The rest of the key, tip_retencion to tip_renta, then the four name columns, which are
    // outside the key.
    for (const Columna& col : std::vector<Columna>{{"tip_retencion", "BYTE", 5 + d},
                                                   {"tip_persona", "TEXT(2)", 6 + d},
                                                   {"tip_doc_r", "BYTE", 7 + d},
                                                   {"num_doc_r", "TEXT(15)", 8 + d},
                                                   {"tip_renta", "BYTE", 9 + d},
                                                   {"des_razon", "TEXT(40)", 0},
                                                   {"des_apellido_p", "TEXT(20)", 0},
                                                   {"des_apellido_m", "TEXT(20)", 0},
                                                   {"des_nombres", "TEXT(20)", 0}})
        c.push_back(col);
    // Thirteen amount columns, each declared TEXT(15) and outside the key.
    for (const char* m : {"mto_pagado", "mto_retencion", "mto_pagado_RR", "mto_retencion_RR", "mto_ret2da_RE",
                          "mto_ret2da_RI", "mto_ret2da_PC", "mto_ret3ra_NE", "mto_ret3ra_RE", "mto_ret3ra_RI",
                          "mto_ret3ra_PN", "mto_rfe_RN", "mto_rfe_IR"})
        c.push_back({m, "TEXT(15)", 0});
    // cnumero closes the list. verificaTablas compares this order position by position, so the
    // current table must have 4 + 5 + 4 + 13 + 1 = 27 columns and the historic one 28.
    c.push_back({"cnumero", "TEXT(6)", 0});
    return c;
}

// The four name columns and all thirteen amount columns: the 17 columns inserted as empty texts.
const std::vector<std::string> kColumnasVacias{
    "des_razon",     "des_apellido_p",   "des_apellido_m", "des_nombres",   "mto_pagado",    "mto_retencion",
    "mto_pagado_RR", "mto_retencion_RR", "mto_ret2da_RE",  "mto_ret2da_RI", "mto_ret2da_PC", "mto_ret3ra_NE",
    "mto_ret3ra_RE", "mto_ret3ra_RI",    "mto_ret3ra_PN",  "mto_rfe_RN",    "mto_rfe_IR"};

// Key of one PARAM row (Numero, Argumento) and the Correl_param expected for it. An empty correl
// means an empty text is expected, not NULL, because verificaFilas compares it as an optional
// holding "".
struct FilaParam {
    const char* numero;
    const char* argumento;
    const char* correl;
};

// The module's PARAM rows by key. Their contents are checked where the readers take
// them apart (ParamRowsFollowTheLayoutsTheReadersUse), and byte for byte for the row of
// the identity document only (kFuncionDni).
const std::vector<FilaParam> kParam{
    {"044", "1", "002"},     {"940", "12004", "001"}, {"940", "22004", "002"},  {"940", "32004", "003"},
    {"940", "42004", "004"}, {"940", "52004", "005"}, {"941", "212004", "001"}, {"941", "222004", "002"},
    {"941", "232004", "003"}, {"941", "242004", "004"}, {"941", "312004", "005"}, {"941", "412004", "006"},
    {"996", "336", ""},      {"996", "337", ""},      {"981", "0747", "001"},   {"992", "0747", ""},
    {"880", "0747", "000"},  {"856", "0747", "000"},
};
// The exact Funcion text expected for PARAM 044/1. verificaFilas checks that it is 130 characters
// long, and the layout test reads fields from it by 1-based position.
const std::string kFuncionDni
    = "DOC. NACIONAL DE IDENTIDAD     DNI         2 08 111110 03 111111111111111111111111110111110111111111011"
      "                      1 5 1";

// verificaFilas compares the whole of REPORTES with this map, code to title, so an extra or
// missing row fails.
const std::map<std::string, std::string> kReportes{
    {"ZRB001", "Reporte de formularios - 0747"},
    {"ZRB002", "Resumen de Envío de Información - Formulario 0747"},
    {"ZRB003", "Zoduza y Zorbatemilos - anexos"},
    {"ZRB004", "Zoduza y Zorbatemilos - declaración y anexos"},
    {"ZRB005", "Inconsistencias en la importación de Ret. de 2da."},
    {"ZRB006", "Inconsistencias en la importación de Ret. de 3ra."},
    {"ZRB007", "Inconsistencias en la importación de Ret. de Div."},
    {"ZRB008", "Inconsistencias en la import. de Otras Rentas y/o Pérdidas Atribuídas."},
};

// ERROR rows written by the run, code to description; verificaFilas reads back only these six
// codes, so the sample's other ERROR rows are not checked.
const std::map<std::string, std::string> kErrores{
    {"0853", "El Apellido paterno no es válido"},
    {"0854", "El Apellido materno no es válido"},
    {"0855", "El Primer nombre no es válido"},
    {"0856", "El Segundo nombre no es válido"},
    {"0323", "Tipo de descripción Inválido"},
    {"0302", "El tipo de descripción debe ser: [1]-Nombre o [2]Razón social"},
};

// The CREATE statement stored in sqlite_master for a table, or an empty text when there is no such
// table; used to look for the named key constraint.
std::string sqlDeTabla(Database& db, const std::string& tabla)
{
    return db.queryText("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", tabla).value_or("");
}

// The boxes of one run on `carpeta` that ends with a step failed: the step's error, then
// the closing box that lists the steps not done.
std::vector<MessageBoxRequest> cajasDeUnaCorridaFallida(const SampleIntegratorFolder& carpeta)
{
    // Two boxes are queued with no content fixed for either: the failed step's error and the
    // closing box.
    ScriptedMessageService m;
    m.expect(std::nullopt).expect(std::nullopt);
    Instalador instalador(carpeta.ini(), m);
    // The run must end as a failed step, not as a success or a connection failure.
    EXPECT_EQ(instalador.Main(), Instalador::kPasoFallido);
    return m.shown();
}

// Each test gets a fresh sample folder and a fresh message service. corre can be called repeatedly
// on the same folder; boxes accumulate in mensajes until a test clears them.
class InstaladorTest : public ::testing::Test {
protected:
    // One run with no box expected unless queued on `mensajes` beforehand.
    int corre()
    {
        // A new Instalador for each run, so nothing carries over between runs except the folder
        // and the shared message service.
        Instalador instalador(carpeta.ini(), mensajes);
        const int estado = instalador.Main();
        // Kept after Main so tests can check which steps the last run reported as failed.
        fallidos = instalador.pasosFallidos();
        return estado;
    }
    void sinMensajes()
    {
        // A box that matched no expectation, and a queued expectation that no box used, both fail
        // the test.
        EXPECT_TRUE(mensajes.failures().empty()) << ::testing::PrintToString(mensajes.failures());
        EXPECT_EQ(mensajes.pending(), 0u);
    }
    // Empty text when no box was shown.
    std::string ultimoTexto() const { return mensajes.shown().empty() ? "" : mensajes.shown().back().text; }

    void verificaTablas(Database& db)
    {
        // Checks the current table and the historic one, which has correl.
        for (bool historica : {false, true}) {
            const std::string tabla = historica ? "HF747ZORBATE2" : "F747ZORBATE2";
            SCOPED_TRACE(tabla);
            const auto esperadas = columnasEsperadas(historica);
            const auto columnas = db.columns(tabla);
            // ASSERT, because the loop below indexes both vectors by the same position.
            ASSERT_EQ(columnas.size(), esperadas.size());
            for (std::size_t i = 0; i < columnas.size(); ++i) {
                EXPECT_EQ(columnas[i].name, esperadas[i].nombre) << i;
                EXPECT_EQ(columnas[i].declaredType, esperadas[i].tipo) << columnas[i].name;
                EXPECT_EQ(columnas[i].primaryKeyPosition, esperadas[i].clave) << columnas[i].name;
            }
            // The key must be a constraint named PK_<table>; the duplicate-key box later quotes
            // that name.
            EXPECT_NE(sqlDeTabla(db, tabla).find("CONSTRAINT PK_" + tabla + " PRIMARY KEY"), std::string::npos);
        }
    }

    void verificaFilas(Database& db)
    {
        // PARAM: one row per key; the identity document's row byte for byte (130 characters).
        for (const auto& p : kParam) {
            SCOPED_TRACE(std::string(p.numero) + "/" + p.argumento);
            Statement s = db.prepare("SELECT Funcion, Correl_param FROM PARAM WHERE Numero = ? AND Argumento = ?");
            s.bindAll(p.numero, p.argumento);
            // Exactly one row per key: the first step must find a row and the second must not.
            ASSERT_TRUE(s.step());
            EXPECT_EQ(s.getText(1), std::optional<std::string>(p.correl));
            // Funcion must not be empty, but only the 044/1 row is compared in full, below.
            EXPECT_FALSE(s.text(0).empty());
            EXPECT_FALSE(s.step());
        }
        // Guards the constant itself before it is used as the expected text.
        ASSERT_EQ(kFuncionDni.size(), 130u);
        EXPECT_EQ(db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '1'"),
                  std::optional<std::string>(kFuncionDni));

        // REPORTES: exactly one row per code.
        std::map<std::string, std::string> reportes;
        Statement r = db.prepare("SELECT CodRep, Titulo, Activo FROM REPORTES");
        while (r.step()) {
            // emplace returns false for a repeated code, which catches duplicates that the map
            // comparison alone would hide.
            EXPECT_TRUE(reportes.emplace(r.text(0), r.text(1)).second) << "repeated " << r.text(0);
            // Every report must be active.
            EXPECT_EQ(r.getInt(2), 1);
        }
        EXPECT_EQ(reportes, kReportes);

        std::map<std::string, std::string> errores;
        Statement e = db.prepare("SELECT CodError, DescError FROM ERROR WHERE CodError IN "
                                 "('0853', '0854', '0855', '0856', '0323', '0302')");
        while (e.step()) EXPECT_TRUE(errores.emplace(e.text(0), e.text(1)).second);
        // Each of the six codes must be present exactly once, with its exact text.
        EXPECT_EQ(errores, kErrores);

        // ENVIO_T: one row per table named in the shipped env747.txt.
        std::set<std::string> tablasArchivo;
        // Reads the shipped file the way the installer is expected to: stop at the first blank
        // line and take the trimmed second '|' field as the table name. For "01|CAB|HCAB|..."
        // desde is 3 and the name is CAB.
        for (const auto& linea : LegacyText::splitLines(fileText(carpeta.env747()))) {
            if (LegacyText::Trim(linea).empty()) break;
            const auto desde = linea.find('|') + 1;
            tablasArchivo.insert(LegacyText::Trim(linea.substr(desde, linea.find('|', desde) - desde)));
        }
        std::set<std::string> tablasEnvio;
        Statement t = db.prepare("SELECT tabla_o FROM ENVIO_T WHERE formulario = '0747'");
        while (t.step()) EXPECT_TRUE(tablasEnvio.insert(t.text(0)).second);
        EXPECT_EQ(tablasEnvio, tablasArchivo);
        // Keeps an empty file from making both sets equal trivially.
        EXPECT_FALSE(tablasArchivo.empty());
    }

    SampleIntegratorFolder carpeta;
    ScriptedMessageService mensajes;
    // Steps that the latest corre reported as failed.
    std::vector<std::string> fallidos;
};

TEST_F(InstaladorTest, TwoRunsOnAFreshSampleLeaveTheSameTablesAndOneRowPerKey)
{
    // PARAM rows of the sample before any run. Each run must leave exactly kParam.size() more,
    // including the second run, so rows are not added again.
    std::int64_t filasParamAntes = *carpeta.open().queryInt("SELECT count(*) FROM PARAM");
    for (int corrida = 1; corrida <= 2; ++corrida) {
        SCOPED_TRACE("run " + std::to_string(corrida));
        EXPECT_EQ(corre(), Instalador::kExito);
        EXPECT_TRUE(fallidos.empty());
        sinMensajes();
        Database db = carpeta.open();
        verificaTablas(db);
        verificaFilas(db);
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM PARAM"), filasParamAntes + static_cast<int>(kParam.size()));
    }
}

TEST_F(InstaladorTest, ParamRowsFollowTheLayoutsTheReadersUse)
{
    ASSERT_EQ(corre(), Instalador::kExito);
    Database db = carpeta.open();
    auto funcion = [&](const char* numero, const char* argumento) {
        // Funcion of one PARAM row, or an empty text when the row is missing.
        return db.queryText("SELECT Funcion FROM PARAM WHERE Numero = ? AND Argumento = ?", numero, argumento)
            .value_or("");
    };
    using LegacyText::Mid;
    using LegacyText::Trim;

    const std::string dni = funcion("044", "1");
    // Mid counts from 1: characters 1 to 30 and 32 to 43 hold the two names, trimmed here.
    EXPECT_EQ(Trim(Mid(dni, 1, 30)), "DOC. NACIONAL DE IDENTIDAD");
    EXPECT_EQ(Trim(Mid(dni, 32, 12)), "DNI");
    EXPECT_EQ(Mid(dni, 46, 2), "08");
    EXPECT_EQ(Mid(dni, 56, 2), "03");
    // Each character from 59 to 103 is checked on its own, so a failure names its position.
    for (long pos = 59; pos <= 103; ++pos)
        EXPECT_EQ(Mid(dni, pos, 1), (pos == 85 || pos == 91 || pos == 101) ? "0" : "1") << pos;
    EXPECT_EQ(Mid(dni, 126, 1), "1");
    EXPECT_EQ(Mid(dni, 128, 1), "5");
    EXPECT_EQ(Mid(dni, 130, 1), "1");

    // Letter rates: the first 87 characters, the last seven of them, trimmed.
    const std::vector<std::pair<const char*, const char*>> tasas{
        {"12004", "0.0499"}, {"22004", "0.01"}, {"32004", "0.10"}, {"42004", "0.30"}, {"52004", "0.30"}};
    // Each rate must come out of both ways of cutting the row: Left then Right, trimmed, and Mid
    // from character 80 with the rate's own length.
    for (const auto& [argumento, tasa] : tasas) {
        const std::string f = funcion("940", argumento);
        EXPECT_EQ(Trim(LegacyText::Right(LegacyText::Left(f, 87), 7)), tasa) << argumento;
        EXPECT_EQ(Mid(f, 80, LegacyText::Len(tasa)), tasa) << argumento;
    }
    // Single fields of other rows, each read at the position and width its reader takes.
    EXPECT_EQ(Trim(Mid(funcion("941", "412004"), 2, 9)), "0.041");
    EXPECT_EQ(Mid(funcion("941", "412004"), 11, 12), "ZORBATEMILOS");
    EXPECT_EQ(Mid(funcion("856", "0747"), 5, 10), "28/03/2012");
    EXPECT_EQ(Mid(funcion("996", "337"), 22, 4), "  10");
}

// An integrator's own 044/1 row with a different text and correl must end up as the module's row,
// while the integrator's other 044 rows, such as 044/6, stay as they were.
TEST_F(InstaladorTest, IntegratorRowsOfTheSameListsAreKeptAndTheDniRowIsOverwritten)
{
    {
        Database db = carpeta.open();
        // 130 zeros, the same length as the module's row, so only the content and correl differ.
        db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('044', '1', ?, '009')",
                   std::string(130, '0'));
    }
    // Read before the run so the test can prove that the run leaves it unchanged.
    const std::string ruc
        = *carpeta.open().queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '6'");
    ASSERT_EQ(corre(), Instalador::kExito);
    Database db = carpeta.open();
    EXPECT_EQ(db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '1'"),
              std::optional<std::string>(kFuncionDni));
    EXPECT_EQ(db.queryText("SELECT Correl_param FROM PARAM WHERE Numero = '044' AND Argumento = '1'"),
              std::optional<std::string>("002"));
    EXPECT_EQ(db.queryText("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = '6'"), ruc);
    // More than one 044 row remains, so the run did not reduce list 044 to its own row.
    EXPECT_GT(db.queryInt("SELECT count(*) FROM PARAM WHERE Numero = '044'"), 1);
}

// ---- detail tables -----------------------------------------------------------------

// Every column of a table's rows by name, ordered by the table's key.
std::vector<std::map<std::string, DbValue>> filas(Database& db, const std::string& tabla, const std::string& orden)
{
    std::vector<std::map<std::string, DbValue>> resultado;
    Statement s = db.prepare("SELECT * FROM " + tabla + " ORDER BY " + orden);
    while (s.step()) {
        std::map<std::string, DbValue> fila;
        // Names are lowercased so that rows of the old and new tables compare by the same keys
        // whatever the case of their declared column names; SELECT * keeps every column, including
        // extra ones.
        for (int i = 0; i < s.columnCount(); ++i) fila[LegacyText::LCase(s.columnName(i))] = s.value(i);
        resultado.push_back(std::move(fila));
    }
    return resultado;
}

// Checks that the new table holds exactly the old table's rows, each with its old values
// by column name, mto_ret3ra_NE empty and the control number computed over the new row;
// answers how many rows there are.
std::size_t verificaMigracion(Database& db, bool historica)
{
    const std::string nueva = historica ? "HF747ZORBATE2" : "F747ZORBATE2";
    const std::string vieja = historica ? "HF747ZORBATEM" : "F747ZORBATEM";
    // Both tables are sorted by the same columns, so that row i of one is the same record as row i
    // of the other; the historic order adds correl.
    const std::string orden = historica ? "doc_id_d, periodo, correl, tip_retencion, tip_persona, tip_doc_r, num_doc_r"
                                        : "doc_id_d, periodo, tip_retencion, tip_persona, tip_doc_r, num_doc_r";
    SCOPED_TRACE(nueva);
    const auto viejas = filas(db, vieja, orden);
    const auto nuevas = filas(db, nueva, orden);
    // The counts must match; the loop compares only up to the shorter list, so a mismatch never
    // indexes past the end.
    EXPECT_EQ(nuevas.size(), viejas.size());
    const auto columnas = db.columns(nueva);
    for (std::size_t i = 0; i < std::min(nuevas.size(), viejas.size()); ++i) {
        // Every old column must be present in the new row with the same value; at() throws if the
        // migration lost a column, which fails the test.
        for (const auto& [columna, valor] : viejas[i]) {
            // cnumero is recomputed, so an old value such as '999999' is not expected to carry
            // over.
            if (columna == "cnumero") continue;
            EXPECT_EQ(nuevas[i].at(columna), valor) << columna;
        }
        // The new row's mto_ret3ra_NE must hold the empty text, not NULL.
        EXPECT_EQ(nuevas[i].at("mto_ret3ra_ne"), DbValue(std::string()));
        std::vector<DbValue> valores;
        // Values in the new table's column order, the same order as the column list given to
        // CalculaCNumero.
        for (const auto& c : columnas) valores.push_back(nuevas[i].at(LegacyText::LCase(c.name)));
        // The stored control number must equal the one computed from the migrated row itself.
        EXPECT_EQ(nuevas[i].at("cnumero"), DbValue(CalculaCNumero(columnas, valores, 9)));
    }
    return nuevas.size();
}

// Two old rows for the same declarant, period and form, told apart by tip_retencion 1 and 8. The
// first is a person with two amounts and a stored cnumero of 999999. The second is a company whose
// name has non-ASCII letters, with NULL, empty and numeric texts among its amounts.
void insertaViejas(Database& db, const std::string& tabla, bool historica)
{
    const std::string correl = historica ? "'001', " : "";
    const std::string cols = historica ? "correl, " : "";
    const std::string sql = "INSERT INTO " + tabla + " (tip_doc_d, doc_id_d, periodo, formulario, " + cols
                            + "tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, "
                              "des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, "
                              "mto_retencion_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_RE, "
                              "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR, cnumero) VALUES ";
    // For the historic table, correl is placed right after formulario, matching the column list.
    db.exec(sql + "(6, '20501234011', '2009', '0747', " + correl
            + "1, '1', 1, '41237785', 1, ' ', 'QUISPE', 'MAMANI', 'ROSA', '1000.00', '150.00', NULL, NULL, NULL, "
              "NULL, NULL, NULL, NULL, NULL, NULL, NULL, '999999')");
    db.exec(sql + "(6, '20501234011', '2009', '0747', " + correl
            + "8, '0', 0, '00000001', 0, 'ÑANDÚ HOLDINGS LTD', ' ', ' ', ' ', NULL, NULL, NULL, NULL, '12.50', "
              "'0', '', '7', '8', '9', '10', '11', '000000')");
}

TEST_F(InstaladorTest, PreviousGenerationRowsAreMigratedOnceWithAFreshControlNumber)
{
    {
        Database db = carpeta.open();
        insertaViejas(db, "F747ZORBATEM", false);
        insertaViejas(db, "HF747ZORBATEM", true);
    }
    ASSERT_EQ(corre(), Instalador::kExito);
    sinMensajes();

    Database db = carpeta.open();
    EXPECT_EQ(verificaMigracion(db, false), 2u);
    EXPECT_EQ(verificaMigracion(db, true), 2u);
    // The historic table keeps each row's correl.
    EXPECT_EQ(db.queryText("SELECT correl FROM HF747ZORBATE2 LIMIT 1"), std::optional<std::string>("001"));

    // A second run finds the tables and copies nothing again, whatever the old table
    // holds by then.
    db.execute("DELETE FROM F747ZORBATEM WHERE tip_retencion = 8");
    db.execute("UPDATE F747ZORBATEM SET num_doc_r = '99999999'");
    ASSERT_EQ(corre(), Instalador::kExito);
    // Still 2 rows, although the old table now holds only one: nothing is copied into a table that
    // already exists.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 2);
    // The renumbered old rows never reach it.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE num_doc_r = '99999999'"), 0);
}

TEST_F(InstaladorTest, OnlyTheMissingTableIsCreatedAndAnExistingOneIsLeftAlone)
{
    ASSERT_EQ(corre(), Instalador::kExito);
    {
        Database db = carpeta.open();
        db.exec("DROP TABLE HF747ZORBATE2");
        insertaViejas(db, "F747ZORBATEM", false);
        insertaViejas(db, "HF747ZORBATEM", true);
    }
    ASSERT_EQ(corre(), Instalador::kExito);
    Database db = carpeta.open();
    // F747ZORBATE2 already existed and stays empty, while the recreated HF747ZORBATE2 receives
    // both old rows.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM HF747ZORBATE2"), 2);
}

TEST_F(InstaladorTest, TheTablesRefuseWhatTheirColumnsCannotHoldAndAcceptEmptyTexts)
{
    ASSERT_EQ(corre(), Instalador::kExito);
    Database db = carpeta.open();
    // Five bound values: tip_doc_d, num_doc_r, tip_renta, des_razon and mto_pagado. Each refused
    // case below changes one of them.
    const std::string inserta = "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                                "tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, mto_pagado) "
                                "VALUES (?, '20501234011', '2010', '0747', 1, '1', 1, ?, ?, ?, ?)";
    // The 17 name and amount columns take the empty text.
    {
        std::string sql = "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                          "tip_persona, tip_doc_r, num_doc_r, tip_renta";
        for (const auto& c : kColumnasVacias) sql += ", " + c;
        sql += ") VALUES (6, '20501234011', '2010', '0747', 1, '1', 1, '00000001', 0";
        // One empty text per listed column, so that the VALUES count matches the column list.
        for (std::size_t i = 0; i < kColumnasVacias.size(); ++i) sql += ", ''";
        EXPECT_NO_THROW(db.exec(sql + ")"));
    }
    // The upper limits pass: byte 255, exactly 40 characters in des_razon and 15 in mto_pagado,
    // with tip_renta bound as the text "0".
    EXPECT_NO_THROW(db.execute(inserta, 255, "00000002", "0", std::string(40, 'A'), std::string(15, '9')));
    EXPECT_NO_THROW(db.execute(inserta, 6, "00000003", "6", LegacyText::String(40, U'Ñ'), "1"))
        << "widths count characters";
    // The text "6" bound to the BYTE column tip_renta is stored as an integer.
    EXPECT_EQ(db.queryText("SELECT typeof(tip_renta) FROM F747ZORBATE2 WHERE num_doc_r = '00000003'"),
              std::optional<std::string>("integer"));

    struct Caso {
        const char* que;
        DbValue tipDoc;
        std::string numDoc;
        DbValue tipRenta;
        std::string razon;
        std::string monto;
    };
    // Each case breaks one rule and must throw DbError: the byte range 0 to 255, whole numbers
    // only, no text in a byte column, and the widths 40 and 15 on name, amount and key columns.
    const std::vector<Caso> rechazados{
        {"byte over 255", std::int64_t{256}, "10", std::int64_t{0}, " ", "1"},
        {"negative byte", std::int64_t{-1}, "11", std::int64_t{0}, " ", "1"},
        {"fraction in a byte", std::int64_t{6}, "12", 1.5, " ", "1"},
        {"text in a byte", std::int64_t{6}, "13", std::string("uno"), " ", "1"},
        {"41 characters in Text(40)", std::int64_t{6}, "14", std::int64_t{0}, std::string(41, 'A'), "1"},
        {"16 characters in Text(15)", std::int64_t{6}, "15", std::int64_t{0}, " ", std::string(16, '9')},
        {"16 characters in the key", std::int64_t{6}, "1234567890123456", std::int64_t{0}, " ", "1"},
    };
    for (const auto& caso : rechazados) {
        SCOPED_TRACE(caso.que);
        EXPECT_THROW(db.execute(inserta, caso.tipDoc, caso.numDoc, caso.tipRenta, caso.razon, caso.monto), DbError);
    }
    // correl is TEXT(3), so "0001" is refused.
    EXPECT_THROW(db.exec("INSERT INTO HF747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, correl, tip_retencion, "
                         "tip_persona, tip_doc_r, num_doc_r, tip_renta) "
                         "VALUES (6, '20501234011', '2010', '0747', '0001', 1, '1', 1, '1', 0)"),
                 DbError);
    EXPECT_THROW(db.exec("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                         "tip_persona, tip_doc_r, num_doc_r) VALUES (6, '20501234011', '2010', '0747', 1, '1', 1, '1')"),
                 DbError)
        << "a key column without value";
    // Only the three accepted inserts remain; none of the refused ones left a row.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 3);
}

TEST_F(InstaladorTest, AnOldValueTooLongForItsColumnIsRefusedWithAMessageAndTheTableAndItsKeyStay)
{
    {
        Database db = carpeta.open();
        insertaViejas(db, "F747ZORBATEM", false);
        insertaViejas(db, "HF747ZORBATEM", true);
        // 41 characters, one more than Text(40), in the row with tip_retencion 8, so that row
        // cannot be copied.
        db.execute("UPDATE F747ZORBATEM SET des_razon = ? WHERE tip_retencion = 8", std::string(41, 'X'));
    }
    // The error box and the closing box.
    mensajes.expect(std::nullopt).expect(std::nullopt);
    EXPECT_EQ(corre(), Instalador::kPasoFallido);
    sinMensajes();
    ASSERT_EQ(mensajes.shown().size(), 2u);
    const MessageBoxRequest& error = mensajes.shown()[0];
    EXPECT_EQ(error.icon, MsgIcon::Critical);
    // The box names the column, the length found, the declared width, and the old row by its key
    // values.
    EXPECT_NE(error.text.find("des_razon"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("41 caracteres"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("Text(40)"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("F747ZORBATEM (doc_id_d \"20501234011\", periodo \"2009\", tip_retencion 8"),
              std::string::npos)
        << error.text;
    // The closing box names the step with the same text that pasteds into fallidos.
    EXPECT_NE(mensajes.shown()[1].text.find("las filas de F747ZORBATEM en F747ZORBATE2"), std::string::npos);
    ASSERT_EQ(fallidos.size(), 1u);
    EXPECT_TRUE(fallidos[0].starts_with("las filas de F747ZORBATEM en F747ZORBATE2")) << fallidos[0];
    {
        // The table and its key stay, without any of the old rows: the copy is all or nothing.
        Database db = carpeta.open();
        verificaTablas(db);
        // Neither old row reached F747ZORBATE2, not even the valid one, while the historic table
        // was copied in full.
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 0);
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM HF747ZORBATE2"), 2);
        // Meanwhile a declaration is saved with the key of the first old row.
        db.exec("INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, "
                "tip_doc_r, num_doc_r, tip_renta, mto_pagado) "
                "VALUES (6, '20501234011', '2009', '0747', 1, '1', 1, '41237785', 1, '5.00')");
    }
    // Every later run tries the copy again and says what blocks it, until the old table
    // is mended.
    mensajes.clear();
    mensajes.expect(std::nullopt).expect(std::nullopt);
    EXPECT_EQ(corre(), Instalador::kPasoFallido);
    sinMensajes();
    ASSERT_EQ(mensajes.shown().size(), 2u);
    // This time the first old row collides with the saved declaration, and the box names the row,
    // its key values and the constraint.
    EXPECT_NE(mensajes.shown()[0].text.find("La fila 1 de F747ZORBATEM (doc_id_d \"20501234011\", periodo \"2009\", "
                                            "tip_retencion 1, num_doc_r \"41237785\") no se puede copiar a "
                                            "F747ZORBATE2: la tabla ya tiene una fila con la misma clave "
                                            "(PK_F747ZORBATE2)."),
              std::string::npos)
        << mensajes.shown()[0].text;
    ASSERT_EQ(fallidos.size(), 1u);
    EXPECT_TRUE(fallidos[0].starts_with("las filas de F747ZORBATEM en F747ZORBATE2")) << fallidos[0];
    {
        Database db = carpeta.open();
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 1) << "the saved row stays, alone";
        db.exec("DELETE FROM F747ZORBATE2");
        // Removing the saved row and cutting the value to exactly 40 characters lets the copy
        // through.
        db.execute("UPDATE F747ZORBATEM SET des_razon = ? WHERE tip_retencion = 8", std::string(40, 'X'));
    }
    // The run after the mend copies them, and the one after it copies nothing again.
    for (int corrida = 1; corrida <= 2; ++corrida) {
        mensajes.clear();
        EXPECT_EQ(corre(), Instalador::kExito);
        sinMensajes();
        Database db = carpeta.open();
        EXPECT_EQ(verificaMigracion(db, false), 2u);
        EXPECT_EQ(verificaMigracion(db, true), 2u);
        // No x0747_copia_pendiente table is left behind after a finished copy.
        EXPECT_FALSE(db.tableExists("x0747_copia_pendiente"));
    }
}

TEST_F(InstaladorTest, OldValuesThatAreNotBytesAreRefusedByName)
{
    struct Caso {
        const char* cambio;
        const char* esperado;
    };
    // Each case spoils the old table in one way: an out-of-range byte, text in a byte column, a
    // fraction, or a missing column. The first box must name the column or say what the value
    // should be.
    const std::vector<Caso> casos{
        {"UPDATE F747ZORBATEM SET tip_renta = 300", "tip_renta"},
        {"UPDATE F747ZORBATEM SET tip_doc_r = 'A'", "no es un número entero de 0 a 255"},
        {"UPDATE F747ZORBATEM SET tip_doc_r = 1.5", "tip_doc_r"},
        {"ALTER TABLE F747ZORBATEM DROP COLUMN des_nombres", "des_nombres"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cambio);
        // A fresh folder for each case, so each run sees only its own defect.
        SampleIntegratorFolder otra;
        {
            Database db = otra.open();
            insertaViejas(db, "F747ZORBATEM", false);
            db.exec(caso.cambio);
        }
        const auto cajas = cajasDeUnaCorridaFallida(otra);
        ASSERT_EQ(cajas.size(), 2u);
        EXPECT_NE(cajas[0].text.find(caso.esperado), std::string::npos) << cajas[0].text;
        Database db = otra.open();
        // The table is created even though its copy failed, and it stays empty.
        EXPECT_TRUE(db.tableExists("F747ZORBATE2")) << "the table and its key stay";
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 0);
    }
}

TEST_F(InstaladorTest, TheLegacySampleRowsMigrateWithEmptyNonBusinessIncomeAndTheirControlNumber)
{
    // Uses the sample's own previous-generation rows rather than insertaViejas; each table must
    // receive at least one row.
    carpeta.loadLegacyDetail();
    ASSERT_EQ(corre(), Instalador::kExito);
    sinMensajes();
    Database db = carpeta.open();
    EXPECT_GT(verificaMigracion(db, false), 0u);
    EXPECT_GT(verificaMigracion(db, true), 0u);
}

// ---- interrupted runs ------------------------------------------------------------------

// Ends a run at the moment it is thrown, as a killed program ends there: nothing after it
// runs and what was not committed is undone.
struct RunEndsHere {};

// Old rows in both previous-generation tables; with `refusedBefore`, a first run refused a
// bad row of each and the old tables were mended since.
void preparaFilasViejas(const SampleIntegratorFolder& carpeta, bool refusedBefore)
{
    {
        Database db = carpeta.open();
        insertaViejas(db, "F747ZORBATEM", false);
        insertaViejas(db, "HF747ZORBATEM", true);
        // Without refusedBefore, the folder keeps the old rows and no run has been made yet.
        if (!refusedBefore) return;
        // One character too many in the row with tip_retencion 8 of each old table makes the first
        // run refuse both copies.
        for (const char* tabla : {"F747ZORBATEM", "HF747ZORBATEM"})
            db.execute("UPDATE " + std::string(tabla) + " SET des_razon = ? WHERE tip_retencion = 8",
                       std::string(41, 'X'));
    }
    ScriptedMessageService m;
    // Three boxes: one for each refused copy and the closing box.
    m.expect(std::nullopt).expect(std::nullopt).expect(std::nullopt);
    ASSERT_EQ(Instalador(carpeta.ini(), m).Main(), Instalador::kPasoFallido);
    Database db = carpeta.open();
    // Shortened so that the next run can copy the rows.
    for (const char* tabla : {"F747ZORBATEM", "HF747ZORBATEM"})
        db.execute("UPDATE " + std::string(tabla) + " SET des_razon = 'MENDED' WHERE tip_retencion = 8");
}

TEST(InstaladorInterrupted, ARunEndedAtAnyMomentIsFinishedByTheNextWithEveryOldRowCopiedOnce)
{
    for (bool refusedBefore : {false, true}) {
        SCOPED_TRACE(refusedBefore ? "copies refused by a run before, old tables mended since" : "first install");
        SampleIntegratorFolder carpeta;
        preparaFilasViejas(carpeta, refusedBefore);
        // Snapshot before any full run; each cut run starts from a copy of it.
        const std::filesystem::path inicial = carpeta.root() / "inicial.db";
        std::filesystem::copy_file(carpeta.databaseFile(), inicial);

        std::vector<std::string> momentos;
        {
            ScriptedMessageService m;
            // A full run whose hook only records each moment the installer reports, giving the
            // list of places to cut.
            Instalador instalador(carpeta.ini(), m, Database::kBusyTimeoutMs,
                                  [&](const std::string& momento) { momentos.push_back(momento); });
            ASSERT_EQ(instalador.Main(), Instalador::kExito);
        }
        // Among them the one after each table step and the one inside it, between the
        // table and its old rows.
        for (const std::string tabla : {" F747ZORBATE2", " HF747ZORBATE2"})
            EXPECT_GE(std::ranges::count_if(momentos, [&](const std::string& m) { return m.ends_with(tabla); }), 2)
                << tabla << " in " << ::testing::PrintToString(momentos);

        for (const std::string& fin : momentos) {
            // The steps before the tables were cut at every boundary in the first install.
            if (refusedBefore && fin.find("F747ZORBATE2") == std::string::npos) continue;
            SCOPED_TRACE("run ended at: " + fin);
            // Restores the snapshot so that every cut starts from the same state.
            std::filesystem::copy_file(inicial, carpeta.databaseFile(),
                                       std::filesystem::copy_options::overwrite_existing);
            ScriptedMessageService cortada;
            // The hook throws at the chosen moment, so Main stops there, as a killed process
            // would.
            Instalador primera(carpeta.ini(), cortada, Database::kBusyTimeoutMs, [&](const std::string& momento) {
                if (momento == fin) throw RunEndsHere{};
            });
            // The exception must leave Main unchanged.
            EXPECT_THROW(primera.Main(), RunEndsHere);

            ScriptedMessageService m;
            // A normal run afterwards must succeed without any box and leave exactly two copied
            // rows in each table, whatever the cut left behind.
            EXPECT_EQ(Instalador(carpeta.ini(), m).Main(), Instalador::kExito);
            EXPECT_TRUE(m.shown().empty()) << m.shown().front().text;
            Database db = carpeta.open();
            EXPECT_EQ(verificaMigracion(db, false), 2u);
            EXPECT_EQ(verificaMigracion(db, true), 2u);
        }
    }
}

// ---- send layout ---------------------------------------------------------------------

TEST_F(InstaladorTest, SendLayoutLinesFollowTheFileRules)
{
    // Lines that test the parser: a non-numeric first field, padded fields and text after the last
    // one; apostrophes in names, an empty field, padded and signed numbers; a second line for CAB;
    // then a blank line followed by one more line.
    carpeta.writeEnv747("xx| CAB |HCAB |  0747CAB |1|1|1|2|4|3|11|0|0| anything after\r\n"
                        "01|O'HIGGINS|D'ARCY||0| 255 |0|2.5|4|3|0|0|-1|\r\n"
                        "02|CAB|HCAB2|0747CAB2|2|0|1|2|4|3|12|0|0|\r\n"
                        "   \r\n"
                        "03|DET|HDET|0747DET|2|1|1|2|4|3|0|0|0|\r\n");
    {
        Database db = carpeta.open();
        // A stale 0747 row and a row of another form: the run must drop the first and keep the
        // second.
        db.exec("INSERT INTO ENVIO_T (formulario, tabla_o, tabla_d) VALUES ('0747', 'VIEJA', 'X'), "
                "('0746', 'CAB', 'HCAB')");
    }
    ASSERT_EQ(corre(), Instalador::kExito);
    sinMensajes();
    Database db = carpeta.open();
    Statement s = db.prepare("SELECT tabla_o, tabla_d, tabla_ext, indice, obliga, c_tip_doc_d, c_doc_id_d, c_semana, "
                             "c_estado FROM ENVIO_T WHERE formulario = '0747' ORDER BY tabla_o");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "CAB");
    EXPECT_EQ(s.text(1), "HCAB2") << "a later line for the same table wins";
    EXPECT_EQ(s.text(2), "0747CAB2");
    EXPECT_EQ(s.getInt(3), 2);
    EXPECT_EQ(s.getInt(4), 0);
    EXPECT_EQ(s.getDouble(8), 12.0);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "O'HIGGINS");
    EXPECT_EQ(s.text(1), "D'ARCY");
    EXPECT_EQ(s.getText(2), std::optional<std::string>("")) << "an empty field is an empty text";
    // The padding around " 255 " is dropped.
    EXPECT_EQ(s.getInt(4), 255);
    EXPECT_EQ(s.getDouble(6), 2.5);
    EXPECT_EQ(s.getDouble(7), -1.0);
    EXPECT_FALSE(s.step()) << "the blank line ends the file; the old row of the form is gone";
    // Rows of another form are left alone.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM ENVIO_T WHERE formulario = '0746'"), 1);
}

TEST_F(InstaladorTest, ABrokenSendLayoutFileLeavesThePreviousRowsAndFailsTheRun)
{
    ASSERT_EQ(corre(), Instalador::kExito);
    std::vector<std::map<std::string, DbValue>> antes;
    {
        Database db = carpeta.open();
        // ENVIO_T as the good run left it; every broken file must leave it the same.
        antes = filas(db, "ENVIO_T", "tabla_o");
    }

    struct Caso {
        std::string contenido;
        const char* esperado;
    };
    // Each file breaks one rule: a line one field short, a byte value of 256, a decimal comma, an
    // empty numeric field, a 31-character table name, no lines at all, and a blank first line,
    // which ends the file before any row.
    const std::vector<Caso> casos{
        {"01|CAB|HCAB|0747CAB|1|1|1|2|4|3|11|0|0|\r\n02|DET|HDET|0747DET|2|1|1|2|4|3|0|0|\r\n", "La línea 2"},
        {"01|CAB|HCAB|0747CAB|256|1|1|2|4|3|11|0|0|\r\n", "el campo 5"},
        {"01|CAB|HCAB|0747CAB|1|1|1|2,5|4|3|11|0|0|\r\n", "el campo 8"},
        {"01|CAB|HCAB|0747CAB|1|1|1||4|3|11|0|0|\r\n", "el campo 8"},
        {std::string("01|") + std::string(31, 'T') + "|HCAB|0747CAB|1|1|1|2|4|3|11|0|0|\r\n", "Error Número"},
        {"", "no tiene ninguna línea"},
        {"   \r\n01|CAB|HCAB|0747CAB|1|1|1|2|4|3|11|0|0|\r\n", "no tiene ninguna línea"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.contenido);
        carpeta.writeEnv747(caso.contenido);
        mensajes.clear();
        mensajes.expect(std::nullopt).expect(std::nullopt);
        EXPECT_EQ(corre(), Instalador::kPasoFallido);
        sinMensajes();
        ASSERT_EQ(mensajes.shown().size(), 2u);
        EXPECT_NE(mensajes.shown()[0].text.find(caso.esperado), std::string::npos) << mensajes.shown()[0].text;
        // Only the send layout step fails each time.
        EXPECT_EQ(fallidos, std::vector<std::string>{"el formato de envío (ENVIO_T)"});
        Database db = carpeta.open();
        EXPECT_EQ(filas(db, "ENVIO_T", "tabla_o"), antes);
        EXPECT_TRUE(db.tableExists("F747ZORBATE2")) << "the other steps still run";
    }

    // A missing file fails the run the same way, with its own message.
    std::filesystem::remove(carpeta.env747());
    mensajes.clear();
    mensajes.expect(std::nullopt).expect(std::nullopt);
    EXPECT_EQ(corre(), Instalador::kPasoFallido);
    ASSERT_FALSE(mensajes.shown().empty());
    EXPECT_NE(mensajes.shown()[0].text.find("No se encontró el archivo"), std::string::npos);
}

TEST_F(InstaladorTest, TheSendLayoutFileIsFoundWhateverTheCaseOfItsFolder)
{
    // With tmp renamed to TMP, the run still finds env747.txt and loads its three table rows.
    std::filesystem::rename(carpeta.env747().parent_path(), carpeta.env747().parent_path().parent_path() / "TMP");
    EXPECT_EQ(corre(), Instalador::kExito);
    sinMensajes();
    EXPECT_EQ(carpeta.open().queryInt("SELECT count(*) FROM ENVIO_T WHERE formulario = '0747'"), 3);
}

// ---- failures ------------------------------------------------------------------------

TEST_F(InstaladorTest, AFailingStepIsRolledBackReportedAndTheOthersStillRun)
{
    {
        Database db = carpeta.open();
        // An old 0853 text and a trigger that refuses only code 0302, so the ERROR step fails
        // partway through.
        db.exec("INSERT INTO ERROR (CodError, DescError) VALUES ('0853', 'texto anterior')");
        db.exec("CREATE TRIGGER rechaza BEFORE INSERT ON ERROR WHEN NEW.CodError = '0302' "
                "BEGIN SELECT RAISE(ABORT, 'codigo rechazado'); END");
    }
    mensajes.expect(std::nullopt).expect(std::nullopt);
    EXPECT_EQ(corre(), Instalador::kPasoFallido);
    sinMensajes();
    ASSERT_EQ(mensajes.shown().size(), 2u);
    const auto& error = mensajes.shown()[0];
    // The box has a fixed title and the installer's own wording; the trigger's text must not
    // appear in it.
    EXPECT_EQ(error.title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(error.icon, MsgIcon::Critical);
    EXPECT_TRUE(error.text.starts_with("Error Número : ")) << error.text;
    EXPECT_NE(error.text.find("La base de datos no admite uno de los valores"), std::string::npos) << error.text;
    EXPECT_EQ(error.text.find("codigo rechazado"), std::string::npos) << "the database's text stays out";
    EXPECT_EQ(mensajes.shown()[1].title, "Mensaje");
    EXPECT_NE(mensajes.shown()[1].text.find("los mensajes de la importación (ERROR)"), std::string::npos);

    Database db = carpeta.open();
    // The whole ERROR step is rolled back: 0853 keeps its old text and none of the other codes is
    // written.
    EXPECT_EQ(db.queryText("SELECT DescError FROM ERROR WHERE CodError = '0853'"),
              std::optional<std::string>("texto anterior"));
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM ERROR WHERE CodError IN ('0854', '0855', '0856', '0323')"), 0);
    // The other steps still ran: the six 941 rows, all eight reports and both tables.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM PARAM WHERE Numero = '941' AND substr(Argumento, 3) = '2004'"), 6);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM REPORTES"), 8);
    EXPECT_TRUE(db.tableExists("F747ZORBATE2"));
    EXPECT_TRUE(db.tableExists("HF747ZORBATE2"));
}

// A step refused by a rule of one column of the integrator's table (a CHECK narrower than
// the module's text, a NOT NULL column the installer does not write): the box names the
// column, for whoever must mend the table, and not the database's own text.
TEST_F(InstaladorTest, AStepRefusedByAColumnsRuleNamesTheColumnInItsBox)
{
    struct Caso {
        const char* regla;
        const char* tabla;
        const char* numero;
        const char* columna;
    };
    // Each case rebuilds ERROR with one rule that the installer's rows break: a 50-character CHECK
    // on the description, or a NOT NULL column the run does not fill. 275 and 1299 are SQLite's
    // extended result codes for a CHECK and a NOT NULL failure.
    const std::vector<Caso> casos{
        {"CHECK",
         "CREATE TABLE ERROR (CodError TEXT(4) NOT NULL PRIMARY KEY, "
         "DescError TEXT(50) CHECK (length(DescError) <= 50))",
         "275", "DescError"},
        {"NOT NULL",
         "CREATE TABLE ERROR (CodError TEXT(4) NOT NULL PRIMARY KEY, DescError TEXT(255), Origen TEXT(10) NOT NULL)",
         "1299", "Origen"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.regla);
        SampleIntegratorFolder otra;
        {
            Database db = otra.open();
            db.exec("DROP TABLE ERROR");
            db.exec(caso.tabla);
        }
        const auto cajas = cajasDeUnaCorridaFallida(otra);
        ASSERT_EQ(cajas.size(), 2u);
        EXPECT_EQ(cajas[0].title, "Error al Ejecutar Sentencia SQL");
        // The whole text is fixed, so none of the database's wording can slip into it.
        EXPECT_EQ(cajas[0].text, std::string("Error Número : ") + caso.numero
                                     + "\nNo se pudo grabar el valor de la columna " + caso.columna
                                     + ".\nLa base de datos no admite su valor: es demasiado largo o no es "
                                       "válido.\nCorrija el valor e intente nuevamente.");
        EXPECT_NE(cajas[1].text.find("los mensajes de la importación (ERROR)"), std::string::npos) << cajas[1].text;
    }
}

// ---- settings and connection -----------------------------------------------------------

TEST(InstaladorSysPath, TerminatorAndSeparatorRules)
{
    // The value is trimmed and backslashes become slashes. A path without a trailing separator
    // gets one, and a path ending in two or more loses exactly one, so "/opt/zel///" gives
    // "/opt/zel//". A blank value stays empty.
    const std::vector<std::pair<std::string, std::string>> casos{
        {"/opt/zel/", "/opt/zel/"},
        {"   /opt/zel/  ", "/opt/zel/"},
        {"/opt/zel//", "/opt/zel/"},
        {"/opt/zel///", "/opt/zel//"},
        {"/opt/zel", "/opt/zel/"},
        {"C:\\ZEL\\\\", "C:/ZEL/"},
        {"", ""},
        {"    ", ""},
    };
    TempDir dir;
    const IniFile ini(dir / "QV000.INI");
    for (const auto& [valor, esperado] : casos) {
        ASSERT_TRUE(ini.write("Options", "SysPath", valor));
        EXPECT_EQ(Instalador::LeeSysPath(ini), esperado) << '"' << valor << '"';
    }
    // A missing INI file reads as an empty path.
    EXPECT_EQ(Instalador::LeeSysPath(IniFile(dir / "MISSING.INI")), "");
}

TEST_F(InstaladorTest, WithoutSysPathOnlyTheInstallMessageIsShown)
{
    // A blank SysPath counts as missing once trimmed.
    carpeta.setOption("SysPath", "  ");
    // Exactly this box, trailing space included; nothing is written to the database.
    mensajes.expectBox({"Debe instalar primero el ZEL ", "Mensaje", MsgIcon::Information, MsgButtons::OK, 1});
    EXPECT_EQ(corre(), Instalador::kSinConfiguracion);
    sinMensajes();
    EXPECT_FALSE(carpeta.open().tableExists("F747ZORBATE2"));
    EXPECT_EQ(carpeta.open().queryInt("SELECT count(*) FROM REPORTES"), 0);
}

TEST_F(InstaladorTest, ADatabaseThatCannotBeFoundEndsTheRunWithTheConnectionBox)
{
    // Both an empty name and a name with no file behind it.
    for (const std::string& dbName : {std::string(), std::string("OTRA.db")}) {
        SCOPED_TRACE(dbName);
        carpeta.setOption("DBName", dbName);
        mensajes.clear();
        mensajes.expect(std::nullopt);
        EXPECT_EQ(corre(), Instalador::kSinConexion);
        sinMensajes();
        ASSERT_EQ(mensajes.shown().size(), 1u);
        EXPECT_EQ(mensajes.shown()[0].title, "Error de Conección");
        EXPECT_EQ(mensajes.shown()[0].icon, MsgIcon::None);
        EXPECT_TRUE(mensajes.shown()[0].text.starts_with("No se encontró la base de datos "));
        EXPECT_TRUE(mensajes.shown()[0].text.ends_with("\n 3024"));
    }
    EXPECT_FALSE(carpeta.open().tableExists("F747ZORBATE2"));
}

TEST_F(InstaladorTest, ALockedDatabaseEndsTheRunWithItsBox)
{
    Database holder = carpeta.open();
    // An exclusive transaction with a pending write holds the lock for the whole run.
    holder.exec("BEGIN EXCLUSIVE");
    holder.exec("UPDATE PARAM SET Funcion = Funcion WHERE Numero = '004'");
    mensajes.expectBox({" 3051- Base de datos esta bloqueda", "Error de Conección", MsgIcon::None, MsgButtons::OK, 1});
    // A 20 ms busy timeout keeps the wait for the lock short.
    Instalador instalador(carpeta.ini(), mensajes, 20);
    EXPECT_EQ(instalador.Main(), Instalador::kSinConexion);
    sinMensajes();
    // The lock is released only after the run, so the check below can open the database.
    holder.exec("ROLLBACK");
    EXPECT_FALSE(carpeta.open().tableExists("F747ZORBATE2"));
}

TEST_F(InstaladorTest, AFileThatIsNotTheIntegratorsDatabaseIsLeftUntouched)
{
    struct Caso {
        const char* que;
        std::string contenido; // "sqlite": a database of another program
        const char* esperado;
    };
    // Three files that are not the integrator's database: an empty one, a plain text one, and a
    // database holding only an unrelated table.
    const std::vector<Caso> casos{
        {"empty file", "", "no es la base de datos del Integrador del ZEL: no tiene las tablas PARAM, REPORTES"},
        {"text file", std::string(200, 'x'), "no es una base de datos o está dañado"},
        {"another database", "sqlite", "no tiene las tablas PARAM, REPORTES, ERROR, ENVIO_T"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        const std::filesystem::path archivo = carpeta.sysPath() / "otra.db";
        std::filesystem::remove(archivo);
        if (caso.contenido == "sqlite")
            Database::create(archivo).exec("CREATE TABLE Clientes (id INTEGER)");
        else
            std::ofstream(archivo, std::ios::binary) << caso.contenido;
        // Read before the run to prove that the run writes nothing into the file.
        const auto antes = fileText(archivo);
        carpeta.setOption("DBName", "otra.db");
        mensajes.clear();
        mensajes.expect(std::nullopt);
        EXPECT_EQ(corre(), Instalador::kSinConexion);
        ASSERT_EQ(mensajes.shown().size(), 1u);
        const auto& box = mensajes.shown()[0];
        EXPECT_EQ(box.title, "Error de Conección");
        EXPECT_TRUE(box.text.starts_with(" 3051- ")) << box.text;
        EXPECT_NE(box.text.find(caso.esperado), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(archivo.string()), std::string::npos) << box.text;
        // It must not be taken for the locked-database box, although both start with 3051.
        EXPECT_EQ(box.text.find("bloqueda"), std::string::npos) << box.text;
        EXPECT_EQ(fileText(archivo), antes) << "nothing is written into it";
    }
}

TEST_F(InstaladorTest, TheDatabaseNameIsFoundWhateverItsCase)
{
    carpeta.setOption("DBName", "ZEL.DB");
    EXPECT_EQ(corre(), Instalador::kExito);
    sinMensajes();
}

} // namespace
