/*
 * Holds one import-table row as name/value pairs in query column order. It turns those text values
 * into checked texts, trimmed texts, numbers and stored dates. Every accessor goes through busca,
 * a case-insensitive linear search. A missing column and a NULL value therefore raise different
 * LegacyError numbers.
 */
#include "FilaImportada.h"

#include "Fechas.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

FilaImportada FilaImportada::de(const Statement& consulta)
{
    std::vector<Columna> columnas;
    // Values are stored in the row itself, so the row does not depend on the statement after this
    // call.
    for (int i = 0; i < consulta.columnCount(); ++i) columnas.push_back({consulta.columnName(i), consulta.getText(i)});
    return FilaImportada(std::move(columnas));
}

const FilaImportada::Columna& FilaImportada::busca(std::string_view columna) const
{
    const std::string buscada = LegacyText::UCase(columna);
    for (const auto& c : columnas_)
        if (LegacyText::UCase(c.nombre) == buscada) return c;
    throw LegacyError(3265, "Item not found in this collection: " + std::string(columna));
}

const std::optional<std::string>& FilaImportada::valor(std::string_view columna) const { return busca(columna).valor; }

std::string FilaImportada::texto(std::string_view columna) const
{
    const auto& v = valor(columna);
    // The NULL check comes before any conversion, so recortado and numero also throw 94 on an
    // absent value instead of reading "".
    if (!v) throw LegacyError(94, "Invalid use of Null: " + std::string(columna));
    return *v;
}

std::string FilaImportada::recortado(std::string_view columna) const { return LegacyText::Trim(texto(columna)); }

double FilaImportada::numero(std::string_view columna) const { return LegacyNumber::Val(texto(columna)); }

std::optional<std::string> FilaImportada::fecha(std::string_view columna) const
{
    const auto& v = valor(columna);
    if (!v) return std::nullopt;
    return fechaAlmacenada(*v, columna);
}

std::string fechaAlmacenada(std::string_view texto, std::string_view columna)
{
    const auto f = Fecha::lee(texto);
    if (!f)
        throw LegacyError(13, "Type mismatch: " + std::string(columna) + " \"" + std::string(texto) + "\" is no date");
    // The date is rebuilt from its year, month and day parts rather than copied from the input
    // text.
    return LocalDateTime{f->anio, f->mes, f->dia}.isoDate();
}

void FilaImportada::fija(std::string_view columna, std::optional<std::string> valor)
{
    // The cast lets this non-const method reuse the const lookup. An unknown column throws 3265
    // before anything is changed.
    const_cast<Columna&>(busca(columna)).valor = std::move(valor);
}
