/*
 * Checks a withholding dialog's entries before a save. ValidaDatos runs the document rules, then
 * the name rules, then the register's own rules from ComportamientoRegistro, and returns the first
 * failure with its rule name and the control that takes the focus. Each failing rule shows its own
 * message before it returns, either as a critical box with the dialog's caption or as the utility
 * object's error notice. The ReglasComunes pieces are shared with the registers' own rules.
 */
#include "ValidacionFila.h"

#include "ComportamientoRegistro.h"
#include "EntryChecks.h"
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "MessageService.h"
#include "Money.h"
#include "SpoolAndMessages.h"

namespace ReglasComunes {

void Caja(ContextoValidacion& contexto, const std::string& texto)
{
    contexto.mensajes.show(texto, contexto.titulo, MsgIcon::Critical, MsgButtons::OK);
}

void Aviso(ContextoValidacion& contexto, const std::string& texto)
{
    contexto.funciones.MuestraMensaje(texto, "Error", 1, 1, 1);
}

std::optional<FallaValidacion> MontosBienFormados(const DescripcionRegistro& descripcion,
                                                  const EntradaDialogo& entrada, ContextoValidacion& contexto,
                                                  const std::vector<int>& indices)
{
    for (int i : indices) {
        // An index past the entered texts is checked as an empty text, so every index given still
        // reaches ValidaMonto even when fewer texts than boxes were read.
        const std::string& texto = i < static_cast<int>(entrada.montos.size()) ? entrada.montos[i] : std::string();
        // The focus goes to the box's control name as the register description gives it for that
        // index.
        if (!ValidaMonto(contexto.funciones, texto)) return FallaValidacion{"A", descripcion.montos[i].control};
    }
    return std::nullopt;
}

// Cents as an integer let the registers' rules compare amounts exactly, with no floating-point
// rounding.
long long Centimos(const std::string& texto) { return Money::parseOrZero(texto).cents(); }

} // namespace ReglasComunes

namespace {

using ReglasComunes::Aviso;
using ReglasComunes::Caja;

std::optional<FallaValidacion> reglasDocumento(const DescripcionRegistro& descripcion,
                                               const EntradaDialogo& entrada, ContextoValidacion& contexto)
{
    // A party that is not domiciled gets no document check at all; its name rules still run.
    if (!entrada.domiciliado) return std::nullopt;
    // A RUC goes through three checks in order: the database's rules for document type "6", the
    // utility object's own RUC check on the trimmed text, and, only where the register enables
    // rule D3, a comparison with the declarant's RUC. A D3 failure leaves the focus where it is.
    if (entrada.ruc) {
        const char* invalido = "El número de RUC es inválido";
        if (!ValidaNumDoc(contexto.db, "6", entrada.numRuc)) {
            Caja(contexto, invalido);
            return FallaValidacion{"D1", "txtNumRuc"};
        }
        if (!FuncionesComunes::ValidaRuc(LegacyText::Trim(entrada.numRuc))) {
            Caja(contexto, invalido);
            return FallaValidacion{"D2", "txtNumRuc"};
        }
        if (descripcion.reglaD3 && entrada.numRuc == contexto.rucDeclarante) {
            Caja(contexto, "El número de RUC no puede ser igual al del declarante");
            return FallaValidacion{"D3", ""};
        }
        return std::nullopt;
    }
    // The type code is the first two characters of the chosen list item; with no item chosen the
    // text is empty and rule D5 fails.
    const std::string tipo = LegacyText::Left(entrada.tipoDoc, 2);
    // The number is checked before the type, so an empty number reports D4 even when no type is
    // chosen either.
    if (LegacyText::Trim(entrada.numDoc).empty()) {
        Caja(contexto, "Número de documento inválido");
        return FallaValidacion{"D4", "TxtNumDoc"};
    }
    if (LegacyText::Trim(tipo).empty()) {
        Caja(contexto, DescError(contexto.db, 9));
        return FallaValidacion{"D5", "cboCodDoc"};
    }
    // The work table holds at most 15 characters of a number, whatever the type allows.
    if (!ValidaNumDoc(contexto.db, tipo, entrada.numDoc) ||
        LegacyText::Len(LegacyText::Trim(entrada.numDoc)) > kLargoNumeroDocumento) {
        Caja(contexto, "Número de documento inválido");
        return FallaValidacion{"D6", "TxtNumDoc"};
    }
    return std::nullopt;
}

std::optional<FallaValidacion> reglasNombre(const EntradaDialogo& entrada, ContextoValidacion& contexto)
{
    using LegacyText::Trim;
    if (entrada.razonSocial) {
        if (Trim(entrada.razon).empty()) {
            Caja(contexto, "Ingrese Razón Social");
            return FallaValidacion{"N1", "TxtRazon"};
        }
        return std::nullopt;
    }
    // N2 fails when both surnames are blank or when the given name is blank; one surname together
    // with a name is enough. Unlike the other rules here, its message uses the utility object's
    // notice.
    const bool sinApellidos = Trim(entrada.apePat).empty() && Trim(entrada.apeMat).empty();
    if (sinApellidos || Trim(entrada.nombres).empty()) {
        Aviso(contexto, "Debe ingresar el apellido paterno y/o el apellido materno y el nombre");
        return FallaValidacion{"N2", "TxtApePat"};
    }
    return std::nullopt;
}

} // namespace

std::optional<FallaValidacion> ValidaDatos(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                                           ContextoValidacion& contexto)
{
    if (auto falla = reglasDocumento(descripcion, entrada, contexto)) return falla;
    if (auto falla = reglasNombre(entrada, contexto)) return falla;
    // Reached only when the document and name rules pass; the register's behaviour object adds its
    // own rules last.
    return ComportamientoRegistro::De(descripcion.registro).ReglasPropias(descripcion, entrada, contexto);
}
