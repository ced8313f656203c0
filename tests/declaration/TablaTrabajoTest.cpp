/*
 * Tests the work table x0747_tmp1 and the code around it: CreaTablas, which builds the table for
 * one connection, the CargaTablaTrabajo bulk loader, the document lookups and register views that
 * read rows back, and the grid layouts paired with each register's field list. The DeclarationTest
 * fixture supplies db with the table already built, and sample, which opens more connections to
 * the same database. Rows for the read-side tests go in through agrega, which is plain SQL, so
 * each function is checked against contents the test chose. The loader tests check saved order,
 * which rows are refused with DbError, and that the connection's settings end as they began.
 */
#include "DeclarationFixture.h"
#include "EntryChecks.h"
#include "GrillasRegistros.h"
#include "LegacyText.h"
#include "TablaTrabajo.h"

#include <gtest/gtest.h>

namespace {

using TablaTrabajoTest = DeclarationTest;

// Writes one row with only the retention type, document type, number and name set, and DES_DOC_R
// as empty text; every other column keeps its default. The four values bind in order to the four
// placeholders.
void agrega(Database& db, int tipRetencion, int tipDoc, const std::string& numero, const std::string& nombre = "X")
{
    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_DOC_R, NUM_DOC_R, NOMBRE_RS, DES_DOC_R) VALUES (?, ?, ?, ?, '')",
               tipRetencion, tipDoc, numero, nombre);
}

// CreaTablas builds the table in the TEMP schema. It replaces any earlier copy on the same
// connection, other connections cannot see it, and a table of the same name in main is left
// untouched.
TEST_F(TablaTrabajoTest, CreatedEmptyForThisConnectionOnly)
{
    agrega(db, 6, 6, "20100066603");
    CreaTablas(db); // a second load starts empty
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM x0747_tmp1"), 0);
    EXPECT_EQ(db.columns("x0747_tmp1").size(), 26u);
    EXPECT_EQ(db.columns("x0747_tmp1")[0].name, "TIP_RETENCION");
    EXPECT_EQ(db.columns("x0747_tmp1")[25].name, "mto_rfe_IR");

    // Another connection to the same database neither sees nor disturbs it.
    Database otra = sample.open();
    EXPECT_FALSE(otra.tableExists("x0747_tmp1"));
    // This row goes into db's fresh table. otra then gets its own table and a row of its own, and
    // db still counts just one row.
    agrega(db, 6, 6, "20100066603");
    CreaTablas(otra);
    agrega(otra, 1, 1, "12345678");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM x0747_tmp1"), 1);

    // A table of that name in the shared database itself is left alone.
    db.exec("CREATE TABLE main.x0747_tmp1 (a)");
    db.exec("INSERT INTO main.x0747_tmp1 VALUES (1)");
    CreaTablas(db);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM main.x0747_tmp1"), 1);
}

// The table's own constraints apply to plain INSERTs. Empty text is accepted in the name columns,
// 256 is out of range for TIP_RETENCION, and 16 characters are too many for NUM_DOC_R.
TEST_F(TablaTrabajoTest, ColumnLimitsAndEmptyTexts)
{
    EXPECT_NO_THROW(db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, DES_PERSONA, NOMBRE_RS) VALUES (1, '', '')"));
    EXPECT_THROW(db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION) VALUES (256)"), DbError);
    EXPECT_THROW(db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, NUM_DOC_R) VALUES (1, '1234567890123456')"), DbError);
}

TEST_F(TablaTrabajoTest, BulkLoadKeepsTheColumnRulesAndRestoresTheConnection)
{
    // Reads the TEMP journal mode and the check-constraint switch as one string, so the state
    // before the load can be compared with the state after the loader is destroyed.
    const auto pragmas = [&] {
        return *db.queryText("PRAGMA temp.journal_mode") + "/" + *db.queryText("PRAGMA ignore_check_constraints");
    };
    const std::string antes = pragmas();
    const std::string nombre20(20, 'N');
    {
        // The loader is bound to this column list. Each row passed to agrega is an array of values
        // in the same order, with DbValue{} standing for NULL.
        CargaTablaTrabajo carga(db, {"NUM_DOC_R", "TIP_RETENCION", "DES_PERSONA", "mto_rfe_IR"});
        // The twenty N's are kept, while twenty N's plus one more letter are refused below, so
        // DES_PERSONA's limit is exactly 20 characters.
        const DbValue filaBuena[] = {std::string("00000001"), std::int64_t{2}, nombre20, DbValue{}};
        carga.agrega(filaBuena);
        // Values beyond a column's rule fail as any other writer's row does.
        const struct {
            const char* caso;
            DbValue numero, retencion, persona;
        } fallan[] = {
            {"text longer than its column", std::string("1234567890123456"), std::int64_t{2}, std::string()},
            {"byte above 255", std::string("1"), std::int64_t{256}, std::string()},
            {"byte below 0", std::string("1"), std::int64_t{-1}, std::string()},
            {"text in a byte column", std::string("1"), std::string("X"), std::string()},
            {"accented text one character too long", std::string("1"), std::int64_t{1}, nombre20 + "Ñ"},
        };
        // Each failing row throws on its own agrega call, so none of them reaches the table or the
        // saved count.
        for (const auto& f : fallan) {
            const DbValue fila[] = {f.numero, f.retencion, f.persona, DbValue{}};
            EXPECT_THROW(carga.agrega(fila), DbError) << f.caso;
        }
        // Rules are counted in characters: 20 accented letters fit, and so does a number
        // as its digits; the load carries on after a refused row.
        const DbValue acentos[] = {std::int64_t{123}, std::int64_t{1}, LegacyText::String(20, U'Ñ'), std::string("7.5")};
        carga.agrega(acentos);
        // vacia writes any rows the loader still holds. guardadas then counts 2, the first good
        // row and the accented row; the five refused rows count for nothing.
        carga.vacia();
        EXPECT_EQ(carga.guardadas(), 2u);
    }
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM x0747_tmp1"), 2);
    // group_concat joins the rows with ';'. length counts characters, so both DES_PERSONA values
    // report 20, and coalesce shows the NULL amount as NULL.
    EXPECT_EQ(db.queryText("SELECT group_concat(NUM_DOC_R || '/' || TIP_RETENCION || '/' || length(DES_PERSONA) || '/' "
                           "|| coalesce(mto_rfe_IR, 'NULL'), ';') FROM x0747_tmp1"),
              "00000001/2/20/NULL;123/1/20/7.5");
    EXPECT_EQ(pragmas(), antes);
    EXPECT_THROW(db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION) VALUES (256)"), DbError);
}

TEST_F(TablaTrabajoTest, BulkLoadKeepsTheOrderAndStopsExactlyAtARowTheEngineRefuses)
{
    // Pads to eight digits: 7 becomes 00000007 and 40 becomes 00000040.
    const auto numero = [](int i) {
        std::string n = std::to_string(i);
        return std::string(8 - n.size(), '0') + n;
    };
    // 40 rows, in groups broken by rows that write other columns (one in 7 without a
    // person, one beyond the rules' reach of the loader: a Byte given as text).
    std::vector<std::array<DbValue, 3>> filas;
    // Row i gets retention 2 when i is a multiple of 3 and 1 otherwise. The exception is row 30,
    // whose retention is the text X. Rows 7, 14, 21 and 28 have no person.
    for (int i = 1; i <= 40; ++i)
        filas.push_back({numero(i), i == 30 ? DbValue{std::string("X")} : DbValue{std::int64_t{i % 3 == 0 ? 2 : 1}},
                         i % 7 == 0 ? DbValue{} : DbValue{std::string("N")}});
    // Runs the loader over the first hasta rows inside a transaction and commits even when a row
    // throws, so whatever was written before the failure stays visible to the checks; the DbError
    // is then rethrown.
    const auto carga = [&](int hasta) {
        Transaction tx(db);
        CargaTablaTrabajo c(db, {"NUM_DOC_R", "TIP_RETENCION", "DES_PERSONA"});
        try {
            for (int i = 0; i < hasta; ++i) c.agrega(filas[static_cast<std::size_t>(i)].data());
            c.vacia();
        } catch (const DbError&) {
            tx.commit();
            throw;
        }
        tx.commit();
        return c.guardadas();
    };
    // Lists the saved rows in rowid order, each as its number without leading zeros followed by N,
    // or by - where DES_PERSONA is NULL, e.g. 6N 7- 8N.
    const auto guardadas = [&] {
        return *db.queryText("SELECT group_concat(CAST(NUM_DOC_R AS INTEGER) || coalesce(DES_PERSONA, '-'), ' ') "
                             "FROM (SELECT * FROM x0747_tmp1 ORDER BY rowid)");
    };
    // Every row, in the order given.
    EXPECT_THROW(carga(40), DbError); // row 30 fails the engine's own check
    std::string esperadas;
    // Builds 1N 2N ... 7- ... 29N: rows 1 to 29 in order, and none from row 30 on.
    for (int i = 1; i < 30; ++i) esperadas += (i > 1 ? " " : "") + std::to_string(i) + (i % 7 == 0 ? "-" : "N");
    EXPECT_EQ(guardadas(), esperadas);

    // A row the engine refuses for a reason of its own, inside a whole group: the rows
    // before it saved, none after it.
    CreaTablas(db);
    db.exec("CREATE TEMP TRIGGER rechaza BEFORE INSERT ON x0747_tmp1 WHEN NEW.NUM_DOC_R = '00000010' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    for (auto& f : filas) f[2] = std::string("N");
    std::size_t antes = 0;
    try {
        carga(29);
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
        antes = static_cast<std::size_t>(*db.queryInt("SELECT count(*) FROM x0747_tmp1"));
    }
    // Rows 1 to 9 were saved before the refusal and the highest number is 9, so nothing after the
    // refused row was written.
    EXPECT_EQ(antes, 9u);
    EXPECT_EQ(db.queryInt("SELECT max(CAST(NUM_DOC_R AS INTEGER)) FROM x0747_tmp1"), 9);
}

// A negative cache_size is in KiB, so -64 * 1024 asks for 64 MiB. The loader raises a smaller TEMP
// cache to that value and keeps a larger one. 100 pages and -2000 become -65536, while 50,000
// pages and -100,000 stay as they are.
TEST_F(TablaTrabajoTest, BulkLoadWidensTheTemporaryCacheAndNeverNarrowsIt)
{
    // Opened inside a transaction, the TEMP schema's cache would read 0 pages.
    EXPECT_EQ(db.queryInt("PRAGMA temp.cache_size"), -64 * 1024);
    Database otra = sample.open();
    // CreaTablas on its own gives a second connection the same cache size.
    CreaTablas(otra);
    EXPECT_EQ(otra.queryInt("PRAGMA temp.cache_size"), -64 * 1024);
    for (const std::int64_t dado : {std::int64_t{100}, std::int64_t{-2000}, std::int64_t{50'000}, std::int64_t{-100'000}}) {
        db.exec("PRAGMA temp.cache_size = " + std::to_string(dado));
        { CargaTablaTrabajo carga(db, {"NUM_DOC_R"}); }
        const bool amplio = dado == 50'000 || dado == -100'000; // 195 MiB and 98 MiB of 4 KiB pages
        EXPECT_EQ(db.queryInt("PRAGMA temp.cache_size"), amplio ? dado : -64 * 1024) << dado;
    }
}

TEST_F(TablaTrabajoTest, DocumentLookupsUseTheIndex)
{
    // Collects the detail column (index 3) of each EXPLAIN QUERY PLAN row, one per line.
    auto plan = [&](const std::string& sql) {
        std::string texto;
        Statement s = db.prepare("EXPLAIN QUERY PLAN " + sql);
        while (s.step()) texto += s.text(3) + "\n";
        return texto;
    };
    // Both the document lookup and the query for the highest numeric number must be answered from
    // the covering index x0747_tmp1_doc alone.
    EXPECT_NE(plan("SELECT 1 FROM x0747_tmp1 WHERE TIP_RETENCION IN (1, 2) AND NUM_DOC_R = '1' AND TIP_DOC_R = 1")
                  .find("USING COVERING INDEX x0747_tmp1_doc"),
              std::string::npos);
    EXPECT_NE(plan("SELECT max(CAST(trim(NUM_DOC_R) AS INTEGER)) FROM x0747_tmp1 WHERE TIP_RETENCION = 2 "
                   "AND trim(NUM_DOC_R) <> '' AND trim(NUM_DOC_R) NOT GLOB '*[^0-9]*'")
                  .find("USING COVERING INDEX x0747_tmp1_doc"),
              std::string::npos);

    // GeneraNumDoc takes the highest numeric NUM_DOC_R among retention type 2 and adds one,
    // keeping eight digits, so 00000007 gives 00000008. The type 7 row holding 00000042 is not
    // counted.
    agrega(db, 2, 0, "00000007");
    agrega(db, 7, 0, "00000042");
    EXPECT_EQ(GeneraNumDoc(db, 2), "00000008");
    // ExisteDocumento matches the register's retention codes, the document type and the number.
    // The type 2 row counts for Segunda with document type 0, but not with type 1 and not for
    // Tercera.
    EXPECT_TRUE(ExisteDocumento(db, Registro::Segunda, 0, "00000007"));
    EXPECT_FALSE(ExisteDocumento(db, Registro::Segunda, 1, "00000007"));
    EXPECT_FALSE(ExisteDocumento(db, Registro::Tercera, 0, "00000007"));
    const auto id = *db.queryInt("SELECT rowid FROM x0747_tmp1 WHERE NUM_DOC_R = '00000007'");
    // Passing a row's own rowid leaves that row out of the search, so the row being edited does
    // not find itself.
    EXPECT_FALSE(ExisteDocumento(db, Registro::Segunda, 0, "00000007", id));
}

TEST_F(TablaTrabajoTest, RegisterViewsInTheOrderRowsWereAdded)
{
    // Three Tercera rows (retention 7, 6, 7) are added out of name order and number order, with a
    // Segunda row between them.
    agrega(db, 7, 0, "00000002", "ZETA");
    agrega(db, 1, 1, "12345678", "OTRO REGISTRO");
    agrega(db, 6, 6, "20100066603", "ALFA");
    agrega(db, 7, 0, "00000001", "BETA");

    const auto vista = Get_Fields_Tercera(db);
    ASSERT_EQ(vista.filas.size(), 3u);
    EXPECT_EQ(vista.etiquetaConteo, "3 registro(s)");
    const auto& campos = CamposRegistro(Registro::Tercera);
    // Each view row carries one value beyond the register's fields. Column 2 holds the number and
    // column 3 the name, and ZETA, ALFA, BETA come back in insertion order.
    ASSERT_EQ(vista.filas[0].size(), campos.size() + 1);
    EXPECT_EQ(std::get<std::string>(vista.filas[0][3]), "ZETA");
    EXPECT_EQ(std::get<std::string>(vista.filas[1][3]), "ALFA");
    EXPECT_EQ(std::get<std::string>(vista.filas[2][2]), "00000001");

    EXPECT_EQ(Get_Fields_Segunda(db).filas.size(), 1u);
    EXPECT_EQ(Get_fields_DIV(db).etiquetaConteo, "0 registro(s)");
    // Segunda's one row and Tercera's three lead the counts; the other two registers are empty.
    EXPECT_EQ(CuentaRegistros(db), (std::array<int, 4>{1, 3, 0, 0}));

    // Deleting by identity removes the selected row, not another one with the same document.
    agrega(db, 7, 0, "00000001", "GAMMA");
    const auto antes = Get_Fields_Tercera(db);
    ASSERT_EQ(antes.filas.size(), 4u);
    // GAMMA repeats BETA's document. Deleting by the fourth row's identity removes GAMMA and
    // leaves BETA last. The same identity then matches nothing, and the call returns false.
    EXPECT_TRUE(EliminaFilaRegistro(db, antes.identidad(3)));
    const auto despues = Get_Fields_Tercera(db);
    ASSERT_EQ(despues.filas.size(), 3u);
    EXPECT_EQ(std::get<std::string>(despues.filas[2][3]), "BETA");
    EXPECT_FALSE(EliminaFilaRegistro(db, antes.identidad(3)));
}

TEST(TablaTrabajo, CountLabel)
{
    // Thousands are grouped with commas: 1250 becomes 1,250.
    EXPECT_EQ(EtiquetaConteo(0), "0 registro(s)");
    EXPECT_EQ(EtiquetaConteo(999), "999 registro(s)");
    EXPECT_EQ(EtiquetaConteo(1250), "1,250 registro(s)");
}

TEST(GrillasRegistros, LayoutsFollowTheGridIndices)
{
    // For each register, the case gives its column count and the two retention codes that its
    // Domiciliado column shows as SI and NO.
    struct Case {
        Registro registro;
        std::size_t columnas;
        const char* si;
        const char* no;
    };
    for (const auto& c : {Case{Registro::Segunda, 14, "1", "2"}, Case{Registro::Tercera, 14, "6", "7"},
                          Case{Registro::Dividendos, 12, "4", "5"}, Case{Registro::NoDomiciliados, 17, "8", "9"}}) {
        const auto& layout = LayoutGrilla(c.registro);
        ASSERT_EQ(layout.size(), c.columnas);
        const auto& campos = CamposRegistro(c.registro);
        // Each column's fuente indexes the register's field list and must name the same field,
        // ignoring case. A column is hidden exactly when its width is zero.
        for (const auto& col : layout) {
            EXPECT_EQ(LegacyText::UCase(campos.at(static_cast<std::size_t>(col.fuente))), LegacyText::UCase(col.campo));
            EXPECT_EQ(col.oculta, col.anchoTwips == 0);
        }
        EXPECT_EQ(layout[0].campo, "TIP_DOC_R");
        EXPECT_TRUE(layout[0].oculta);
        EXPECT_EQ(layout[2].campo, "NUM_DOC_R");
        const auto& dom = layout[static_cast<std::size_t>(ColumnaDomiciliado(c.registro))];
        EXPECT_EQ(dom.titulo, "Domiciliado");
        EXPECT_EQ(dom.traducciones, (std::vector<std::pair<std::string, std::string>>{{c.si, "SI"}, {c.no, "NO"}}));
        EXPECT_EQ(layout[1].traducciones, (std::vector<std::pair<std::string, std::string>>{{"OTROS", "-"}}));
    }
    // Spot checks of single columns, including NoDomiciliados column 16, whose field sits at
    // posicion 11.
    const auto& tercera = LayoutGrilla(Registro::Tercera);
    EXPECT_EQ(tercera[9].anchoTwips, 1605);
    EXPECT_EQ(tercera[13].titulo, "Ret. Rentas rescatadas");
    const auto& nodom = LayoutGrilla(Registro::NoDomiciliados);
    EXPECT_EQ(nodom[16].campo, "mto_ret3ra_NE");
    EXPECT_EQ(nodom[16].posicion, 11);
    EXPECT_EQ(nodom[5].formato, "###,###,###,##0.00");
    EXPECT_EQ(nodom[6].formato, "###,###,###,##0.00");
    EXPECT_EQ(nodom[10].formato, "");
    EXPECT_EQ(LayoutGrilla(Registro::Segunda)[13].titulo, "des_renta");
}

} // namespace
