/*
 * Reads a declaration's boxes from DET, or from HDET when a correl is given, in rowid order. Each
 * row becomes what the form shows through NumeroCasilla and ValorCargado, and any row either of
 * them rejects is skipped.
 */
#include "LeeCasillas.h"

#include "ModeloCasillas.h"

std::vector<CasillaCargada> LeeCasillas(Database& db, const ClaveDeclaracion& clave,
                                        const std::optional<std::string>& correl)
{
    Statement s = db.prepare(correl ? "SELECT CASILLA, I_VALOR FROM HDET WHERE DOC_ID_D = ?1 AND PERIODO = ?2 "
                                      "AND FORMULARIO = ?3 AND Correl = ?4 ORDER BY rowid"
                                    : "SELECT CASILLA, I_VALOR FROM DET WHERE DOC_ID_D = ?1 AND PERIODO = ?2 "
                                      "AND FORMULARIO = ?3 ORDER BY rowid");
    s.bindAll(clave.ruc, clave.periodo, clave.formulario);
    // Only the HDET query has a ?4.
    if (correl) s.bind(4, *correl);
    std::vector<CasillaCargada> casillas;
    while (s.step()) {
        const auto numero = NumeroCasilla(s.text(0));
        if (!numero) continue;
        if (auto valor = ValorCargado(*numero, s.text(1))) casillas.push_back({*numero, std::move(*valor)});
    }
    return casillas;
}
