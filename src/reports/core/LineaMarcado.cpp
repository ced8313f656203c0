/*
 * Parses one line of a report file into a LineaMarcado. lee finds the first token and sends it on:
 * to comando for the three commands, straight to a page break, or through the tag table for the
 * four header tags. Fields are cut by Campos. numero and colorHex turn fields into values and
 * report overflow as an empty result, which becomes an Ilegible line with its reason. The text
 * field and the result's views point into the line itself, so the line must outlive the result.
 */
#include "LineaMarcado.h"

#include "LegacyError.h"
#include "LegacyNumber.h"
#include "MarcadoReporte.h"

#include <optional>

namespace {

using Tipo = LineaMarcado::Tipo;

// Only blanks are removed; tabs and other spacing stay.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Compares ignoring case for ASCII A to Z only; every other byte must match exactly.
bool sinMayusculas(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

// The leading number of a field as a 16-bit integer; nullopt on overflow. Plain
// integers, the form every writer uses, are read without the general conversion.
std::optional<int> numero(std::string_view campo)
{
    std::size_t i = 0;
    const bool negativo = !campo.empty() && campo[0] == '-';
    if (negativo) i = 1;
    // The fast path takes an optional "-" and at most six digits, so the value cannot pass 999999
    // before the range check. For example, "-32768" passes and "40000" is refused here.
    if (i < campo.size() && campo.size() - i <= 6) {
        int valor = 0;
        std::size_t j = i;
        while (j < campo.size() && campo[j] >= '0' && campo[j] <= '9') valor = valor * 10 + (campo[j++] - '0');
        if (j == campo.size()) {
            valor = negativo ? -valor : valor;
            if (valor < -32768 || valor > 32767) return std::nullopt;
            return valor;
        }
    }
    // Anything else, such as "8.25", " 12" or "", goes through Val and CInt; "8.25" reads 8, and a
    // CInt overflow becomes nullopt.
    try {
        return LegacyNumber::CInt(LegacyNumber::Val(campo));
    } catch (const LegacyError&) {
        return std::nullopt;
    }
}

// "&H" and up to eight hexadecimal digits, read as a signed 32-bit colour.
std::optional<std::int32_t> colorHex(std::string_view valor)
{
    // The value must be "&H" plus one to eight digits, which means 3 to 10 characters in all.
    if (valor.size() < 3 || valor.size() > 10 || valor[0] != '&' || (valor[1] != 'H' && valor[1] != 'h')) {
        return std::nullopt;
    }
    std::uint32_t color = 0;
    for (char c : valor.substr(2)) {
        int digito;
        if (c >= '0' && c <= '9') digito = c - '0';
        else if (c >= 'a' && c <= 'f') digito = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digito = c - 'A' + 10;
        else return std::nullopt;
        // At most eight digits fit in 32 unsigned bits; the cast then gives a value with the top
        // bit set, such as 80000005, as a negative number.
        color = color * 16 + static_cast<std::uint32_t>(digito);
    }
    return static_cast<std::int32_t>(color);
}

LineaMarcado ilegible(std::string motivo)
{
    LineaMarcado l;
    l.tipo = Tipo::Ilegible;
    l.motivo = std::move(motivo);
    return l;
}

// Fields of a command, each ended by "|".
class Campos {
public:
    // siguiente answers the text up to the next "|" and consumes it, separator included. Text
    // after the last "|" is never answered as a field.
    explicit Campos(std::string_view resto) : resto_(resto) {}

    std::optional<std::string_view> siguiente()
    {
        const auto fin = resto_.find('|');
        if (fin == std::string_view::npos) return std::nullopt;
        const std::string_view campo = resto_.substr(0, fin);
        resto_.remove_prefix(fin + 1);
        // The count lets a short command report how many fields it had.
        ++leidos_;
        return campo;
    }
    int leidos() const { return leidos_; }

private:
    std::string_view resto_;
    int leidos_ = 0;
};

LineaMarcado comando(Tipo tipo, std::string_view resto)
{
    Campos campos(resto);
    LineaMarcado l;
    l.tipo = tipo;
    // pCuadro has five fields and the text commands have six. Fields beyond these are ignored.
    const int total = tipo == Tipo::Cuadro ? 5 : 6;
    std::string_view valores[6];
    for (int i = 0; i < total; ++i) {
        const auto campo = campos.siguiente();
        if (!campo) {
            // For example, "pCuadro|1|2|3|" reads three fields and reports "tiene 3 de 5".
            return ilegible("le faltan campos: tiene " + std::to_string(campos.leidos()) + " de " +
                            std::to_string(total));
        }
        valores[i] = *campo;
    }
    // Writes the destination only when the field reads, and answers whether it did.
    auto entero = [&](int indice, int& destino) {
        const auto valor = numero(valores[indice]);
        if (valor) destino = *valor;
        return valor.has_value();
    };
    const char* fueraDeRango = "un número no cabe entre -32768 y 32767";
    if (tipo == Tipo::Cuadro) {
        // The checks stop at the first failure. Since Val reads a field with no number as 0, the
        // only failure left is a number outside 16 bits.
        if (!entero(0, l.x) || !entero(1, l.y) || !entero(2, l.x2) || !entero(3, l.y2) || !entero(4, l.pagina)) {
            return ilegible(fueraDeRango);
        }
    } else {
        // Fields 2 and 3 hold the text and the bold flag, so only 0, 1, 4 and 5 are numbers. A
        // size of "8.25" reads as 8.
        if (!entero(0, l.x) || !entero(1, l.y) || !entero(4, l.tamano) || !entero(5, l.pagina)) {
            return ilegible(fueraDeRango);
        }
        // The text stays exactly as written, escapes included; MarcadoReporte::textoLegible turns
        // it back.
        l.texto = valores[2];
        const std::string_view negrita = trim(valores[3]);
        // The flag is trimmed, so " TRUE " counts as bold; any other word makes the line Ilegible.
        if (sinMayusculas(negrita, "true")) l.negrita = true;
        else if (!sinMayusculas(negrita, "false")) return ilegible("la negrita no es True ni False");
    }
    // Only the page must be non-negative; coordinates and sizes may be negative.
    if (l.pagina < 0) return ilegible("la página es negativa");
    return l;
}

// The value of a tag: from `resto` up to the closing tag.
std::optional<std::string_view> valorTag(std::string_view resto, std::string_view cierre)
{
    // The value ends at the first closing tag; anything after it is ignored.
    const auto fin = resto.find(cierre);
    if (fin == std::string_view::npos) return std::nullopt;
    return resto.substr(0, fin);
}

} // namespace

// The line is scanned one character at a time; the token ends at the first "|" or where the prefix
// ends in "!>" or "aHoja". For "<!font!>Courier New<!/font!>", the prefix "<!font!>" ends the
// token and the rest is "Courier New<!/font!>". For "pNuevaHoja", which has no trailing "|", the
// suffix "aHoja" ends it.
LineaMarcado LineaMarcado::lee(std::string_view linea)
{
    std::string_view token;
    std::size_t posicion = std::string_view::npos;
    for (std::size_t i = 0; i < linea.size(); ++i) {
        const std::string_view tomado = linea.substr(0, i + 1);
        if (linea[i] == '|') {
            token = tomado.substr(0, i);
            posicion = i + 1;
            break;
        }
        if (endsWith(tomado, "!>") || endsWith(tomado, "aHoja")) {
            token = tomado;
            posicion = i + 1;
            break;
        }
    }
    // A line with none of the three endings, such as an empty line, is Otra.
    if (posicion == std::string_view::npos) return {};
    token = trim(token);
    const std::string_view resto = linea.substr(posicion);

    namespace M = MarcadoReporte;
    if (token == M::kPos) return comando(Tipo::Texto, resto);
    if (token == M::kCuadro) return comando(Tipo::Cuadro, resto);
    if (token == M::kPosVerti) return comando(Tipo::TextoVertical, resto);
    // Whatever follows the page-break word is ignored.
    if (token == M::kNuevaHoja) {
        LineaMarcado l;
        l.tipo = Tipo::NuevaHoja;
        return l;
    }

    struct Tag {
        std::string_view abre;
        std::string_view cierra;
        Tipo tipo;
    };
    // Opening tags must match exactly, letter case included, unlike the bold flag.
    static constexpr Tag kTags[] = {
        {M::kFuente, M::kFuenteFin, Tipo::Fuente},
        {M::kHojas, M::kHojasFin, Tipo::Hojas},
        {M::kColor, M::kColorFin, Tipo::Color},
        {M::kOrientacion, M::kOrientacionFin, Tipo::Orientacion},
    };
    for (const Tag& tag : kTags) {
        if (token != tag.abre) continue;
        const auto valor = valorTag(resto, tag.cierra);
        if (!valor) return ilegible("falta " + std::string(tag.cierra));
        LineaMarcado l;
        l.tipo = tag.tipo;
        if (tag.tipo == Tipo::Hojas) {
            const auto hojas = numero(trim(*valor));
            if (!hojas) return ilegible("el número de hojas no cabe entre -32768 y 32767");
            l.hojas = *hojas;
        } else if (tag.tipo == Tipo::Color) {
            // The value without its closing "&": "&H80000005&" reads "&H80000005".
            const std::string_view sinUltimo = valor->empty() ? *valor : valor->substr(0, valor->size() - 1);
            // The last character is dropped whatever it is, and the value is trimmed only after
            // that.
            const auto color = colorHex(trim(sinUltimo));
            if (!color) return ilegible("el color no es &H y ocho cifras hexadecimales");
            l.color = *color;
        } else if (tag.tipo == Tipo::Orientacion) {
            // Only "H" after trimming means landscape; "V" or any other value means portrait.
            l.apaisada = trim(*valor) == "H";
        }
        return l;
    }
    // A token that matches no command and no tag gives Otra.
    return {};
}
