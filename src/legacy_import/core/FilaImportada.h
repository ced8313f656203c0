#pragma once

#include "Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of an imported worker or dependant (the import tables hold every column as
// text), read by column name, case ignored. An absent value (NULL) has no text: reading
// it as a text, a number or a date throws LegacyError 94 "Invalid use of Null"; a column
// the row lacks throws LegacyError 3265 "Item not found in this collection".
class FilaImportada {
public:
    struct Columna {
        std::string nombre;
        std::optional<std::string> valor;
    };

    FilaImportada() = default;
    explicit FilaImportada(std::vector<Columna> columnas) : columnas_(std::move(columnas)) {}
    // The current row of a query, every column by its name.
    static FilaImportada de(const Statement& consulta);

    // The value as stored; nullopt when absent.
    const std::optional<std::string>& valor(std::string_view columna) const;
    // The text (LegacyError 94 when absent).
    std::string texto(std::string_view columna) const;
    std::string recortado(std::string_view columna) const;
    // The number the text begins with (Val: "12B" and "1 2" read 12, "" reads 0).
    double numero(std::string_view columna) const;
    // The text as a date "yyyy-mm-dd" as a DATE column stores it: nullopt when absent,
    // LegacyError 13 "Type mismatch" when the text is no "dd/mm/yyyy" date.
    std::optional<std::string> fecha(std::string_view columna) const;

    void fija(std::string_view columna, std::optional<std::string> valor);

private:
    const Columna& busca(std::string_view columna) const;
    std::vector<Columna> columnas_;
};

// A "dd/mm/yyyy" text as a DATE column stores it ("yyyy-mm-dd"); LegacyError 13 "Type
// mismatch", naming the column, when the text is no date.
std::string fechaAlmacenada(std::string_view texto, std::string_view columna);
