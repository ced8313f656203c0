/*
 * Cuts one annex line into its fields and checks them one by one with the register's check, into
 * an object whose strings a run reuses line after line. Each field is upper-cased before it is
 * checked. The first refused field stops the line with the check's code, and a line short of
 * fields is refused with the missing-fields code.
 */
#include "LineaAnexo.h"

#include "LegacyText.h"
#include "ValidadorAnexo.h"

#include <string_view>

namespace {
constexpr const char* kFaltanCampos = "0201";
constexpr std::size_t kCampoSinSeparador = 10;

// Upper-cased in place when plain ASCII (case folding keeps every character's length).
void aMayusculas(std::string& campo)
{
    // On the first non-ASCII byte the whole field goes to LegacyText::UCase and the loop stops;
    // the ASCII letters before it were already upper-cased, which UCase leaves as they are.
    for (char& c : campo) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            campo = LegacyText::UCase(campo);
            return;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}
} // namespace

void LineaAnexo::examina(std::string_view linea, ValidadorAnexo& validador)
{
    aceptada = false;
    codigo.clear();
    // The strings of the fields stay, so that a reused object allocates nothing.
    const std::size_t n = validador.registro().numeroCampos();
    // Fields left unread, after a refusal or an early end, stay empty because every field was
    // cleared here.
    campos.resize(n);
    for (std::string& campo : campos) campo.clear();
    validador.comienzaLinea();
    std::string_view resto(linea);
    std::size_t leidos = 0;
    while (!resto.empty() && leidos < n) {
        std::string& campo = campos[leidos++];
        const std::size_t p = resto.find('|');
        if (p != std::string_view::npos) {
            campo.assign(resto.substr(0, p));
            resto.remove_prefix(p + 1);
        } else if (leidos != kCampoSinSeparador) {
            codigo = kFaltanCampos;
            return;
        }
        aMayusculas(campo);
        if (!validador.valida(campo, static_cast<int>(leidos - 1))) {
            codigo = validador.codigo();
            return;
        }
    }
    // The rest can run out first: for example "a|b|" with 10 fields leaves the loop after 2 fields
    // and is refused here.
    if (leidos < n) {
        codigo = kFaltanCampos;
        return;
    }
    aceptada = true;
}
