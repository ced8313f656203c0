#pragma once

#include "Database.h"
#include "EntryChecks.h"
#include "HashTexto.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The parameter lists (010 person types, 044 document types, 047 domiciles, 233 voucher
// types, 895 income kinds, 940 letters of the law) and the message texts of ERROR that an import run
// reads, loaded once per run so that checking a line asks the database nothing. The
// matching rules are the lookups' own: Argumento compared ignoring case (as the
// original database did), rows taken in ascending Argumento order.
class ReferenciasImportacion {
public:
    struct FilaParam {
        std::string numero;
        std::string argumento;
        std::string funcion;
    };

    ReferenciasImportacion(std::vector<FilaParam> filas, std::map<std::string, std::string> errores);
    // A copy answers alike and keeps answers of its own (none at first): two threads
    // may each ask their own copy.
    ReferenciasImportacion(const ReferenciasImportacion& otra);
    ReferenciasImportacion(ReferenciasImportacion&&) = default;
    ReferenciasImportacion& operator=(const ReferenciasImportacion&) = delete;
    ReferenciasImportacion& operator=(ReferenciasImportacion&&) = delete;
    // Reads the lists and the messages. A database failure rises as DbError.
    static ReferenciasImportacion carga(Database& db);

    // A row of list `numero` whose Argumento equals `dato` (nPos >= 0) or begins with it
    // (nPos < 0); with nPos above 0 its Funcion must also hold the value 1 at nPos.
    bool existeParam(std::string_view numero, std::string_view dato, int nPos) const;
    // A document type (list 044) with "1" at `posicion` of its Funcion, usable in the
    // exercise: the armed-forces and police cards only where CarneFuerzas admits them.
    bool existeTipoDoc(std::string_view dato, int posicion, std::string_view periodo) const;
    // `largo` characters of Funcion from `inicio` of the row whose Argumento is
    // `argumento`; "" when there is none. (The texts answered by reference here and
    // below are kept by this object and stay as they are while it lives.)
    const std::string& leeParam(std::string_view numero, std::string_view argumento, int largo, int inicio) const;
    // leeParam of the argument that the text `numero` reads as: its number's text
    // (LegacyNumber::CStr), "0" when it is no number.
    const std::string& leeParamDeNumero(std::string_view lista, std::string_view numero, int largo, int inicio) const;
    // Argumento of the first row of the list that begins with `prefijo`; "" when none.
    const std::string& buscaArgumento(std::string_view numero, std::string_view prefijo) const;
    // The rate (Funcion 80-86) of the letter of the law `tipo` in force for the
    // exercise: of its rows (list 940, Argumento = letter & first exercise), the last in
    // Argumento order whose first exercise is not after `periodo`; "0" when none.
    std::string tasaLiteral(std::string_view tipo, std::string_view periodo) const;
    // The document number is valid for the type (length and kind of characters of its
    // list 044 row, the row of the type's numeric value).
    bool validaNumDoc(std::string_view tipo, std::string_view numero) const;
    // DescError of the ERROR row of that code (exact code); nullopt when none.
    std::optional<std::string> descError(std::string_view codigo) const;

private:
    template <typename V>
    using Tabla = std::unordered_map<std::string, V, HashTexto, std::equal_to<>>;
    struct Lista {
        std::vector<FilaParam> filas;  // ascending Argumento
        Tabla<std::size_t> porClave;   // folded Argumento -> first row
    };
    const Lista* lista(std::string_view numero) const;
    const FilaParam* busca(std::string_view numero, std::string_view argumento) const;
    // The answer kept under `llave_`, computed by `calcula` the first time.
    template <typename V, typename F>
    const V& recuerda(Tabla<V>& tabla, F calcula) const;

    std::map<std::string, Lista, std::less<>> listas_;
    // Answers already given: a run asks the same few questions on every line.
    mutable std::string llave_;
    mutable Tabla<std::string> lecturas_;
    mutable Tabla<std::string> argumentos_;
    mutable Tabla<bool> tiposDoc_;
    mutable Tabla<const FilaParam*> filasTipo_; // a type's list 044 row as validaNumDoc finds it
    mutable Tabla<bool> existencias_;
    std::vector<ReglaNumDoc> reglas_;           // of the list 044 rows, in their order
    std::map<std::string, std::string, std::less<>> errores_;
};
