/*
 * Builds one row of the work table from the fields of one annex line. armaFilaTrabajo finds each
 * field by its place in the RegistroAnexo layout and writes the identity and name columns. By
 * tipoImporta it then writes the paid amounts and the withholdings. All of this goes through
 * EscrituraFila, which reuses the strings already in the row and sets every column it did not
 * write to NULL. Withholdings are computed first and checked against the column width, so a line
 * refused for length gets none of them. TasasImportacion turns the program state's rates into
 * decimals once.
 */
#include "FilaTrabajo.h"

#include "LegacyText.h"
#include "ProgramState.h"
#include "ReferenciasImportacion.h"
#include "RegistroAnexo.h"
#include "ReglasCampo.h"

#include <array>
#include <cstdint>

using LegacyNumber::DecimalNumber;

namespace {

// The width of a withholding column in characters; a computed withholding longer than this refuses
// the line.
constexpr long kLargoColumnaMonto = 15;

DecimalNumber decimal(std::string_view texto)
{
    // Text that parseDecimal cannot read gives a default DecimalNumber instead of failing.
    return LegacyNumber::parseDecimal(texto).value_or(DecimalNumber{});
}

// The share of a domiciled person's interest that is taxed.
const DecimalNumber kNoventaPorCiento{false, "9", -1};

// The plain form a number takes in a text column ("1234.50" -> "1234.5"): the text of
// its double. Up to 15 significant digits that is the exact decimal the text writes.
// `exacto`: the text as parseDecimal reads it.
std::string formaSimple(std::string_view texto, const std::optional<DecimalNumber>& exacto)
{
    const auto valor = LegacyNumber::plainNumber(texto);
    // Text that plainNumber cannot read is written as the text of 0.0.
    if (!valor) return LegacyNumber::CStr(0.0);
    // The exact decimal is written only when it has at most 15 digits and an exponent well inside
    // the double range; otherwise the double's own text is used, so a 20-digit amount comes out
    // rounded.
    if (exacto && exacto->digits.size() <= 15 && exacto->exponent > -280 && exacto->exponent < 280)
        return LegacyNumber::CStr(*exacto);
    return LegacyNumber::CStr(*valor);
}

std::string formaSimple(std::string_view texto)
{
    // Parses the text itself, for callers that have no parsed value at hand.
    return formaSimple(texto, LegacyNumber::parseDecimal(texto));
}

// A field's numeric value in a byte column; one that does not fit raises the overflow
// the run reports (the checks refuse such a field first).
std::int64_t byteDe(std::string_view texto)
{
    // valorByte's value first; without one, CByte of Val, whose failure propagates out of
    // armaFilaTrabajo.
    if (const auto valor = valorByte(texto)) return *valor;
    return LegacyNumber::CByte(LegacyNumber::Val(texto));
}

} // namespace

const std::array<const char*, kColumnasTrabajo>& nombresColumnasTrabajo()
{
    // Built once on first call and returned by reference, so the pointers stay valid as long as
    // the program runs.
    static const std::array<const char*, kColumnasTrabajo> nombres = {
        "TIP_PERSONA", "DES_PERSONA", "TIP_RETENCION", "TIP_DOC_R", "NUM_DOC_R", "TIP_RENTA", "DES_RENTA",
        "DES_DOC_R", "NOMBRE_RS", "DES_RAZON", "DES_APELLIDO_P", "DES_APELLIDO_M", "DES_NOMBRES", "MTO_PAGADO",
        "MTO_RETENCION", "MTO_PAGADO_RR", "MTO_RETENCION_RR", "mto_ret2da_RE", "mto_ret2da_RI", "mto_ret2da_PC",
        "mto_ret3ra_NE", "mto_ret3ra_RE", "mto_ret3ra_RI", "mto_ret3ra_PN", "mto_rfe_RN", "mto_rfe_IR",
    };
    return nombres;
}

TasasImportacion TasasImportacion::de(const ProgramState& s)
{
    using LegacyNumber::decimalForm;
    // Five rates of the program state, converted once; a later change to the state does not reach
    // a TasasImportacion already made.
    return {decimalForm(s.gTasaPNDom1), decimalForm(s.gTasaPNDom2), decimalForm(s.gTasaPNNoDom),
            decimalForm(s.gTasa3ra), decimalForm(s.gTasaDiv)};
}

namespace {

// Writes the values of one row into a FilaTrabajo that may hold an earlier row: texts
// go into the strings already there, so a run that reuses its rows allocates nothing
// per line; what the row does not write ends NULL.
class EscrituraFila {
public:
    explicit EscrituraFila(FilaTrabajo& fila) : fila_(fila) {}
    ~EscrituraFila()
    {
        // A column whose bit marca never set is reset to NULL, so a value from the row fila held
        // before cannot survive into this one; this also runs on the early return for a too-long
        // withholding.
        for (std::size_t i = 0; i < kColumnasTrabajo; ++i)
            if (!(escritas_ >> i & 1)) fila_.valores[i] = std::monostate{};
    }
    EscrituraFila(const EscrituraFila&) = delete;
    EscrituraFila& operator=(const EscrituraFila&) = delete;

    // The column's string, emptied, to compose a text in.
    std::string& texto(ColumnaTrabajo c)
    {
        DbValue& v = marca(c);
        // A column already holding a string is cleared and reused, keeping its capacity; any other
        // value is replaced by a new empty string.
        if (auto* s = std::get_if<std::string>(&v)) {
            s->clear();
            return *s;
        }
        return v.emplace<std::string>();
    }
    void texto(ColumnaTrabajo c, std::string_view valor) { texto(c).assign(valor); }
    void entero(ColumnaTrabajo c, std::int64_t valor) { marca(c) = valor; }

private:
    DbValue& marca(ColumnaTrabajo c)
    {
        // Setting the bit is what spares the column from the destructor's reset; the static_assert
        // below keeps every column index within the mask.
        escritas_ |= std::uint32_t{1} << static_cast<unsigned>(c);
        return fila_[c];
    }

    FilaTrabajo& fila_;
    std::uint32_t escritas_ = 0; // bit i: column i written
};
static_assert(kColumnasTrabajo <= 32);

} // namespace

// Returns an empty view when the row is complete, or the layout's codigoLargoRetencion when a
// computed withholding exceeds its column.
std::string_view armaFilaTrabajo(FilaTrabajo& fila, const RegistroAnexo& r, const std::vector<std::string>& campos,
                                 const ReferenciasImportacion& referencias, const TasasImportacion& tasas,
                                 const std::string& periodo)
{
    using C = ColumnaTrabajo;
    // A field the layout does not place, or one past the fields read from the line, reads as a
    // shared empty string.
    const auto campo = [&](CampoAnexo c) -> const std::string& {
        static const std::string vacio;
        const std::size_t i = r.posicion(c);
        return i < campos.size() ? campos[i] : vacio;
    };
    EscrituraFila escribe(fila);
    // Without a person-type field in the layout, TIP_PERSONA is 0 and DES_PERSONA stays NULL.
    const bool conPersona = r.posicion(CampoAnexo::TipoPersona) < r.campos.size();
    const std::string& persona = campo(CampoAnexo::TipoPersona);
    const std::string& domicilio = campo(CampoAnexo::Domicilio);
    const std::string& tipoDoc = campo(CampoAnexo::TipoDocumento);

    // tipRetencion, tipDocR and numDocR are kept on fila itself as well as in the columns;
    // domicile "1" chooses the code.
    fila.tipRetencion = r.codigoRetencion(domicilio == "1");
    fila.tipDocR = static_cast<int>(byteDe(tipoDoc));
    fila.numDocR = campo(CampoAnexo::NumeroDocumento);
    const std::int64_t tipPersona = conPersona ? byteDe(persona) : 0;
    const std::int64_t tipRenta = byteDe(campo(CampoAnexo::TipoRenta));

    escribe.entero(C::TIP_PERSONA, tipPersona);
    if (conPersona) escribe.texto(C::DES_PERSONA, referencias.leeParamDeNumero("010", persona, 20, 1));
    escribe.entero(C::TIP_RETENCION, fila.tipRetencion);
    escribe.entero(C::TIP_DOC_R, fila.tipDocR);
    escribe.texto(C::NUM_DOC_R, fila.numDocR);
    escribe.entero(C::TIP_RENTA, tipRenta);
    escribe.texto(C::DES_DOC_R, LegacyText::TrimView(referencias.leeParamDeNumero("044", tipoDoc, 10, 32)));

    // Description type "2" puts the business name in NOMBRE_RS with a single blank in each
    // personal-name column; any other type joins the three names with spaces, e.g. "A", "B", "C"
    // gives "A B C".
    if (campo(CampoAnexo::TipoDescripcion) == "2") {
        escribe.texto(C::DES_APELLIDO_P, " ");
        escribe.texto(C::DES_APELLIDO_M, " ");
        escribe.texto(C::DES_NOMBRES, " ");
        escribe.texto(C::NOMBRE_RS, campo(CampoAnexo::RazonSocial));
    } else {
        const std::string& p = campo(CampoAnexo::ApellidoPaterno);
        const std::string& m = campo(CampoAnexo::ApellidoMaterno);
        const std::string& n = campo(CampoAnexo::Nombres);
        escribe.texto(C::DES_APELLIDO_P, p);
        escribe.texto(C::DES_APELLIDO_M, m);
        escribe.texto(C::DES_NOMBRES, n);
        escribe.texto(C::NOMBRE_RS).append(p).append(" ").append(m).append(" ").append(n);
    }

    // The withholdings computed, at most two, checked against their column before any
    // is written.
    std::array<std::pair<C, std::string>, 2> retenciones;
    std::size_t cuantas = 0;
    // Each call takes the next of the two slots; no case below adds more than two.
    const auto retencion = [&](C columna, std::string texto) { retenciones[cuantas++] = {columna, std::move(texto)}; };
    switch (r.tipoImporta) {
    case 1: { // second category
        const std::string& montoTexto = campo(CampoAnexo::Monto);
        const auto exacto = LegacyNumber::parseDecimal(montoTexto);
        const DecimalNumber monto = exacto.value_or(DecimalNumber{});
        const std::string& renta = campo(CampoAnexo::TipoRenta);
        escribe.texto(C::MTO_PAGADO, formaSimple(montoTexto, exacto));
        // DES_RENTA is always written: it stays an empty string unless person type and withholding
        // type match one of the two lookups.
        std::string& desRenta = escribe.texto(C::DES_RENTA);
        if (tipPersona == 1 && fila.tipRetencion == 1)
            desRenta = referencias.leeParam("895", referencias.buscaArgumento("895", std::to_string(tipRenta)), 7, 1);
        else if (tipPersona == 2 && fila.tipRetencion == 2)
            desRenta = referencias.leeParam("940", referencias.buscaArgumento("940", std::to_string(tipRenta)), 10, 1);
        // Domiciled natural person: rent "1" takes the 90% share and pnDom1 as factors, rent "2"
        // pnDom2, any other rent no withholding.
        if (persona == "1" && domicilio == "1") {
            if (renta == "1")
                retencion(C::MTO_RETENCION, formatoRetencion(monto, {kNoventaPorCiento, tasas.pnDom1}));
            else if (renta == "2")
                retencion(C::MTO_RETENCION, formatoRetencion(monto, {tasas.pnDom2}));
        } else if (persona == "1" && domicilio == "2") {
            retencion(C::MTO_RETENCION, formatoRetencion(monto, {tasas.pnNoDom}));
        } else if (persona == "2") {
            // Legal person: the rate text is looked up by rent and period and read with Val; other
            // person types get no withholding.
            const std::string tasa = referencias.tasaLiteral(renta, periodo);
            retencion(C::MTO_RETENCION, formatoRetencion(monto, {LegacyNumber::decimalForm(LegacyNumber::Val(tasa))}));
        }
        break;
    }
    case 2: { // third category: withholdings from the file, computed when empty
        // Reads four consecutive fields from the RentaEjercicio position: income, rescued income
        // and their two withholdings; campos is indexed directly here, not through campo.
        const std::size_t i = r.posicion(CampoAnexo::RentaEjercicio);
        const std::string& renta = campos[i];
        const std::string& rescatada = campos[i + 1];
        escribe.texto(C::MTO_PAGADO, formaSimple(renta));
        escribe.texto(C::MTO_PAGADO_RR, formaSimple(rescatada));
        // A withholding given in the file is only reformatted; an empty one is computed from its
        // base at the third-category rate.
        const auto calcula = [&](const std::string& dada, const std::string& base) {
            return dada.empty() ? formatoRetencion(decimal(base), {tasas.tercera}) : formatoRetencion(decimal(dada), {});
        };
        retencion(C::MTO_RETENCION, calcula(campos[i + 2], renta));
        retencion(C::MTO_RETENCION_RR, calcula(campos[i + 3], rescatada));
        break;
    }
    case 3: { // dividends
        const std::string& montoTexto = campo(CampoAnexo::Monto);
        const auto exacto = LegacyNumber::parseDecimal(montoTexto);
        escribe.texto(C::MTO_PAGADO, formaSimple(montoTexto, exacto));
        retencion(C::MTO_RETENCION, formatoRetencion(exacto.value_or(DecimalNumber{}), {tasas.dividendos}));
        break;
    }
    default: { // other income: nine amounts in the line's order
        // The nth Monto field of the layout fills the nth column listed here; Monto fields past
        // nine are ignored, and when there are fewer the remaining columns stay NULL.
        static constexpr C kMontos[] = {C::mto_ret2da_RE, C::mto_ret2da_RI, C::mto_ret2da_PC,
                                        C::mto_ret3ra_RE, C::mto_ret3ra_RI, C::mto_ret3ra_PN,
                                        C::mto_rfe_RN,    C::mto_rfe_IR,    C::mto_ret3ra_NE};
        std::size_t k = 0;
        for (std::size_t i = 0; i < r.campos.size() && k < std::size(kMontos); ++i)
            if (r.campos[i] == CampoAnexo::Monto) escribe.texto(kMontos[k++], formaSimple(campos[i]));
        break;
    }
    }
    // Returning here leaves every withholding column NULL through EscrituraFila's destructor,
    // while the columns already written stay.
    for (std::size_t i = 0; i < cuantas; ++i)
        if (LegacyText::Len(retenciones[i].second) > kLargoColumnaMonto) return r.codigoLargoRetencion;
    for (std::size_t i = 0; i < cuantas; ++i) escribe.texto(retenciones[i].first, retenciones[i].second);
    return {};
}
