/*
 * Builds the values one work-table row gets from a dialog's entries. ClaveDocumento, CodigoRenta
 * and NombreCompleto read the key, the income code and the name out of EntradaDialogo. MontosFila
 * pairs each amount box of the description with its column, and that list is all a modification
 * writes. ArmaFilaNueva uses these helpers, then adds the descriptions read from the parameter
 * lists, and returns the full column list that a new row is inserted with.
 */
#include "FilaRetencion.h"

#include "EntryChecks.h"
#include "LegacyText.h"
#include "ParamLookups.h"
#include "TextoMonto.h"

#include <string>

using LegacyText::Trim;

std::optional<DbValue> FilaRetencion::valor(const std::string& columna) const
{
    // This is a linear scan in the order the columns were set, so with a repeated name the first
    // one wins.
    for (const auto& [nombreColumna, v] : columnas)
        if (nombreColumna == columna) return v;
    return std::nullopt;
}

std::pair<int, std::string> ClaveDocumento(const EntradaDialogo& entrada)
{
    // A RUC entry always keys as document type 6 and ignores the type list. For any other entry,
    // the first two characters of the trimmed type text give the number.
    if (entrada.ruc) return {6, Trim(entrada.numRuc)};
    const int tipo = TextoMonto::ValorDigitosIniciales(LegacyText::Left(Trim(entrada.tipoDoc), 2));
    return {tipo, Trim(entrada.numDoc)};
}

int CodigoRenta(const EntradaDialogo& entrada)
{
    // The literal list is checked before the income list, and only the first character of the
    // chosen item is read. When neither list is visible the code is 0.
    if (entrada.literalVisible) return TextoMonto::ValorDigitosIniciales(LegacyText::Left(entrada.itemLiteral, 1));
    if (entrada.rentaVisible) return TextoMonto::ValorDigitosIniciales(LegacyText::Left(entrada.itemRenta, 1));
    return 0;
}

std::string NombreCompleto(const EntradaDialogo& entrada)
{
    if (entrada.razonSocial) return Trim(entrada.razon);
    // The three parts are joined with single spaces even when a part is empty, so a missing
    // maternal surname leaves two spaces between the other two.
    return Trim(entrada.apePat) + " " + Trim(entrada.apeMat) + " " + Trim(entrada.nombres);
}

std::vector<std::pair<std::string, DbValue>> MontosFila(const DescripcionRegistro& descripcion,
                                                       const EntradaDialogo& entrada)
{
    std::vector<std::pair<std::string, DbValue>> columnas;
    for (std::size_t i = 0; i < descripcion.montos.size(); ++i) {
        // The dialog's texts are matched to the description's boxes by index. A box with no text
        // from the dialog writes an empty text, so the row always has one column for each box of
        // the description.
        const std::string texto = i < entrada.montos.size() ? entrada.montos[i] : std::string();
        columnas.emplace_back(descripcion.montos[i].columna, QuitaSeparadores(texto));
    }
    return columnas;
}

namespace {

// Characters 1 to `largo` of the Funcion of the first row of `numero` whose Argumento
// begins with the code.
std::string descripcionDeCodigo(Database& db, const char* numero, int codigo, int largo)
{
    // The code is first turned into the Argumento of its list, and that Argumento is then what the
    // Funcion is read by.
    const std::string argumento = BuscaArgumento(db, numero, std::to_string(codigo));
    return LeeParam(db, numero, argumento, largo, 1);
}

} // namespace

FilaRetencion ArmaFilaNueva(Database& db, const DescripcionRegistro& descripcion, const EntradaDialogo& entrada)
{
    FilaRetencion fila;
    auto& c = fila.columnas;
    fila.tipRetencion = entrada.domiciliado ? descripcion.codigoDomiciliado : descripcion.codigoNoDomiciliado;
    // The key is taken from the entries first. A person who is not domiciled then gets type 0 and
    // a generated number in place of it.
    std::tie(fila.tipDoc, fila.numDoc) = ClaveDocumento(entrada);
    if (!entrada.domiciliado) {
        fila.tipDoc = 0;
        fila.numDoc = GeneraNumDoc(db, descripcion.codigoNoDomiciliado);
    }
    fila.nombre = NombreCompleto(entrada);
    const int codigoRenta = CodigoRenta(entrada);

    c.emplace_back("TIP_RETENCION", std::int64_t{fila.tipRetencion});
    c.emplace_back("TIP_DOC_R", std::int64_t{fila.tipDoc});
    c.emplace_back("NUM_DOC_R", fila.numDoc);
    if (descripcion.tieneTipoRenta) c.emplace_back("TIP_RENTA", std::int64_t{codigoRenta});
    if (descripcion.registro == Registro::NoDomiciliados) c.emplace_back("TIP_RENTA", std::int64_t{0});
    // The description is looked up by fila.tipDoc, after the override, so a person who is not
    // domiciled gets the description of type 0.
    c.emplace_back("DES_DOC_R", Trim(LeeParam(db, "044", std::to_string(fila.tipDoc), 10, 32)));
    if (descripcion.registro == Registro::Dividendos) c.emplace_back("DES_RENTA", descripcionDeCodigo(db, "895", 0, 7));
    if (entrada.razonSocial) {
        // With a business name the three name columns get a single space and not an empty text,
        // and NOMBRE_RS keeps the razon text as typed, not trimmed.
        c.emplace_back("DES_APELLIDO_P", std::string(" "));
        c.emplace_back("DES_APELLIDO_M", std::string(" "));
        c.emplace_back("DES_NOMBRES", std::string(" "));
        c.emplace_back("NOMBRE_RS", entrada.razon);
    } else {
        c.emplace_back("DES_APELLIDO_P", entrada.apePat);
        c.emplace_back("DES_APELLIDO_M", entrada.apeMat);
        c.emplace_back("DES_NOMBRES", entrada.nombres);
        // For a natural person NOMBRE_RS holds the same trimmed, joined name that the
        // duplicate-name check compares.
        c.emplace_back("NOMBRE_RS", fila.nombre);
    }
    if (descripcion.tienePersona) {
        // Any entry that is not natural is stored as person type 2.
        const int tipPersona = entrada.natural ? 1 : 2;
        c.emplace_back("TIP_PERSONA", std::int64_t{tipPersona});
        c.emplace_back("DES_PERSONA", LeeParam(db, "010", std::to_string(tipPersona), 20, 1));
    } else {
        c.emplace_back("TIP_PERSONA", std::int64_t{0});
        c.emplace_back("DES_PERSONA", std::string());
    }
    for (auto& monto : MontosFila(descripcion, entrada)) c.push_back(std::move(monto));
    if (descripcion.tieneTipoRenta) {
        std::string desRenta;
        if (entrada.literalVisible) desRenta = descripcionDeCodigo(db, "940", codigoRenta, 10);
        else if (entrada.rentaVisible) desRenta = descripcionDeCodigo(db, "895", codigoRenta, 7);
        c.emplace_back("DES_RENTA", desRenta);
    }
    return fila;
}
