/*
 * Builds the column lists of the two module detail tables and turns each column into SQL text. The
 * text is a definition with NOT NULL and CHECK limits, and a CREATE TABLE that gathers the key
 * columns into a named primary key. columnasDetalle gives both tables one fixed column order; they
 * differ only by the correl column. The two factory methods pair that order with the table,
 * previous-table and key names. columna maps a database column name back to its definition
 * regardless of case.
 */
#include "TablaDetalle.h"

#include "LegacyText.h"

namespace {

ColumnaDetalle byteClave(const char* nombre) { return {nombre, ColumnaDetalle::Tipo::Byte, 0, true}; }
ColumnaDetalle textoClave(const char* nombre, int ancho) { return {nombre, ColumnaDetalle::Tipo::Texto, ancho, true}; }
ColumnaDetalle texto(const char* nombre, int ancho) { return {nombre, ColumnaDetalle::Tipo::Texto, ancho, false}; }

// Columns of F747ZORBATE2; `conCorrel` inserts the sent declaration's correlative after
// `formulario`, as HF747ZORBATE2 has it.
std::vector<ColumnaDetalle> columnasDetalle(bool conCorrel)
{
    // The key columns come first. Without correl there are nine of them (tip_doc_d through
    // tip_renta), and with correl there are ten. The full column count is 4 + 9 + 13 + 1 = 27, or
    // 28 with correl.
    std::vector<ColumnaDetalle> c{
        byteClave("tip_doc_d"),
        textoClave("doc_id_d", 15),
        textoClave("periodo", 6),
        textoClave("formulario", 4),
    };
    if (conCorrel) c.push_back(textoClave("correl", 3));
    for (auto col : {
             byteClave("tip_retencion"),
             textoClave("tip_persona", 2),
             byteClave("tip_doc_r"),
             textoClave("num_doc_r", 15),
             byteClave("tip_renta"),
             texto("des_razon", 40),
             texto("des_apellido_p", 20),
             texto("des_apellido_m", 20),
             texto("des_nombres", 20),
         })
        c.push_back(col);
    // Thirteen amount columns, each stored as text of at most 15 characters.
    for (const char* monto : {"mto_pagado", "mto_retencion", "mto_pagado_RR", "mto_retencion_RR", "mto_ret2da_RE",
                              "mto_ret2da_RI", "mto_ret2da_PC", "mto_ret3ra_NE", "mto_ret3ra_RE", "mto_ret3ra_RI",
                              "mto_ret3ra_PN", "mto_rfe_RN", "mto_rfe_IR"})
        c.push_back(texto(monto, 15));
    // cnumero must stay last. The migration checks that the last declared column is cnumero and
    // writes the control number into the last value.
    c.push_back(texto("cnumero", 6));
    return c;
}

} // namespace

std::string ColumnaDetalle::tipoDeclarado() const
{
    // A Texto of width 15 gives "TEXT(15)"; the width plays no part for a Byte.
    return tipo == Tipo::Byte ? std::string("BYTE") : "TEXT(" + std::to_string(ancho) + ")";
}

std::string ColumnaDetalle::descripcionTipo() const
{
    return tipo == Tipo::Byte ? std::string("Byte") : "Text(" + std::to_string(ancho) + ")";
}

std::string ColumnaDetalle::definicion() const
{
    // Example: doc_id_d gives "doc_id_d TEXT(15) NOT NULL CHECK(length(doc_id_d) <= 15)", and
    // tip_doc_d gives "tip_doc_d BYTE NOT NULL CHECK(...)" with the integer range check.
    std::string d = nombre + " " + tipoDeclarado();
    if (clave) d += " NOT NULL";
    if (tipo == Tipo::Byte)
        // The column's numeric affinity turns "6" and 6.0 into the integer 6 before the
        // check runs; a fraction, a text or a value out of range is refused.
        d += " CHECK(typeof(" + nombre + ") = 'integer' AND " + nombre + " BETWEEN 0 AND 255)";
    else
        d += " CHECK(length(" + nombre + ") <= " + std::to_string(ancho) + ")";
    return d;
}

TablaDetalle TablaDetalle::F747ZORBATE2()
{
    return {"F747ZORBATE2", "F747ZORBATEM", "PK_F747ZORBATE2", columnasDetalle(false)};
}

TablaDetalle TablaDetalle::HF747ZORBATE2()
{
    return {"HF747ZORBATE2", "HF747ZORBATEM", "PK_HF747ZORBATE2", columnasDetalle(true)};
}

const std::vector<std::string>& TablaDetalle::columnasVacias()
{
    // Built once, on the first call. The list holds the four name columns and the 13 amount
    // columns, which is every non-key column except cnumero.
    static const std::vector<std::string> columnas{
        "des_razon",     "des_apellido_p", "des_apellido_m", "des_nombres",   "mto_pagado",    "mto_retencion",
        "mto_pagado_RR", "mto_retencion_RR", "mto_ret2da_RE", "mto_ret2da_RI", "mto_ret2da_PC", "mto_ret3ra_NE",
        "mto_ret3ra_RE", "mto_ret3ra_RI",  "mto_ret3ra_PN",  "mto_rfe_RN",    "mto_rfe_IR"};
    return columnas;
}

std::string TablaDetalle::sqlCreaTabla() const
{
    std::string sql = "CREATE TABLE " + nombre + " (";
    std::string clave;
    for (const auto& c : columnas) {
        sql += "\n  " + c.definicion() + ",";
        // Key names are joined in declaration order, so the primary key lists tip_doc_d, doc_id_d,
        // periodo, formulario, ... in the same order as the columns.
        if (c.clave) clave += (clave.empty() ? "" : ", ") + c.nombre;
    }
    sql += "\n  CONSTRAINT " + nombreClave + " PRIMARY KEY (" + clave + ")\n)";
    return sql;
}

const ColumnaDetalle* TablaDetalle::columna(const std::string& nombreColumna) const
{
    // Both sides are upper-cased, so "DOC_ID_D" finds doc_id_d. The returned pointer points into
    // columnas and stays valid only while this object and its vector are unchanged.
    const std::string buscado = LegacyText::UCase(nombreColumna);
    for (const auto& c : columnas)
        if (LegacyText::UCase(c.nombre) == buscado) return &c;
    return nullptr;
}
