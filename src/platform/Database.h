#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failure of the database engine: the SQLite result code (extended) and, where the
// system reacts to one, the legacy error number (3022 duplicate key, 3051 locked or
// cannot open, 3010 table exists; 0 otherwise).
class DbError : public std::runtime_error {
public:
    DbError(int sqliteCode, long legacyNumber, std::string message)
        : std::runtime_error(message), sqliteCode_(sqliteCode), legacyNumber_(legacyNumber) {}

    int sqliteCode() const { return sqliteCode_; }
    long legacyNumber() const { return legacyNumber_; }

    // The database file the failing connection has open ("" when not known).
    const std::string& file() const { return file_; }
    void setFile(std::string file) { file_ = std::move(file); }

    // What was being written, in the user's words ("la casilla 028 (Teléfono)"); "" when
    // the writer did not say. The writer nearest to the value names it first: a name
    // already given is kept.
    const std::string& subject() const { return subject_; }
    void nameSubject(std::string subject)
    {
        if (subject_.empty()) subject_ = std::move(subject);
    }
    // The column a constraint refusal names ("i_valor" for "CHECK constraint failed:
    // length(i_valor) <= 20", "nrocheque" for "NOT NULL constraint failed: CAB.nrocheque");
    // "" for any other error.
    std::string refusedColumn() const;
    // The column or table a statement names and the database lacks: {"column", "des_nombres"}
    // for "no such column: des_nombres", {"table", "CAB"} for "no such table: CAB"; empty
    // for any other error.
    std::pair<std::string, std::string> missingName() const;

    // What kept a database from opening or being written, told apart for the messages:
    // another connection holds it (past the busy timeout), the file is no database (or
    // not the expected one) or is damaged, the file may only be read, the database refused
    // the value (a constraint or a trigger), the disk is full, the disk or the network
    // failed, the file cannot be opened at all, or anything else.
    enum class Problem { Locked, NotADatabase, ReadOnly, Refused, DiskFull, Disk, CannotOpen, Other };
    Problem problem() const;
    // The error for a file that opens but is not the database the program expects.
    static DbError notTheDatabase(std::string message);

    static constexpr long kDuplicateKey = 3022;
    static constexpr long kLockedOrCannotOpen = 3051;
    static constexpr long kTableExists = 3010;

private:
    int sqliteCode_;
    long legacyNumber_;
    std::string file_;
    std::string subject_;
};

// Runs `write`; a DbError it throws leaves with `subject` as what was being written
// (unless a writer nearer to the value named it already).
//
//     writingSubject("la casilla 028", [&] { insert.run(); });
template <typename Write>
decltype(auto) writingSubject(const std::string& subject, Write&& write)
{
    try {
        return write();
    } catch (DbError& e) {
        e.nameSubject(subject);
        throw;
    }
}

// A column value as read or bound: NULL, integer, real or text.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The text the engine stores for a real number written into a text column, as
// CAST(value AS TEXT) gives it: "0.5", "1000.0", "1.0e+20" (15 significant digits).
std::string storedTextOfReal(double value);

// The exact amount in integer cents of a value an amount column holds, as the SQL
// function cents() takes it: a text amount ("12500.40", " 150 "), an empty or blank
// text as 0, a number as it is; nullopt for NULL (sums skip it). A text that is not an
// amount, or a number beyond what cents hold, throws std::invalid_argument saying so.
std::optional<std::int64_t> centsOf(const DbValue& value);

// One column of a table as declared, in declared order.
struct ColumnInfo {
    std::string name;
    std::string declaredType; // as written in CREATE TABLE, e.g. "TEXT(11)", "BYTE", "DATE"
    bool notNull = false;
    int primaryKeyPosition = 0; // 1-based position in the primary key, 0 when not part of it
};

// A prepared statement. Move-only; finalized on destruction. Reusable in loops: binding
// a value after the statement has run (to its end or for some rows only) first makes it
// ready to run again, keeping the other bindings; reset() does the same and also clears
// the bindings.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are 1-based as in SQLite.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullopt_t);
    Statement& bind(int index, const DbValue& value);
    // Binds a text without copying it (bulk inserts): the text must stay as it is until
    // the statement has run, and the statement must not run again before the parameter
    // is bound anew.
    Statement& bindView(int index, std::string_view value);
    Statement& bindView(int index, const std::string& value) { return bindView(index, std::string_view(value)); }
    // A value bound as bindView binds a text (numbers and NULL as bind does): the same
    // conditions hold.
    Statement& bindView(int index, const DbValue& value);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }
    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // Advances to the next row: true when a row is available, false when done.
    bool step();
    // Runs the statement to completion (for statements that return no rows).
    void run();
    // Makes the statement ready to run again and clears its bindings.
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    bool isNull(int column) const;
    // Typed getters, 0-based columns; NULL gives nullopt. No implicit conversion between
    // storage classes except that an integer reads as a double and a number as text:
    //   getText   integer -> its decimal text ("42"), real -> its default text through
    //             the legacy number rules ("2.5", "5", "0.3"), text (or blob) -> as stored;
    //   getInt    integer only; a real or a text value, even "42", throws DbError
    //             (SQLITE_MISMATCH): read text columns with getText and convert them
    //             through the legacy number rules;
    //   getDouble integer or real; a text value throws DbError (SQLITE_MISMATCH).
    // Reading a column out of range, or when no row is current, throws DbError.
    std::optional<std::string> getText(int column) const;
    // getText without the copy, for loops over many rows: the view stays valid until the
    // statement steps again, is reset or goes, or the same column is read again.
    std::optional<std::string_view> getTextView(int column) const;
    std::optional<std::int64_t> getInt(int column) const;
    std::optional<double> getDouble(int column) const;
    DbValue value(int column) const;
    // Convenience: the text, "" for NULL.
    std::string text(int column) const { return getText(column).value_or(std::string()); }

    const std::string& sql() const { return sql_; }

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql);
    void check(int rc) const;
    // Rewinds a statement that has been stepped, so that it can take new bindings.
    void rewindForBinding();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    bool stepped_ = false; // stepped since it was last rewound
    mutable std::vector<std::string> realTexts_; // getTextView's texts of real numbers, by column
};

// An open SQLite database. Move-only; closed on destruction.
class Database {
public:
    // Opens an existing database file read-write (never creates one), with the busy
    // timeout and the Latin-1 case-insensitive collation registered. Throws DbError
    // (3051) when the file is missing, is not a database, cannot be written (a file
    // with no write permission at all counts as such for the super-user too) or stays
    // locked by another connection beyond the busy timeout.
    static Database open(const std::filesystem::path& file);
    // Same with another busy timeout from the start (tests of a locked file).
    static Database open(const std::filesystem::path& file, int busyTimeoutMs);
    // Creates a new, empty database file (tools and tests only). Throws DbError when the
    // file already exists.
    static Database create(const std::filesystem::path& file);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Statement prepare(std::string_view sql);
    // Runs SQL text without parameters (one or more statements: DDL, scripts).
    void exec(std::string_view sql);
    // Prepares, binds the arguments in order, runs to completion; answers the number of
    // rows changed.
    template <typename... Args>
    int execute(std::string_view sql, const Args&... args)
    {
        Statement s = prepare(sql);
        s.bindAll(args...);
        s.run();
        return changes();
    }
    // First column of the first row, nullopt when there is no row or it is NULL.
    template <typename... Args>
    std::optional<std::string> queryText(std::string_view sql, const Args&... args)
    {
        Statement s = prepare(sql);
        s.bindAll(args...);
        if (!s.step()) return std::nullopt;
        return s.getText(0);
    }
    template <typename... Args>
    std::optional<std::int64_t> queryInt(std::string_view sql, const Args&... args)
    {
        Statement s = prepare(sql);
        s.bindAll(args...);
        if (!s.step()) return std::nullopt;
        return s.getInt(0);
    }

    int changes() const;
    std::int64_t lastInsertRowid() const;
    bool inTransaction() const;

    // Table names compare case-insensitively, as in the original engine. TEMP tables of
    // this connection count (they are looked up first, as SQLite resolves names).
    bool tableExists(std::string_view table);
    // Columns in declared order with their declared types. Throws DbError when the
    // table does not exist.
    std::vector<ColumnInfo> columns(std::string_view table);
    // The table's name as stored (its case), nullopt when absent.
    std::optional<std::string> tableName(std::string_view table);

    const std::filesystem::path& file() const { return file_; }

    // How long a statement waits for a lock held by another connection before it fails
    // with 3051 (kBusyTimeoutMs unless changed; tests use a short one).
    void setBusyTimeout(int milliseconds);

    // Besides the collation, every connection knows the SQL function cents(x): the
    // exact amount in integer cents of a text amount column ("12500.40" -> 1250040; empty
    // or blank text 0; NULL stays NULL; a text that is no amount makes the statement
    // fail), so that sum(cents(col)) adds text amounts exactly.
    // Name of the registered collation that folds ASCII and Latin-1 letters.
    static constexpr const char* kNoCaseCollation = "LATIN1_NOCASE";
    static constexpr int kBusyTimeoutMs = 5000;

private:
    Database(sqlite3* db, std::filesystem::path file);
    void configure();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

// A transaction that rolls back in its destructor unless committed. Opened while another
// transaction of the same connection is running, it becomes a savepoint inside it: its
// commit keeps its changes for the outer transaction to commit or roll back, its
// destruction without commit undoes only its own changes (the mode then does not apply).
// A failed commit leaves the transaction open; the destructor then rolls it back.
class Transaction {
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Database& db, Mode mode = Mode::Deferred);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Database& db_;
    bool done_ = false;
    bool savepoint_ = false;
};
