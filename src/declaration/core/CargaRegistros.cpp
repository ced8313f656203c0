/*
 * Copies the withholding rows of one declaration into the work table x0747_tmp1, reading from
 * F747ZORBATE2 for a saved declaration or from HF747ZORBATE2 for a sent one, and totals each
 * register's amounts. For each load, a temporary table of PARAM descriptions is filled first. Then
 * one INSERT ... SELECT joins the source rows to that table, and the register's amount columns are
 * summed from the work table. CargaRegistros builds the description table once and loads the four
 * registers inside a single transaction. The label formatting, box formatting and later recomputed
 * sums use the same register codes and the same named totals.
 */
#include "CargaRegistros.h"

#include "LegacyText.h"
#include "ParamLookups.h"

#include <set>

namespace {

// Lists of the description table.
constexpr int kDocumentos = 44;
constexpr int kPersonas = 10;
constexpr int kRentas = 895;
constexpr int kLiterales = 940;

// The codes (0-255 written in decimal digits) that a list's Argumentos can be found by:
// the Argumento itself when exact (LeeParam), or its leading digits (BuscaArgumento).
std::set<std::string> codigosPosibles(Database& db, const char* numero, bool porPrefijo)
{
    // A set, so a code reached from several Argumentos is stored once.
    std::set<std::string> codigos;
    Statement s = db.prepare("SELECT Argumento FROM PARAM WHERE Numero = ?1");
    s.bind(1, numero);
    while (s.step()) {
        const std::string argumento = s.text(0);
        // In prefix mode, at most the first three characters are tried. In exact mode, the whole
        // Argumento is the only candidate.
        const std::size_t largo = porPrefijo ? std::min<std::size_t>(3, argumento.size()) : argumento.size();
        // Exact mode tries only n = largo, so an Argumento longer than 3 characters yields
        // nothing. Prefix mode tries lengths 1 to 3: for "123X" it tries "1", "12" and "123".
        for (std::size_t n = porPrefijo ? 1 : largo; n <= largo && n <= 3; ++n) {
            const std::string c = argumento.substr(0, n);
            // A code of several digits that begins with 0 is dropped, so "07" gives no code while
            // "7" does.
            if (c.empty() || (c.size() > 1 && c[0] == '0')) continue;
            // Non-digit prefixes and values above 255 are dropped: prefix mode on "2A" keeps only
            // "2", and "300" is rejected. The digit check comes before std::stoi, and the length
            // is at most 3, so stoi only ever sees a short run of digits.
            if (LegacyText::allDigits(c) && std::stoi(c) <= 255) codigos.insert(c);
        }
    }
    return codigos;
}

// The descriptions of every code that can be found, in the TEMP table x0747_desc
// (lista, codigo, texto); a code without description has no row.
void preparaDescripciones(Database& db)
{
    // The table is dropped first, so rows left over from an earlier load cannot collide with the
    // (lista, codigo) primary key.
    db.exec("DROP TABLE IF EXISTS temp.x0747_desc");
    db.exec("CREATE TEMP TABLE x0747_desc (lista INTEGER, codigo TEXT, texto TEXT, PRIMARY KEY (lista, codigo)) "
            "WITHOUT ROWID");
    Statement agrega = db.prepare("INSERT INTO x0747_desc VALUES (?1, ?2, ?3)");
    auto guarda = [&](int lista, const std::string& codigo, const std::string& texto) {
        // An empty description writes no row. The LEFT JOIN then gives NULL, which the load's
        // coalesce turns into "".
        if (!texto.empty()) agrega.bindAll(lista, codigo, texto).run();
    };
    for (const auto& c : codigosPosibles(db, "044", false))
        guarda(kDocumentos, c, LegacyText::Trim(LeeParam(db, "044", c, 10, 32)));
    for (const auto& c : codigosPosibles(db, "010", false)) guarda(kPersonas, c, LeeParam(db, "010", c, 20, 1));
    // For income types, the code is only a prefix. BuscaArgumento finds the full Argumento to
    // read, and a code it cannot resolve gets no row.
    for (const auto& c : codigosPosibles(db, "895", true)) {
        const std::string argumento = BuscaArgumento(db, "895", c);
        if (!argumento.empty()) guarda(kRentas, c, LeeParam(db, "895", argumento, 7, 1));
    }
    for (const auto& c : codigosPosibles(db, "940", true)) {
        const std::string argumento = BuscaArgumento(db, "940", c);
        if (!argumento.empty()) guarda(kLiterales, c, LeeParam(db, "940", argumento, 10, 1));
    }
}

// A blank or NULL paternal surname marks a business row. All four CASE expressions use this same
// test, so NOMBRE_RS and the three name columns always agree.
const char* kNombreVacio = "trim(coalesce(f.des_apellido_p, '')) = ''";

std::string sqlCarga(Registro registro, bool enviada)
{
    // The register's pair of TIP_RETENCION codes, which the WHERE clause filters on.
    const auto codigos = CodigosRegistro(registro);
    std::string columnas = "TIP_RETENCION, TIP_DOC_R, DES_DOC_R, NUM_DOC_R, NOMBRE_RS, DES_APELLIDO_P, "
                           "DES_APELLIDO_M, DES_NOMBRES";
    std::string valores = std::string("f.tip_retencion, f.tip_doc_r, coalesce(dd.texto, ''), f.num_doc_r, ")
                          + "CASE WHEN " + kNombreVacio + " THEN f.des_razon ELSE trim(f.des_apellido_p) || ' ' || "
                          + "trim(coalesce(f.des_apellido_m, '')) || ' ' || trim(coalesce(f.des_nombres, '')) END, "
                          + "CASE WHEN " + kNombreVacio + " THEN NULL ELSE f.des_apellido_p END, "
                          + "CASE WHEN " + kNombreVacio + " THEN NULL ELSE f.des_apellido_m END, "
                          + "CASE WHEN " + kNombreVacio + " THEN NULL ELSE f.des_nombres END";
    // The list numbers written into these joins (44, 10, 895, 940) must equal kDocumentos,
    // kPersonas, kRentas and kLiterales. The document type is cast to text because the description
    // table stores codes as text.
    std::string joins = " LEFT JOIN x0747_desc dd ON dd.lista = 44 AND dd.codigo = CAST(f.tip_doc_r AS TEXT)";
    // The other-income register writes no persona, paid or withheld columns, so these stay empty
    // in the work table.
    if (registro != Registro::NoDomiciliados) {
        columnas += ", TIP_PERSONA, DES_PERSONA, MTO_PAGADO, MTO_RETENCION";
        valores += ", f.tip_persona, coalesce(dp.texto, ''), f.mto_pagado, f.mto_retencion";
        // tip_persona is compared as stored, without a CAST, so the stored text must match a code
        // exactly.
        joins += " LEFT JOIN x0747_desc dp ON dp.lista = 10 AND dp.codigo = f.tip_persona";
    }
    if (registro == Registro::Tercera) {
        columnas += ", MTO_PAGADO_RR, MTO_RETENCION_RR";
        valores += ", f.mto_pagado_RR, f.mto_retencion_RR";
    }
    if (registro == Registro::Segunda) {
        columnas += ", TIP_RENTA, DES_RENTA";
        // The income description depends on person type and code together. For example,
        // tip_persona "01" casts to 1, so with tip_retencion 1 and tip_renta 3 the row takes list
        // 895, code "3". Any other pairing gives "".
        valores += ", f.tip_renta, CASE "
                   "WHEN CAST(f.tip_persona AS INTEGER) = 1 AND f.tip_retencion = 1 THEN coalesce(dr.texto, '') "
                   "WHEN CAST(f.tip_persona AS INTEGER) = 2 AND f.tip_retencion = 2 THEN coalesce(dl.texto, '') "
                   "ELSE '' END";
        joins += " LEFT JOIN x0747_desc dr ON dr.lista = 895 AND dr.codigo = CAST(f.tip_renta AS TEXT)"
                 " LEFT JOIN x0747_desc dl ON dl.lista = 940 AND dl.codigo = CAST(f.tip_renta AS TEXT)";
    }
    if (registro == Registro::NoDomiciliados) {
        const char* montos = "mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, "
                             "mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR";
        columnas += std::string(", ") + montos;
        valores += ", f.mto_ret2da_RE, f.mto_ret2da_RI, f.mto_ret2da_PC, f.mto_ret3ra_NE, f.mto_ret3ra_RE, "
                   "f.mto_ret3ra_RI, f.mto_ret3ra_PN, f.mto_rfe_RN, f.mto_rfe_IR";
    }
    // Parameter ?4 (correl) appears only in the sent view. The caller must bind it exactly when
    // enviada is true.
    const std::string tabla = enviada ? "HF747ZORBATE2" : "F747ZORBATE2";
    // ORDER BY f.rowid keeps the stored order of the rows in the work table.
    return "INSERT INTO x0747_tmp1 (" + columnas + ") SELECT " + valores + " FROM " + tabla + " f" + joins
           + " WHERE f.doc_id_d = ?1 AND f.periodo = ?2 AND f.formulario = ?3 AND f.tip_retencion IN ("
           + std::to_string(codigos[0]) + ", " + std::to_string(codigos[1]) + ")"
           + (enviada ? " AND f.correl = ?4" : "") + " ORDER BY f.rowid";
}

// The register in the messages about its totals.
std::string nombreRegistro(Registro registro)
{
    return std::string("del registro \"") + TituloRegistro(registro) + "\"";
}

// Sums the register's rows in the work table. A MoneyTotal that overflows throws MoneyOverflow,
// naming the total and the register.
TotalesRegistro totales(Database& db, Registro registro)
{
    TotalesRegistro t;
    const auto c = CodigosRegistro(registro);
    const std::string nombre = nombreRegistro(registro);
    MoneyTotal pagado("los montos pagados " + nombre);
    MoneyTotal retencion("las retenciones " + nombre);
    MoneyTotal retencionRR("las retenciones de rentas rescatadas " + nombre);
    // The TIP_RETENCION filter keeps the other registers' rows out of these sums, because
    // CargaRegistros puts all four registers in one table.
    Statement s = db.prepare("SELECT MTO_PAGADO, MTO_RETENCION, MTO_RETENCION_RR FROM x0747_tmp1 "
                             "WHERE TIP_RETENCION IN (?1, ?2)");
    s.bindAll(c[0], c[1]);
    while (s.step()) {
        // filas counts every row of the register, including rows whose amounts read as 0.
        ++t.filas;
        pagado += Money::parseOrZero(s.text(0));
        retencion += Money::parseOrZero(s.text(1));
        retencionRR += Money::parseOrZero(s.text(2));
    }
    t.pagado = pagado.value();
    t.retencion = retencion.value();
    t.retencionRR = retencionRR.value();
    return t;
}

// The totals the loading shows: a total that does not fit leaves the register without
// totals and says so, and the loading goes on.
TotalesRegistro totalesCargados(Database& db, Registro registro)
{
    // An overflow is caught here and turned into desborde. The rows stay loaded, and the load
    // carries on with the next register.
    try {
        return totales(db, registro);
    } catch (const MoneyOverflow& e) {
        TotalesRegistro t;
        t.desborde = e;
        return t;
    }
}

// When preparado is true, the caller has already built x0747_desc and will drop it. When false,
// this call builds and drops it itself.
TotalesRegistro carga(Database& db, const OrigenCarga& origen, Registro registro, bool preparado)
{
    Transaction tx(db);
    if (!preparado) preparaDescripciones(db);
    Statement s = db.prepare(sqlCarga(registro, origen.enviada()));
    s.bindAll(origen.clave.ruc, origen.clave.periodo, origen.clave.formulario);
    // correl is bound only when present, matching the ?4 that sqlCarga adds for the sent view.
    if (origen.correl) s.bind(4, *origen.correl);
    s.run();
    TotalesRegistro t = totalesCargados(db, registro);
    // The description table is dropped only after the totals are read, and only if this call
    // created it.
    if (!preparado) db.exec("DROP TABLE temp.x0747_desc");
    tx.commit();
    return t;
}

} // namespace

// The single-register loaders each build and drop their own description table.
TotalesRegistro Carga_Segunda(Database& db, const OrigenCarga& o) { return carga(db, o, Registro::Segunda, false); }
TotalesRegistro Carga_Tercera(Database& db, const OrigenCarga& o) { return carga(db, o, Registro::Tercera, false); }
TotalesRegistro Carga_Div(Database& db, const OrigenCarga& o) { return carga(db, o, Registro::Dividendos, false); }
TotalesRegistro Carga_Nodomiciliados(Database& db, const OrigenCarga& o)
{
    return carga(db, o, Registro::NoDomiciliados, false);
}

ResultadoCarga CargaRegistros(Database& db, const OrigenCarga& origen)
{
    ResultadoCarga r;
    Transaction tx(db);
    // The descriptions are read once for all four registers, rather than once per load.
    preparaDescripciones(db);
    for (Registro registro : kRegistros)
        r.registros[static_cast<std::size_t>(static_cast<int>(registro) - 1)] = carga(db, origen, registro, true);
    db.exec("DROP TABLE temp.x0747_desc");
    tx.commit();
    return r;
}

// Labels show two decimals, while boxes show whole units.
std::string EtiquetaTotal(Money total) { return total.format("#,###,###,##0.00"); }
std::string CasillaDeTotal(Money total) { return total.format("###,###,###,##0"); }

namespace {

// The member pointer picks which total to format. An overflowed register gives "" for all its
// labels.
std::string etiqueta(const TotalesRegistro& t, Money TotalesRegistro::*total)
{
    return t.desborde ? std::string() : EtiquetaTotal(t.*total);
}

} // namespace

std::string ResultadoCarga::lblRetencion_2da() const
{
    return etiqueta(de(Registro::Segunda), &TotalesRegistro::retencion);
}
std::string ResultadoCarga::lblRetencion_3ra() const
{
    return etiqueta(de(Registro::Tercera), &TotalesRegistro::retencion);
}
std::string ResultadoCarga::lblRetencionRR_3ra() const
{
    return etiqueta(de(Registro::Tercera), &TotalesRegistro::retencionRR);
}
std::string ResultadoCarga::lblRetencion_Div() const
{
    return etiqueta(de(Registro::Dividendos), &TotalesRegistro::retencion);
}

std::optional<std::array<std::string, 3>> ResultadoCarga::casillas356_359_360() const
{
    const auto& t = de(Registro::Tercera);
    // Returns nullopt when the third-category register has no rows or overflowed, which leaves the
    // boxes unchanged.
    if (t.filas == 0 || t.desborde) return std::nullopt;
    return std::array<std::string, 3>{CasillaDeTotal(t.pagado), CasillaDeTotal(t.retencion),
                                      CasillaDeTotal(t.retencionRR)};
}


namespace {

// One amount column of a register's work-table rows, summed into `total`.
Money sumaColumna(Database& db, Registro registro, const char* columna, MoneyTotal total)
{
    // The MoneyTotal arrives by value, already named, so an overflow message names this column and
    // register.
    const auto c = CodigosRegistro(registro);
    Statement s = db.prepare(std::string("SELECT ") + columna + " FROM x0747_tmp1 WHERE TIP_RETENCION IN (?1, ?2)");
    s.bindAll(c[0], c[1]);
    while (s.step()) total += Money::parseOrZero(s.text(0));
    return total.value();
}

} // namespace

Money Suma_Retencion(Database& db, int nTipRetencion)
{
    // Out-of-range types return zero without reading the table.
    if (nTipRetencion < 1 || nTipRetencion > 3) return Money{};
    // This cast relies on 1, 2 and 3 being the values of the second-category, third-category and
    // dividends registers.
    const auto registro = static_cast<Registro>(nTipRetencion);
    return sumaColumna(db, registro, "MTO_RETENCION", MoneyTotal("las retenciones " + nombreRegistro(registro)));
}

Money Suma_Retencion_RR(Database& db)
{
    return sumaColumna(db, Registro::Tercera, "MTO_RETENCION_RR",
                       MoneyTotal("las retenciones de rentas rescatadas " + nombreRegistro(Registro::Tercera)));
}

Money Suma_Pagado_Tercera(Database& db)
{
    return sumaColumna(db, Registro::Tercera, "MTO_PAGADO",
                       MoneyTotal("los montos pagados " + nombreRegistro(Registro::Tercera)));
}

const std::array<int, 8>& CasillasTercera_Nulo()
{
    // Built once, and returned by reference for every call.
    static const std::array<int, 8> casillas = {356, 359, 360, 520, 521, 522, 523, 524};
    return casillas;
}
