/*
 * Entry-screen checks and helpers. Document numbers are checked against the rule read from a
 * type's Funcion record in list 044. The next generated document number comes from the work table.
 * Typed amounts are validated after their separators are removed, and a position counter is
 * advanced with a 16-bit overflow check.
 */
#include "EntryChecks.h"

#include "FuncionesComunes.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ParamLookups.h"

#include <cstdio>

bool ValidaNumDoc(Database& db, std::string_view tipo, std::string_view numero)
{
    if (LegacyText::Trim(tipo).empty() || LegacyText::Trim(numero).empty()) return false;
    // The number the type begins with, without leading zeros ("06" -> "6").
    const std::string argumento = LegacyNumber::plainText(LegacyNumber::Val(tipo));
    Statement s = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = ?1 LIMIT 1");
    s.bindAll(argumento);
    // An unknown type has no rule, so every number is refused.
    if (!s.step()) return false;
    return NumDocValidoSegun(s.text(0), numero);
}

bool NumDocValidoSegun(std::string_view funcion, std::string_view numero)
{
    return ReglaNumDoc::de(funcion).valida(numero);
}

ReglaNumDoc ReglaNumDoc::de(std::string_view funcion)
{
    ReglaNumDoc r;
    // A blank field reads as 0, so a short Funcion record gives length 0 and both flags false.
    r.largo = LegacyNumber::Val(LegacyText::Mid(funcion, 46, 2));
    r.exacto = LegacyNumber::Val(LegacyText::Mid(funcion, 130, 1)) != 0;
    r.soloDigitos = LegacyNumber::Val(LegacyText::Mid(funcion, 128, 1)) != 0;
    return r;
}

bool ReglaNumDoc::valida(std::string_view numero) const
{
    const std::size_t primero = numero.find_first_not_of(' ');
    if (primero == std::string_view::npos) return false;
    // Only blanks are trimmed; an all-blank number was already refused above.
    const std::string_view recortado = numero.substr(primero, numero.find_last_not_of(' ') - primero + 1);
    const double largoNumero = static_cast<double>(LegacyText::Len(recortado));
    // Example: length 11 with the exact flag set refuses "12345678"; without the flag it accepts
    // it.
    const bool largoValido = exacto ? largoNumero == largo : largoNumero <= largo;
    const bool caracteresValidos
        = soloDigitos ? FuncionesComunes::EsNumerico(numero) : FuncionesComunes::EsAlfanumerico(numero);
    return largoValido && caracteresValidos;
}

std::string GeneraNumDoc(Database& db, int tipRetencion)
{
    // Only trimmed numbers made of digits and at most 18 long are cast and compared as integers;
    // when none qualifies the query yields no value and 0 is used.
    const std::int64_t mayor
        = db.queryInt("SELECT max(CAST(trim(NUM_DOC_R) AS INTEGER)) FROM x0747_tmp1 "
                      "WHERE TIP_RETENCION = ?1 AND trim(NUM_DOC_R) <> '' AND trim(NUM_DOC_R) NOT GLOB '*[^0-9]*' "
                      "AND length(trim(NUM_DOC_R)) <= 18",
                      tipRetencion)
              .value_or(0);
    return NumDocSiguiente(mayor);
}

std::string NumDocSiguiente(std::int64_t mayor)
{
    char buffer[32];
    // At least 8 digits, never cut: 1 gives "00000001" and 123456789 stays "123456789".
    std::snprintf(buffer, sizeof buffer, "%08lld", static_cast<long long>(mayor + 1));
    return buffer;
}

std::string QuitaSeparadores(std::string_view texto, std::string* parteEntera)
{
    const auto punto = texto.find('.');
    // Only the part before the first point loses its commas; commas after the point are kept.
    std::string entera(texto.substr(0, punto));
    const std::string decimal = punto == std::string_view::npos ? std::string() : std::string(texto.substr(punto));
    entera = LegacyText::Replace(entera, ",", "");
    if (parteEntera) *parteEntera = entera;
    const std::string enteraSinBlancos = LegacyText::Trim(entera);
    // Example: "1,234.50" gives "1234.50"; "" and "0" give "0.00"; "0.5" is kept as written.
    if ((enteraSinBlancos.empty() || enteraSinBlancos == "0") && decimal.empty()) return "0.00";
    return entera + decimal;
}

bool ValidaMonto(FuncionesComunes& funciones, std::string_view texto)
{
    std::string parteEntera;
    const std::string monto = QuitaSeparadores(texto, &parteEntera);
    // Results 1 and 2 mean too many integer or decimal digits and 3 means more than one point; any
    // other nonzero result means characters not allowed in an amount.
    switch (FuncionesComunes::ValidaFormatoMonto(monto, 12, 2)) {
    case 1:
    case 2:
        funciones.MuestraMensaje("Registre como máximo 12 enteros y 2 decimales", "Error", 1, 1, 1);
        return false;
    case 3:
        funciones.MuestraMensaje("Registre sólo un punto decimal", "Error", 1, 1, 1);
        return false;
    case 0:
        // A well-formed amount still needs an integer part: ".5" and the empty text, which becomes
        // "0.00", are refused because parteEntera is blank.
        return !LegacyText::Trim(parteEntera).empty();
    default:
        return false; // characters that are not part of an amount
    }
}

bool ExisteTabla(Database& db, std::string_view nombre) { return db.tableExists(nombre); }

std::string SumaPos(std::int16_t& pos, std::int16_t paso)
{
    // The sum is formed in int so the range can be checked before narrowing; e.g. 32760 + 10 =
    // 32770 throws and leaves pos unchanged.
    const int suma = static_cast<int>(pos) + static_cast<int>(paso);
    if (suma < -32768 || suma > 32767) throw LegacyError(6, "Overflow", "SumaPos");
    pos = static_cast<std::int16_t>(suma);
    return std::to_string(suma);
}
