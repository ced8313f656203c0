#pragma once

#include "Database.h"

#include <string>
#include <vector>

// Record control number `cNumero` of a row about to be stored: 3 digits from the key
// part (columns 0 .. n-1, the sum of their numeric values) followed by 3 digits from the
// content part (columns n .. count-2, the sum of position x Windows-1252 code over their
// texts). The last column is `cNumero` itself and never counts.
//
// `columns` is the table's column list in declared order (Database::columns()) and
// `values` the row in that same order; the declared type of each column decides how
// its value reads as text (numbers in plain decimal form, dates as yyyymmdd, texts
// trimmed, yes/no and NULL as the empty text).
//
// Throws std::invalid_argument when the two lists differ in length and LegacyError 6
// ("Overflow") when a position x code product passes 32767 (a text longer than 128
// characters).
std::string CalculaCNumero(const std::vector<ColumnInfo>& columns, const std::vector<DbValue>& values, int n);

// How a declared column type reads for the control number.
enum class CNumeroKind { Integer, Number, Single, Date, Text, Other };
CNumeroKind cNumeroKindOf(std::string_view declaredType);

// Text of one column value for the control number.
std::string cNumeroValueText(CNumeroKind kind, const DbValue& value);
