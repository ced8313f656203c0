/*
 * Holds the dictionary of the boxes the declaration form handles: number, description, how the
 * value is stored, and where it goes on the form. It is kept sorted by number so that BuscaCasilla
 * can binary-search it. The remaining functions convert between stored and shown text.
 * NumeroCasilla parses a CASILLA, FormaAlmacenada gives the stored text, and ValorCargado with
 * Forma gives the shown text. Debt boxes 520-524 are shown grouped, with negatives in parentheses.
 */
#include "ModeloCasillas.h"

#include "LegacyNumber.h"
#include "LegacyText.h"

#include <algorithm>
#include <cstdio>

namespace {

using A = Almacenamiento;
using D = DestinoCasilla;

// Must stay sorted ascending by numero: BuscaCasilla uses lower_bound, so an entry out of order
// would make lookups miss.
const std::vector<Casilla> kDiccionario = {
    {2, "RUC del declarante", A::Numerico, D::Control, "txtNumRuc"},
    {5, "rectifica o sustituye", A::Numerico, D::Ninguno, ""},
    {7, "ejercicio", A::Numerico, D::Ninguno, ""},
    {12, "número de cheque", A::Numerico, D::Ninguno, ""},
    {15, "banco del cheque", A::Numerico, D::Ninguno, ""},
    {28, "teléfono", A::Numerico, D::Control, "txtTelefono"},
    {208, "RUC del contador", A::Numerico, D::TxtValor, ""},
    {209, "código de zona de la colegiatura", A::Crudo, D::TxtValorCrudo, ""},
    {211, "C.P.C. del contador", A::Numerico, D::TxtValor, ""},
    {212, "C.M.A. del contador", A::Numerico, D::TxtValor, ""},
    {225, "tipo de documento del representante legal", A::Crudo, D::TxtValorCrudo, ""},
    {226, "documento del representante legal", A::Crudo, D::TxtValorCrudo, ""},
    {356, "BASE IMPONIBLE", A::Numerico, D::TxtValor, ""},
    {359, "IMPUESTO RESULTANTE", A::Numerico, D::TxtValor, ""},
    {360, "Retenciones Rentas Rescatadas o Redimidas", A::Numerico, D::TxtValor, ""},
    {520, "Pagos previos(efec,cheq y/o doc val)", A::Numerico, D::TxtValor, ""},
    {521, "SALDO A PAGAR", A::Numerico, D::TxtValor, ""},
    {522, "Interés Moratorio", A::Numerico, D::TxtValor, ""},
    {523, "TOTAL DE DEUDA TRIBUTARIA", A::Numerico, D::TxtValor, ""},
    {524, "IMPORTE A PAGAR", A::Numerico, D::TxtValor, ""},
    {592, "filas de 2da. categoría", A::Numerico, D::Ninguno, ""},
    {593, "filas de 3ra. categoría", A::Numerico, D::Ninguno, ""},
    {594, "filas de dividendos", A::Numerico, D::Ninguno, ""},
    {595, "filas de otras rentas", A::Numerico, D::Ninguno, ""},
    {599, "forma de pago", A::Numerico, D::Control, "formapago"},
    {662, "filas de los cuatro registros", A::Numerico, D::Ninguno, ""},
    {721, "versión del formulario", A::Crudo, D::Ninguno, ""},
    {722, "huella de los parámetros", A::Numerico, D::Ninguno, ""},
    {814, "nombres del contador", A::Numerico, D::Control, "TxtNombreN"},
    {815, "apellidos del contador", A::Numerico, D::Control, "TxtNombreA"},
    {817, "apellidos del representante legal", A::Numerico, D::Control, "txtApellidoRL"},
    {818, "nombres del representante legal", A::Numerico, D::Control, "txtNombreRL"},
    {871, "conceptos rectificados", A::Crudo, D::Rectificacion, ""},
};

bool esCasillaDeuda(int casilla) { return casilla >= 520 && casilla <= 524; }

} // namespace

const std::vector<Casilla>& DiccionarioCasillas() { return kDiccionario; }

const Casilla* BuscaCasilla(int numero)
{
    auto it = std::lower_bound(kDiccionario.begin(), kDiccionario.end(), numero,
                               [](const Casilla& c, int n) { return c.numero < n; });
    return it != kDiccionario.end() && it->numero == numero ? &*it : nullptr;
}

const std::vector<int>& ListaCasillas()
{
    // The boxes in the order the save writes them, ahead of its other boxes.
    static const std::vector<int> lista = {356, 359, 360, 520, 521, 522, 523, 524, 208, 209, 211, 212, 225, 226};
    return lista;
}

const std::vector<int>& IndicesTxtValor()
{
    static const std::vector<int> indices = {208, 209, 211, 212, 225, 226, 356, 359, 360,
                                             520, 521, 522, 523, 524, 662};
    return indices;
}

std::string TextoCasilla(int numero)
{
    char buffer[16];
    // Zero-padded to three digits: 5 gives "005" and 871 gives "871".
    std::snprintf(buffer, sizeof buffer, "%03d", numero);
    return buffer;
}

std::optional<int> NumeroCasilla(std::string_view casilla)
{
    const std::string t = LegacyText::Trim(casilla);
    // At most three characters once trimmed, all digits; "12a" is rejected, and "0" or "000" fall
    // to the range check.
    if (t.empty() || t.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : t) {
        if (!LegacyText::isDigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 999) return std::nullopt;
    return n;
}

bool CasillaVacia(std::string_view valor)
{
    const std::string t = LegacyText::Trim(valor);
    // A value of eight underscores counts as empty, the same as blanks.
    return t.empty() || t == "________";
}

std::string FormaAlmacenada(int casilla, std::string_view valor)
{
    const Casilla* c = BuscaCasilla(casilla);
    // Raw boxes are stored verbatim; every other box, unknown numbers included, goes through the
    // whole-number pattern.
    if (c && c->almacenamiento == Almacenamiento::Crudo) return std::string(valor);
    return LegacyNumber::Format(valor, "###########0");
}

std::string Forma(int casilla, std::string_view texto)
{
    auto numero = LegacyNumber::parseDecimal(LegacyText::Trim(texto));
    // Text that does not parse as a decimal yields "".
    if (!numero) return {};
    // Any box other than 520-524 keeps its text unchanged, untrimmed.
    if (!esCasillaDeuda(casilla)) return std::string(texto);
    if (numero->negative) {
        numero->negative = false;
        // A negative debt drops its sign and is shown in parentheses, so -1234 shows as "(1,234)".
        return LegacyNumber::Format(*numero, "(###,###,###,###)");
    }
    return LegacyNumber::Format(*numero, "###,###,###,##0");
}

std::optional<std::string> ValorCargado(int casilla, std::string_view valor)
{
    const Casilla* c = BuscaCasilla(casilla);
    // Unknown boxes are dropped, as are Ninguno boxes, which are stored but shown nowhere.
    if (!c) return std::nullopt;
    switch (c->destino) {
    case DestinoCasilla::Ninguno:
        return std::nullopt;
    case DestinoCasilla::TxtValorCrudo:
    case DestinoCasilla::Control:
    case DestinoCasilla::Rectificacion:
        return std::string(valor);
    case DestinoCasilla::TxtValor: {
        // The stored text is turned into a number and back through CStr before Forma; a
        // non-numeric value drops the row.
        const auto numero = LegacyNumber::toDouble(valor);
        if (!numero) return std::nullopt;
        return Forma(casilla, LegacyNumber::CStr(*numero));
    }
    }
    // Reached only by a destino outside the enumerators.
    return std::nullopt;
}
