#include "FilaTrabajo.h"

#include "LegacyText.h"
#include "ProgramState.h"
#include "ReferenciasImportacion.h"
#include "RegistroAnexo.h"

#include <array>
#include <cstdint>
#include <span>

using LegacyNumber::DecimalNumber;

namespace {

constexpr const char* kPatronRetencion = "###########0.00";
constexpr long kLargoColumnaMonto = 15;

// Exact product of two decimals (digit strings multiplied by hand).
DecimalNumber multiplica(const DecimalNumber& a, const DecimalNumber& b)
{
    if (a.isZero() || b.isZero()) return {};
    // Amounts and rates are short: their product's digits fit on the stack.
    std::array<int, 64> pila{};
    std::vector<int> largo;
    const std::size_t n = a.digits.size() + b.digits.size();
    if (n > pila.size()) largo.assign(n, 0);
    const std::span<int> r = n > pila.size() ? std::span<int>(largo) : std::span<int>(pila.data(), n);
    for (std::size_t i = a.digits.size(); i-- > 0;)
        for (std::size_t j = b.digits.size(); j-- > 0;) {
            const int p = (a.digits[i] - '0') * (b.digits[j] - '0') + r[i + j + 1];
            r[i + j + 1] = p % 10;
            r[i + j] += p / 10;
        }
    DecimalNumber out;
    out.negative = a.negative != b.negative;
    out.exponent = a.exponent + b.exponent;
    std::size_t k = 0;
    while (k < r.size() && r[k] == 0) ++k;
    for (; k < r.size(); ++k) out.digits.push_back(static_cast<char>('0' + r[k]));
    return out;
}

DecimalNumber decimal(std::string_view texto)
{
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
    if (!valor) return LegacyNumber::CStr(0.0);
    if (exacto && exacto->digits.size() <= 15 && exacto->exponent > -280 && exacto->exponent < 280)
        return LegacyNumber::CStr(*exacto);
    return LegacyNumber::CStr(*valor);
}

std::string formaSimple(std::string_view texto)
{
    return formaSimple(texto, LegacyNumber::parseDecimal(texto));
}

std::int64_t byteDe(std::string_view texto)
{
    if (texto.empty()) return 0;
    return LegacyNumber::CByte(texto);
}

// Index of the first field of a kind in the register's line.
std::size_t indice(const RegistroAnexo& r, CampoAnexo c)
{
    for (std::size_t i = 0; i < r.campos.size(); ++i)
        if (r.campos[i] == c) return i;
    return r.campos.size();
}

} // namespace

const std::array<const char*, kColumnasTrabajo>& nombresColumnasTrabajo()
{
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
    return {decimalForm(s.gTasaPNDom1), decimalForm(s.gTasaPNDom2), decimalForm(s.gTasaPNNoDom),
            decimalForm(s.gTasa3ra), decimalForm(s.gTasaDiv)};
}

std::string formatoRetencion(const DecimalNumber& monto, std::initializer_list<DecimalNumber> factores)
{
    DecimalNumber producto = monto;
    for (const auto& f : factores) producto = multiplica(producto, f);
    static const LegacyNumber::FormatPattern patron(kPatronRetencion);
    return patron(producto);
}

FilaOCodigo armaFilaTrabajo(const RegistroAnexo& r, const std::vector<std::string>& campos,
                            const ReferenciasImportacion& referencias, const TasasImportacion& tasas,
                            const std::string& periodo)
{
    using C = ColumnaTrabajo;
    const auto campo = [&](CampoAnexo c) -> const std::string& {
        static const std::string vacio;
        const std::size_t i = indice(r, c);
        return i < campos.size() ? campos[i] : vacio;
    };
    FilaTrabajo fila;
    const bool conPersona = indice(r, CampoAnexo::TipoPersona) < r.campos.size();
    const std::string& persona = campo(CampoAnexo::TipoPersona);
    const std::string& domicilio = campo(CampoAnexo::Domicilio);
    const std::string& tipoDoc = campo(CampoAnexo::TipoDocumento);

    fila.tipRetencion = r.codigoRetencion(domicilio == "1");
    fila.tipDocR = static_cast<int>(byteDe(tipoDoc));
    fila.numDocR = campo(CampoAnexo::NumeroDocumento);
    const std::int64_t tipPersona = conPersona ? byteDe(persona) : 0;
    const std::int64_t tipRenta = byteDe(campo(CampoAnexo::TipoRenta));

    fila[C::TIP_PERSONA] = tipPersona;
    if (conPersona) fila[C::DES_PERSONA] = referencias.leeParamDeNumero("010", persona, 20, 1);
    fila[C::TIP_RETENCION] = std::int64_t{fila.tipRetencion};
    fila[C::TIP_DOC_R] = std::int64_t{fila.tipDocR};
    fila[C::NUM_DOC_R] = fila.numDocR;
    fila[C::TIP_RENTA] = tipRenta;
    fila[C::DES_DOC_R] = LegacyText::Trim(referencias.leeParamDeNumero("044", tipoDoc, 10, 32));

    if (campo(CampoAnexo::TipoDescripcion) == "2") {
        fila[C::DES_APELLIDO_P] = std::string(" ");
        fila[C::DES_APELLIDO_M] = std::string(" ");
        fila[C::DES_NOMBRES] = std::string(" ");
        fila[C::NOMBRE_RS] = campo(CampoAnexo::RazonSocial);
    } else {
        const std::string& p = campo(CampoAnexo::ApellidoPaterno);
        const std::string& m = campo(CampoAnexo::ApellidoMaterno);
        const std::string& n = campo(CampoAnexo::Nombres);
        fila[C::DES_APELLIDO_P] = p;
        fila[C::DES_APELLIDO_M] = m;
        fila[C::DES_NOMBRES] = n;
        fila[C::NOMBRE_RS] = p + " " + m + " " + n;
    }

    std::vector<std::pair<C, std::string>> retenciones;
    switch (r.tipoImporta) {
    case 1: { // second category
        const std::string& montoTexto = campo(CampoAnexo::Monto);
        const auto exacto = LegacyNumber::parseDecimal(montoTexto);
        const DecimalNumber monto = exacto.value_or(DecimalNumber{});
        const std::string& renta = campo(CampoAnexo::TipoRenta);
        fila[C::MTO_PAGADO] = formaSimple(montoTexto, exacto);
        std::string desRenta;
        if (tipPersona == 1 && fila.tipRetencion == 1)
            desRenta = referencias.leeParam("895", referencias.buscaArgumento("895", std::to_string(tipRenta)), 7, 1);
        else if (tipPersona == 2 && fila.tipRetencion == 2)
            desRenta = referencias.leeParam("940", referencias.buscaArgumento("940", std::to_string(tipRenta)), 10, 1);
        fila[C::DES_RENTA] = desRenta;
        if (persona == "1" && domicilio == "1") {
            if (renta == "1")
                retenciones.emplace_back(C::MTO_RETENCION, formatoRetencion(monto, {kNoventaPorCiento, tasas.pnDom1}));
            else if (renta == "2")
                retenciones.emplace_back(C::MTO_RETENCION, formatoRetencion(monto, {tasas.pnDom2}));
        } else if (persona == "1" && domicilio == "2") {
            retenciones.emplace_back(C::MTO_RETENCION, formatoRetencion(monto, {tasas.pnNoDom}));
        } else if (persona == "2") {
            const std::string tasa = referencias.tasaLiteral(renta, periodo);
            retenciones.emplace_back(C::MTO_RETENCION,
                                     formatoRetencion(monto, {LegacyNumber::decimalForm(LegacyNumber::Val(tasa))}));
        }
        break;
    }
    case 2: { // third category: withholdings from the file, computed when empty
        const std::size_t i = indice(r, CampoAnexo::RentaEjercicio);
        const std::string& renta = campos[i];
        const std::string& rescatada = campos[i + 1];
        fila[C::MTO_PAGADO] = formaSimple(renta);
        fila[C::MTO_PAGADO_RR] = formaSimple(rescatada);
        const auto retencion = [&](const std::string& dada, const std::string& base) {
            return dada.empty() ? formatoRetencion(decimal(base), {tasas.tercera}) : formatoRetencion(decimal(dada), {});
        };
        retenciones.emplace_back(C::MTO_RETENCION, retencion(campos[i + 2], renta));
        retenciones.emplace_back(C::MTO_RETENCION_RR, retencion(campos[i + 3], rescatada));
        break;
    }
    case 3: { // dividends
        const std::string& montoTexto = campo(CampoAnexo::Monto);
        const auto exacto = LegacyNumber::parseDecimal(montoTexto);
        fila[C::MTO_PAGADO] = formaSimple(montoTexto, exacto);
        retenciones.emplace_back(C::MTO_RETENCION, formatoRetencion(exacto.value_or(DecimalNumber{}), {tasas.dividendos}));
        break;
    }
    default: { // other income: nine amounts in the line's order
        static constexpr C kMontos[] = {C::mto_ret2da_RE, C::mto_ret2da_RI, C::mto_ret2da_PC,
                                        C::mto_ret3ra_RE, C::mto_ret3ra_RI, C::mto_ret3ra_PN,
                                        C::mto_rfe_RN,    C::mto_rfe_IR,    C::mto_ret3ra_NE};
        std::size_t k = 0;
        for (std::size_t i = 0; i < r.campos.size() && k < std::size(kMontos); ++i)
            if (r.campos[i] == CampoAnexo::Monto) fila[kMontos[k++]] = formaSimple(campos[i]);
        break;
    }
    }
    for (auto& [columna, texto] : retenciones) {
        if (LegacyText::Len(texto) > kLargoColumnaMonto) return {std::nullopt, r.codigoLargoRetencion};
        fila[columna] = std::move(texto);
    }
    return {std::move(fila), {}};
}
