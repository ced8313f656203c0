#pragma once

#include "DescripcionRegistro.h"

#include <optional>
#include <string>
#include <vector>

class Database;
class FuncionesComunes;
class MessageService;

// What the row check and the save read of a withholding dialog.
struct EntradaDialogo {
    bool natural = true;       // OptPer(1)
    bool domiciliado = true;   // OptDom(1)
    bool ruc = true;           // optTipoDoc(0)
    std::string numRuc;        // txtNumRuc
    std::string tipoDoc;       // text of the chosen cboCodDoc item ("" with none)
    std::string numDoc;        // TxtNumDoc
    bool razonSocial = true;   // optDesc(0)
    std::string razon;         // TxtRazon
    std::string apePat, apeMat, nombres;
    bool literalVisible = false; // fraliteral shown (second category)
    bool literalElegido = false; // an item of CboTipoRenta chosen
    bool rentaVisible = false;   // frarenta shown
    bool rentaElegida = false;   // an item of CboTipoRenta_1 chosen
    std::string itemLiteral;     // text of the chosen CboTipoRenta item
    std::string itemRenta;       // text of the chosen CboTipoRenta_1 item
    std::vector<std::string> montos; // texts of the register's amount boxes, in their order
};

// NUM_DOC_R of the work table.
inline constexpr int kLargoNumeroDocumento = 15;

// What the check needs besides the entries: the database (document types, message
// texts), the utility object, the declarant's RUC and the dialog's caption.
struct ContextoValidacion {
    Database& db;
    FuncionesComunes& funciones;
    MessageService& mensajes;
    std::string rucDeclarante;
    std::string titulo;
};

// The first rule that failed: its name ("D1".."D6", "N1", "N2", "T1", "T2", "A",
// "C1".."C6") and the control that takes the focus ("" when the focus stays).
struct FallaValidacion {
    std::string regla;
    std::string foco;
    bool operator==(const FallaValidacion&) const = default;
};

// Valida_Datos: the document, the name and the register's own rules, in this order,
// stopping at the first failure after showing its message. nullopt: the row may be
// saved.
std::optional<FallaValidacion> ValidaDatos(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                                           ContextoValidacion& contexto);

// Shared pieces of the rules, for the registers' own rules.
namespace ReglasComunes {
// A critical box with the dialog's caption.
void Caja(ContextoValidacion& contexto, const std::string& texto);
// An error notice of the utility object titled "Error".
void Aviso(ContextoValidacion& contexto, const std::string& texto);
// Rule A over the boxes of the given indices: the first box ValidaMonto refuses.
std::optional<FallaValidacion> MontosBienFormados(const DescripcionRegistro& descripcion,
                                                  const EntradaDialogo& entrada, ContextoValidacion& contexto,
                                                  const std::vector<int>& indices);
// The value of an amount box's text in cents (its commas ignored; 0 when not a number).
long long Centimos(const std::string& texto);
} // namespace ReglasComunes
