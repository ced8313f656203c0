/*
 * Checks that userTextOf turns each kind of DbError the engine raises into Spanish text for the
 * user, and writes the engine's own message to the log stream it is given. Each case provokes a
 * real failure on a temporary file. It then checks the error's problem and refusedColumn, the
 * phrases the text must contain, and that neither the engine's message nor English SQL words leak
 * into it. writingSubject wraps a write so the text can name what was being saved, with the
 * innermost subject winning. A second test holds the file from another process and checks the
 * exact text and shownNumberOf.
 */
#include "DbErrorText.h"

#include "DatabaseHolder.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The thrown DbError is returned for inspection, and a normal return records a failure.
DbError errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no DbError";
    return DbError(0, 0, "");
}

// The engine's own words of an error: its message before the statement it names.
std::string engineText(const DbError& e)
{
    const std::string what = e.what();
    // Cut at the first " (", where the message starts naming the statement. With no " (", find
    // gives npos and the whole message is kept.
    return what.substr(0, what.find(" ("));
}

// Each way a database refuses or fails a write, produced by the engine itself, reaches the
// user as Spanish text naming what was written or the file and saying what to do; the
// engine's text goes to the log.
TEST(DbErrorText, EveryFailureOfTheEngineReachesTheUserInSpanish)
{
    TempDir dir;
    const auto file = dir / "zel.db";
    Database::create(file).exec("CREATE TABLE DET (CASILLA TEXT(3) NOT NULL PRIMARY KEY, "
                                "i_valor TEXT(20) CHECK (length(i_valor) <= 20))");
    // Opened with 50 so the locked case fails after a short wait.
    Database db = Database::open(file, 50);
    // Thirty characters, ten over the CHECK limit of 20 on i_valor.
    const auto texto = [&] { return std::string(30, '9'); }();

    struct Case {
        const char* name;
        std::function<DbError()> fail;
        DbError::Problem problem;
        std::string column;
        std::vector<std::string> says;
    };
    const std::string f = file.string();
    const Case cases[] = {
        {"value too long for its CHECK",
         [&] {
             return errorOf([&] {
                 // The subject names the thing being saved, and the user text begins by naming it.
                 writingSubject("la casilla 028 (Teléfono)", [&] {
                     db.execute("INSERT INTO DET VALUES ('028', ?)", texto);
                 });
             });
         },
         DbError::Problem::Refused, "i_valor",
         {"No se pudo grabar la casilla 028 (Teléfono).\n",
          "La base de datos no admite su valor: es demasiado largo o no es válido.\n",
          "Corrija el valor e intente nuevamente."}},
        {"NULL in a NOT NULL column, no subject",
         [&] { return errorOf([&] { db.exec("INSERT INTO DET VALUES (NULL, '1')"); }); },
         DbError::Problem::Refused, "CASILLA", {"no admite uno de los valores", "Revise los datos"}},
        {"duplicate key",
         [&] {
             // INSERT OR REPLACE makes sure row '500' exists without failing, so the plain insert
             // after it is the one refused.
             db.exec("INSERT OR REPLACE INTO DET VALUES ('500', '1')");
             return errorOf([&] { db.exec("INSERT INTO DET VALUES ('500', '2')"); });
         },
         DbError::Problem::Refused, "CASILLA", {"ya tiene un registro con los mismos datos"}},
        {"the inner subject is kept",
         [&] {
             return errorOf([&] {
                 writingSubject("la declaración", [&] {
                     // Of two nested subjects, the inner one, closest to the write, is the one
                     // named.
                     writingSubject("la casilla 520", [&] { db.execute("INSERT INTO DET VALUES ('520', ?)", texto); });
                 });
             });
         },
         DbError::Problem::Refused, "i_valor", {"No se pudo grabar la casilla 520.\n"}},
        {"another connection holds the file",
         [&] {
             Database other = Database::open(file);
             // The exclusive lock on another connection makes db's write wait out its timeout and
             // fail as Locked.
             other.exec("BEGIN EXCLUSIVE");
             return errorOf([&] { db.exec("INSERT INTO DET VALUES ('100', '1')"); });
         },
         DbError::Problem::Locked, "",
         {"El archivo " + f + " se encuentra abierto por otro usuario o programa", "Intente nuevamente por favor."}},
        {"disk full",
         [&] {
             Database lleno = Database::open(file);
             // Capping the page count at the current size leaves no room to grow, so the inserts
             // fail as on a full disk, and the transaction around them ends without commit.
             lleno.exec("PRAGMA max_page_count = " + std::to_string(*lleno.queryInt("PRAGMA page_count")));
             return errorOf([&] {
                 Transaction tx(lleno);
                 for (int i = 0; i < 400; ++i)
                     lleno.execute("INSERT INTO DET VALUES (?, '12345678901234567890')", std::to_string(1000 + i));
             });
         },
         DbError::Problem::DiskFull, "", {"No queda espacio libre en el disco del archivo " + f, "Libere espacio"}},
        {"a column the database lacks",
         [&] { return errorOf([&] { db.exec("UPDATE DET SET des_nombres = 1"); }); },
         DbError::Problem::Other, "",
         {"La base de datos " + f + " no tiene la columna des_nombres que el programa necesita.\n"}},
        {"a file that is no database",
         [&] {
             // 2000 bytes of text with no database header, so open fails as NotADatabase.
             std::ofstream(dir / "texto.db") << std::string(2000, 'x');
             return errorOf([&] { Database::open(dir / "texto.db"); });
         },
         DbError::Problem::NotADatabase, "", {"El archivo " + (dir / "texto.db").string() + " no es una base de datos"}},
        {"a file nobody may write",
         [&] {
             Database::create(dir / "solo.db").exec("CREATE TABLE T (x)");
             // Only the owner may read and nobody may write, so open fails as ReadOnly.
             std::filesystem::permissions(dir / "solo.db", std::filesystem::perms::owner_read);
             return errorOf([&] { Database::open(dir / "solo.db"); });
         },
         DbError::Problem::ReadOnly, "",
         {"No se puede escribir en el archivo " + (dir / "solo.db").string(), "solo lectura", "permiso de escritura"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's lambda runs here in order; the duplicate and disk-full cases change the file
        // first.
        const DbError e = c.fail();
        EXPECT_EQ(e.problem(), c.problem);
        EXPECT_EQ(e.refusedColumn(), c.column);
        std::ostringstream log;
        const std::string text = userTextOf(e, log);
        for (const auto& s : c.says) EXPECT_THAT(text, HasSubstr(s));
        // An empty engine text is a substring of any text, which would make the next check fail
        // whatever userTextOf wrote.
        ASSERT_FALSE(engineText(e).empty());
        EXPECT_THAT(text, Not(HasSubstr(engineText(e))));
        // English words of the engine or the SQL, and the column name, must not reach the user.
        for (const char* word : {"constraint", "SQL", "INSERT", "database", "locked", "CHECK", "i_valor"})
            EXPECT_THAT(text, Not(HasSubstr(word)));
        EXPECT_THAT(log.str(), HasSubstr(e.what())) << "the engine's text is logged";
    }
    // No refused write left a row behind: only row '500' remains.
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM DET WHERE CASILLA <> '500'"), 0);
}

// A write held up by another program (the engine's own shell in a process of its own,
// inside a write transaction) fails past the busy timeout with the file named.
TEST(DbErrorText, AnotherProgramsWriteTransactionNamesTheFile)
{
    TempDir dir;
    const auto file = dir / "zel.db";
    Database::create(file).exec("CREATE TABLE T (x)");
    Database db = Database::open(file, 50);
    DatabaseHolder other(file);
    // db waits its 50 ms for the held file and then fails.
    const DbError e = errorOf([&] { db.exec("INSERT INTO T VALUES (1)"); });
    EXPECT_EQ(e.problem(), DbError::Problem::Locked);
    // shownNumberOf gives a locked write the same legacy number as a file that cannot be opened.
    EXPECT_EQ(shownNumberOf(e), DbError::kLockedOrCannotOpen);
    std::ostringstream log;
    EXPECT_EQ(userTextOf(e, log), "El archivo " + file.string() +
                                      " se encuentra abierto por otro usuario o programa que lo está modificando.\n"
                                      "Intente nuevamente por favor.");
}

} // namespace
