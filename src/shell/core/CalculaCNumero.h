#pragma once

#include "Database.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Record control number `cNumero` of a row about to be stored: 3 digits from the key
// part (columns 0 .. n-1, the sum of their numeric values) followed by 3 digits from the
// content part (columns n .. count-2, the sum of position x Windows-1252 code over their
// texts). The last column is `cNumero` itself and never counts.
//
// Each value reads as the text of what the column stores, by the column's declared type:
// numbers in plain decimal form (".5"), dates as yyyymmdd, texts trimmed (a number given
// for a text column reads as the text the engine stores for it: "0.5", "1000.0"), yes/no
// and NULL as the empty text. A declared type not in that list (NVARCHAR(20), INT2,
// TIMESTAMP, none at all) takes the kind of the value the engine stores for it: a type
// naming CHAR, CLOB or TEXT stores texts, one naming INT, REAL, FLOA, DOUB or any other
// name stores numeric texts as numbers, an untyped column stores values as given.

// How a declared column type reads for the control number.
enum class CNumeroKind {
    Integer,
    Number,
    Single,  // a single float: 7 significant digits
    Date,
    Text,
    YesNo,   // never counts
    Numeric, // unknown numeric type: numeric texts read as numbers, other texts as texts
    Untyped, // no declared type: each value by its own kind
};
CNumeroKind cNumeroKindOf(std::string_view declaredType);

// Text of one column value for the control number.
std::string cNumeroValueText(CNumeroKind kind, const DbValue& value);

// Stamps the rows of one table: the column kinds are derived once, when it is built from
// the table's columns in declared order (Database::columns()), and every row is then
// stamped without deriving them again. Build one per table and key length, before the
// loop over the rows.
class CNumeroStamper {
public:
    CNumeroStamper(const std::vector<ColumnInfo>& columns, int n);
    // Reads the table's columns from the database (DbError when the table is missing).
    CNumeroStamper(Database& db, std::string_view table, int n);

    // cNumero of one row, `values` in the table's column order (the last one, the stamp
    // column itself, is not read). Throws std::invalid_argument when the row does not
    // have one value per column and LegacyError 6 ("Overflow") when a position x code
    // product passes 32767 (a text longer than 128 characters).
    std::string stamp(std::span<const DbValue> values) const;

    std::size_t columnCount() const { return kinds_.size(); }

private:
    std::vector<CNumeroKind> kinds_;
    int n_;
};

// One row at a time: CNumeroStamper(columns, n).stamp(values). Throws
// std::invalid_argument also for a negative n.
std::string CalculaCNumero(const std::vector<ColumnInfo>& columns, const std::vector<DbValue>& values, int n);
