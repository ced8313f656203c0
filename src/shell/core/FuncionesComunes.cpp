/*
 * Implements the suite's shared helpers: filling to a width, taxpayer-number checks, text
 * validators, keystroke filters, and file, date and message-box wrappers. Most members are static
 * functions of their arguments, built on LegacyText and the private predicates below. ValidaNombre
 * and FiltraTeclaTexto share esLetra, isDigit and esSignoDeNombre, so a name typed through that
 * filter is made of characters the validator admits. Only CalculaEdad and MuestraMensaje use
 * instance state: the clock reached through reloj_ and the message service.
 */
#include "FuncionesComunes.h"

#include <algorithm>

#include "Fechas.h"
#include "LegacyText.h"
#include "Paths.h"

#include <filesystem>
#include <system_error>

namespace {

// 209 and 241 are Ñ and ñ both as Unicode code points and as Windows-1252 key codes, so the same
// constants serve the UTF-32 validators and the key filters.
constexpr int kEnie = 209;      // Ñ
constexpr int kEnieMin = 241;   // ñ

using LegacyText::isDigit;
bool esLetraAscii(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
// Letters of Latin-1 (À..ÿ without × and ÷) and the other letters of Windows-1252 that
// have both cases (Š Œ Ž and š œ ž Ÿ), so a letter typed upper-cased is still a letter.
bool esLetraLatina(char32_t c)
{
    if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
    // These values are above 0xFF, so they are compared as Unicode code points, not as
    // Windows-1252 bytes.
    return c == 0x160 || c == 0x161 || c == 0x152 || c == 0x153 || c == 0x17D || c == 0x17E || c == 0x178;
}
bool esLetra(char32_t c) { return esLetraAscii(c) || esLetraLatina(c); }
// A negative code is not a control code, so the filters go on to refuse it.
bool esControl(int codigo) { return codigo >= 0 && codigo < 32; }
bool esSignoDeNombre(char32_t c)
{
    return c == U' ' || c == U'.' || c == U',' || c == U'-' || c == U'\'' || c == U'&' || c == U'/';
}

// An empty filler falls back to a blank; repeating an empty string would give no filling at all.
std::string relleno1(std::string_view relleno)
{
    return relleno.empty() ? std::string(" ") : LegacyText::Left(relleno, 1);
}

std::string repite(const std::string& caracter, long veces)
{
    std::string r;
    // A count of zero or less gives the empty string.
    for (long i = 0; i < veces; ++i) r += caracter;
    return r;
}

} // namespace

std::string FuncionesComunes::RellenaDerecha(std::string_view texto, long ancho)
{
    return RellenaDerechaCon(texto, ancho, " ");
}

std::string FuncionesComunes::RellenaIzquierda(std::string_view texto, long ancho)
{
    return RellenaIzquierdaCon(texto, ancho, " ");
}

std::string FuncionesComunes::RellenaDerechaCon(std::string_view texto, long ancho, std::string_view relleno)
{
    // A width of zero or less gives "". Example: ("ABC", 5) gives "ABC  " and ("ABCDEF", 4) gives
    // "ABCD".
    if (ancho <= 0) return {};
    const long largo = LegacyText::Len(texto);
    if (largo >= ancho) return LegacyText::Left(texto, ancho);
    return std::string(texto) + repite(relleno1(relleno), ancho - largo);
}

std::string FuncionesComunes::RellenaIzquierdaCon(std::string_view texto, long ancho, std::string_view relleno)
{
    const long largo = LegacyText::Len(texto);
    if (largo >= ancho) return std::string(texto);
    // Example: ("42", 5, "0") gives 3 fillers then the text, "00042". A width of zero or less
    // falls into the branch above and returns the text whole.
    return repite(relleno1(relleno), ancho - largo) + std::string(texto);
}

bool FuncionesComunes::ValidaRuc(std::string_view ruc)
{
    // TipoRuc has already required exactly 11 digits after trimming, so t[0] to t[10] are in range
    // and are all digits.
    if (TipoRuc(ruc) == kRucRechazado) return false;
    const std::string t = LegacyText::Trim(ruc);
    static constexpr int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 10; ++i) suma += (t[static_cast<std::size_t>(i)] - '0') * pesos[i];
    // Example "20100000009": sum = 2x5 + 1x3 = 13, 13 % 11 = 2, 11 - 2 = 9, which matches the last
    // digit. A remainder of 1 gives 10 (mapped to 0); a remainder of 0 gives 11 (mapped to 1).
    int digito = 11 - suma % 11;
    if (digito == 10) digito = 0;
    if (digito == 11) digito = 1;
    return t[10] - '0' == digito;
}

int FuncionesComunes::TipoRuc(std::string_view numero)
{
    const std::string t = LegacyText::Trim(numero);
    if (t.size() != 11 || !EsNumerico(t)) return kRucRechazado;
    const std::string prefijo = t.substr(0, 2);
    if (prefijo == "10") return 1;
    if (prefijo == "15" || prefijo == "16" || prefijo == "17") return 2;
    if (prefijo == "20") return 3;
    return kRucRechazado;
}

bool FuncionesComunes::EsNumerico(std::string_view texto)
{
    return LegacyText::allDigits(texto);
}

bool FuncionesComunes::EsAlfanumerico(std::string_view texto)
{
    // Works on code points, so Ñ and ñ compare against 209 and 241 as single characters. Nothing
    // is trimmed, so a blank makes the text fail.
    const std::u32string t = LegacyText::toUtf32(texto);
    if (t.empty()) return false;
    for (char32_t c : t)
        if (!isDigit(c) && !esLetraAscii(c) && c != kEnie && c != kEnieMin) return false;
    return true;
}

namespace {

template <typename Texto>
bool nombreValido(const Texto& t)
{
    // A name needs at least one letter, so "123" and "..." are refused even though each character
    // is allowed.
    bool letra = false;
    for (const auto unidad : t) {
        // Serves both the byte view (ASCII only) and the UTF-32 text; for bytes below 0x80 the
        // byte value equals the code point.
        const auto c = static_cast<char32_t>(unidad);
        if (esLetra(c)) letra = true;
        else if (!isDigit(c) && !esSignoDeNombre(c)) return false;
    }
    return letra;
}

} // namespace

bool FuncionesComunes::ValidaNombre(std::string_view nombre)
{
    // Blanks trimmed as Trim does; plain ASCII is checked byte by byte.
    const std::size_t primero = nombre.find_first_not_of(' ');
    // An empty or all-blank name is refused. Only spaces are trimmed; tabs are not.
    if (primero == std::string_view::npos) return false;
    const std::string_view t = nombre.substr(primero, nombre.find_last_not_of(' ') - primero + 1);
    // When every byte is ASCII the conversion is skipped, and the bytes are checked directly.
    if (std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return nombreValido(t);
    return nombreValido(LegacyText::toUtf32(t));
}

std::string FuncionesComunes::ReemplazaEnie(std::string_view texto)
{
    return LegacyText::Replace(LegacyText::Replace(texto, "Ñ", "N"), "ñ", "n");
}

int FuncionesComunes::ValidaFormatoMonto(std::string_view monto, int enteros, int decimales)
{
    const std::string t = LegacyText::Trim(monto);
    int puntos = 0;
    // Points are counted before characters are checked, so "1.2.x" answers 3, not 4.
    for (char c : t)
        if (c == '.') ++puntos;
    if (puntos > 1) return 3;
    for (char c : t)
        if (c != '.' && !isDigit(static_cast<unsigned char>(c))) return 4;
    const auto punto = t.find('.');
    const std::size_t largoEntero = punto == std::string::npos ? t.size() : punto;
    const std::size_t largoDecimal = punto == std::string::npos ? 0 : t.size() - punto - 1;
    // The integer length is checked first. Example: ("12345.678", 4, 2) answers 1, not 2.
    if (largoEntero > static_cast<std::size_t>(enteros)) return 1;
    if (largoDecimal > static_cast<std::size_t>(decimales)) return 2;
    return 0;
}

int FuncionesComunes::FiltraTeclaNumero(int codigo, bool permitePunto)
{
    if (esControl(codigo)) return codigo;
    if (isDigit(static_cast<char32_t>(codigo))) return codigo;
    if (codigo == '.' && permitePunto) return codigo;
    return 0;
}

int FuncionesComunes::FiltraTeclaNombre(int codigo)
{
    if (esControl(codigo) || codigo == ' ') return codigo;
    const auto c = static_cast<char32_t>(codigo);
    // Unlike FiltraTeclaTexto, this refuses Ñ, Latin-1 letters and punctuation.
    return isDigit(c) || esLetraAscii(c) ? codigo : 0;
}

int FuncionesComunes::FiltraTeclaAlfanumerico(int codigo)
{
    if (esControl(codigo)) return codigo;
    const auto c = static_cast<char32_t>(codigo);
    return isDigit(c) || esLetraAscii(c) || codigo == kEnie || codigo == kEnieMin ? codigo : 0;
}

int FuncionesComunes::FiltraTeclaTexto(int codigo)
{
    if (esControl(codigo)) return codigo;
    // fromWindows1252Code takes a byte, so codes outside 0-255 are refused before conversion.
    if (codigo < 0 || codigo > 255) return 0;
    const char32_t c = LegacyText::fromWindows1252Code(static_cast<unsigned char>(codigo));
    return isDigit(c) || esLetra(c) || esSignoDeNombre(c) ? codigo : 0;
}

bool FuncionesComunes::ExisteArchivo(std::string_view ruta)
{
    // A blank path answers false without touching the file system.
    if (LegacyText::Trim(ruta).empty()) return false;
    // The error_code overload turns file-system errors into a false answer instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::exists(Paths::resolve(std::filesystem::path(std::string(ruta))), ec);
}

bool FuncionesComunes::FechaEnRango(std::string_view fecha, std::string_view desde, std::string_view hasta)
{
    const auto f = Fecha::lee(fecha);
    const auto d = Fecha::lee(desde);
    const auto h = Fecha::lee(hasta);
    // All three dates must parse. Both bounds are inclusive and are compared with Fecha's
    // ordering.
    return f && d && h && *d <= *f && *f <= *h;
}

std::optional<int> FuncionesComunes::CalculaEdad(std::string_view fechaNacimiento) const
{
    const auto nacimiento = Fecha::lee(fechaNacimiento);
    if (!nacimiento) return std::nullopt;
    // reloj_ points either at the owned SystemClock or at the clock given to the constructor.
    const Fecha hoy = Fecha::de(reloj_->now());
    int edad = hoy.anio - nacimiento->anio;
    // Example: born 15/08/2000, today 14/08/2024: 24 years, minus 1 because the birthday has not
    // yet come, gives 23.
    if (hoy.mes < nacimiento->mes || (hoy.mes == nacimiento->mes && hoy.dia < nacimiento->dia)) --edad;
    return edad;
}

std::string FuncionesComunes::ConvierteFecha(std::string_view texto)
{
    const auto f = Fecha::lee(texto);
    if (!f) return std::string(texto);
    char buffer[16];
    // The 16-byte buffer holds the 10 characters of "mm/dd/yyyy" plus the terminator.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", f->mes, f->dia, f->anio);
    return buffer;
}

int FuncionesComunes::MuestraMensaje(const std::string& mensaje, const std::string& titulo, int tipo, int botones,
                                     int porDefecto)
{
    MsgIcon icono = MsgIcon::None;
    switch (tipo) {
    case 1: icono = MsgIcon::Critical; break;
    case 2: icono = MsgIcon::Question; break;
    case 3:
    case 4: icono = MsgIcon::Exclamation; break;
    default: break;
    }
    MsgButtons conjunto = MsgButtons::OK;
    int cantidad = 1;
    switch (botones) {
    case 2: conjunto = MsgButtons::OKCancel; cantidad = 2; break;
    case 3: conjunto = MsgButtons::AbortRetryIgnore; cantidad = 3; break;
    case 4: conjunto = MsgButtons::YesNoCancel; cantidad = 3; break;
    case 5: conjunto = MsgButtons::YesNo; cantidad = 2; break;
    case 6: conjunto = MsgButtons::RetryCancel; cantidad = 2; break;
    default: break;
    }
    // Example: botones 5 (Yes/No, two buttons) with porDefecto 3 falls back to 1.
    const int defecto = porDefecto >= 1 && porDefecto <= cantidad ? porDefecto : 1;
    return mensajes_.show(MessageBoxRequest{mensaje, titulo, icono, conjunto, defecto});
}
