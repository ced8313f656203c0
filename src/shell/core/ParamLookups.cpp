/*
 * Reads the PARAM table through prepared statements with bound values, and slices the fixed-width
 * Funcion records with LegacyText's 1-based Mid. The simple readers run one query each. The combo
 * builders filter rows in C++, with CoincidePatron as a recursive matcher for the pattern syntax.
 * CargaTiposDocumento is called again with an empty exercise by the two functions that compare one
 * exercise's list with the all-exercise list. TasaVigente feeds CargaTasas, which writes six rates
 * into ProgramState through member pointers. CalculaVersionParam reads list 981, then each list it
 * names.
 */
#include "ParamLookups.h"

#include "CarneFuerzas.h"
#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ProgramState.h"

#include <algorithm>
#include <utility>

namespace {

// Funcion of a row ("" for NULL).
std::string funcionDe(const Statement& s, int columna) { return s.text(columna); }

// True for the empty text and for text of blanks only.
bool esBlanco(std::string_view s) { return LegacyText::Trim(s).empty(); }

// Characters [desde, hasta) of a pattern list "[...]" hold c (after case folding).
bool enLista(const std::u32string& patron, std::size_t desde, std::size_t hasta, char32_t c)
{
    bool negada = false;
    // A "!" right after "[" negates the list, as in "[!0-9]".
    if (desde < hasta && patron[desde] == U'!') {
        negada = true;
        ++desde;
    }
    bool dentro = false;
    for (std::size_t i = desde; i < hasta; ++i) {
        // A range needs a character on both sides of "-". Example: in "[A-C]" the character B
        // matches, while a trailing "A-" is read as two literal characters.
        if (i + 2 < hasta && patron[i + 1] == U'-') {
            if (c >= patron[i] && c <= patron[i + 2]) dentro = true;
            i += 2;
        } else if (patron[i] == c) {
            dentro = true;
        }
    }
    // The inequality acts as exclusive or: a negated list accepts exactly the characters outside
    // it.
    return dentro != negada;
}

bool coincide(const std::u32string& t, std::size_t i, const std::u32string& p, std::size_t j)
{
    while (j < p.size()) {
        const char32_t pc = p[j];
        if (pc == U'*') {
            while (j < p.size() && p[j] == U'*') ++j;
            if (j == p.size()) return true;
            // Backtracking: the rest of the pattern is tried from every remaining text position,
            // the end included, so a star may match nothing.
            for (std::size_t k = i; k <= t.size(); ++k)
                if (coincide(t, k, p, j)) return true;
            return false;
        }
        if (i >= t.size()) return false;
        if (pc == U'?') {
            ++i;
            ++j;
        } else if (pc == U'#') {
            if (!LegacyText::isDigit(t[i])) return false;
            ++i;
            ++j;
        } else if (pc == U'[') {
            const std::size_t cierre = p.find(U']', j + 1);
            if (cierre == std::u32string::npos) { // a lone "[" stands for itself
                if (t[i] != pc) return false;
                ++i;
                ++j;
                continue;
            }
            if (!enLista(p, j + 1, cierre, t[i])) return false;
            ++i;
            j = cierre + 1;
        } else {
            if (t[i] != pc) return false;
            ++i;
            ++j;
        }
    }
    // Matches only when pattern and text run out together. Example: "A12" matches "A#?", but "A1"
    // does not.
    return i == t.size();
}

// 941 rate codes and the state member each one sets.
struct CodigoTasa {
    const char* codigo;
    // The pointer to member lets CargaTasas set each rate from this table in one loop.
    double ProgramState::*tasa;
};
constexpr CodigoTasa kCodigosTasa[] = {
    {"21", &ProgramState::gTasaPNDom1}, {"22", &ProgramState::gTasaPNDom2}, {"23", &ProgramState::gTasaPNNoDom},
    {"24", &ProgramState::gTasaPJDom},  {"31", &ProgramState::gTasa3ra},    {"41", &ProgramState::gTasaDiv},
};

} // namespace

bool CoincidePatron(std::string_view texto, std::string_view patron)
{
    // Both sides are upper-cased before conversion, so literals, ranges and lists all ignore case.
    return coincide(LegacyText::toUtf32(LegacyText::UCase(texto)), 0, LegacyText::toUtf32(LegacyText::UCase(patron)),
                    0);
}

std::string LeeParam(Database& db, std::string_view numero, std::string_view argumento, int largo, int inicio)
{
    Statement s = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = ?1 AND Argumento = ?2 COLLATE LATIN1_NOCASE "
                             "ORDER BY Argumento LIMIT 1");
    s.bindAll(numero, argumento);
    if (!s.step()) return {};
    // A length of zero or less gives "" even when the row exists.
    if (largo <= 0) return {};
    return LegacyText::Mid(funcionDe(s, 0), inicio, largo);
}

std::string BuscaArgumento(Database& db, std::string_view numero, std::string_view prefijo, int, int)
{
    const std::string p = LegacyText::Trim(prefijo);
    Statement s = db.prepare("SELECT Argumento FROM PARAM WHERE Numero = ?1 "
                             "AND substr(Argumento, 1, length(?2)) = ?2 COLLATE LATIN1_NOCASE "
                             "ORDER BY Argumento LIMIT 1");
    s.bindAll(numero, p);
    if (!s.step()) return {};
    return s.text(0);
}

bool ExisteParam(Database& db, std::string_view numero, std::string_view argumento)
{
    Statement s = db.prepare(
        "SELECT 1 FROM PARAM WHERE Numero = ?1 AND Argumento = ?2 COLLATE LATIN1_NOCASE LIMIT 1");
    // Only argumento is trimmed; numero is bound as given.
    s.bindAll(numero, LegacyText::Trim(argumento));
    return s.step();
}

bool ExisteTipoDoc(Database& db, std::string_view codigo, int posicion)
{
    Statement s = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = '044' AND Argumento = ?1 COLLATE LATIN1_NOCASE");
    s.bindAll(LegacyText::Trim(codigo));
    while (s.step()) {
        // Several rows may share a code, and any one with "1" at the position is enough. A
        // position of zero or less asks only whether the type exists.
        if (posicion <= 0 || LegacyText::Mid(funcionDe(s, 0), posicion, 1) == "1") return true;
    }
    return false;
}

std::vector<std::string> CargaComboParam(Database& db, std::string_view periodo, std::string_view numero,
                                         std::string_view patron, int largo, int inicio)
{
    std::vector<std::string> items;
    // With a length of 0, every sort key is '', so rows fall back to Argumento order and no slice
    // is shown.
    if (largo <= 0) largo = 0;
    // The slice is ordered the way the original database ordered text (ignoring case).
    Statement s = db.prepare("SELECT Argumento, Funcion FROM PARAM WHERE Numero = ?1 "
                             "ORDER BY substr(coalesce(Funcion, ''), max(?2, 1), ?3) COLLATE LATIN1_NOCASE, Argumento");
    s.bindAll(numero, inicio, largo);
    const bool soloCodigos12 = numero == "895";
    while (s.step()) {
        const std::string argumento = s.text(0);
        if (!CoincidePatron(argumento, patron)) continue;
        // A text comparison of years. Example: with periodo "2009", an Argumento "1201001" has
        // "2010" in characters 2-5 and is skipped.
        if (LegacyText::Mid(argumento, 2, 4) > periodo) continue; // not yet in force
        const std::string codigo = LegacyText::Left(argumento, 1);
        if (soloCodigos12 && codigo != "1" && codigo != "2") continue;
        const std::string slice = largo > 0 ? LegacyText::Mid(funcionDe(s, 1), inicio, largo) : std::string();
        // The code padded to 12, plus 5 blanks, gives the 17 leading characters. Example: code "1"
        // gives "1" and 16 blanks before the slice.
        std::string item = FuncionesComunes::RellenaDerecha(codigo, 12) + LegacyText::Space(5);
        if (!esBlanco(LegacyText::Left(slice, 15))) item += slice;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> CargaTiposDocumento(Database& db, std::string_view periodo, int posicion, bool conBlanco)
{
    std::vector<std::string> items;
    if (conBlanco) items.push_back(LegacyText::Space(75));
    Statement s = db.prepare("SELECT Argumento, Funcion FROM PARAM WHERE Numero = '044' "
                             "ORDER BY substr(coalesce(Funcion, ''), 56, 2), Argumento");
    // The withheld person's cards follow the rule of the declaration's rows; the other
    // lists (the legal representative's) lose them from 2007 on.
    const bool sinCarnets = posicion == kTipoDocRetenido ? !CarneFuerzas::admitido(periodo)
                                                         : periodo >= std::string_view("2007");
    while (s.step()) {
        const std::string argumento = LegacyText::Trim(s.text(0));
        const std::string funcion = funcionDe(s, 1);
        if (LegacyText::Mid(funcion, posicion, 1) != "1") continue;
        // The position filter runs first; type 6 is then dropped from every list.
        if (argumento == "6") continue; // the taxpayer number is never offered
        // Produces the two-character code of item positions 1-2. CarneFuerzas below is asked with
        // the trimmed Argumento, not with this code.
        const std::string codigo = LegacyNumber::Format(std::string_view(argumento), "00");
        if (sinCarnets && CarneFuerzas::esCarne(argumento)) continue;
        // The code (2 characters) and "  -  " (5 characters) come first, so the name padded to 60
        // fills positions 8-67. kVisiblesTipoDocumento cuts the item just after the name.
        items.push_back(codigo + "  -  " + FuncionesComunes::RellenaDerecha(LegacyText::Mid(funcion, 1, 30), 60)
                        + LegacyText::Trim(LegacyText::Mid(funcion, 46, 2)) + " "
                        + LegacyText::Trim(LegacyText::Mid(funcion, 128, 1)) + " "
                        + LegacyText::Trim(LegacyText::Mid(funcion, 130, 1)));
    }
    return items;
}

namespace {

// The item of the type `codigo` ("02"), compared as a list's first two characters.
auto tipoDe(std::string_view codigo)
{
    // The lambda owns a trimmed copy, so it does not depend on the caller's view. An empty code
    // never matches.
    return [codigo = LegacyText::Trim(codigo)](const std::string& item) {
        // Compares the item's first two characters, so a code must be given as in the item ("02",
        // not "2").
        return !codigo.empty() && LegacyText::Trim(LegacyText::Left(item, 2)) == codigo;
    };
}

bool ofrece(const std::vector<std::string>& items, std::string_view codigo)
{
    return std::any_of(items.begin(), items.end(), tipoDe(codigo));
}

} // namespace

bool TipoDocumentoRetirado(Database& db, std::string_view periodo, int posicion, std::string_view codigo)
{
    // Withdrawn means absent from the list of `periodo` but present in the all-exercise list built
    // with an empty exercise.
    return !ofrece(CargaTiposDocumento(db, periodo, posicion, false), codigo)
           && ofrece(CargaTiposDocumento(db, "", posicion, false), codigo);
}

std::vector<std::string> CargaTiposDocumento(Database& db, std::string_view periodo, int posicion, bool conBlanco,
                                             std::string_view guardado)
{
    std::vector<std::string> ofrecidos = CargaTiposDocumento(db, periodo, posicion, conBlanco);
    const auto esGuardado = tipoDe(guardado);
    // Nothing stored, or the stored type still offered, returns the exercise's list unchanged.
    if (LegacyText::Trim(guardado).empty() || ofrece(ofrecidos, guardado)) return ofrecidos;
    // Every exercise's list: the earliest exercise offers every type.
    std::vector<std::string> items;
    // Both lists share one ORDER BY, and the offered items appear in the all-exercise list in the
    // same order. Walking the longer list keeps that order and inserts the stored type's item
    // where it falls.
    std::size_t siguiente = 0;
    for (std::string& item : CargaTiposDocumento(db, "", posicion, conBlanco)) {
        if (siguiente < ofrecidos.size() && item == ofrecidos[siguiente]) {
            ++siguiente;
            items.push_back(std::move(item));
        } else if (esGuardado(item)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::string DescBanco(Database& db, std::string_view codigo)
{
    Statement s = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = '004' "
                             "AND trim(Argumento) = ?1 COLLATE LATIN1_NOCASE ORDER BY Argumento LIMIT 1");
    s.bindAll(LegacyText::Trim(codigo));
    if (!s.step()) return {};
    return LegacyText::Trim(LegacyText::Mid(funcionDe(s, 0), 1, 36));
}

std::string TasaVigente(Database& db, std::string_view codigo, std::string_view numero, std::string_view periodo)
{
    const std::string c = LegacyText::Trim(codigo);
    Statement s = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = ?1 "
                             "AND substr(Argumento, 1, length(?2)) = ?2 COLLATE LATIN1_NOCASE "
                             "AND substr(Argumento, 3, 4) <= ?3 "
                             "ORDER BY substr(Argumento, 3, 4), Argumento");
    s.bindAll(numero, c, periodo);
    std::optional<std::string> ultima;
    while (s.step()) ultima = funcionDe(s, 0);
    if (!ultima) return {};
    // The rate sits in Funcion positions 2-10. It is turned into a number and back, so the answer
    // is number text rather than the raw slice.
    const double tasa = LegacyNumber::Val(LegacyText::Trim(LegacyText::Mid(*ultima, 2, 9)));
    return LegacyNumber::CStr(tasa);
}

std::string TasaFaltante::mensaje() const
{
    // A blank exercise gets its own wording, since no exercise has been indicated yet.
    if (LegacyText::Trim(ejercicio).empty())
        return "No existe una tasa vigente para el código " + codigo
               + " de la tabla 941: aún no se ha indicado el ejercicio.";
    return "No existe una tasa vigente para el código " + codigo + " de la tabla 941 en el ejercicio " + ejercicio
           + ".";
}

std::string MensajeTasasFaltantes(const std::vector<TasaFaltante>& faltantes)
{
    std::string texto;
    for (const auto& f : faltantes) {
        // Lines are separated, with no newline after the last one.
        if (!texto.empty()) texto += "\n";
        texto += f.mensaje();
    }
    return texto;
}

std::vector<TasaFaltante> CargaTasas(Database& db, ProgramState& state)
{
    std::vector<TasaFaltante> faltantes;
    for (const auto& [codigo, tasa] : kCodigosTasa) {
        const std::string texto = TasaVigente(db, codigo, "941", state.gPeriodo);
        if (texto.empty()) {
            // The rate is zeroed so a rate from an earlier exercise cannot survive into this one.
            state.*tasa = 0;
            faltantes.push_back({codigo, state.gPeriodo});
        } else {
            state.*tasa = LegacyNumber::Val(texto);
        }
    }
    return faltantes;
}

double CalculaVersionParam(Database& db, std::string_view formulario)
{
    Statement lista = db.prepare("SELECT Funcion FROM PARAM WHERE Numero = '981' "
                                 "AND substr(Argumento, 1, length(?1)) = ?1 COLLATE LATIN1_NOCASE "
                                 "ORDER BY Argumento LIMIT 1");
    lista.bindAll(formulario);
    const std::string f = lista.step() ? LegacyText::Trim(funcionDe(lista, 0)) : std::string();
    if (f.empty()) return 0;

    // The numbers are 3 characters separated by one character. Example: "004,044,941" has length
    // 11, and (11 + 1) / 4 - 1 = 2, plus 1, gives 3 numbers.
    const long cantidad
        = static_cast<long>(LegacyNumber::roundHalfEven((LegacyText::Len(f) + 1) / 4.0 - 1)) + 1;
    // Prepared once, then reset and rebound for each listed number.
    Statement revisiones = db.prepare("SELECT Correl_param FROM PARAM WHERE Numero = ?1");
    double resultado = 0;
    for (long i = 0; i < cantidad; ++i) {
        // Starts at positions 1, 5, 9 and so on.
        const std::string numero = LegacyText::Mid(f, 1 + 4 * i, 3);
        revisiones.reset();
        revisiones.bindAll(numero);
        double total = 0;
        while (revisiones.step())
            total += LegacyNumber::toDouble(LegacyText::Trim(revisiones.text(0))).value_or(0.0);
        // The listed number is the weight. Example: "044" counts 44 times its list's total.
        resultado += LegacyNumber::Val(numero) * total;
    }
    return resultado;
}
