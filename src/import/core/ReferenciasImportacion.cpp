/*
 * Loads the PARAM rows of six lists and the ERROR messages once, then answers lookups without the
 * database. The constructor sorts each list by Argumento and indexes it by case-folded Argumento.
 * Every question first builds its key in llave_ with componeLlave, then goes through recuerda,
 * which computes the answer once and keeps it in a mutable table. A copy takes the lists, rules
 * and messages but none of the kept answers.
 */
#include "ReferenciasImportacion.h"

#include "CarneFuerzas.h"
#include "EntryChecks.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The lists carga reads, one query each.
constexpr const char* kListas[] = {"010", "044", "047", "233", "895", "940"};

// Texts compared as the original database compared them: case folded.
std::string clave(std::string_view texto) { return LegacyText::UCase(texto); }

// A memo key: the texts, each followed by a separator no text of the lists holds, then
// the numbers as raw bytes.
void componeLlave(std::string& llave, std::initializer_list<std::string_view> textos,
                  std::initializer_list<int> numeros = {})
{
    llave.clear();
    // Each text is followed by 0x1f, and each number adds sizeof(int) raw bytes. Keys with the
    // same texts but a different count of numbers therefore differ in length, which lets leeParam
    // and leeParamDeNumero share lecturas_ without meeting.
    for (const std::string_view t : textos) llave.append(t).push_back('\x1f');
    for (const int n : numeros) llave.append(reinterpret_cast<const char*>(&n), sizeof n);
}

std::string_view recortado(std::string_view s)
{
    const std::size_t primero = s.find_first_not_of(' ');
    // Only spaces are trimmed; a text of spaces alone gives an empty view.
    if (primero == std::string_view::npos) return {};
    return s.substr(primero, s.find_last_not_of(' ') - primero + 1);
}

bool comienzaCon(std::string_view texto, std::string_view prefijo)
{
    // Only the prefix's length of the text is folded and compared, so a shorter text never
    // matches.
    return texto.size() >= prefijo.size() && clave(texto.substr(0, prefijo.size())) == clave(prefijo);
}

} // namespace

ReferenciasImportacion::ReferenciasImportacion(std::vector<FilaParam> filas, std::map<std::string, std::string> errores)
{
    // Sorting is by list, then by raw Argumento bytes; stable_sort keeps the query order among
    // equal rows.
    std::stable_sort(filas.begin(), filas.end(), [](const FilaParam& a, const FilaParam& b) {
        return a.numero != b.numero ? a.numero < b.numero : a.argumento < b.argumento;
    });
    for (auto& f : filas) {
        Lista& l = listas_[f.numero];
        // The index is taken before push_back, so it is the new row's position. try_emplace keeps
        // the first row when two Argumentos differ only in case.
        l.porClave.try_emplace(clave(f.argumento), l.filas.size());
        l.filas.push_back(std::move(f));
    }
    for (auto& [codigo, texto] : errores) errores_.emplace(codigo, std::move(texto));
    // reglas_ follows the list 044 rows one for one, which validaNumDoc relies on when it turns a
    // row pointer into an index.
    if (const Lista* l = lista("044"))
        for (const auto& f : l->filas) reglas_.push_back(ReglaNumDoc::de(f.funcion));
}

template <typename V, typename F>
const V& ReferenciasImportacion::recuerda(Tabla<V>& tabla, F calcula) const
{
    if (const auto it = tabla.find(std::string_view(llave_)); it != tabla.end()) return it->second;
    // The key is copied first because calcula may ask other questions that overwrite llave_.
    // leeParamDeNumero, for example, calls leeParam. The reference returned stays valid, since
    // unordered_map rehashing moves no elements.
    std::string llave = llave_; // `calcula` may ask other questions
    V valor = calcula();
    return tabla.emplace(std::move(llave), std::move(valor)).first->second;
}

// The memo tables are not copied. filasTipo_ pointers therefore always point into this object's
// own lists.
ReferenciasImportacion::ReferenciasImportacion(const ReferenciasImportacion& otra)
    : listas_(otra.listas_), reglas_(otra.reglas_), errores_(otra.errores_)
{
}

ReferenciasImportacion ReferenciasImportacion::carga(Database& db)
{
    std::vector<FilaParam> filas;
    // One prepared statement is rebound for each list number.
    Statement s = db.prepare("SELECT Numero, Argumento, Funcion FROM PARAM WHERE Numero = ?1");
    for (const char* numero : kListas) {
        s.bindAll(numero);
        while (s.step()) filas.push_back({s.text(0), s.text(1), s.text(2)});
    }
    std::map<std::string, std::string> errores;
    Statement e = db.prepare("SELECT CodError, DescError FROM ERROR");
    while (e.step()) errores.try_emplace(e.text(0), e.text(1));
    return ReferenciasImportacion(std::move(filas), std::move(errores));
}

const ReferenciasImportacion::Lista* ReferenciasImportacion::lista(std::string_view numero) const
{
    const auto it = listas_.find(numero);
    return it == listas_.end() ? nullptr : &it->second;
}

const ReferenciasImportacion::FilaParam* ReferenciasImportacion::busca(std::string_view numero,
                                                                     std::string_view argumento) const
{
    const Lista* l = lista(numero);
    if (!l) return nullptr;
    const auto it = l->porClave.find(clave(argumento));
    return it == l->porClave.end() ? nullptr : &l->filas[it->second];
}

bool ReferenciasImportacion::existeParam(std::string_view numero, std::string_view dato, int nPos) const
{
    componeLlave(llave_, {numero, dato}, {nPos});
    return recuerda(existencias_, [&] {
    if (nPos >= 0) {
        const FilaParam* f = busca(numero, dato);
        // With nPos 0 only the row's existence counts; above 0 the character at nPos of Funcion
        // must read as the number 1.
        return f && (nPos == 0 || LegacyNumber::Val(LegacyText::Mid(f->funcion, nPos, 1)) == 1);
    }
    // A negative nPos scans the whole list for any Argumento beginning with dato.
    const Lista* l = lista(numero);
    if (!l) return false;
    return std::any_of(l->filas.begin(), l->filas.end(),
                       [&](const FilaParam& f) { return comienzaCon(f.argumento, dato); });
    });
}

bool ReferenciasImportacion::existeTipoDoc(std::string_view dato, int posicion, std::string_view periodo) const
{
    componeLlave(llave_, {dato, periodo}, {posicion});
    return recuerda(tiposDoc_, [&] {
    const FilaParam* f = busca("044", dato);
    // The type needs a row and a "1" at posicion before CarneFuerzas is asked about the exercise.
    if (!f || LegacyText::Mid(f->funcion, posicion, 1) != "1") return false;
    return CarneFuerzas::tipoAdmitido(f->argumento, periodo);
    });
}

const std::string& ReferenciasImportacion::leeParam(std::string_view numero, std::string_view argumento, int largo,
                                             int inicio) const
{
    componeLlave(llave_, {numero, argumento}, {largo, inicio});
    return recuerda(lecturas_, [&] {
        const FilaParam* f = busca(numero, argumento);
        // A missing row, or a length of 0 or less, gives "".
        return !f || largo <= 0 ? std::string() : LegacyText::Mid(f->funcion, inicio, largo);
    });
}

const std::string& ReferenciasImportacion::leeParamDeNumero(std::string_view lista, std::string_view numero, int largo,
                                                     int inicio) const
{
    // The extra -1 keeps this key apart from a leeParam key with the same texts and numbers.
    componeLlave(llave_, {lista, numero}, {largo, inicio, -1}); // -1: read as a number
    return recuerda(lecturas_, [&] {
        // The inner leeParam answer is also kept under its own key.
        return leeParam(lista, LegacyNumber::CStr(LegacyNumber::toDouble(numero).value_or(0)), largo, inicio);
    });
}

const std::string& ReferenciasImportacion::buscaArgumento(std::string_view numero, std::string_view prefijo) const
{
    componeLlave(llave_, {numero, prefijo});
    return recuerda(argumentos_, [&] {
        const Lista* l = lista(numero);
        if (!l) return std::string();
        // The prefix is trimmed. The first match in ascending Argumento order wins.
        const std::string p = LegacyText::Trim(prefijo);
        for (const auto& f : l->filas)
            if (comienzaCon(f.argumento, p)) return f.argumento;
        return std::string();
    });
}

std::string ReferenciasImportacion::tasaLiteral(std::string_view tipo, std::string_view periodo) const
{
    std::string tasa = "0";
    const Lista* l = lista("940");
    if (!l) return tasa;
    for (const auto& f : l->filas) {
        // The letter is compared exactly, not case-folded.
        if (LegacyText::Left(f.argumento, 1) != tipo) continue;
        // The loop does not stop at a match, so the last row in order whose first exercise is not
        // after periodo wins. With rows "A2010" and "A2015" and periodo "2012", the rate comes
        // from "A2010". The years are compared as text.
        if (LegacyText::Mid(f.argumento, 2, 4) <= periodo) tasa = LegacyText::Mid(f.funcion, 80, 7);
    }
    return tasa;
}

bool ReferenciasImportacion::validaNumDoc(std::string_view tipo, std::string_view numero) const
{
    // Blank type or number is refused before any key is built.
    if (recortado(tipo).empty() || recortado(numero).empty()) return false;
    componeLlave(llave_, {tipo});
    const FilaParam* f
        = recuerda(filasTipo_, [&] { return busca("044", LegacyNumber::plainText(LegacyNumber::Val(tipo))); });
    return f && reglas_[static_cast<std::size_t>(f - lista("044")->filas.data())].valida(numero);
}

std::optional<std::string> ReferenciasImportacion::descError(std::string_view codigo) const
{
    // The code is matched exactly, with no case folding.
    const auto it = errores_.find(codigo);
    if (it == errores_.end()) return std::nullopt;
    return it->second;
}
