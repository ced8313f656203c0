/*
 * Checks the six-digit cNumero stamp that CalculaCNumero builds from a row's declared column types
 * and values. The first three digits are the last three of the sum of the first n columns read as
 * numbers. The last three are the last three of a sum of each character's code times its 1-based
 * position, taken over the remaining columns, with the final stamp column always left out. Row
 * builds parallel column and value vectors, and the edge cases are traced by hand. cNumeroKindOf
 * and cNumeroValueText are also checked on their own, and two database tests feed in declared
 * types read back from a table, directly and through CNumeroStamper.
 */
#include "CalculaCNumero.h"

#include "LegacyError.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// The declared type string, not the name, is what the tests vary to change how a value is read.
ColumnInfo col(std::string name, std::string type) { return ColumnInfo{std::move(name), std::move(type)}; }

// Helpers for the four kinds of stored value: null (the empty variant), text, 64-bit integer and
// double.
const DbValue kNull = std::monostate{};
DbValue txt(std::string s) { return DbValue{std::move(s)}; }
DbValue num(std::int64_t i) { return DbValue{i}; }
DbValue real(double d) { return DbValue{d}; }

// Keeps one column per value, so that index i of each vector describes the same field;
// RowAndColumnsMustMatch breaks this on purpose.
struct Row {
    std::vector<ColumnInfo> columns;
    std::vector<DbValue> values;
    Row& add(std::string type, DbValue value)
    {
        // Names follow the position (c0, c1, ...), and returning the row itself lets adds be
        // chained.
        columns.push_back(col("c" + std::to_string(columns.size()), std::move(type)));
        values.push_back(std::move(value));
        return *this;
    }
    // The cNumero column closes every stamped row.
    Row& stamp(DbValue value = kNull) { return add("TEXT(6)", std::move(value)); }
};

// Key A = 6 + 747 = 753 from the first two columns; content B = 'A' 65 x 1 + 'B' 66 x 2 = 197; the
// stamp column adds nothing.
TEST(CalculaCNumero, WorkedExampleGives753197)
{
    Row row;
    row.add("BYTE", num(6)).add("TEXT(4)", txt("0747")).add("TEXT(2)", txt("AB")).stamp();
    EXPECT_EQ(CalculaCNumero(row.columns, row.values, 2), "753197");
}

TEST(CalculaCNumero, WithholdingRegisterRow)
{
    // A register row laid out as F747ZORBATE2 (9 key columns, names and amounts after).
    Row row;
    // Key sum over the first 9 columns: 20100066603 + 20512345678 + 2010 + 747 + 6 + 1 + 6 + 6 + 0
    // = 40612415057; the blank TEXT(1) is the first content column.
    row.add("BYTE", num(6)).add("TEXT(11)", txt("20100066603")).add("TEXT(4)", txt("2010"))
        .add("TEXT(4)", txt("0747")).add("BYTE", num(6)).add("TEXT(1)", txt("1")).add("BYTE", num(6))
        .add("TEXT(15)", txt("20512345678")).add("INTEGER", num(0)).add("TEXT(1)", txt(" "))
        .add("TEXT(40)", txt("PEREZ")).add("TEXT(40)", txt("GOMEZ")).add("TEXT(40)", txt("JUAN"))
        .add("TEXT(15)", txt("1000.00")).add("TEXT(15)", txt("300.00"));
    // Eleven null amount columns sit before the stamp; nulls add nothing, so B comes only from the
    // names and the two filled amounts.
    for (int i = 0; i < 11; ++i) row.add("TEXT(15)", kNull);
    row.stamp();
    // A = 40612415057, B = 5465.
    EXPECT_EQ(CalculaCNumero(row.columns, row.values, 9), "057465");
}

// One hand-traced case: the row, how many leading columns form the key, and the stamp expected.
struct EdgeCase {
    const char* what;
    Row row;
    int n;
    const char* expected;
};

std::vector<EdgeCase> edgeCases()
{
    std::vector<EdgeCase> cases;
    // The worked example's three columns without a stamp, so each case below adds the stamp
    // itself.
    auto base = [] {
        Row r;
        r.add("BYTE", num(6)).add("TEXT(4)", txt("0747")).add("TEXT(2)", txt("AB"));
        return r;
    };
    cases.push_back({"n = 0: everything is content", base().stamp(), 0,
                     // "6" 54, "0747" 48+2*55+3*52+4*55=534, "AB" 197
                     "000785"});
    // With 4 columns, n = 3 puts every column but the stamp in the key: 6 + 747 = 753, 'AB' is not
    // a number and adds nothing, and B is 000.
    cases.push_back({"n = count - 1: nothing is content", base().stamp(), 3, "753000"});
    // An n beyond the row gives the same stamp as n = 3.
    cases.push_back({"n past the columns", base().stamp(), 9, "753000"});
    {
        Row r;
        // Key columns 'PEREZ', empty, null, '1-2', '1.2.3' and '.' are none of them a number, so A
        // stays 0; only 'AB' is content.
        r.add("TEXT(40)", txt("PEREZ")).add("TEXT(10)", txt("")).add("TEXT(10)", kNull).add("TEXT(10)", txt("1-2"))
            .add("TEXT(10)", txt("1.2.3")).add("TEXT(10)", txt(".")).add("TEXT(2)", txt("AB")).stamp();
        cases.push_back({"non-numeric key texts add nothing", r, 6, "000197"});
    }
    {
        Row r;
        // Four key columns of yes/no and nulls, then yes/no, empty and null content before 'AB',
        // so only 197 is left.
        r.add("BIT", num(1)).add("BOOLEAN", num(-1)).add("TEXT(4)", kNull).add("BYTE", kNull)
            .add("BIT", num(1)).add("TEXT(4)", txt("")).add("DOUBLE", kNull).add("TEXT(2)", txt("AB")).stamp();
        cases.push_back({"yes/no, null and empty add nothing", r, 4, "000197"});
    }
    {
        Row r;
        // n = 1 makes the DATE the key, read as 20100315, of which 315 is kept.
        r.add("DATE", txt("2010-03-15")).add("DATETIME", txt("2010-03-15 10:20:30")).stamp();
        // A = 20100315; B = "20100315": 50+96+3*49+4*48+5*48+6*51+7*49+8*53 = 1798
        cases.push_back({"dates read as yyyymmdd", r, 1, "315798"});
    }
    {
        Row r;
        r.add("BYTE", num(6)).add("TEXT(4)", txt("0747")).add("TEXT(2)", txt("AB")).stamp(txt("999999"));
        // The stamped 999999 changes nothing: n = 2 matches the worked example, and n = 4 or 9
        // still keeps the stamp column out of the key.
        cases.push_back({"the stamp column never counts", r, 2, "753197"});
        cases.push_back({"not even when n reaches it", r, 4, "753000"});
        cases.push_back({"nor when n passes it", r, 9, "753000"});
    }
    {
        Row r;
        // Trimmed, '  747   ' is the key 747 and '  AB    ' weighs 197 as before.
        r.add("TEXT(8)", txt("  747   ")).add("TEXT(8)", txt("  AB    ")).stamp();
        cases.push_back({"blanks around texts are ignored", r, 1, "747197"});
    }
    {
        Row r;
        r.add("CURRENCY", real(1000.25)).add("DOUBLE", real(300.5)).add("TEXT(10)", txt("-5"))
            .add("TEXT(10)", txt("+.25")).add("DOUBLE", real(0.5)).stamp();
        // A = 1000.25 + 300.5 - 5 + .25 = 1296 ; B = ".5" = 46 + 2*53 = 152
        cases.push_back({"decimals and signs in the key part", r, 4, "296152"});
    }
    {
        Row r;
        r.add("INTEGER", num(-1234)).add("TEXT(2)", txt("Ñ")).stamp();
        // A negative key sum keeps its last 3 digits; "Ñ" is 209 in Windows-1252.
        cases.push_back({"negative sum and Latin-1 letter", r, 1, "234209"});
    }
    {
        Row r;
        r.add("TEXT(8)", txt("aÑb")).stamp();
        // Positions count characters, not bytes: 1*97 + 2*209 + 3*98 = 809.
        cases.push_back({"a two-byte letter takes one position", r, 0, "000809"});
    }
    {
        Row r;
        // 1234567 + 1 = 1234568, of which only 568 is kept; with n = 2 nothing is content, so B is
        // 000.
        r.add("DOUBLE", real(1234567.0)).add("LONG", num(1)).stamp();
        cases.push_back({"only the last 3 digits", r, 2, "568000"});
    }
    return cases;
}

TEST(CalculaCNumero, EdgeCases)
{
    for (const auto& c : edgeCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CalculaCNumero(c.row.columns, c.row.values, c.n), c.expected);
    }
}

// cNumeroKindOf maps a declared type to a kind and cNumeroValueText turns a value into the text
// that is summed: numeric columns drop the zero before the point ('.5'), text columns keep the
// stored text ('0.5', '1000.0'), NUMERIC text drops trailing zeros ('12.50' to '12.5'), dates
// become yyyymmdd or empty when unreadable, and yes/no and null give nothing.
TEST(CalculaCNumero, NumericColumnsReadInPlainDecimalForm)
{
    struct Case {
        const char* type;
        DbValue value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"BYTE", num(6), "6"},
        {"LONG", num(-42), "-42"},
        {"DOUBLE", real(0.5), ".5"},
        {"DOUBLE", real(-0.5), "-.5"},
        {"TEXT(10)", real(0.5), "0.5"}, // a number in a text column is stamped as the stored text
        {"TEXT(10)", real(1000.0), "1000.0"},
        {"TEXT(10)", num(42), "42"},
        {"CURRENCY", real(1000.0), "1000"},
        {"DOUBLE", real(12.25), "12.25"},
        {"SINGLE", real(static_cast<float>(0.1)), ".1"},
        {"NUMERIC", txt("12.50"), "12.5"},
        {"TEXT(10)", txt(" 0747 "), "0747"},
        {"MEMO", txt("x"), "x"},
        {"DATE", txt("2004-01-31"), "20040131"},
        {"DATE", txt("not a date"), ""},
        {"BIT", num(1), ""},
        {"BOOLEAN", num(0), ""},
        {"TEXT(4)", kNull, ""},
        // Types the table does not list take the kind of the value stored for them.
        {"NVARCHAR(20)", txt(" AB "), "AB"},
        {"NVARCHAR(20)", real(0.5), "0.5"},
        {"INT2", num(6), "6"},
        {"INT2", txt("12.50"), "12.5"},
        {"INT2", txt("abc"), "abc"},
        {"TIMESTAMP", txt("2010-03-15 10:20:30"), "2010-03-15 10:20:30"},
        {"DOUBLE PRECISION", real(0.25), ".25"},
        {"", num(7), "7"},
        {"", real(0.5), ".5"},
        {"", txt(" x "), "x"},
        {"", kNull, ""},
        {"YESNO", num(1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(cNumeroValueText(cNumeroKindOf(c.type), c.value), c.text);
    }
}

TEST(CalculaCNumero, LongTextOverflowsAsTheSystemDid)
{
    // 128 characters of code 255 still fit (128 x 255 = 32640); the 129th does not.
    // Of code 126, 260 fit (32760) and the 261st does not.
    struct Case {
        // The character repeated, and how many copies of it still fit.
        const char* letra;
        int caben;
    };
    // By the test's own arithmetic the limit is 32767, the largest 16-bit signed value: 129 x 255
    // = 32895 and 261 x 126 = 32886 both pass it.
    for (const Case c : {Case{"ÿ", 128}, Case{"~", 260}}) {
        SCOPED_TRACE(c.letra);
        std::string fits;
        for (int i = 0; i < c.caben; ++i) fits += c.letra;
        Row ok;
        ok.add("MEMO", txt(fits)).stamp();
        EXPECT_NO_THROW(CalculaCNumero(ok.columns, ok.values, 0));

        Row over;
        over.add("MEMO", txt(fits + c.letra)).stamp();
        // The overflow is raised as a LegacyError carrying number 6, the same number SumaPos uses
        // for its 16-bit overflow.
        try {
            CalculaCNumero(over.columns, over.values, 0);
            FAIL() << "expected an overflow";
        } catch (const LegacyError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(CalculaCNumero, RowAndColumnsMustMatch)
{
    Row row;
    row.add("BYTE", num(6)).stamp();
    // Dropping the last value leaves two columns for one value, and the mismatch is reported as
    // std::invalid_argument.
    row.values.pop_back();
    EXPECT_THROW(CalculaCNumero(row.columns, row.values, 1), std::invalid_argument);
}

TEST(CalculaCNumero, ReadsDeclaredTypesFromTheDatabase)
{
    TempDir dir;
    Database db = Database::create(dir / "t.db");
    db.exec("CREATE TABLE T (Tipo BYTE, Formulario TEXT(4), Nombre TEXT(2), Fecha DATE, Activo BIT, cNumero TEXT(6))");
    db.execute("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", std::int64_t{6}, "0747", "AB", "2010-03-15", std::int64_t{1},
               std::nullopt);
    // Database::columns supplies the types as declared in CREATE TABLE, so Fecha is read as a date
    // and Activo as yes/no.
    const auto columns = db.columns("T");
    Statement s = db.prepare("SELECT * FROM T");
    ASSERT_TRUE(s.step());
    std::vector<DbValue> values;
    for (int i = 0; i < s.columnCount(); ++i) values.push_back(s.value(i));
    // Key: 6 + 747; content: "AB" 197 + "20100315" 1798 + yes/no nothing.
    EXPECT_EQ(CalculaCNumero(columns, values, 2), "753995");
}

TEST(CalculaCNumero, TypesSpelledOtherwiseCountByWhatIsStored)
{
    TempDir dir;
    Database db = Database::create(dir / "t.db");
    db.exec("CREATE TABLE T (Tipo INT2, Nombre NVARCHAR(20), Monto TEXT(10), Marca TIMESTAMP, Extra, cNumero TEXT(6))");
    // Built once from the table's declared types with n = 1; given 't' for a table created as 'T',
    // it still finds all six columns.
    const CNumeroStamper stamper(db, "t", 1);
    ASSERT_EQ(stamper.columnCount(), 6u);

    // The values as the caller holds them before storing the row.
    const std::vector<DbValue> buffer = {num(6), txt("AB"), real(0.5), txt("2010-03-15"), num(7), kNull};
    // A = 6; B = "AB" 197 + "0.5" 299 + "2010-03-15" 2686 + "7" 55 = 3237.
    EXPECT_EQ(stamper.stamp(buffer), "006237");

    // The row read back after storing it gives the same stamp.
    Statement insert = db.prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)");
    // Binding the double 0.5 into the TEXT(10) column stores the text '0.5', which a text column
    // keeps as is, so the buffer and the stored row weigh the same.
    for (std::size_t i = 0; i < buffer.size(); ++i) insert.bind(static_cast<int>(i + 1), buffer[i]);
    insert.run();
    Statement s = db.prepare("SELECT * FROM T");
    ASSERT_TRUE(s.step());
    std::vector<DbValue> stored;
    for (int i = 0; i < s.columnCount(); ++i) stored.push_back(s.value(i));
    EXPECT_EQ(stored[2], txt("0.5"));
    EXPECT_EQ(stamper.stamp(stored), "006237");

    // One stamper serves every row of the table.
    EXPECT_EQ(stamper.stamp(std::vector<DbValue>{num(1), txt("AB"), kNull, kNull, kNull, kNull}), "001197");
}

} // namespace
