/*
 * Digests a declaration by reading the rows a save replaces in CAB, DET and F747ZORBATE2, with the
 * save's own key conditions. Every column's text, or NULL, is fed into one ResumenFilas per table.
 * Each row's hash is spread and then added, so row order does not count. The three table totals
 * are summed together with the connection's data version. TomaHuella reads everything in one
 * transaction, and HuellaGrabada reuses the digest the register writer kept. HuellaSiCambio reads
 * nothing when the data version has not moved.
 */
#include "HuellaDeclaracion.h"

#include "LegacyNumber.h"

#include <charconv>
#include <cstring>

namespace {

// The rows a save of the declaration replaces, with the same conditions as its writes.
struct Parte {
    ResumenFilas::Tabla tabla;
    const char* sql;
    bool conFormulario;
};
constexpr Parte kCabecera{ResumenFilas::kCabecera,
                          "SELECT * FROM CAB WHERE DOC_ID_D = ?1 AND PERIODO = ?2 AND FORMULARIO = ?3", true};
constexpr Parte kCasillas{ResumenFilas::kCasillas,
                          "SELECT * FROM DET WHERE Doc_id_d = ?1 AND Periodo = ?2 AND Formulario = ?3 "
                          "AND tip_doc_d = 6",
                          true};
// The registers are keyed only by declarant and period, so conFormulario leaves ?3 unbound.
constexpr Parte kRegistros{ResumenFilas::kRegistros,
                           "SELECT * FROM F747ZORBATE2 WHERE DOC_ID_D = ?1 AND PERIODO = ?2", false};

ResumenFilas lee(Database& db, const ClaveDeclaracion& clave, const Parte& parte)
{
    ResumenFilas resumen(parte.tabla);
    Statement s = db.prepare(parte.sql);
    s.bind(1, clave.ruc).bind(2, clave.periodo);
    if (parte.conFormulario) s.bind(3, clave.formulario);
    // SELECT * digests columns in table order, so adding a column to a table changes every digest
    // taken afterwards.
    const int columnas = s.columnCount();
    while (s.step()) {
        for (int c = 0; c < columnas; ++c) {
            // A NULL mixes 0 while any text mixes its length plus one first, so NULL and "" give
            // different digests.
            if (const auto texto = s.getTextView(c)) resumen.texto(*texto);
            else resumen.nulo();
        }
        resumen.finFila();
    }
    return resumen;
}

std::int64_t versionDatos(Database& db) { return db.queryInt("PRAGMA main.data_version").value_or(-1); }

// Spreads a row's digest over all 64 bits before the rows are added up.
std::uint64_t esparce(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// The declaration from its three parts, with the version the reads saw.
HuellaDeclaracion junta(Database& db, const ResumenFilas& cabecera, const ResumenFilas& casillas,
                        const ResumenFilas& registros)
{
    HuellaDeclaracion huella;
    // Existence depends on CAB rows alone; DET or register rows without a header still change
    // resumen.
    huella.existe = cabecera.filas() > 0;
    huella.resumen = cabecera.total() + casillas.total() + registros.total();
    huella.version = versionDatos(db);
    return huella;
}

} // namespace

void ResumenFilas::texto(std::string_view valor)
{
    // Its length first (never 0 for a text: NULL is 0), then 8 bytes at a time.
    mezcla(valor.size() + 1);
    std::size_t i = 0;
    for (; i + 8 <= valor.size(); i += 8) {
        std::uint64_t palabra;
        std::memcpy(&palabra, valor.data() + i, 8);
        mezcla(palabra);
    }
    // The tail of fewer than 8 bytes is padded with zeros; the mixed length keeps "A" apart from
    // "A" followed by a zero byte.
    if (i < valor.size()) {
        std::uint64_t palabra = 0;
        std::memcpy(&palabra, valor.data() + i, valor.size() - i);
        mezcla(palabra);
    }
}

void ResumenFilas::valor(const DbValue& v)
{
    // Integers become their decimal text and doubles go through LegacyNumber::CStr, so a writer
    // passing typed values can match what a read of the text gives.
    if (const auto* t = std::get_if<std::string>(&v)) return texto(*t);
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        char cifras[24];
        const auto fin = std::to_chars(cifras, cifras + sizeof cifras, *i).ptr;
        return texto(std::string_view(cifras, static_cast<std::size_t>(fin - cifras)));
    }
    if (const auto* d = std::get_if<double>(&v)) return texto(LegacyNumber::CStr(*d));
    nulo();
}

void ResumenFilas::finFila()
{
    // Each row is spread, then added with unsigned wraparound, so the total does not depend on row
    // order.
    total_ += esparce(fila_);
    ++filas_;
    empiezaFila();
}

HuellaDeclaracion TomaHuella(Database& db, const ClaveDeclaracion& clave)
{
    // One read of the database for the three tables and the version.
    Transaction lectura(db);
    const HuellaDeclaracion huella =
        junta(db, lee(db, clave, kCabecera), lee(db, clave, kCasillas), lee(db, clave, kRegistros));
    lectura.commit();
    return huella;
}

HuellaDeclaracion HuellaGrabada(Database& db, const ClaveDeclaracion& clave, const ResumenFilas& registros)
{
    return junta(db, lee(db, clave, kCabecera), lee(db, clave, kCasillas), registros);
}

std::optional<HuellaDeclaracion> HuellaSiCambio(Database& db, const ClaveDeclaracion& clave,
                                                const HuellaDeclaracion& conocida)
{
    // An unchanged data_version means no other connection has committed since conocida was taken;
    // this holds only on the same connection.
    if (conocida.version >= 0 && versionDatos(db) == conocida.version) return std::nullopt;
    HuellaDeclaracion ahora = TomaHuella(db, clave);
    // The version is not compared: another desk's commit that left these rows identical counts as
    // no change.
    if (ahora.mismaDeclaracion(conocida)) return std::nullopt;
    return ahora;
}
