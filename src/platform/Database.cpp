/*
 * Wraps SQLite for the programs. Database opens or creates a file connection, registers the
 * LATIN1_NOCASE collation and the cents() function, and hands out Statement objects from prepare,
 * while exec runs scripts one statement at a time. Statement binds, steps and reads typed columns,
 * and it tracks whether it has been stepped so that a new binding rewinds it first. Every engine
 * failure becomes a DbError through errorOf, which adds the legacy number, the SQL or context, and
 * the file name. Transaction begins a transaction, or a savepoint when one is already open, and
 * rolls back in its destructor unless commit ran.
 */
#include "Database.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "Money.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace {

// ---- errors -------------------------------------------------------------------------

// Legacy error number of an SQLite result (extended code) and its message.
long legacyNumberOf(int code, std::string_view message)
{
    // Primary key and unique violations are tested on the full extended code before any masking,
    // because the other constraint kinds (NOT NULL, CHECK) share the primary code
    // SQLITE_CONSTRAINT and must not map to 3022.
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        return DbError::kDuplicateKey;
    // The low byte of an extended code is its primary code, so every extended busy, locked or
    // read-only variant lands in the same case as its base code.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
        return DbError::kLockedOrCannotOpen;
    case SQLITE_ERROR:
        // SQLite reports CREATE TABLE on an existing table as a plain SQLITE_ERROR, so only the
        // message wording "table X already exists" tells this case apart.
        if (message.starts_with("table ") && message.find(" already exists") != std::string_view::npos)
            return DbError::kTableExists;
        break;
    default:
        break;
    }
    // 0 means no legacy number, and callers then go by the SQLite code alone.
    return 0;
}

// SQL shown in a message: blanks collapsed, long statements cut.
std::string shownSql(std::string_view sql)
{
    // The limit counts output characters after blanks are collapsed; once it is reached, "..." is
    // appended and the rest is dropped, so a shown statement holds at most 403 characters.
    constexpr std::size_t kMax = 400;
    std::string out;
    bool blank = false;
    for (char c : sql) {
        const bool isBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (isBlank) {
            // A run of blanks becomes one pending space that is written only when a non-blank
            // follows, so leading and trailing blanks vanish: "  SELECT\n\t 1  " gives "SELECT 1".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
        if (out.size() >= kMax) {
            out += "...";
            break;
        }
    }
    return out;
}

// The error of the last call on `db` that answered `rc`; `context` says what was being done.
DbError errorOf(sqlite3* db, int rc, const std::string& context)
{
    int code = rc;
    std::string message;
    if (db) {
        const int extended = sqlite3_extended_errcode(db);
        // The extended code is used only when it has the same primary code as rc; otherwise the
        // connection's last error does not describe this failure, and rc stands.
        if ((extended & 0xff) == (rc & 0xff)) code = extended;
        message = sqlite3_errmsg(db);
    } else {
        // Without a connection handle, only the generic text for the code is available.
        message = sqlite3_errstr(rc);
    }
    const long legacy = legacyNumberOf(code, message);
    DbError error(code, legacy, message + " (" + context + ")");
    if (db) {
        // The main database's path lets messages name the file; a null answer leaves file() empty.
        const char* file = sqlite3_db_filename(db, "main");
        if (file) error.setFile(file);
    }
    return error;
}

// Context text attached to every error of a statement, built from the collapsed SQL.
std::string whileRunning(std::string_view sql) { return "SQL: " + shownSql(sql); }

// ---- collation ----------------------------------------------------------------------

// Next code point of UTF-8 text; a byte that does not start a valid sequence stands for
// itself (so Latin-1 bytes still compare sensibly and every input has an order).
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b = *p;
    int length = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++p;
        return b;
    } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
        length = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
    }
    // A byte that leads nothing, or a sequence cut short by the end of the text, consumes one byte
    // and returns its own value, so a lone 0xE9 reads as U+00E9, just as the valid pair C3 A9
    // does.
    if (length == 0 || end - p < length) {
        ++p;
        return b;
    }
    // A non-continuation byte inside the sequence also falls back to the lead byte alone, and the
    // next call restarts at the byte after it.
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return b;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += length;
    return c;
}

// Upper case of ASCII and Latin-1 letters, plus the letters Windows-1252 adds (š œ ž ÿ).
char32_t foldCase(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // Subtracting 0x20 maps the range à to þ onto À to Þ, as in ASCII; 0xF7 (the division sign)
    // has no case, and ÿ is handled below because its capital lies outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
    case 0xFF: return 0x178;   // ÿ -> Ÿ
    case 0x161: return 0x160;  // š -> Š
    case 0x153: return 0x152;  // œ -> Œ
    case 0x17E: return 0x17D;  // ž -> Ž
    default: return c;
    }
}

// Collation callback registered in configure; the unnamed first parameter is the unused user-data
// pointer. Both texts are decoded and folded one code point at a time, so "José" and "JOSÉ"
// compare equal. The first differing folded code point decides the order, and when one text is a
// prefix of the other, the longer text sorts after it.
int compareLatin1NoCase(void*, int length1, const void* text1, int length2, const void* text2)
{
    auto p1 = static_cast<const unsigned char*>(text1);
    auto p2 = static_cast<const unsigned char*>(text2);
    const auto end1 = p1 + length1;
    const auto end2 = p2 + length2;
    while (p1 < end1 && p2 < end2) {
        const char32_t c1 = foldCase(nextCodePoint(p1, end1));
        const char32_t c2 = foldCase(nextCodePoint(p2, end2));
        if (c1 != c2) return c1 < c2 ? -1 : 1;
    }
    if (p1 < end1) return 1;
    if (p2 < end2) return -1;
    return 0;
}

// cents(x): centsOf() in SQL. A value that is not an amount is an error, so a sum over
// it fails instead of counting it as 0.
void centsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    // Each storage class is turned into the matching DbValue so that centsOf decides in one place;
    // a blob falls into the default branch and is read as text.
    DbValue valor;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: valor = static_cast<std::int64_t>(sqlite3_value_int64(value)); break;
    case SQLITE_FLOAT: valor = sqlite3_value_double(value); break;
    default: {
        // A null pointer from sqlite3_value_text is replaced by "", so the string is always built
        // from a valid pointer with the reported byte count.
        const auto* bytes = sqlite3_value_text(value);
        valor = std::string(reinterpret_cast<const char*>(bytes ? bytes : reinterpret_cast<const unsigned char*>("")),
                            static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
    }
    // The exception from centsOf must not pass back into SQLite's C code, so it becomes an SQL
    // error carrying its message, and the statement fails; only std::invalid_argument is caught.
    try {
        if (const auto cents = centsOf(valor))
            sqlite3_result_int64(context, *cents);
        else
            sqlite3_result_null(context);
    } catch (const std::invalid_argument& e) {
        // A length of -1 lets SQLite read the message up to its terminating zero.
        sqlite3_result_error(context, e.what(), -1);
    }
}

} // namespace

// ---- Statement ----------------------------------------------------------------------

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql)
    : db_(db), stmt_(stmt), sql_(std::move(sql))
{
}

// The source is left with null handles, and sqlite3_finalize(nullptr) does nothing, so destroying
// the moved-from object is harmless.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)), stepped_(std::exchange(other.stepped_, false))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement this object held is finalized before it takes over the other's.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        stepped_ = std::exchange(other.stepped_, false);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// Used for calls that answer SQLITE_OK on success (the binds); step handles its own codes because
// it answers ROW or DONE.
void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) throw errorOf(db_, rc, whileRunning(sql_));
}

void Statement::rewindForBinding()
{
    // SQLite refuses new bindings on a statement that has run until it is reset.
    if (!stepped_) return;
    // sqlite3_reset keeps the existing bindings, so only the parameter being bound changes.
    sqlite3_reset(stmt_);
    stepped_ = false;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    rewindForBinding();
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    rewindForBinding();
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's text may go away
// right after it; bindView below skips that copy.
Statement& Statement::bind(int index, std::string_view value)
{
    rewindForBinding();
    // A non-null pointer even for "", so an empty text binds as text and not as NULL.
    check(sqlite3_bind_text64(stmt_, index, value.empty() ? "" : value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    rewindForBinding();
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bindView(int index, std::string_view value)
{
    rewindForBinding();
    // SQLITE_STATIC makes SQLite keep only the pointer, hence the lifetime conditions stated for
    // bindView.
    check(sqlite3_bind_text64(stmt_, index, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC,
                              SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindView(int index, const DbValue& value)
{
    // Only the text alternative is bound by view; NULL, integers and reals go through bind, since
    // SQLite stores those values itself.
    if (const auto* text = std::get_if<std::string>(&value)) return bindView(index, std::string_view(*text));
    return bind(index, value);
}

Statement& Statement::bind(int index, const DbValue& value)
{
    // std::visit picks an overload for each alternative: monostate binds NULL, and the int64,
    // double and std::string alternatives reach their own bind overloads.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                bind(index, std::nullopt);
            else
                bind(index, v);
        },
        value);
    return *this;
}

bool Statement::step()
{
    // The flag is set before stepping, so a later bind rewinds the statement even when its rows
    // were only partly read.
    stepped_ = true;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error is captured first, while the connection still reports this step's failure, and
    // only then is the statement reset.
    DbError error = errorOf(db_, rc, whileRunning(sql_));
    sqlite3_reset(stmt_); // ready to run again once the caller has dealt with the error
    stepped_ = false;
    throw error;
}

void Statement::run()
{
    // Any rows the statement yields are stepped through and dropped.
    while (step()) {
    }
    // Releases what the statement holds (read locks of a SELECT); bindings stay.
    sqlite3_reset(stmt_);
    stepped_ = false;
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    stepped_ = false;
}

// This is the column count of the result, known before any step.
int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const
{
    const char* name = sqlite3_column_name(stmt_, column);
    // A null name is reported as a range error that names the statement.
    if (!name) throw DbError(SQLITE_RANGE, 0, "no column " + std::to_string(column) + " (" + whileRunning(sql_) + ")");
    return name;
}

namespace {

int checkedType(sqlite3_stmt* stmt, int column, const std::string& sql)
{
    // sqlite3_data_count is 0 before the first step, after the last row and after a reset, so
    // reading at those points throws instead of answering NULL.
    if (sqlite3_data_count(stmt) == 0)
        throw DbError(SQLITE_MISUSE, 0, "no current row to read (" + whileRunning(sql) + ")");
    if (column < 0 || column >= sqlite3_column_count(stmt))
        throw DbError(SQLITE_RANGE, 0, "no column " + std::to_string(column) + " (" + whileRunning(sql) + ")");
    return sqlite3_column_type(stmt, column);
}

// Reached only for a real, text or blob value, so kind reads "text" for anything that is not a
// real.
[[noreturn]] void throwMismatch(sqlite3_stmt* stmt, int column, const char* wanted, const std::string& sql)
{
    const char* kind = sqlite3_column_type(stmt, column) == SQLITE_FLOAT ? "a real number" : "text";
    throw DbError(SQLITE_MISMATCH, 0,
                  std::string("column ") + sqlite3_column_name(stmt, column) + " holds " + kind + ", not " + wanted +
                      " (" + whileRunning(sql) + ")");
}

std::string rawText(sqlite3_stmt* stmt, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count matches the
    // converted text; a null pointer gives "".
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

} // namespace

bool Statement::isNull(int column) const { return checkedType(stmt_, column, sql_) == SQLITE_NULL; }

std::optional<std::string> Statement::getText(int column) const
{
    switch (checkedType(stmt_, column, sql_)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        // std::to_string gives the plain decimal text, such as "42" or "-7".
        return std::to_string(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        // The number's default text, as a number field read into text always was ("5", not
        // SQLite's "5.0"; never an exponent). The column keeps its storage class.
        return LegacyNumber::CStr(sqlite3_column_double(stmt_, column));
    default:
        return rawText(stmt_, column);
    }
}

std::optional<std::string_view> Statement::getTextView(int column) const
{
    switch (checkedType(stmt_, column, sql_)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_FLOAT: {
        // The real's text must outlive the call, so it is kept in realTexts_, which grows on
        // demand: a real in column 3 makes it 4 entries long. Reading that column again overwrites
        // the text that an earlier view points at.
        const auto index = static_cast<std::size_t>(column);
        if (realTexts_.size() <= index) realTexts_.resize(index + 1);
        std::string& text = realTexts_[index];
        text = LegacyNumber::CStr(sqlite3_column_double(stmt_, column));
        return std::string_view(text);
    }
    default: {
        // An integer reads as its decimal text, which is also the engine's text of it.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        const int bytes = sqlite3_column_bytes(stmt_, column);
        return text ? std::string_view(text, static_cast<std::size_t>(bytes)) : std::string_view();
    }
    }
}

std::optional<std::int64_t> Statement::getInt(int column) const
{
    // No conversion happens here: both the real 42.0 and the text "42" throw. throwMismatch never
    // returns, so no path leaves without a value.
    switch (checkedType(stmt_, column, sql_)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt_, column);
    default: throwMismatch(stmt_, column, "an integer", sql_);
    }
}

std::optional<double> Statement::getDouble(int column) const
{
    switch (checkedType(stmt_, column, sql_)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER:
    // An integer is read through SQLite's own conversion, so 7 becomes 7.0.
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    default: throwMismatch(stmt_, column, "a number", sql_);
    }
}

DbValue Statement::value(int column) const
{
    // Each storage class is kept as it is, unlike getText; a blob comes back as a std::string of
    // its bytes.
    switch (checkedType(stmt_, column, sql_)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    default: return rawText(stmt_, column);
    }
}

// ---- Database -----------------------------------------------------------------------

Database::Database(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // The connection held before is closed first; sqlite3_close_v2 on null is a no-op, which
        // covers moved-from objects.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

// close_v2: statements still alive keep the connection until they are finalized.
Database::~Database() { sqlite3_close_v2(db_); }

namespace {

// Opens the connection or throws; the handle is closed on failure. A connection is used
// by one thread at a time, so the engine's locking around every call is left out.
sqlite3* openHandle(const std::filesystem::path& file, int flags, const std::string& what)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open usually yields a handle, which lets errorOf read its message; the
        // handle must then be closed to free it.
        DbError error = errorOf(db, rc, what + " " + file.string());
        sqlite3_close(db);
        throw error;
    }
    return db;
}

} // namespace

Database Database::open(const std::filesystem::path& file) { return open(file, kBusyTimeoutMs); }

Database Database::open(const std::filesystem::path& file, int busyTimeoutMs)
{
    const std::string what = "cannot open the database";
    // onFile stamps the path on every error thrown from open, including those raised before any
    // connection exists.
    const auto onFile = [&file](DbError error) {
        error.setFile(file.string());
        return error;
    };
    // Filesystem errors go into ec, so a path that cannot be examined counts as not being a
    // regular file.
    std::error_code ec;
    // SQLite would take "" or ":memory:" for a private database; the system only opens files.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        throw onFile(DbError(SQLITE_CANTOPEN, DbError::kLockedOrCannotOpen,
                             "the database file does not exist (" + what + " " + file.string() + ")"));

    // A file nobody may write is read-only whoever runs the program (the super-user too).
    using std::filesystem::perms;
    const perms writable = perms::owner_write | perms::group_write | perms::others_write;
    // Mode 0444 has none of the three write bits and is refused before opening; 0644 passes, and
    // the engine then decides.
    if ((std::filesystem::status(file, ec).permissions() & writable) == perms::none)
        throw onFile(DbError(SQLITE_READONLY, DbError::kLockedOrCannotOpen,
                             "the database file can only be read (" + what + " " + file.string() + " read-write)"));
    Database db(openHandle(file, SQLITE_OPEN_READWRITE, what), file);
    // configure sets the default timeout, so the caller's timeout is set after it and wins.
    db.configure();
    db.setBusyTimeout(busyTimeoutMs);
    try {
        // The first read checks that the file is a database and not held exclusively.
        db.exec("SELECT count(*) FROM sqlite_master");
    } catch (const DbError& e) {
        // SQLite's code is kept so that problem() can still tell a locked file from a
        // non-database, while the legacy number becomes 3051 in both cases.
        throw onFile(
            DbError(e.sqliteCode(), DbError::kLockedOrCannotOpen, e.what() + (" - " + what + " " + file.string())));
    }
    // SQLite falls back to read-only when the system refuses write access, which the permission
    // bits do not always show; this check catches that case once the connection exists.
    if (sqlite3_db_readonly(db.db_, "main") == 1)
        throw onFile(DbError(SQLITE_READONLY, DbError::kLockedOrCannotOpen,
                             "the database file can only be read (" + what + " " + file.string() + " read-write)"));
    return db;
}

Database Database::create(const std::filesystem::path& file)
{
    std::error_code ec;
    // Any existing path, even a directory, is refused, as is an empty path; the legacy number here
    // is 0, unlike open's 3051.
    if (file.empty() || std::filesystem::exists(file, ec))
        throw DbError(SQLITE_CANTOPEN, 0, "the database file already exists: " + file.string());
    // create runs no first read and keeps the default busy timeout that configure sets.
    Database db(openHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "cannot create the database"), file);
    db.configure();
    return db;
}

void Database::configure()
{
    // Extended codes are turned on first, so the errors errorOf builds carry the detailed codes
    // that legacyNumberOf tests for key violations.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const int rc = sqlite3_create_collation_v2(db_, kNoCaseCollation, SQLITE_UTF8, nullptr, compareLatin1NoCase,
                                               nullptr);
    if (rc != SQLITE_OK) throw errorOf(db_, rc, std::string("cannot register the collation ") + kNoCaseCollation);
    // SQLITE_DETERMINISTIC lets SQLite use cents() in indexes and reuse the result of repeated
    // calls with the same argument.
    const int rcCents = sqlite3_create_function_v2(db_, "cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                   centsFunction, nullptr, nullptr, nullptr);
    if (rcCents != SQLITE_OK) throw errorOf(db_, rcCents, "cannot register the function cents");
    // Foreign keys are not enforced, as in the shared database; the journal mode is left
    // as the file has it.
    exec("PRAGMA foreign_keys = OFF");
}

std::optional<std::int64_t> centsOf(const DbValue& value)
{
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    if (const auto* units = std::get_if<std::int64_t>(&value)) {
        // kLimit keeps units * 100 within int64: INT64_MAX / 100 is 92233720368547758, and any
        // larger whole amount would overflow when multiplied.
        constexpr std::int64_t kLimit = INT64_MAX / 100;
        if (*units > kLimit || *units < -kLimit) throw std::invalid_argument("amount out of range");
        return *units * 100;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // A LegacyError from Money::fromDouble becomes std::invalid_argument, so centsFunction
        // reports it as an SQL error.
        try {
            return Money::fromDouble(*real).cents();
        } catch (const LegacyError&) {
            throw std::invalid_argument("amount out of range");
        }
    }
    // After NULL, integer and real, only text remains, so std::get cannot throw here.
    const std::string& text = std::get<std::string>(value);
    // A blank text such as "   " counts as 0 cents rather than as an error.
    if (LegacyText::TrimView(text).empty()) return 0;
    if (const auto amount = Money::parse(text)) return amount->cents();
    throw std::invalid_argument("not an amount: '" + text + "'");
}

void Database::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

Statement Database::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length is passed, so sql need not be zero-terminated; tail points just past the first
    // statement.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) throw errorOf(db_, rc, whileRunning(sql));
    // The Statement is built before the null check so that its destructor owns stmt from here on;
    // a null stmt (empty or comment-only text) then throws SQLITE_MISUSE.
    Statement statement(db_, stmt, std::string(sql));
    if (!stmt) throw DbError(SQLITE_MISUSE, 0, "no statement to prepare (" + whileRunning(sql) + ")");

    // Text after the first statement would silently be ignored: only blanks and comments may follow.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        // The rest is prepared only to see whether it holds a statement, and next is finalized at
        // once. A syntax error there or a real statement refuses the whole text, so "SELECT 1;
        // SELECT 2" throws while "SELECT 1; -- done" passes.
        rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next)
            throw DbError(SQLITE_MISUSE, 0, "more than one statement given (" + whileRunning(sql) + ")");
    }
    return statement;
}

void Database::exec(std::string_view sql)
{
    const char* p = sql.data();
    const char* const end = p + sql.size();
    // Each pass prepares one statement at p, runs it to completion and moves p to its tail. A
    // failure stops the script with the earlier statements already applied, and the error quotes
    // the text from the failing statement to the end.
    while (p < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &stmt, &tail);
        if (rc != SQLITE_OK) throw errorOf(db_, rc, whileRunning(std::string_view(p, end)));
        if (!stmt) break; // only blanks or comments left
        // The Statement keeps only its own statement's text for messages.
        Statement statement(db_, stmt, std::string(p, tail));
        statement.run();
        p = tail;
    }
}

int Database::changes() const { return sqlite3_changes(db_); }

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

// Autocommit is off exactly while a BEGIN or SAVEPOINT is open on this connection.
bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::optional<std::string> Database::tableName(std::string_view table)
{
    // Names compare as SQLite resolves them (ASCII case folding); TEMP tables first.
    return queryText("SELECT name FROM sqlite_temp_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
                     "UNION ALL "
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                     table);
}

bool Database::tableExists(std::string_view table) { return tableName(table).has_value(); }

DbError::Problem DbError::problem() const
{
    // Masking to the primary code groups every extended variant: a NOT NULL violation is Refused,
    // and every I/O error variant is Disk.
    switch (sqliteCode_ & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Problem::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Problem::NotADatabase;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Problem::ReadOnly;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return Problem::Refused;
    case SQLITE_FULL:
        return Problem::DiskFull;
    case SQLITE_IOERR:
        return Problem::Disk;
    case SQLITE_CANTOPEN:
        return Problem::CannotOpen;
    default:
        return Problem::Other;
    }
}

// The message must start with "no such column: " or "no such table: "; the name ends at the first
// space, so "no such column: x (SQL: ...)" gives {"column", "x"} without the context that errorOf
// appended.
std::pair<std::string, std::string> DbError::missingName() const
{
    const std::string_view text = what();
    for (const char* kind : {"column", "table"}) {
        const std::string prefix = std::string("no such ") + kind + ": ";
        if (!text.starts_with(prefix)) continue;
        std::string_view name = text.substr(prefix.size());
        name = name.substr(0, name.find(' '));
        return {kind, std::string(name)};
    }
    return {};
}

std::string DbError::refusedColumn() const
{
    if ((sqliteCode_ & 0xff) != SQLITE_CONSTRAINT) return {};
    const std::string_view text = what();
    const auto isName = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    // "CHECK constraint failed: length(i_valor) <= 20": the first name inside the rule's
    // parentheses, else the first name of the rule.
    // "NOT NULL constraint failed: CAB.nrocheque", "UNIQUE constraint failed: T.a, T.b":
    // the first column after its table.
    const auto failed = text.find("constraint failed: ");
    if (failed == std::string_view::npos) return {};
    // 19 is the length of "constraint failed: ".
    std::string_view rule = text.substr(failed + 19);
    if (text.substr(0, failed).starts_with("CHECK")) {
        const auto open = rule.find('(');
        // The parenthesis counts only when it comes before the first space, so "length(i_valor) <=
        // 20" gives "i_valor" while "x > 0 AND f(y)" gives "x".
        if (open != std::string_view::npos && open < rule.find(' ')) rule.remove_prefix(open + 1);
    } else {
        const auto dot = rule.find('.');
        // The other kinds name "table.column", so the part up to the first dot is dropped; for
        // "T.a, T.b" the name stops at the comma and gives "a".
        if (dot != std::string_view::npos) rule.remove_prefix(dot + 1);
    }
    std::size_t end = 0;
    while (end < rule.size() && isName(rule[end])) ++end;
    return std::string(rule.substr(0, end));
}

DbError DbError::notTheDatabase(std::string message)
{
    return DbError(SQLITE_NOTADB, kLockedOrCannotOpen, std::move(message));
}

std::string storedTextOfReal(double value)
{
    // The engine's own conversion of a real to text.
    char buffer[64];
    // "%!.15g" uses SQLite's alternate-form flag, which keeps ".0" on whole numbers, so 1000 gives
    // "1000.0".
    sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", value);
    return buffer;
}

std::vector<ColumnInfo> Database::columns(std::string_view table)
{
    // "notnull" is quoted because NOTNULL is an SQL keyword; ORDER BY cid keeps the declared
    // order.
    Statement s = prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
    s.bind(1, table);
    std::vector<ColumnInfo> result;
    while (s.step()) {
        ColumnInfo column;
        column.name = s.text(0);
        column.declaredType = s.text(1);
        column.notNull = s.getInt(2).value_or(0) != 0;
        column.primaryKeyPosition = static_cast<int>(s.getInt(3).value_or(0));
        result.push_back(std::move(column));
    }
    if (result.empty())
        throw DbError(SQLITE_ERROR, 0, "no table named " + std::string(table) + " (" + file_.string() + ")");
    return result;
}

// ---- Transaction --------------------------------------------------------------------

namespace {
// One name serves every nesting level; with several savepoints of the same name open, ROLLBACK TO
// and RELEASE reach the most recent one.
constexpr const char* kSavepoint = "zel_nested";
}

Transaction::Transaction(Database& db, Mode mode) : db_(db)
{
    // A transaction already open on the connection makes this object a savepoint, and mode is then
    // ignored.
    if (db_.inTransaction()) {
        savepoint_ = true;
        db_.exec(std::string("SAVEPOINT ") + kSavepoint);
    } else {
        // BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout; plain
        // BEGIN takes its locks at the first read or write.
        db_.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    }
}

Transaction::~Transaction()
{
    if (done_) return;
    try {
        // ROLLBACK TO undoes the savepoint's work but leaves it open, so RELEASE follows and the
        // outer transaction is left as it was; the top level rolls back only while SQLite still
        // reports a transaction open.
        if (savepoint_)
            db_.exec(std::string("ROLLBACK TO ") + kSavepoint + "; RELEASE " + kSavepoint);
        else if (db_.inTransaction())
            db_.exec("ROLLBACK");
    } catch (const DbError&) {
        // A destructor must not throw; the rollback fails only when SQLite has already
        // ended the transaction on its own.
    }
}

void Transaction::commit()
{
    if (done_) throw std::logic_error("transaction already committed");
    // done_ is set only after exec returns, so a failing COMMIT or RELEASE leaves it false and the
    // destructor rolls back.
    db_.exec(savepoint_ ? std::string("RELEASE ") + kSavepoint : std::string("COMMIT"));
    done_ = true;
}
