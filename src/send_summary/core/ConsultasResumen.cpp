/*
 * Answers the send summary's lookups, each with one query on the shared database: CONT for
 * taxpayer names, and PARAM rows read through ExisteParam and LeeParam for abbreviations and bank
 * names. Amounts are formatted by both overloads with the same grouping pattern.
 */
#include "ConsultasResumen.h"

#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ParamLookups.h"

namespace ConsultasResumen {

std::string NombreContribuyente(Database& db, long tipo, std::string_view documento)
{
    Statement s = db.prepare("SELECT Nombre FROM CONT WHERE Tip_doc_d = ?1 AND Doc_id_d = ?2 LIMIT 1");
    // Only the argument is trimmed; the stored Doc_id_d is compared as it is.
    s.bindAll(static_cast<std::int64_t>(tipo), LegacyText::Trim(documento));
    if (!s.step()) return {};
    return LegacyText::Trim(s.text(0));
}

std::string AbrevDocumento(Database& db, long tipo)
{
    const std::string argumento = std::to_string(tipo);
    // The row is checked for first, so a missing PARAM 044 row gives the "RUC" default instead of
    // reaching LeeParam.
    if (!ExisteParam(db, "044", argumento)) return "RUC";
    return LegacyText::Trim(LeeParam(db, "044", argumento, 12, 32));
}

std::string NombreBanco(Database& db, std::string_view codigo)
{
    return LegacyText::Trim(LeeParam(db, "004", codigo, 12, 38));
}

std::string FormatoImporte(std::string_view monto) { return LegacyNumber::Format(monto, "###,###,###,##0"); }

std::string FormatoImporte(const LegacyNumber::DecimalNumber& monto)
{
    return LegacyNumber::Format(monto, "###,###,###,##0");
}

} // namespace ConsultasResumen
