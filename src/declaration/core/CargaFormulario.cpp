/*
 * Reads the declaration header, the zone list and existence checks through prepared queries, for
 * the form as it loads. CargarCab returns a default CabeceraCargada (existe false) when no row
 * matches; ExisteCabecera reuses it with an empty cheque number.
 */
#include "CargaFormulario.h"

#include "LegacyText.h"

CabeceraCargada CargarCab(Database& db, const ClaveDeclaracion& clave, const std::optional<std::string>& correl,
                          std::string_view numchequeActual)
{
    CabeceraCargada cab;
    // The sent view reads norden from HCAB and binds a fourth parameter; CAB selects NULL in that
    // place, so the column indices match in both queries.
    Statement s = correl ? db.prepare("SELECT norden, nrocheque, cheque, bcolibrad FROM HCAB WHERE DOC_ID_D = ?1 "
                                      "AND TIP_DOC_D = 6 AND PERIODO = ?2 AND FORMULARIO = ?3 AND CORREL = ?4")
                         : db.prepare("SELECT NULL, nrocheque, cheque, bcolibrad FROM CAB WHERE DOC_ID_D = ?1 "
                                      "AND TIP_DOC_D = 6 AND PERIODO = ?2 AND FORMULARIO = ?3");
    s.bind(1, clave.ruc).bind(2, clave.periodo).bind(3, clave.formulario);
    if (correl) s.bind(4, *correl);
    // No row: existe stays false and every optional stays unset.
    if (!s.step()) return cab;
    cab.existe = true;
    if (correl) {
        cab.norden = s.getText(0);
        cab.txtOrden = cab.norden.value_or("0");
    }
    cab.formapago = "X";
    const std::optional<std::string> nrocheque = s.getText(1);
    if (!nrocheque) {
        // Both blank: formapago stays "X" and no cheque number or bank is set.
        if (LegacyText::Trim(numchequeActual).empty() && LegacyText::Trim(s.text(2)).empty()) return cab;
        cab.formapago = "E";
        cab.numcheque = "";
    } else if (LegacyText::Trim(s.text(3)).empty()) {
        // No cheque: the save writes a blank bank for cash and for no payment form, whose
        // box 599, read later, says which; without it nothing was chosen.
        cab.formapago = "";
    } else {
        cab.formapago = "C";
        cab.banco = s.text(3);
        cab.numcheque = *nrocheque;
    }
    return cab;
}

bool ExisteCabecera(Database& db, const ClaveDeclaracion& clave, const std::optional<std::string>& correl)
{
    return CargarCab(db, clave, correl, {}).existe;
}

std::vector<std::string> CargaZonas(Database& db)
{
    std::vector<std::string> items{LegacyText::Space(115)};
    Statement s = db.prepare("SELECT argumento, funcion FROM PARAM WHERE numero = ?1");
    s.bind(1, "030");
    while (s.step()) items.push_back(LegacyText::Left(s.text(1), 15) + LegacyText::Space(100) + s.text(0));
    return items;
}

bool ExisteDeclaracion(Database& db, const ClaveDeclaracion& clave, bool conTipoDoc)
{
    const char* sql = conTipoDoc ? "SELECT 1 FROM CAB WHERE DOC_ID_D = ?1 AND PERIODO = ?2 AND FORMULARIO = ?3 "
                                   "AND TIP_DOC_D = 6 LIMIT 1"
                                 : "SELECT 1 FROM CAB WHERE DOC_ID_D = ?1 AND PERIODO = ?2 AND FORMULARIO = ?3 LIMIT 1";
    // Only the presence of a value counts; the selected 1 itself is not used.
    return db.queryInt(sql, clave.ruc, clave.periodo, clave.formulario).has_value();
}
