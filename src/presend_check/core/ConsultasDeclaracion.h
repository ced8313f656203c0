#pragma once

#include "Database.h"
#include "DeclaracionAlmacenada.h"

#include <string>
#include <string_view>

// The read-only lookups through which the pre-send check sees one saved declaration:
// its box rows in DET and its withholding rows in F747ZORBATE2. A query that fails
// throws (DbError): the caller decides what a failed read means. An empty selection is
// no failure.
//
// The declaration key: the document type by its leading number ("06" is 6, 0 when it
// has none); the document number compared without surrounding blanks on both sides in
// DET (a number stored with trailing blanks is found; the declaration form never stores
// leading ones) and, trimmed, as stored in F747ZORBATE2; the exercise and the form.
class ConsultasDeclaracion {
public:
    ConsultasDeclaracion(Database& db, std::string_view tipDoc, std::string_view docId, std::string_view periodo,
                         std::string_view formulario);

    // Whether the database holds a box row (DET) or a register row (F747ZORBATE2) of the
    // declaration.
    bool TieneFilas();
    // The declaration's box rows: box -> i_valor (std::nullopt for NULL); of two rows of
    // one box (document numbers that differ in trailing blanks) the first read.
    decltype(DeclaracionAlmacenada::casillas) Casillas();
    // The counts and sums of the declaration's withholding rows: the rows counted by groups, the
    // amounts read of the rows summed only.
    ResumenRegistros Registros();

private:
    void bindClave(Statement& s);

    Database& db_;
    DbValue tipo_;
    std::string docId_;
    std::string periodo_;
    std::string formulario_;
};
