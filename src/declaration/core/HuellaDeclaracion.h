#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a declaration form knows of its declaration as stored, so that a save never
// silently undoes what another desk saved or deleted after the form read it: whether
// the declaration was there and a digest of every row a save replaces (its CAB rows,
// its DET boxes of document type 6 and its F747ZORBATE2 rows), taken together with the
// database's data version of that moment (PRAGMA data_version, which moves only when
// another connection commits). Nothing is stored for it: the integrator's tables keep
// their form.
//
//     HuellaDeclaracion conocida = TomaHuella(db, clave);      // at the opening
//     ...
//     Transaction tx(db, Transaction::Mode::Immediate);
//     if (auto otra = HuellaSiCambio(db, clave, conocida)) ... // someone else wrote it
struct HuellaDeclaracion {
    bool existe = false;
    std::uint64_t resumen = 0;
    std::int64_t version = -1; // data version of the connection that took it; -1 none
    // In sent view, what the form knows instead: the sending's order number as it read or
    // stored it (HCAB.norden; nullopt when NULL).
    std::optional<std::string> orden;

    // Same declaration as stored (the version is not compared).
    bool mismaDeclaracion(const HuellaDeclaracion& otra) const
    {
        return existe == otra.existe && resumen == otra.resumen;
    }
};

// The digest of rows of one table: each row's values in column order, each as the text
// a read gives it (Statement::getText) or NULL; rows are added up, so their order does
// not count and a row counts as often as it is stored. A writer that knows the values it
// stores gets the digest a read of them would give.
class ResumenFilas {
public:
    // Tells the tables apart.
    enum Tabla : std::uint64_t { kCabecera = 1, kCasillas = 2, kRegistros = 3 };
    explicit ResumenFilas(Tabla tabla) : tabla_(tabla) { empiezaFila(); }

    void texto(std::string_view valor);
    void nulo() { mezcla(0); }
    void valor(const DbValue& v);
    // Ends the row being given and starts the next one.
    void finFila();

    std::uint64_t total() const { return total_; }
    std::uint64_t filas() const { return filas_; }

private:
    void empiezaFila() { fila_ = 0x9E3779B97F4A7C15ull ^ tabla_; }
    void mezcla(std::uint64_t palabra)
    {
        fila_ = (fila_ ^ palabra) * 0xbf58476d1ce4e5b9ull;
        fila_ ^= fila_ >> 31;
    }

    std::uint64_t tabla_;
    std::uint64_t fila_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t filas_ = 0;
};

// Reads the declaration's rows and digests them; with a transaction of the caller open,
// what that transaction sees.
HuellaDeclaracion TomaHuella(Database& db, const ClaveDeclaracion& clave);

// The declaration as the save that has just written it leaves it, inside that save's
// transaction: CAB and DET read back, and the F747ZORBATE2 rows by the digest their
// writer kept of the rows it wrote after deleting the declaration's others.
HuellaDeclaracion HuellaGrabada(Database& db, const ClaveDeclaracion& clave, const ResumenFilas& registros);

// Inside the save's transaction: nullopt when the declaration as stored is still what
// `conocida` describes, else what is stored now. When no other connection has committed
// since `conocida` was taken on this connection, nothing is read.
std::optional<HuellaDeclaracion> HuellaSiCambio(Database& db, const ClaveDeclaracion& clave,
                                                const HuellaDeclaracion& conocida);
