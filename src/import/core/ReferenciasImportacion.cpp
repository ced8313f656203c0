#include "ReferenciasImportacion.h"

#include "EntryChecks.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>

namespace {

constexpr const char* kListas[] = {"010", "044", "047", "233", "895", "940"};

// Texts compared as the original database compared them: case folded.
std::string clave(std::string_view texto) { return LegacyText::UCase(texto); }

bool comienzaCon(std::string_view texto, std::string_view prefijo)
{
    return texto.size() >= prefijo.size() && clave(texto.substr(0, prefijo.size())) == clave(prefijo);
}

} // namespace

ReferenciasImportacion::ReferenciasImportacion(std::vector<FilaParam> filas, std::map<std::string, std::string> errores)
{
    std::stable_sort(filas.begin(), filas.end(), [](const FilaParam& a, const FilaParam& b) {
        return a.numero != b.numero ? a.numero < b.numero : a.argumento < b.argumento;
    });
    for (auto& f : filas) {
        Lista& l = listas_[f.numero];
        l.porClave.try_emplace(clave(f.argumento), l.filas.size());
        l.filas.push_back(std::move(f));
    }
    for (auto& [codigo, texto] : errores) errores_.emplace(codigo, std::move(texto));
}

ReferenciasImportacion ReferenciasImportacion::carga(Database& db)
{
    std::vector<FilaParam> filas;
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
    if (nPos >= 0) {
        const FilaParam* f = busca(numero, dato);
        return f && (nPos == 0 || LegacyNumber::Val(LegacyText::Mid(f->funcion, nPos, 1)) == 1);
    }
    const Lista* l = lista(numero);
    if (!l) return false;
    return std::any_of(l->filas.begin(), l->filas.end(),
                       [&](const FilaParam& f) { return comienzaCon(f.argumento, dato); });
}

bool ReferenciasImportacion::existeTipoDoc(std::string_view dato, int posicion, std::string_view periodo) const
{
    const FilaParam* f = busca("044", dato);
    if (!f || LegacyText::Mid(f->funcion, posicion, 1) != "1") return false;
    return !(periodo >= std::string_view("2007") && (f->argumento == "2" || f->argumento == "3"));
}

std::string ReferenciasImportacion::leeParam(std::string_view numero, std::string_view argumento, int largo,
                                             int inicio) const
{
    std::string llave;
    llave.append(numero).append(1, '\x1f').append(argumento).append(1, '\x1f');
    llave.append(std::to_string(largo)).append(1, '\x1f').append(std::to_string(inicio));
    if (const auto it = lecturas_.find(llave); it != lecturas_.end()) return it->second;
    const FilaParam* f = busca(numero, argumento);
    std::string valor = !f || largo <= 0 ? std::string() : LegacyText::Mid(f->funcion, inicio, largo);
    lecturas_.emplace(std::move(llave), valor);
    return valor;
}

std::string ReferenciasImportacion::buscaArgumento(std::string_view numero, std::string_view prefijo) const
{
    const Lista* l = lista(numero);
    if (!l) return {};
    const std::string p = LegacyText::Trim(prefijo);
    for (const auto& f : l->filas)
        if (comienzaCon(f.argumento, p)) return f.argumento;
    return {};
}

std::string ReferenciasImportacion::tasaLiteral(std::string_view tipo, std::string_view periodo) const
{
    std::string tasa = "0";
    const Lista* l = lista("940");
    if (!l) return tasa;
    for (const auto& f : l->filas) {
        if (LegacyText::Left(f.argumento, 1) != tipo) continue;
        if (LegacyText::Mid(f.argumento, 2, 4) <= periodo) tasa = LegacyText::Mid(f.funcion, 80, 7);
    }
    return tasa;
}

bool ReferenciasImportacion::validaNumDoc(std::string_view tipo, std::string_view numero) const
{
    if (LegacyText::Trim(tipo).empty() || LegacyText::Trim(numero).empty()) return false;
    const FilaParam* f = busca("044", LegacyNumber::plainText(LegacyNumber::Val(tipo)));
    return f && NumDocValidoSegun(f->funcion, numero);
}

std::optional<std::string> ReferenciasImportacion::descError(std::string_view codigo) const
{
    const auto it = errores_.find(codigo);
    if (it == errores_.end()) return std::nullopt;
    return it->second;
}
