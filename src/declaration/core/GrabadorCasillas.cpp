/*
 * Writes one declaration's boxes into DET as an update-then-insert keyed by RUC, exercise, form
 * and box number, and keeps a map of what it wrote. The constructor prepares both statements once
 * and looks up DET's column positions in fila_, which graba fills only to compute each row's
 * control number. GrabaCasilla wraps graba so that database errors name the box. BorraCasillas
 * empties both the declaration's DET rows and the map.
 */
#include "GrabadorCasillas.h"

#include "ModeloCasillas.h"

// Both statements use the same parameter numbering, ?1 to ?7, so graba binds the same seven values
// in the same order to either one.
GrabadorCasillas::GrabadorCasillas(Database& db, ClaveDeclaracion clave)
    : db_(db),
      clave_(std::move(clave)),
      fila_(db, "DET", 6),
      colTipDoc_(fila_.indice("tip_doc_d")),
      colRuc_(fila_.indice("Doc_id_d")),
      colPeriodo_(fila_.indice("Periodo")),
      colFormulario_(fila_.indice("Formulario")),
      colCasilla_(fila_.indice("CASILLA")),
      colValor_(fila_.indice("i_valor")),
      colIdCasilla_(fila_.indice("idcasilla")),
      colCNumero_(fila_.indice("cNumero")),
      actualiza_(db.prepare("UPDATE DET SET i_valor = ?1, idcasilla = ?2, cNumero = ?3 "
                            "WHERE tip_doc_d = 6 AND Doc_id_d = ?4 AND Periodo = ?5 AND Formulario = ?6 "
                            "AND CASILLA = ?7")),
      agrega_(db.prepare("INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, "
                         "cNumero) VALUES (6, ?4, ?5, ?6, ?7, ?1, ?2, ?3)"))
{
}

bool GrabadorCasillas::GrabaCasilla(std::string_view casilla, std::string_view valor, std::string_view rotulo)
{
    std::string sujeto = "la casilla " + std::string(casilla);
    if (!rotulo.empty()) sujeto += " (" + std::string(rotulo) + ")";
    // graba runs inside writingSubject, so a DbError thrown by either statement carries the
    // subject built above.
    return writingSubject(sujeto, [&] { return graba(casilla, valor); });
}

std::optional<std::string> GrabadorCasillas::ValorAlmacenado(std::string_view casilla, std::string_view valor)
{
    if (CasillaVacia(valor)) return std::nullopt;
    // A box number that NumeroCasilla cannot read reaches FormaAlmacenada as 0.
    return FormaAlmacenada(NumeroCasilla(casilla).value_or(0), valor);
}

bool GrabadorCasillas::graba(std::string_view casilla, std::string_view valor)
{
    const auto valorAlmacenado = ValorAlmacenado(casilla, valor);
    if (!valorAlmacenado) return false;
    const std::string& almacenado = *valorAlmacenado;
    const std::string numeroTexto(casilla);
    // The comparison is on the text as passed, so only the exact text "524" gets "05".
    const char* idCasilla = numeroTexto == "524" ? "05" : "01";

    // The row is rebuilt on each call before cNumero() is taken, so the control number covers the
    // values bound below.
    fila_.limpia();
    fila_.set(colTipDoc_, std::int64_t{ClaveDeclaracion::kTipDocD});
    fila_.set(colRuc_, clave_.ruc);
    fila_.set(colPeriodo_, clave_.periodo);
    fila_.set(colFormulario_, clave_.formulario);
    fila_.set(colCasilla_, numeroTexto);
    fila_.set(colValor_, almacenado);
    fila_.set(colIdCasilla_, std::string(idCasilla));
    const std::string cNumero = fila_.cNumero();
    fila_.set(colCNumero_, cNumero);

    actualiza_.bindAll(almacenado, idCasilla, cNumero, clave_.ruc, clave_.periodo, clave_.formulario, numeroTexto);
    actualiza_.run();
    // changes() counts the rows the UPDATE touched. Zero means the box had no row yet, so it is
    // inserted. When several rows match, the UPDATE edits all of them.
    if (db_.changes() == 0) {
        agrega_.bindAll(almacenado, idCasilla, cNumero, clave_.ruc, clave_.periodo, clave_.formulario, numeroTexto);
        agrega_.run();
    }
    // insert_or_assign keeps the last value written for a box, the same value the table now holds.
    escritas_.insert_or_assign(numeroTexto, almacenado);
    return true;
}

int GrabadorCasillas::BorraCasillas()
{
    // The map is emptied together with the table rows, so escritas() then lists only the boxes
    // written after this call.
    escritas_.clear();
    return db_.execute("DELETE FROM DET WHERE Doc_id_d = ?1 AND Periodo = ?2 AND Formulario = ?3 AND tip_doc_d = 6",
                       clave_.ruc, clave_.periodo, clave_.formulario);
}
