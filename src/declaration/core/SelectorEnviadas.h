#pragma once

#include "Database.h"

#include <string>
#include <string_view>
#include <vector>

// The data of the sent-declaration chooser (frmAbrirEnv) and the registration of the
// order number that the tax authority gave to a sending.
class SelectorEnviadas {
public:
    // Grid columns by index; every row of Lista holds one value per column, in this order.
    enum Columna {
        kRuc = 0,        // doc_id_d
        kNombre = 1,     // CONT's Nombre
        kPeriodo = 2,    // periodo
        kFormulario = 3, // formulario
        kNorden = 4,     // norden
        kFecEnv = 5,     // fec_env as "dd/mm/yyyy"
        kControl = 6,    // control
        kCorrel = 7,     // correl
        kRectifica = 8,  // rectifica
        kColumnas = 9
    };
    using Fila = std::vector<DbValue>;

    // Every sending of the form (HCAB, any state) of the taxpayers the user may see (CLAVES
    // type "0": all; else those whose CONT row carries his name, ignoring case), joined
    // with CONT (both document type 6), ordered by number and period.
    static std::vector<Fila> Lista(Database& db, std::string_view usuario, std::string_view formulario);

    // A sending's date as the grids show it: "dd/mm/yyyy" from the stored date (ISO text
    // "yyyy-mm-dd", with or without a time); any other value as it stands.
    static DbValue FechaEnvio(const DbValue& almacenada);

    struct Clave {
        std::string ruc;
        std::string periodo;
        std::string formulario;
        std::string correl;
    };

    enum class Resultado {
        Registrado,          // HCAB holds the order number
        OrdenInvalido,       // not exactly 8 digits
        VerificadorInvalido, // not exactly 2 digits, or not the check digits of the number
        SinDeclaracion       // no HCAB row of that sending: nothing stored
    };

    // Stores the order number of a sending: checks that `norden` is exactly 8 digits and
    // `verificador` exactly 2 digits equal to CalculaVerificador(control, norden), then
    // writes HCAB's norden and a fresh control number (n = 6) in one transaction.
    static Resultado RegistraNumeroOrden(Database& db, const Clave& clave, std::string_view control,
                                         std::string_view norden, std::string_view verificador);

    // The message the form shows for a result (critical box unless Registrado, which is
    // shown with the exclamation icon).
    static const char* Mensaje(Resultado resultado);

    static constexpr const char* kOrdenInvalido = "     El número de orden no es válido";
    static constexpr const char* kVerificadorInvalido = "     El digito Verificador es incorrecto";
    static constexpr const char* kRegistrado =
        "El número de orden y el digito verificador fueron grabados satisfactoriamente.";
    static constexpr const char* kSinDeclaracion =
        "No se encontró la declaración enviada: el número de orden no fue grabado.";
};
