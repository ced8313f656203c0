#include "RecalculoRetenciones.h"

#include "CargaRegistros.h"
#include "Database.h"
#include "DescripcionRegistro.h"
#include "LegacyText.h"
#include "Money.h"
#include "ParamLookups.h"

#include <algorithm>
#include <span>

using LegacyNumber::DecimalNumber;

namespace {

constexpr const char* kPatronRetencion = "###########0.00";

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

// The share of a domiciled person's interest that is taxed.
const DecimalNumber kNoventaPorCiento{false, "9", -1};

std::optional<DecimalNumber> tasaVigente(Database& db, const char* codigo, std::string_view periodo)
{
    const std::string texto = TasaVigente(db, codigo, "941", periodo);
    if (texto.empty()) return std::nullopt;
    // As the program state holds it (CargaTasas) and the import multiplies by it.
    return LegacyNumber::decimalForm(LegacyNumber::Val(texto));
}

// An integer column read whatever its storage class (a Byte written as text reads as
// its number); 0 for NULL.
std::int64_t entero(const Statement& s, int columna)
{
    const auto texto = s.getTextView(columna);
    return texto ? static_cast<std::int64_t>(LegacyNumber::Val(*texto)) : 0;
}

std::size_t indice(Registro registro) { return static_cast<std::size_t>(static_cast<int>(registro) - 1); }

// What both readings of the work table select, in this order.
constexpr const char* kColumnas = "rowid, TIP_RETENCION, TIP_PERSONA, TIP_RENTA, MTO_PAGADO, MTO_RETENCION, "
                                  "MTO_PAGADO_RR, MTO_RETENCION_RR, NUM_DOC_R, NOMBRE_RS";

// A withholding pair of the work table: the amount column and the withholding it computes
// (their positions in kColumnas).
struct Par {
    int monto;
    int retencion;
    const char* columna;
};
constexpr Par kPares[] = {{4, 5, "MTO_RETENCION"}, {6, 7, "MTO_RETENCION_RR"}};

FilaCalculo filaCalculo(const Statement& s)
{
    return {static_cast<int>(entero(s, 1)), entero(s, 2), entero(s, 3)};
}

// The amount and the stored withholding of a pair of the current row, when both read as
// numbers.
struct ParLeido {
    DecimalNumber monto;
    DecimalNumber guardada;
    std::string guardadaTexto;
};
std::optional<ParLeido> leePar(const Statement& s, const Par& par)
{
    const auto montoTexto = s.getText(par.monto);
    auto guardadaTexto = s.getText(par.retencion);
    if (!montoTexto || !guardadaTexto) return std::nullopt;
    const auto monto = LegacyNumber::parseDecimal(LegacyText::Trim(*montoTexto));
    const auto guardada = LegacyNumber::parseDecimal(LegacyText::Trim(*guardadaTexto));
    if (!monto || !guardada) return std::nullopt;
    return ParLeido{*monto, *guardada, std::move(*guardadaTexto)};
}

// Whether the register's dialog lets the user type this withholding over the computed one.
bool retencionTecleable(Registro registro, std::string_view columna)
{
    for (const CasillaMonto& casilla : Descripcion(registro).montos)
        if (casilla.columna == columna) return casilla.calculo != CalculoCasilla::Ninguno && casilla.editable;
    return false;
}

// How many kept withholdings the message names one by one.
constexpr std::size_t kConservadasNombradas = 10;

// One line per kept withholding, the first kConservadasNombradas of them.
void lineasConservadas(std::string& texto, const std::vector<RetencionConservada>& conservadas)
{
    const std::size_t nombradas = std::min(conservadas.size(), kConservadasNombradas);
    for (std::size_t i = 0; i < nombradas; ++i) {
        const RetencionConservada& c = conservadas[i];
        texto += std::string("\n   ") + TituloRegistro(c.registro) + ": " + LegacyText::Trim(c.documento) + " "
                 + LegacyText::Trim(c.nombre) + ", "
                 + (c.columna == "MTO_RETENCION_RR" ? "retención de rentas rescatadas " : "retención ")
                 + EtiquetaTotal(Money::parseOrZero(c.retencion));
    }
    if (conservadas.size() > nombradas) texto += "\n   y " + std::to_string(conservadas.size() - nombradas) + " más";
}

} // namespace

TasasEjercicio TasasEjercicio::De(Database& db, std::string_view periodo)
{
    TasasEjercicio t;
    t.pnDom1 = tasaVigente(db, "21", periodo);
    t.pnDom2 = tasaVigente(db, "22", periodo);
    t.pnNoDom = tasaVigente(db, "23", periodo);
    t.tercera = tasaVigente(db, "31", periodo);
    t.dividendos = tasaVigente(db, "41", periodo);
    return t;
}

std::string formatoRetencion(const DecimalNumber& monto, std::initializer_list<DecimalNumber> factores)
{
    DecimalNumber producto = monto;
    for (const auto& f : factores) producto = multiplica(producto, f);
    static const LegacyNumber::FormatPattern patron(kPatronRetencion);
    return patron(producto);
}

std::optional<std::string> RetencionCalculada(const FilaCalculo& fila, const DecimalNumber& monto,
                                              const TasasEjercicio& tasas)
{
    const auto con = [&](const std::optional<DecimalNumber>& tasa,
                         std::optional<DecimalNumber> parte = std::nullopt) -> std::optional<std::string> {
        if (!tasa) return std::nullopt;
        return parte ? formatoRetencion(monto, {*parte, *tasa}) : formatoRetencion(monto, {*tasa});
    };
    switch (fila.tipRetencion) {
    case 1: // second category, domiciled
        if (fila.tipPersona != 1) return std::nullopt;
        if (fila.tipRenta == 1) return con(tasas.pnDom1, kNoventaPorCiento);
        if (fila.tipRenta == 2) return con(tasas.pnDom2);
        return std::nullopt;
    case 2: // second category, not domiciled
        return fila.tipPersona == 1 ? con(tasas.pnNoDom) : std::nullopt;
    case 4:
    case 5: return con(tasas.dividendos);
    case 6:
    case 7: return con(tasas.tercera);
    default: return std::nullopt;
    }
}

bool RecalculoRetenciones::cambio() const
{
    return std::any_of(filas.begin(), filas.end(), [](int n) { return n > 0; });
}

RecalculoRetenciones RecalculaRetenciones(Database& db, std::string_view antes, std::string_view despues)
{
    RecalculoRetenciones recalculo;
    const TasasEjercicio viejas = TasasEjercicio::De(db, antes);
    const TasasEjercicio nuevas = TasasEjercicio::De(db, despues);
    if (viejas == nuevas) return recalculo;

    struct Cambio {
        std::int64_t fila;
        std::array<std::optional<std::string>, 2> valores; // per pair: the new withholding, nullopt when kept
    };
    std::vector<Cambio> cambios;
    Statement lectura = db.prepare(std::string("SELECT ") + kColumnas
                                   + " FROM x0747_tmp1 WHERE TIP_RETENCION IN (1, 2, 4, 5, 6, 7) ORDER BY rowid");
    while (lectura.step()) {
        const FilaCalculo fila = filaCalculo(lectura);
        const auto registro = RegistroDeCodigo(fila.tipRetencion);
        if (!registro) continue;
        Cambio cambio{lectura.getInt(0).value_or(0), {}};
        bool cambia = false;
        for (std::size_t p = 0; p < std::size(kPares); ++p) {
            const Par& par = kPares[p];
            // Only the third category has a redeemed pair.
            if (p == 1 && *registro != Registro::Tercera) break;
            const auto leido = leePar(lectura, par);
            if (!leido) continue;
            const auto antigua = RetencionCalculada(fila, leido->monto, viejas);
            const auto nueva = RetencionCalculada(fila, leido->monto, nuevas);
            // A row whose rate the change of exercise leaves as it was is left as it was.
            if (!antigua || !nueva || *antigua == *nueva) continue;
            // Where the dialog takes no withholding typed over the computed one (and the
            // annex file gives none) the stored one is computed, whatever rate computed it.
            if (retencionTecleable(*registro, par.columna) && formatoRetencion(leido->guardada, {}) != *antigua) {
                recalculo.conservadas.push_back({*registro, lectura.getText(8).value_or(""),
                                                 lectura.getText(9).value_or(""), par.columna, leido->guardadaTexto});
                continue;
            }
            if (*nueva == leido->guardadaTexto) continue;
            cambio.valores[p] = *nueva;
            cambia = true;
        }
        if (cambia) {
            cambios.push_back(std::move(cambio));
            ++recalculo.filas[indice(*registro)];
        }
    }
    if (cambios.empty()) return recalculo;

    Transaction transaccion(db);
    Statement escritura = db.prepare("UPDATE x0747_tmp1 SET MTO_RETENCION = coalesce(?1, MTO_RETENCION), "
                                     "MTO_RETENCION_RR = coalesce(?2, MTO_RETENCION_RR) WHERE rowid = ?3");
    for (const Cambio& c : cambios) {
        escritura.reset();
        escritura.bindAll(c.valores[0], c.valores[1], c.fila);
        escritura.run();
    }
    transaccion.commit();
    return recalculo;
}

std::string AvisoRecalculo(Database& db, std::string_view periodo, const RecalculoRetenciones& recalculo)
{
    std::string texto;
    if (recalculo.cambio()) {
        texto = "Las retenciones se calcularon nuevamente con las tasas del ejercicio " + std::string(periodo)
                + ":";
        for (Registro r : kRegistros) {
            const int filas = recalculo.filas[indice(r)];
            if (filas == 0) continue;
            texto += std::string("\n   ") + TituloRegistro(r) + ": " + EtiquetaConteo(filas) + " cambiado(s)";
            // A total that does not fit is named by the register's labels, not here.
            try {
                const auto total = Suma_Retencion(db, static_cast<int>(r));
                texto += ", total de retenciones " + EtiquetaTotal(total);
                if (r == Registro::Tercera)
                    texto += "; casillas 356: " + CasillaDeTotal(Suma_Pagado_Tercera(db)) + ", 359: "
                             + CasillaDeTotal(total) + ", 360: " + CasillaDeTotal(Suma_Retencion_RR(db));
            } catch (const MoneyOverflow&) {
            }
        }
    }
    if (!recalculo.conservadas.empty()) {
        if (!texto.empty()) texto += "\n";
        texto += "Se conservan las retenciones ingresadas que no corresponden a la tasa del ejercicio anterior:";
        lineasConservadas(texto, recalculo.conservadas);
    }
    return texto;
}

std::vector<RetencionConservada> SiguenConservadas(Database& db, std::string_view periodo,
                                                   const std::vector<RetencionConservada>& conservadas)
{
    std::vector<RetencionConservada> siguen;
    if (conservadas.empty()) return siguen;
    const TasasEjercicio tasas = TasasEjercicio::De(db, periodo);
    Statement lectura = db.prepare(std::string("SELECT ") + kColumnas
                                   + " FROM x0747_tmp1 WHERE TIP_RETENCION IN (?1, ?2) AND NUM_DOC_R = ?3");
    for (const RetencionConservada& c : conservadas) {
        const auto codigos = CodigosRegistro(c.registro);
        lectura.reset();
        lectura.bindAll(codigos[0], codigos[1], c.documento);
        const Par& par = c.columna == kPares[1].columna ? kPares[1] : kPares[0];
        while (lectura.step()) {
            const auto leido = leePar(lectura, par);
            if (!leido || leido->guardadaTexto != c.retencion) continue;
            const auto calculada = RetencionCalculada(filaCalculo(lectura), leido->monto, tasas);
            if (calculada && *calculada != formatoRetencion(leido->guardada, {})) {
                siguen.push_back(c);
                break;
            }
        }
    }
    return siguen;
}

std::string AvisoConservadas(std::string_view periodo, const std::vector<RetencionConservada>& conservadas)
{
    if (conservadas.empty()) return {};
    std::string texto = "Estas retenciones ingresadas no corresponden a la tasa del ejercicio " + std::string(periodo)
                        + "; se grabarán como fueron ingresadas:";
    lineasConservadas(texto, conservadas);
    return texto;
}
