/*
 * Copies the chosen registers' work-table rows into F747ZORBATE2 under a declaration key, stamping
 * each row with its control number, and also tells what the save would store. Graba_Temporal
 * deletes the declaration's existing rows, resets the row digest and register summary, and copies
 * the registers picked by the period or the rectification. Every copied row feeds escritas_ and
 * resumen_. ResumenQueSeGraba applies the same register choice, TIP_RENTA rule and amount
 * positions to the work table, so the send rules see the same summary the copy would produce.
 */
#include "GrabaRegistros.h"

#include "LegacyNumber.h"
#include "LegacyText.h"
#include "OfertaEjercicio.h"

#include <algorithm>

namespace {

// The work table's amount columns, in its order; the module table has the same names.
const std::array<const char*, 13> kMontos = {
    "MTO_PAGADO",    "MTO_RETENCION", "MTO_PAGADO_RR", "MTO_RETENCION_RR", "mto_ret2da_RE",
    "mto_ret2da_RI", "mto_ret2da_PC", "mto_ret3ra_NE", "mto_ret3ra_RE",    "mto_ret3ra_RI",
    "mto_ret3ra_PN", "mto_rfe_RN",    "mto_rfe_IR"};

// Positions (in kMontos) of each register's own amounts.
std::vector<int> montosDe(Registro registro)
{
    // For example, the third category stores MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR and
    // MTO_RETENCION_RR, while other income stores only its nine own amounts.
    switch (registro) {
    case Registro::Segunda:
    case Registro::Dividendos: return {0, 1};
    case Registro::Tercera: return {0, 1, 2, 3};
    case Registro::NoDomiciliados: return {4, 5, 6, 7, 8, 9, 10, 11, 12};
    }
    return {};
}

// The stored TIP_RENTA of a row of the register: the row's own in the second category,
// else 0.
DbValue tipRentaQueSeGraba(Registro registro, const DbValue& leida)
{
    return registro == Registro::Segunda ? leida : DbValue(std::int64_t{0});
}

// Whether a row of the register stores the amount column kMontos[monto].
bool grabaMonto(Registro registro, int monto)
{
    const auto montos = montosDe(registro);
    // A linear search over at most nine positions.
    return std::find(montos.begin(), montos.end(), monto) != montos.end();
}

// Positions in kMontos of the amounts the rules of the send sum: MTO_PAGADO,
// MTO_RETENCION, MTO_RETENCION_RR.
constexpr std::array<int, 3> kMontosResumen = {0, 1, 3};

// Columns read from the work table, in this order: 0 TIP_RETENCION, 1 TIP_PERSONA,
// 2 TIP_DOC_R, 3 NUM_DOC_R, 4 TIP_RENTA, 5 NOMBRE_RS, 6-8 the names, 9.. the amounts.
std::string sqlLectura()
{
    // The positions in this SELECT are fixed: copia reads amount m at column 9 + m, so this column
    // order must match.
    std::string sql = "SELECT TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, DES_APELLIDO_P, "
                      "DES_APELLIDO_M, DES_NOMBRES";
    for (const char* m : kMontos) sql += std::string(", ") + m;
    return sql + " FROM x0747_tmp1 ORDER BY rowid";
}

// A code column's value as text (TIP_PERSONA is a text column of the module table).
DbValue comoTexto(const DbValue& v)
{
    // For example, an integer 1 becomes "1". Text and NULL pass through unchanged.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return LegacyNumber::CStr(*d);
    return v;
}

bool estaVacio(const DbValue& v)
{
    // NULL or all-blank text counts as empty. A number never does.
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (const auto* s = std::get_if<std::string>(&v)) return LegacyText::Trim(*s).empty();
    return false;
}

} // namespace

std::string Rectificacion::casilla871() const
{
    // With no rectification the value is "0". Otherwise it is one digit per concept, so
    // {true,false,false,true} gives "1001".
    if (!rectifica) return "0";
    std::string s;
    for (bool c : conceptos) s += c ? '1' : '0';
    return s;
}

std::array<bool, 4> RegistrosQueSeGraban(std::string_view periodo, const Rectificacion& rectificacion)
{
    // A rectification copies the chosen concepts. Otherwise the registers open for the exercise
    // are copied.
    if (rectificacion.rectifica) return rectificacion.conceptos;
    return OfertaEjercicio::Abiertos(periodo);
}

std::array<bool, 4> CasillasConteoQueSeGraban(std::string_view periodo, const Rectificacion& rectificacion)
{
    if (!rectificacion.rectifica) return RegistrosQueSeGraban(periodo, rectificacion);
    // This compares strings, which is correct for four-digit years: "2012" is after "2011", but
    // "2011" is not.
    const bool despuesDe2011 = periodo > std::string_view("2011");
    // After 2011, a rectification writes no count box for the second category or dividends (592,
    // 594).
    return {!despuesDe2011, true, !despuesDe2011, true};
}

ResumenRegistros ResumenQueSeGraba(Database& db, std::string_view periodo, const Rectificacion& rectificacion)
{
    const auto registros = RegistrosQueSeGraban(periodo, rectificacion);
    std::string sql = "SELECT TIP_RETENCION, TIP_DOC_R, TIP_RENTA";
    for (int m : kMontosResumen) sql += std::string(", ") + kMontos[static_cast<std::size_t>(m)];
    Statement lee = db.prepare(sql + " FROM x0747_tmp1 ORDER BY rowid");
    ResumenRegistros resumen;
    while (lee.step()) {
        const auto codigo = lee.getInt(0);
        const auto registro = codigo ? RegistroDeCodigo(static_cast<int>(*codigo)) : std::nullopt;
        // Rows with a NULL or unknown code are skipped, and so are rows whose register is not
        // stored.
        if (!registro || !registros[static_cast<std::size_t>(static_cast<int>(*registro) - 1)]) continue;
        std::array<DbValue, 3> montos;
        for (std::size_t i = 0; i < montos.size(); ++i)
            if (grabaMonto(*registro, kMontosResumen[i])) montos[i] = lee.value(3 + static_cast<int>(i));
        resumen.agrega(lee.value(0), lee.value(1), tipRentaQueSeGraba(*registro, lee.value(2)), montos[0], montos[1],
                       montos[2]);
    }
    return resumen;
}

// Each column index is resolved once here, so a missing column throws DbError when the object is
// built rather than partway through a copy. The reader and both insert statements are also
// prepared once.
GrabaRegistros::GrabaRegistros(Database& db, ClaveDeclaracion clave)
    : db_(db),
      clave_(std::move(clave)),
      fila_(db, "F747ZORBATE2", 9),
      lee_(db.prepare(sqlLectura())),
      agrega_(db.prepare(fila_.sqlInsercion())),
      agregaLote_(db.prepare(fila_.sqlInsercion(kFilasLote))),
      colTipDoc_(fila_.indice("tip_doc_d")),
      colRuc_(fila_.indice("doc_id_d")),
      colPeriodo_(fila_.indice("periodo")),
      colFormulario_(fila_.indice("formulario")),
      colTipRetencion_(fila_.indice("tip_retencion")),
      colTipPersona_(fila_.indice("tip_persona")),
      colTipDocR_(fila_.indice("tip_doc_r")),
      colNumDocR_(fila_.indice("num_doc_r")),
      colTipRenta_(fila_.indice("tip_renta")),
      colRazon_(fila_.indice("des_razon")),
      colApellidoP_(fila_.indice("des_apellido_p")),
      colApellidoM_(fila_.indice("des_apellido_m")),
      colNombres_(fila_.indice("des_nombres")),
      colCNumero_(fila_.indice("cnumero"))
{
    for (std::size_t i = 0; i < kMontos.size(); ++i) colMontos_[i] = fila_.indice(kMontos[i]);
}

int GrabaRegistros::Graba_Temporal(const Rectificacion& rectificacion)
{
    // The delete matches RUC and exercise only, so rows of every form number under that key go.
    db_.execute("DELETE FROM F747ZORBATE2 WHERE DOC_ID_D = ?1 AND PERIODO = ?2", clave_.ruc, clave_.periodo);
    // Both the digest and the summary start empty, so they describe only the rows copied by this
    // call.
    escritas_ = ResumenFilas(ResumenFilas::kRegistros);
    resumen_ = ResumenRegistros();
    return copia(RegistrosQueSeGraban(clave_.periodo, rectificacion));
}

int GrabaRegistros::graba(Registro registro)
{
    std::array<bool, 4> registros{};
    // A single register, selected by its value minus 1.
    registros[static_cast<std::size_t>(static_cast<int>(registro) - 1)] = true;
    return copia(registros);
}

int GrabaRegistros::copia(const std::array<bool, 4>& registros)
{
    std::array<std::vector<int>, 4> montosRegistro;
    for (Registro r : kRegistros) montosRegistro[static_cast<std::size_t>(static_cast<int>(r) - 1)] = montosDe(r);
    // Name columns not used for a row are stored as a single blank rather than NULL.
    const DbValue blanco = std::string(" ");
    // Resetting the reader makes each copy start from the work table's first row.
    lee_.reset();
    // Rows are added kFilasLote at a time, in their order; the last ones one by one.
    const int columnas = static_cast<int>(fila_.columnas().size());
    std::vector<DbValue> lote;
    lote.reserve(static_cast<std::size_t>(kFilasLote * columnas));
    // The batch outlives each run and every parameter is bound anew before the next one:
    // its texts are bound without a copy.
    auto enlazaDesde = [&](Statement& s, std::size_t desde, std::size_t cuantos) {
        for (std::size_t i = 0; i < cuantos; ++i) s.bindView(static_cast<int>(i + 1), lote[desde + i]);
    };
    int copiadas = 0;
    while (lee_.step()) {
        const auto codigo = lee_.getInt(0);
        const auto registroFila = codigo ? RegistroDeCodigo(static_cast<int>(*codigo)) : std::nullopt;
        if (!registroFila) continue;
        const Registro registro = *registroFila;
        const auto indice = static_cast<std::size_t>(static_cast<int>(registro) - 1);
        // Rows of registers that are not chosen are read but not written.
        if (!registros[indice]) continue;
        const auto& montos = montosRegistro[indice];
        fila_.limpia();
        fila_.set(colTipDoc_, std::int64_t{ClaveDeclaracion::kTipDocD});
        fila_.set(colRuc_, clave_.ruc);
        fila_.set(colPeriodo_, clave_.periodo);
        fila_.set(colFormulario_, clave_.formulario);
        fila_.set(colTipRetencion_, lee_.value(0));
        // Other-income rows store TIP_PERSONA "0". The rest store their own code, converted to
        // text.
        fila_.set(colTipPersona_,
                  registro == Registro::NoDomiciliados ? DbValue(std::string("0")) : comoTexto(lee_.value(1)));
        fila_.set(colTipDocR_, lee_.value(2));
        fila_.set(colNumDocR_, lee_.value(3));
        fila_.set(colTipRenta_, tipRentaQueSeGraba(registro, lee_.value(4)));
        const DbValue apellidoP = lee_.value(6);
        if (estaVacio(apellidoP)) {
            const auto nombre = lee_.getText(5);
            // For a business, the name is trimmed and cut to 40 characters. A NULL name stays
            // NULL.
            fila_.set(colRazon_, nombre ? DbValue(LegacyText::Left(LegacyText::Trim(*nombre), 40)) : DbValue{});
            fila_.set(colApellidoP_, blanco);
            fila_.set(colApellidoM_, blanco);
            fila_.set(colNombres_, blanco);
        } else {
            // For a person, the business-name column takes the blank.
            fila_.set(colRazon_, blanco);
            fila_.set(colApellidoP_, apellidoP);
            fila_.set(colApellidoM_, lee_.value(7));
            fila_.set(colNombres_, lee_.value(8));
        }
        // Only the register's own amounts are set. Every other amount stays NULL from limpia.
        for (int m : montos) fila_.set(colMontos_[static_cast<std::size_t>(m)], lee_.value(9 + m));
        // The stamp is taken once every other column is set, while the cnumero column still holds
        // the NULL from limpia.
        fila_.set(colCNumero_, fila_.cNumero());
        // Every value of the row goes in as bound: text to the text columns, whole numbers
        // to the Byte ones, so the row reads back as it is digested here.
        for (int c = 0; c < columnas; ++c) escritas_.valor(fila_.valor(c));
        escritas_.finFila();
        resumen_.agrega(fila_.valor(colTipRetencion_), fila_.valor(colTipDocR_), fila_.valor(colTipRenta_),
                        fila_.valor(colMontos_[kMontosResumen[0]]), fila_.valor(colMontos_[kMontosResumen[1]]),
                        fila_.valor(colMontos_[kMontosResumen[2]]));

        fila_.mueveA(lote);
        // A full batch goes in as one multi-row statement. Clearing it afterwards lets the
        // reserved space be reused.
        if (lote.size() == static_cast<std::size_t>(kFilasLote * columnas)) {
            enlazaDesde(agregaLote_, 0, lote.size());
            agregaLote_.run();
            lote.clear();
        }
        // copiadas counts rows as they are added to a batch, so it includes rows still waiting in
        // a partial batch.
        ++copiadas;
    }
    // Rows left in a batch that never filled are inserted one at a time with the single-row
    // statement, still in their original order.
    for (std::size_t desde = 0; desde < lote.size(); desde += static_cast<std::size_t>(columnas)) {
        enlazaDesde(agrega_, desde, static_cast<std::size_t>(columnas));
        agrega_.run();
    }
    return copiadas;
}
