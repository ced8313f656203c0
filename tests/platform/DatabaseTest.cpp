/*
 * Exercises the Database, Statement and Transaction wrappers over SQLite against a real file in a
 * temporary folder. Each test gets a fresh file holding table CONT, made by Database::create and
 * then reopened with Database::open. The tests pin down which failures become which DbError legacy
 * numbers, codes and problems, and how bound values and NULLs travel through prepared statements
 * reused with or without reset. They also cover how a Transaction rolls back unless committed and
 * nests as a savepoint, and how the LATIN1_NOCASE collation, the cents SQL function, table lookup
 * by name and the typed getters behave. errorOf turns a thrown DbError into a value so its number,
 * code and message can be checked.
 */
#include "Database.h"

#include "TempDir.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// A fresh database file with one keyed table, reopened the way the programs open it.
class DatabaseTest : public ::testing::Test {
protected:
    // count(*) always yields exactly one row, so value() on the optional result is never taken on
    // an empty one here.
    std::int64_t count(Database& database, const char* table)
    {
        return database.queryInt(std::string("SELECT count(*) FROM ") + table).value();
    }

    // Static so it can run in a member initializer before db exists; it makes the file with table
    // CONT and hands back the path for file and db.
    static std::filesystem::path created(const std::filesystem::path& file)
    {
        // The creating connection is a temporary that lives only for this statement; every test
        // then works through the separate connection opened below.
        Database::create(file).exec("CREATE TABLE CONT (Doc_id_d TEXT(11) NOT NULL PRIMARY KEY, Nombre TEXT(60), "
                                    "Tipo BYTE, Monto TEXT(15))");
        return file;
    }

    // Members initialize in declaration order: the folder exists before the file is made in it,
    // and the file and its table exist before db opens it, since open refuses a missing file.
    TempDir dir;
    std::filesystem::path file = created(dir / "shared.db");
    Database db = Database::open(file);
};

// Runs body and returns the DbError it throws; any other exception propagates, and a normal return
// records a test failure.
template <typename F>
DbError errorOf(F&& body)
{
    try {
        body();
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no DbError was thrown";
    // Reached only when nothing was thrown; the failure is already recorded, and returning an
    // error object lets the caller's checks carry on.
    return DbError(0, 0, "");
}

} // namespace

TEST_F(DatabaseTest, OpensOnlyAnExistingDatabaseAndNeverCreatesOne)
{
    const std::string notes = "this is not a database, just some text long enough to be read\n";
    std::ofstream(dir / "notes.txt") << notes;
    std::filesystem::create_directory(dir / "folder");
    // Four paths open must refuse: a missing file, a text file, a folder and the empty path. For
    // the empty path the message check passes for any text, so only the number is really checked
    // there.
    for (const std::filesystem::path& path : {dir / "missing.db", dir / "notes.txt", dir / "folder", std::filesystem::path()}) {
        const DbError e = errorOf([&] { Database::open(path); });
        EXPECT_EQ(e.legacyNumber(), DbError::kLockedOrCannotOpen) << path;
        EXPECT_THAT(e.what(), HasSubstr(path.string())) << path;
    }
    // Refusing leaves no trace: open neither creates the missing file nor writes into the text
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
    EXPECT_EQ(std::filesystem::file_size(dir / "notes.txt"), notes.size()); // untouched

    // The fixture already made this file, so create throws, and its legacy number is 0 rather than
    // the open failure's.
    EXPECT_EQ(errorOf([&] { Database::create(file); }).legacyNumber(), 0); // create() never reuses a file
}

TEST_F(DatabaseTest, ReadOnlyFileIsRefusedWith3051)
{
    // The permission bits decide, so this holds when the tests run as the super-user.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // The permissions call replaces all bits and leaves no write bit for anyone, so open must fail
    // with the ReadOnly problem rather than Locked.
    const DbError error = errorOf([&] { Database::open(file); });
    EXPECT_EQ(error.legacyNumber(), DbError::kLockedOrCannotOpen);
    EXPECT_EQ(error.problem(), DbError::Problem::ReadOnly);
}

TEST_F(DatabaseTest, BoundValuesAreStoredAndReadBackAsGiven)
{
    // Quotes, doubled quotes, SQL text, accented UTF-8, surrounding spaces and the empty string
    // each come back byte for byte, because they are bound and never spliced into the SQL.
    const std::string values[] = {"O'Brien", "D'Angelo ''SA''", "x'); DROP TABLE CONT; --", "ÑANDÚ S.A.", "  blancos  ", ""};
    // Keys are the strings "1" to "6", rebuilt in the same order by the read loop below.
    int key = 0;
    for (const auto& name : values) db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", std::to_string(++key), name);

    key = 0;
    for (const auto& name : values)
        EXPECT_EQ(db.queryText("SELECT Nombre FROM CONT WHERE Doc_id_d = ?", std::to_string(++key)), name);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CONT WHERE Nombre = ?", "O'Brien"), 1);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CONT WHERE Nombre IS NULL"), 0); // "" stays text
    EXPECT_TRUE(db.tableExists("CONT"));
}

TEST_F(DatabaseTest, PreparedStatementIsReusedInALoop)
{
    Statement insert = db.prepare("INSERT INTO CONT (Doc_id_d, Nombre, Tipo) VALUES (?, ?, ?)");
    for (int i = 0; i < 200; ++i) {
        // Reset before each new row; bindAll then sets all three parameters.
        insert.reset();
        // Keys run from 20000000000 to 20000000199, eleven digits each. The literal already has a
        // type wider than int, so adding i cannot overflow.
        insert.bindAll(std::to_string(20000000000 + i), "Nombre " + std::to_string(i), i % 3);
        insert.run();
        EXPECT_EQ(db.changes(), 1);
    }
    EXPECT_EQ(count(db, "CONT"), 200);

    Statement byType = db.prepare("SELECT count(*) FROM CONT WHERE Tipo = ?");
    // i % 3 over 0..199: type 0 gets 0, 3, ..., 198 (67 rows), type 1 gets 1, ..., 199 (67), and
    // type 2 gets 2, ..., 197 (66).
    const std::int64_t expected[] = {67, 67, 66};
    for (int type = 0; type < 3; ++type) {
        byType.reset();
        byType.bind(1, type);
        // An aggregate yields exactly one row, so step is true once and then false when the result
        // ends.
        ASSERT_TRUE(byType.step());
        EXPECT_EQ(byType.getInt(0), expected[type]);
        EXPECT_FALSE(byType.step());
    }
}

TEST_F(DatabaseTest, StatementTakesNewBindingsAfterItRanWithoutAnExplicitReset)
{
    // The usual lookup loop: bind, read the first row (or none), bind the next key.
    db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "1", "Uno");
    db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "2", "");
    db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "3", std::nullopt);
    Statement lookup = db.prepare("SELECT Nombre FROM CONT WHERE Doc_id_d = ?");
    // The outer optional says whether a row is expected and the inner one whether its Nombre is
    // text or NULL; key "9" has no row.
    const std::pair<const char*, std::optional<std::optional<std::string>>> keys[] = {
        {"1", std::optional<std::string>("Uno")},
        {"2", std::optional<std::string>("")},        // an empty text is not NULL
        {"3", std::optional<std::string>()},          // NULL
        {"9", std::nullopt},                          // no row
        {"1", std::optional<std::string>("Uno")},
    };
    for (const auto& [key, expected] : keys) {
        // Rebinding right after the previous step, with no reset between, must still run the
        // lookup afresh; key "1" is looked up twice to show it.
        lookup.bind(1, key);
        if (lookup.step()) {
            ASSERT_TRUE(expected.has_value()) << key;
            EXPECT_EQ(lookup.getText(0), *expected) << key;
        } else {
            EXPECT_FALSE(expected.has_value()) << key;
        }
    }

    // An insert stepped by hand, then bound again: the other bindings stay.
    Statement insert = db.prepare("INSERT INTO CONT (Doc_id_d, Nombre, Tipo) VALUES (?, ?, 6)");
    // bindAll with two values sets parameters 1 and 2, while Tipo is fixed at 6 in the SQL. An
    // INSERT yields no row, so step returns false.
    insert.bindAll("10", std::nullopt);
    EXPECT_FALSE(insert.step());
    // Only the key changes: parameter 2 keeps the NULL bound above, so row 11 also gets a NULL
    // Nombre.
    insert.bind(1, "11");
    EXPECT_FALSE(insert.step());
    insert.bindAll("12", "");
    insert.run();
    // Rows 10 and 11 have a NULL Nombre (2 rows); row 12 has the empty text (1 row).
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CONT WHERE Tipo = 6 AND Nombre IS NULL"), 2);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CONT WHERE Tipo = 6 AND Nombre = ''"), 1);

    // A failed run leaves the statement ready for the next row.
    EXPECT_EQ(errorOf([&] { insert.bindAll("12", "otra vez").run(); }).legacyNumber(), DbError::kDuplicateKey);
    // No reset after the failure, yet the next bind and run must succeed.
    insert.bindAll("13", "sigue");
    insert.run();
    EXPECT_EQ(db.queryText("SELECT Nombre FROM CONT WHERE Doc_id_d = ?", "13"), "sigue");
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Leaving this block without commit rolls back both inserts.
        Transaction t(db);
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1");
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "2");
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(db, "CONT"), 0);

    // The second insert throws and the Transaction's destructor runs during unwinding. Commit is
    // never reached, so the first insert is undone too.
    const auto failingSave = [&] {
        Transaction t(db, Transaction::Mode::Immediate);
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1");
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1"); // duplicate: the save fails half-way
        t.commit();
    };
    EXPECT_THROW(failingSave(), DbError);
    EXPECT_EQ(count(db, "CONT"), 0) << "the first row of the failed change must not remain";

    {
        Transaction t(db);
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1");
        t.commit();
        // A Transaction commits once; a second commit is a logic error, not a database error.
        EXPECT_THROW(t.commit(), std::logic_error);
    }
    EXPECT_EQ(count(db, "CONT"), 1);
    // A new connection sees only committed data, so this checks that the commit reached the file.
    Database other = Database::open(file);
    EXPECT_EQ(count(other, "CONT"), 1); // committed: another connection sees it
}

TEST_F(DatabaseTest, TransactionInsideATransactionIsASavepoint)
{
    // With this outer transaction open, each inner Transaction acts as a savepoint. It is undone
    // alone when not committed, and when committed it is folded into the outer transaction, which
    // still decides.
    Transaction outer(db);
    db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "outer");
    {
        // Dropped when this block ends without commit; the outer row stays.
        Transaction inner(db);
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "dropped");
    }
    {
        Transaction inner(db, Transaction::Mode::Immediate);
        db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "kept");
        inner.commit();
    }
    // Committing the inner savepoint does not end the outer transaction.
    EXPECT_TRUE(db.inTransaction());
    Statement keys = db.prepare("SELECT Doc_id_d FROM CONT ORDER BY Doc_id_d");
    std::vector<std::string> seen;
    while (keys.step()) seen.push_back(keys.text(0));
    // Reset so the read statement is not left mid-result when the outer transaction commits.
    keys.reset();
    // Ordered by Doc_id_d as text, "kept" sorts before "outer"; "dropped" is gone.
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "outer"}));
    outer.commit();
    EXPECT_EQ(count(db, "CONT"), 2);
}

TEST_F(DatabaseTest, DuplicateKeyGives3022AndNamesTheStatement)
{
    // A second unique constraint, on Nombre, checks that any uniqueness failure maps the same way
    // as the primary key.
    db.exec("CREATE UNIQUE INDEX CONT_Nombre ON CONT (Nombre)");
    db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "20100066603", "Uno");

    const DbError primary = errorOf([&] { db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "20100066603", "Dos"); });
    EXPECT_EQ(primary.legacyNumber(), DbError::kDuplicateKey);
    // sqliteCode carries SQLite's extended result code, which tells a primary-key clash apart from
    // other constraints.
    EXPECT_EQ(primary.sqliteCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    // The message includes the statement text as written, placeholders and all.
    EXPECT_THAT(primary.what(), HasSubstr("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)"));

    // The key "2" is new, but Nombre "Uno" repeats, so the unique index on Nombre refuses the row.
    const DbError unique = errorOf([&] { db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "2", "Uno"); });
    EXPECT_EQ(unique.legacyNumber(), DbError::kDuplicateKey);

    // Doc_id_d is left out and is NOT NULL. This is a constraint failure but not a duplicate, so
    // the number is 0.
    const DbError notNull = errorOf([&] { db.execute("INSERT INTO CONT (Nombre) VALUES (?)", "Tres"); });
    EXPECT_EQ(notNull.legacyNumber(), 0) << "only a duplicate key is 3022";
}

TEST_F(DatabaseTest, WriteAgainstAnExclusiveLockGives3051)
{
    Database other = Database::open(file);
    // The other connection takes the file's exclusive lock and holds it until ROLLBACK.
    other.exec("BEGIN EXCLUSIVE");
    // db waits 50 ms for the lock before the write gives up, keeping the test short.
    db.setBusyTimeout(50);

    const DbError e = errorOf([&] { db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1"); });
    EXPECT_EQ(e.legacyNumber(), DbError::kLockedOrCannotOpen);
    // Masking with 0xff drops the extended part of the result code and leaves the primary
    // SQLITE_BUSY, whichever extended busy code was given.
    EXPECT_EQ(e.sqliteCode() & 0xff, SQLITE_BUSY);
    EXPECT_THAT(e.what(), HasSubstr("INSERT INTO CONT"));

    other.exec("ROLLBACK");
    db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1"); // the lock is gone, the write goes through
    EXPECT_EQ(count(db, "CONT"), 1);
}

TEST_F(DatabaseTest, OpeningAFileHeldExclusivelyGives3051)
{
    db.exec("BEGIN EXCLUSIVE");
    // The write inside the exclusive transaction keeps the lock held while another open is tried.
    db.execute("INSERT INTO CONT (Doc_id_d) VALUES (?)", "1");
    // Opening with 50 while the lock is held must fail as Locked and name the file; after COMMIT
    // the same call succeeds.
    const DbError e = errorOf([&] { Database::open(file, 50); });
    EXPECT_EQ(e.legacyNumber(), DbError::kLockedOrCannotOpen);
    EXPECT_EQ(e.problem(), DbError::Problem::Locked);
    EXPECT_THAT(e.what(), HasSubstr(file.string()));
    db.exec("COMMIT");
    EXPECT_NO_THROW(Database::open(file, 50));
}

TEST_F(DatabaseTest, CreatingAnExistingTableGives3010WhateverTheCase)
{
    // The same table name in another case: table names match regardless of case, so both
    // statements collide with CONT.
    for (const char* sql : {"CREATE TABLE CONT (x TEXT)", "create table cont (x TEXT)"}) {
        const DbError e = errorOf([&] { db.exec(sql); });
        EXPECT_EQ(e.legacyNumber(), DbError::kTableExists) << sql;
        EXPECT_THAT(e.what(), HasSubstr(sql));
    }
    // The script's first statement creates NUEVO and the second names a missing table. That
    // failure is not "table exists", so its number is 0, and NUEVO is not undone.
    EXPECT_EQ(errorOf([&] { db.exec("CREATE TABLE NUEVO (x TEXT); SELECT * FROM NADA"); }).legacyNumber(), 0);
    EXPECT_TRUE(db.tableExists("NUEVO")) << "statements of a script before the failing one have run";
}

TEST_F(DatabaseTest, Latin1CollationFoldsCaseOfAccentedLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"ÑANDÚ", "ñandú", 0},        {"Peña Ávila", "PEÑA ÁVILA", 0}, {"çÿœšž", "ÇŸŒŠŽ", 0},
        {"abc", "ABD", -1},           {"b", "A", 1},                   {"ab", "A", 1},
        {"NANDU", "ÑANDÚ", -1},       {"", "", 0},                     {"\xF1", "\xD1", 0}, // bytes that are not UTF-8 count as Latin-1
    };
    // ?1 and ?2 name the same two parameters in both comparisons, so one bindAll feeds both.
    // Column 0 is equality and column 1 is less-than under LATIN1_NOCASE.
    Statement compare = db.prepare("SELECT ?1 = ?2 COLLATE LATIN1_NOCASE, ?1 < ?2 COLLATE LATIN1_NOCASE");
    for (const auto& c : cases) {
        compare.reset();
        compare.bindAll(std::string(c.a), std::string(c.b));
        ASSERT_TRUE(compare.step());
        // Worked case: "abc" against "ABD" has sign -1, so column 0 must be 0 and column 1 must be
        // 1.
        EXPECT_EQ(compare.getInt(0), c.sign == 0) << c.a << " / " << c.b;
        EXPECT_EQ(compare.getInt(1), c.sign < 0) << c.a << " / " << c.b;
    }

    db.execute("INSERT INTO CONT (Doc_id_d, Nombre) VALUES (?, ?)", "1", "Compañía Ñandú");
    // The stored Nombre differs from the key only in case, so it is found under the collation.
    EXPECT_EQ(db.queryText("SELECT Doc_id_d FROM CONT WHERE Nombre = ? COLLATE LATIN1_NOCASE", "COMPAÑÍA ÑANDÚ"), "1");
    // Without the collation the comparison is by bytes, so no row matches and the result is
    // nullopt.
    EXPECT_EQ(db.queryText("SELECT Doc_id_d FROM CONT WHERE Nombre = ?", "COMPAÑÍA ÑANDÚ"), std::nullopt);
}

TEST_F(DatabaseTest, ColumnsComeInDeclaredOrderWithDeclaredTypes)
{
    db.exec("CREATE TABLE F747ZORBATE2 (tip_doc_d BYTE NOT NULL, doc_id_d TEXT(11) NOT NULL, fec_pro DATE, "
            "mto_pagado TEXT(15), cNumero TEXT(6), CONSTRAINT PK_F747ZORBATE2 PRIMARY KEY (doc_id_d, tip_doc_d))");
    // The name is asked in lower case though declared in upper case; the columns come back in
    // declaration order.
    const std::vector<ColumnInfo> columns = db.columns("f747zorbate2");
    ASSERT_EQ(columns.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"tip_doc_d", "BYTE"}, {"doc_id_d", "TEXT(11)"}, {"fec_pro", "DATE"}, {"mto_pagado", "TEXT(15)"}, {"cNumero", "TEXT(6)"}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].name, expected[i].first);
        EXPECT_EQ(columns[i].declaredType, expected[i].second);
    }
    EXPECT_TRUE(columns[0].notNull);
    EXPECT_FALSE(columns[2].notNull);
    // primaryKeyPosition is the column's 1-based place in the primary key, or 0 when the column is
    // not in it. PRIMARY KEY (doc_id_d, tip_doc_d) makes doc_id_d 1 and tip_doc_d 2.
    EXPECT_EQ(columns[0].primaryKeyPosition, 2);
    EXPECT_EQ(columns[1].primaryKeyPosition, 1);
    EXPECT_EQ(columns[3].primaryKeyPosition, 0);

    // An unknown table is an error, not an empty list.
    EXPECT_EQ(errorOf([&] { db.columns("NOEXISTE"); }).legacyNumber(), 0);
}

TEST_F(DatabaseTest, TableLookupIgnoresCaseAndSeesTempTables)
{
    EXPECT_TRUE(db.tableExists("cont"));
    // tableName returns the name as stored, whatever case was asked.
    EXPECT_EQ(db.tableName("cOnT"), "CONT");
    EXPECT_FALSE(db.tableExists("CON"));
    EXPECT_FALSE(db.tableExists("CONT_Nombre")); // indexes and views are not tables
    EXPECT_EQ(db.tableName("x0747_tmp1"), std::nullopt);

    db.exec("CREATE TEMP TABLE x0747_TMP1 (ruc TEXT(11))");
    // A TEMP table is found by the same lookup, with its name in the case it was created.
    EXPECT_EQ(db.tableName("X0747_tmp1"), "x0747_TMP1");
    EXPECT_EQ(db.columns("x0747_tmp1").at(0).declaredType, "TEXT(11)");
    // A fresh connection to the same file does not see this connection's TEMP table.
    EXPECT_FALSE(Database::open(file).tableExists("x0747_tmp1")) << "a TEMP table belongs to its connection";

    // Created again on the same connection: the legacy "table exists".
    EXPECT_EQ(errorOf([&] { db.exec("CREATE TEMP TABLE X0747_tmp1 (ruc TEXT(11))"); }).legacyNumber(),
              DbError::kTableExists);
    db.exec("DROP TABLE x0747_tmp1");
    EXPECT_FALSE(db.tableExists("x0747_tmp1"));

    // A TEMP table of the same name as a shared one hides it, as statements see it.
    db.exec("CREATE TEMP TABLE cont (solo TEXT(1), otra REAL)");
    // With a TEMP table named cont, the lookup of CONT finds the TEMP one, and columns and count
    // read it rather than the shared table.
    EXPECT_EQ(db.tableName("CONT"), "cont");
    const std::vector<ColumnInfo> columns = db.columns("CONT");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, "solo");
    EXPECT_EQ(count(db, "CONT"), 0);
}

TEST_F(DatabaseTest, GettersConvertOnlyAsDocumented)
{
    Statement s = db.prepare("SELECT 42, 2.5, '42', NULL, ''");
    // Before the first step there is no row, so reading a column is a misuse error.
    EXPECT_EQ(errorOf([&] { (void)s.getText(0); }).sqliteCode(), SQLITE_MISUSE) << "no row yet";
    ASSERT_TRUE(s.step());

    EXPECT_EQ(s.getText(0), "42");
    EXPECT_EQ(s.getInt(0), 42);
    EXPECT_EQ(s.getDouble(0), 42.0);
    EXPECT_EQ(s.value(0), DbValue(std::int64_t{42}));

    EXPECT_EQ(s.getText(1), "2.5");
    EXPECT_EQ(s.getDouble(1), 2.5);
    EXPECT_EQ(s.value(1), DbValue(2.5)); // still a real after being read as text
    // getInt does not truncate a real: reading 2.5 as an integer is a type mismatch.
    EXPECT_EQ(errorOf([&] { (void)s.getInt(1); }).sqliteCode(), SQLITE_MISMATCH);

    EXPECT_EQ(s.getText(2), "42");
    // Text is never converted to a number: '42' read as an int or a double is a mismatch.
    EXPECT_EQ(errorOf([&] { (void)s.getInt(2); }).sqliteCode(), SQLITE_MISMATCH);
    EXPECT_EQ(errorOf([&] { (void)s.getDouble(2); }).sqliteCode(), SQLITE_MISMATCH);

    EXPECT_TRUE(s.isNull(3));
    EXPECT_EQ(s.getText(3), std::nullopt);
    EXPECT_EQ(s.getInt(3), std::nullopt);
    EXPECT_EQ(s.getDouble(3), std::nullopt);
    EXPECT_EQ(s.value(3), DbValue());
    // text() gives "" for NULL, where getText gives nullopt.
    EXPECT_EQ(s.text(3), "");

    EXPECT_FALSE(s.isNull(4));
    EXPECT_EQ(s.getText(4), "");
    // The row has five columns, 0 to 4, so column 5 is out of range.
    EXPECT_EQ(errorOf([&] { (void)s.getText(5); }).sqliteCode(), SQLITE_RANGE);
    // The view reads the same texts without copying them.
    const std::optional<std::string_view> vistas[] = {"42", "2.5", "42", std::nullopt, ""};
    for (int column = 0; column < 5; ++column) EXPECT_EQ(s.getTextView(column), vistas[column]) << column;
    EXPECT_EQ(errorOf([&] { (void)s.getTextView(5); }).sqliteCode(), SQLITE_RANGE);

    // A real reads as text the way the system writes a number: no ".0", no exponent.
    Statement reals = db.prepare("SELECT 5.0, total(x), 1e20, 0.00001, -0.5, 0.1 + 0.2 FROM (SELECT 2 AS x UNION ALL SELECT 3)");
    ASSERT_TRUE(reals.step());
    // 0.1 + 0.2 reads as "0.3", so the text is rounded to fewer digits than an exact round-trip of
    // that double would need; 1e20 is spelled out in full.
    const char* expected[] = {"5", "5", "100000000000000000000", "0.00001", "-0.5", "0.3"};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(reals.getText(column), expected[column]) << column;
        EXPECT_EQ(reals.getTextView(column), expected[column]) << column;
    }
    // Reading a column as text does not change its stored type.
    EXPECT_EQ(reals.value(1), DbValue(5.0)); // still a real
}

TEST_F(DatabaseTest, NullAndOptionalBindings)
{
    std::optional<std::string> none;
    // Each binding form in turn: a plain string, an empty optional (NULL), a DbValue holding an
    // integer, and an optional holding text.
    db.execute("INSERT INTO CONT (Doc_id_d, Nombre, Tipo, Monto) VALUES (?, ?, ?, ?)", "1", none, DbValue(std::int64_t{6}),
               std::optional<std::string>("100.50"));
    Statement s = db.prepare("SELECT Nombre, Tipo, Monto FROM CONT");
    ASSERT_TRUE(s.step());
    EXPECT_TRUE(s.isNull(0));
    EXPECT_EQ(s.getInt(1), 6);
    EXPECT_EQ(s.getText(2), "100.50");
}

TEST_F(DatabaseTest, PrepareTakesExactlyOneStatement)
{
    // Two statements are refused before either runs, so the DELETE and DROP never happen and CONT
    // remains.
    EXPECT_EQ(errorOf([&] { db.prepare("DELETE FROM CONT; DROP TABLE CONT"); }).sqliteCode(), SQLITE_MISUSE);
    EXPECT_TRUE(db.tableExists("CONT"));
    // Text holding only a comment has no statement at all, which is also a misuse.
    EXPECT_EQ(errorOf([&] { db.prepare("  -- nothing\n"); }).sqliteCode(), SQLITE_MISUSE);
    // A single statement followed only by a comment is accepted.
    EXPECT_NO_THROW(db.prepare("SELECT 1; -- trailing comment\n"));

    const DbError syntax = errorOf([&] { db.prepare("SELEC Nombre FROM CONT"); });
    // A syntax error has no legacy number; the message quotes the SQL.
    EXPECT_EQ(syntax.legacyNumber(), 0);
    EXPECT_THAT(syntax.what(), HasSubstr("SELEC Nombre FROM CONT"));
}

TEST_F(DatabaseTest, StoredTextOfARealIsTheEnginesOwn)
{
    // "0.5" and "1000.0", not the legacy ".5" and "1000".
    EXPECT_EQ(storedTextOfReal(0.5), "0.5");
    // getText reads 5.0 as "5", but storedTextOfReal keeps the ".0", as the engine does when
    // casting a real to text.
    EXPECT_EQ(storedTextOfReal(1000.0), "1000.0");
    for (double v : {0.5, -0.5, 1000.0, 0.1 + 0.2, 1234.56, 1e20, 123456789012345678.0}) {
        SCOPED_TRACE(v);
        // The engine's own CAST of the bound double is the reference for each value.
        EXPECT_EQ(storedTextOfReal(v), db.queryText("SELECT CAST(? AS TEXT)", v).value());
    }
}

namespace {

TEST_F(DatabaseTest, CentsAddsTextAmountsExactly)
{
    struct Caso {
        DbValue monto;
        std::optional<std::int64_t> centavos;
    };
    // Text amounts are trimmed and may carry a comma between thousands, and blank text is 0.
    // Integers and reals are scaled by 100, and NULL stays NULL; for example, "1,234.5" gives
    // 123450.
    for (const Caso& c : {Caso{std::string("12500.40"), 1250040}, Caso{std::string(" 150 "), 15000},
                          Caso{std::string(""), 0}, Caso{std::string("  "), 0}, Caso{std::string("-0.05"), -5},
                          Caso{std::string("1,234.5"), 123450}, Caso{std::int64_t{7}, 700}, Caso{2.5, 250},
                          Caso{DbValue{}, std::nullopt}}) {
        EXPECT_EQ(db.queryInt("SELECT cents(?1)", c.monto), c.centavos);
    }
    // 0.1 + 0.2 summed as text amounts is exactly 0.30.
    db.exec("INSERT INTO CONT VALUES ('1', 'A', 1, '0.1'), ('2', 'B', 1, '0.2'), ('3', 'C', 1, NULL)");
    // cents('0.1') + cents('0.2') is 10 + 20 = 30 exactly, and sum skips the NULL of row 3.
    EXPECT_EQ(db.queryInt("SELECT sum(cents(Monto)) FROM CONT"), 30);

    // Text that is not an amount makes the SQL function fail, which surfaces as a DbError.
    const DbError e = errorOf([&] { db.queryInt("SELECT cents('12 soles')"); });
    EXPECT_NE(std::string(e.what()).find("not an amount"), std::string::npos) << e.what();
}

} // namespace
