/*
 * Each amount is read as a whole number through Vale, the debt arithmetic works on those numbers,
 * and Forma or a LegacyNumber pattern turns the result back into box text. The focus handlers
 * choose a maximum length by box number, with every amount box sharing the default branch. The RUC
 * and exclusion checks only build messages or ask the question, leaving every control change to
 * the caller.
 */
#include "ValoresCasilla.h"

#include "EntryChecks.h"
#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ModeloCasillas.h"

#include <string>

namespace {

std::string entero(std::int64_t n) { return std::to_string(n); }

// Compares the first two characters of the combo item with the type code, so an item starting "06"
// matches "06".
bool esCodigoTipo(std::string_view item, std::string_view codigo) { return LegacyText::Left(item, 2) == codigo; }

// Digits as they are, leading zeros dropped (pattern "########"); not a number: unchanged.
std::string sinCerosIzquierda(std::string_view texto) { return LegacyNumber::Format(texto, "########"); }

} // namespace

bool Vacio(std::string_view texto) { return LegacyText::Trim(texto).empty(); }

std::int64_t Vale(std::string_view texto)
{
    // Formatting with "##############0" rounds to a whole number before the conversion, so the
    // cast never truncates decimals: "1,234.50" becomes "1235", then 1235; a failed conversion
    // counts 0.
    if (Vacio(texto)) return 0;
    const std::string redondeado = LegacyNumber::Format(texto, "##############0");
    const auto numero = LegacyNumber::toDouble(redondeado);
    return numero ? static_cast<std::int64_t>(*numero) : 0;
}

std::string CalcularB(std::string_view t359, std::string_view t360, std::string_view t520)
{
    // Returns "" instead of "0" only when all three are blank, so a cleared form shows no balance.
    // Otherwise blanks count 0: 359 "1000", 360 blank and 520 "300" give 700.
    if (Vacio(t359) && Vacio(t360) && Vacio(t520)) return {};
    return Forma(521, entero(Vale(t359) - Vale(t360) - Vale(t520)));
}

std::string CalcularD(std::string_view t521, std::string_view t522)
{
    if (Vacio(t521) && Vacio(t522)) return {};
    std::int64_t total = Vale(t522) + Vale(t521);
    // A negative sum shows as 0: 521 "(700)" and 522 "200" give -500, which becomes "0".
    if (total < 0) total = 0;
    return Forma(523, entero(total));
}

bool PagoEnExceso(std::string_view t523, std::string_view t524)
{
    const std::int64_t v523 = Vale(t523);
    const std::int64_t v524 = Vale(t524);
    // 523 "(100)" with 524 blank or "0" is not an excess, although 0 > -100.
    return v524 > v523 && !(v523 < 0 && v524 == 0);
}

std::string CalcularImporteTotal(std::string_view t524)
{
    if (Vacio(t524)) return {};
    // Vale rounds the amount before the pattern adds the thousands separators.
    return LegacyNumber::Format(static_cast<double>(Vale(t524)), "###,###,###,##0");
}

int LargoDocumento(std::string_view itemTipoDoc)
{
    return static_cast<int>(LegacyNumber::Val(LegacyText::Mid(itemTipoDoc, 68, 2)));
}

EstadoCaja AlEntrarCasilla(int casilla, std::string_view texto, std::string_view itemTipoDoc)
{
    switch (casilla) {
    case 208:
        // Box 208 loses its leading zeros on entry, and its limit of 11 is left unchanged on exit.
        return {sinCerosIzquierda(texto), 11};
    case 211:
    case 212:
        return {std::string(texto), 12};
    case 226: {
        const int largo = LargoDocumento(itemTipoDoc);
        // When no type is chosen, or its length reads 0, entry allows 8 characters, while exit
        // sets 0, which means no limit.
        return {std::string(texto), largo == 0 ? 8 : largo};
    }
    default:
        break;
    }
    // A blank or non-numeric text stays as it is and only gets the limit of 12.
    if (Vacio(texto)) return {std::string(texto), 12};
    const auto numero = LegacyNumber::toDouble(QuitaSeparadores(texto));
    if (!numero) return {std::string(texto), 12};
    // Separators are removed and decimals dropped before Val and CStr turn the digits back into
    // plain text: "1,500" becomes "1500".
    const std::string sinDecimales = LegacyNumber::Format(*numero, "############");
    return {LegacyNumber::CStr(LegacyNumber::Val(sinDecimales)), 12};
}

EstadoCaja AlSalirCasilla(int casilla, std::string_view texto, std::string_view itemTipoDoc)
{
    switch (casilla) {
    case 208:
        return {std::string(texto), std::nullopt};
    case 211:
    case 212:
        return {sinCerosIzquierda(texto), 11};
    case 226:
        return {std::string(texto), LargoDocumento(itemTipoDoc)};
    default:
        break;
    }
    // The limit of 15 fits twelve digits plus three separators: "999,999,999,999".
    if (Vacio(texto)) return {std::string(texto), 15};
    return {LegacyNumber::Format(texto, "###,###,###,##0"), 15};
}

std::vector<std::string> MensajesRucAlEscribir(int casilla, std::string_view texto, std::string_view rucDeclarante,
                                               std::string_view itemTipoDoc)
{
    std::vector<std::string> mensajes;
    const std::string t = LegacyText::Trim(texto);
    // Length is measured on the untrimmed text, so checks run only at exactly 11 characters and a
    // partly typed RUC shows nothing. Comparisons use the trimmed text, and both box 208 messages
    // can come out together.
    if (LegacyText::Len(texto) != 11) return mensajes;
    if (casilla == 208) {
        if (!FuncionesComunes::ValidaRuc(t)) mensajes.emplace_back("El RUC no es Válido.");
        if (t == LegacyText::Trim(rucDeclarante))
            mensajes.emplace_back("El RUC no puede ser igual al RUC del Contribuyente.");
    } else if (casilla == 226 && esCodigoTipo(itemTipoDoc, "06") && !FuncionesComunes::ValidaRuc(t)) {
        mensajes.emplace_back("El RUC no es válido.");
    }
    return mensajes;
}

std::optional<DecisionExcluyentes> pTemCasillas(MessageService& mensajes, std::string_view titulo, int index,
                                                int indexSgt, std::string_view textoIndex, std::string_view textoSgt)
{
    // Nothing is asked unless both boxes hold text.
    if (Vacio(textoIndex) || Vacio(textoSgt)) return std::nullopt;
    const std::string pregunta = "Las casillas " + std::to_string(index) + " y " + std::to_string(indexSgt)
                                 + " son excluyentes.\n¿Desea registrar información en la casilla "
                                 + std::to_string(index) + "?.";
    const int respuesta = mensajes.show(pregunta, std::string(titulo), MsgIcon::Question, MsgButtons::YesNo);
    // Yes keeps the box just changed: indexSgt is emptied and index takes the focus; No empties
    // index and focuses indexSgt.
    if (respuesta == MsgAnswer::Yes) return DecisionExcluyentes{indexSgt, index};
    return DecisionExcluyentes{index, indexSgt};
}
