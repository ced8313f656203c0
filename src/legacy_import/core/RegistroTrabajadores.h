#pragma once

#include "CalculaCNumero.h"
#include "Clock.h"
#include "Database.h"
#include "FilaImportada.h"

#include <string>
#include <string_view>

// The register of a declarant's workers (ASEG), their dependants (DEREHAB) and the
// addresses of both (COMP: Indica 1 a worker's, 2 a dependant's), kept in step with
// imported rows. Every row carries the declarant key tip_doc_d 6 and the declarant's RUC.
//
// Choices made here:
// - Key columns (the declarant's RUC and the document numbers) are compared trimmed on
//   both sides, so a number imported with blanks finds its stored row and a re-import
//   never adds a second worker or dependant.
// - A dependant's correlative Correl_f is numbered over all the declarant's dependants
//   (one more than the declarant's largest), not within its worker: the dependant's
//   address row is found by Correl = Correl_f and Indica 2 alone, and dependants of two
//   workers must never share, and overwrite, one address row.
// - A load of a worker or a dependant with its address row is one transaction (a
//   savepoint inside the caller's transaction, when it has one): a failed address step
//   leaves neither row written.
// The row stamp cNumero is computed over the whole row just before it is saved (n = 3
// for ASEG, 4 for COMP and DEREHAB); the column kinds are derived once per object.
class RegistroTrabajadores {
public:
    RegistroTrabajadores(Database& db, const Clock& reloj);

    // --- Workers ---
    // True when the imported worker differs from the stored one (15 columns, then the
    // address when the worker has one), or when it cannot be compared: no stored worker,
    // an absent imported value in a numeric column, a database failure.
    bool ExistenCambiosTrabajador(std::string_view psNumRuc, int pnTipoDoc, std::string_view psNumDoc,
                                  const FilaImportada& snpTrabNew);
    // Adds or updates the worker (pTipo exactly "35": always a new row with the next
    // correlative) and, for document types 2, 3, 4, 11 and 13, its address. Failures
    // (database, a date text that is no date, an absent value read as a number) rise.
    void CargaDatosTrabajador(std::string_view psRuc, const FilaImportada& snpTrabajador, std::string_view pTipo);
    // True when the stored worker's type (a worker of type 35 is never compared) differs
    // from the type of the worker in IMPTRAB; False when either is missing or on failure.
    bool CambioTipo(std::string_view psNumRuc, int pnTipoDoc, std::string_view psNumDoc);

    // --- Dependants ---
    // True when the dependant is stored. Database failures rise.
    bool ExisteDerechohabienteImp(std::string_view psRuc, int pnTipoDocAseg, std::string_view psNumDocAseg,
                                  int pnTipoDocdere, std::string_view psNumDocdere);
    // True when the imported dependant (IMPDER) differs from the stored one (12 columns,
    // then, for document types 2, 3, 4 and 11, its address), or when it cannot be
    // compared; False when nothing differs or IMPDER has no row for it.
    bool ExistenCambiosDerechohabiente(std::string_view psNumRuc, int pnTipoDocAseg, std::string_view psNumDocAseg,
                                       int pnTipoDocDer, std::string_view psNumDocDer);
    // Adds or updates the dependant and, when it has an own address (Dom_Propio 1) and
    // its document type is none of 1, 8 and 9, its address. Failures rise.
    void CargaDatosDerechohabiente(std::string_view psRuc, const FilaImportada& snpDerechohab);

private:
    void escribeDireccion(std::string_view ruc, std::int64_t correl, int indica, const FilaImportada& fila,
                          bool editaExistente);

    Database& db_;
    const Clock& reloj_;
    std::vector<ColumnInfo> columnasAseg_, columnasComp_, columnasDerehab_;
    CNumeroStamper sellaAseg_, sellaComp_, sellaDerehab_;
};
