#include "LineaAnexo.h"

#include "LegacyText.h"
#include "ValidadorAnexo.h"

#include <string_view>

namespace {
constexpr const char* kFaltanCampos = "0201";
constexpr std::size_t kCampoSinSeparador = 10;
} // namespace

LineaAnexo LineaAnexo::examina(std::string_view linea, ValidadorAnexo& validador)
{
    LineaAnexo r;
    const std::size_t n = validador.registro().numeroCampos();
    r.campos.reserve(n);
    validador.comienzaLinea();
    // Upper-cased once: case folding keeps every character's length, and "|" is no letter.
    const std::string mayusculas = LegacyText::UCase(linea);
    std::string_view resto(mayusculas);
    while (!resto.empty() && r.campos.size() < n) {
        const std::size_t indice = r.campos.size() + 1;
        std::string campo;
        const std::size_t p = resto.find('|');
        if (p != std::string_view::npos) {
            campo = resto.substr(0, p);
            resto.remove_prefix(p + 1);
        } else if (indice != kCampoSinSeparador) {
            r.codigo = kFaltanCampos;
            return r;
        }
        if (!validador.valida(campo, static_cast<int>(indice - 1))) {
            r.codigo = validador.codigo();
            return r;
        }
        r.campos.push_back(std::move(campo));
    }
    if (r.campos.size() < n) {
        r.codigo = kFaltanCampos;
        return r;
    }
    r.aceptada = true;
    return r;
}
