/*
 * Loads one declaration's box values and payment columns from the working tables (DET, CAB) or the
 * sent ones (HDET, HCAB, also keyed by correl), and lists the declarations the print dialog
 * offers. gEnviadas chooses the tables and the extra binding, so gRuc, gPeriodo, gFormulario and,
 * for a sent declaration, gCorrel must be set before CargarCasillas. Box numbers arrive as text
 * and are parsed strictly, so a row only lands in gCasillas between 1 and 999.
 */
#include "DeclaracionImpresa.h"

#include "Contribuyentes.h"
#include "LegacyText.h"

namespace {

// The box number of a CASILLA text: a whole number from 1 to 999 (blanks around it
// allowed), else 0.
int numeroCasilla(std::string_view texto)
{
    // After trimming, more than three characters cannot be 1 to 999: " 42 " gives 42, while "0042"
    // and "4a" give 0. "0" and "000" also give 0, which the caller drops as below kPrimeraCasilla.
    const std::string t = LegacyText::Trim(texto);
    if (t.empty() || t.size() > 3) return 0;
    int n = 0;
    for (char c : t) {
        if (!LegacyText::isDigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "yyyy-mm-dd[ hh:mm:ss]" as "dd/mm/yyyy"; any other text as it stands.
std::string fechaDiaMesAnio(const std::string& iso)
{
    // The time part is dropped. A text shorter than 10 or without dashes at indexes 4 and 7 is
    // returned unchanged.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

} // namespace

void DeclaracionImpresa::BorraArray()
{
    for (std::string& c : gCasillas) c.clear();
}

void DeclaracionImpresa::CargarCasillas(Database& db)
{
    // Emptied first, so a box with no row in this declaration reads "" rather than the previous
    // declaration's value; the same holds for the payment columns when there is no header row.
    BorraArray();
    gBanco.clear();
    gCheque.clear();
    gNroCheque.clear();
    gEfectivo.clear();

    // The sent query has Correl as its third parameter, so each branch binds in its own
    // placeholder order.
    Statement casillas = gEnviadas
        ? db.prepare("SELECT CASILLA, I_VALOR FROM HDET WHERE DOC_ID_D=? AND PERIODO=? AND Correl=? AND FORMULARIO=?")
        : db.prepare("SELECT CASILLA, I_VALOR FROM DET WHERE DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?");
    if (gEnviadas)
        casillas.bindAll(gRuc, gPeriodo, gCorrel, gFormulario);
    else
        casillas.bindAll(gRuc, gPeriodo, gFormulario);
    while (casillas.step()) {
        const int b = numeroCasilla(casillas.text(0));
        // b is 0 for a text that is no box number. b is at most 999, inside the 1000-element
        // array. If two rows name the same box, the later one wins.
        if (b < kPrimeraCasilla || b == 721 || b == 722) continue;
        gCasillas[static_cast<size_t>(b)] = casillas.text(1);
    }

    Statement cabecera = gEnviadas
        ? db.prepare("SELECT bcolibrad, cheque, nrocheque, efectivo FROM HCAB WHERE DOC_ID_D=? AND TIP_DOC_D=6 "
                     "AND PERIODO=? AND correl=? AND FORMULARIO=?")
        : db.prepare("SELECT bcolibrad, cheque, nrocheque, efectivo FROM CAB WHERE DOC_ID_D=? AND TIP_DOC_D=6 "
                     "AND PERIODO=? AND FORMULARIO=?");
    if (gEnviadas)
        cabecera.bindAll(gRuc, gPeriodo, gCorrel, gFormulario);
    else
        cabecera.bindAll(gRuc, gPeriodo, gFormulario);
    // Only the first header row is read. With none, the payment columns stay empty.
    if (cabecera.step()) {
        gBanco = cabecera.text(0);
        gCheque = cabecera.text(1);
        gNroCheque = cabecera.text(2);
        gEfectivo = cabecera.text(3);
    }
}

std::vector<FilaListaImpresion> ListaDeclaracionesImpresion(Database& db, std::string_view usuario,
                                                            std::string_view formulario, bool enviadas)
{
    // A user of type "0" sees every taxpayer; any other user sees only the rows whose CONT.USUARIO
    // is theirs, bound as ?2.
    const bool todos = TipoUsuario(db, usuario) == "0";
    // The working list selects NULL in columns 5 to 8, so both lists have 11 columns in the same
    // order.
    std::string sql = enviadas
        ? "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, A.PERIODO AS PERIODOf, A.FORMULARIO, a.norden, a.fec_env, "
          "a.control, a.correl, a.estado, a.rectifica FROM HCAB AS A, CONT AS B"
        : "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, A.PERIODO AS PERIODOf, A.FORMULARIO, NULL, NULL, NULL, NULL, "
          "a.estado, a.rectifica FROM CAB AS A, CONT AS B";
    sql += " WHERE A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND A.FORMULARIO=?1";
    if (!todos) sql += " AND B.USUARIO=?2";
    // Sendings: estado 1 only, by RUC. Working: by RUC, latest exercise first.
    sql += enviadas ? " AND a.estado=1 ORDER BY A.DOC_ID_D ASC" : " ORDER BY A.DOC_ID_D ASC, a.periodo DESC";

    Statement s = db.prepare(sql);
    s.bind(1, formulario);
    if (!todos) s.bind(2, usuario);
    std::vector<FilaListaImpresion> filas;
    while (s.step()) {
        FilaListaImpresion fila;
        fila.reserve(11);
        // The columns are copied as they come. Only a text fec_env is reformatted; a Null stays
        // Null.
        for (int c = 0; c < 11; ++c) fila.push_back(s.value(c));
        if (const auto* fecha = std::get_if<std::string>(&fila[6])) fila[6] = fechaDiaMesAnio(*fecha);
        filas.push_back(std::move(fila));
    }
    return filas;
}
