/*
 * Turns report failures and problems into user messages. deFallo rethrows a captured exception and
 * picks a message box by its type and number, or none. The other functions build message texts
 * that callers show themselves.
 */
#include "MensajesReporte.h"

#include "Database.h"
#include "DbErrorText.h"
#include "LegacyError.h"

namespace MensajesReporte {

namespace {

// Every box gets the print title and the critical icon.
MessageBoxRequest caja(std::string texto) { return MessageBoxRequest{std::move(texto), kTituloImpresion, MsgIcon::Critical}; }

MessageBoxRequest errorTecnico(long numero, const std::string& descripcion)
{
    // The text is the prefix, the number, ") " and the description.
    return caja(kErrorTecnico + std::to_string(numero) + ") " + descripcion);
}

} // namespace

std::optional<MessageBoxRequest> deFallo(std::exception_ptr fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const LegacyError& e) {
        switch (e.number()) {
        // Number 2055 gives no box at all; the next three each map to a fixed message, and any
        // other number is shown as a technical error.
        case 2055: return std::nullopt;
        case 20545: return caja(kCancelada);
        case 482: return caja(kSinImpresora);
        case 380: return caja(kSinInformacion);
        default: return errorTecnico(e.number(), e.description());
        }
    } catch (const DbError& e) {
        // A database error shows its own displayed number and user text.
        return errorTecnico(shownNumberOf(e), userTextOf(e));
    } catch (const std::exception& e) {
        // Any other standard exception shows number 0 and its what() text.
        return errorTecnico(0, e.what());
    }
}

std::string impresoraNoSeAbre(const std::string& nombre)
{
    // Follows the same layout as errorTecnico, with number 0.
    return std::string(kErrorTecnico) + "0) No se pudo abrir la impresora " + nombre;
}

std::string reporteCambiado(const std::string& archivo)
{
    return "El reporte " + archivo
           + " cambió mientras se leía: otro programa lo acortó o lo reescribió. Genere el reporte de nuevo para "
             "verlo o imprimirlo.";
}

std::string lineasIlegibles(const std::string& archivo, const std::vector<LineaIlegible>& ilegibles,
                            std::size_t desde)
{
    // At most ten lines are listed, starting at `desde`, and the rest are only counted; 25 entries
    // with `desde` 0 list ten lines and end with "y 15 líneas más.".
    constexpr std::size_t kMostradas = 10;
    std::string texto = "El reporte " + archivo + " tiene líneas que no se pueden leer; no se dibujan:";
    std::size_t mostradas = 0;
    for (std::size_t i = desde; i < ilegibles.size() && mostradas < kMostradas; ++i, ++mostradas) {
        texto += "\nLínea " + std::to_string(ilegibles[i].linea) + ": " + ilegibles[i].motivo;
    }
    const std::size_t resto = ilegibles.size() - desde - mostradas;
    if (resto > 0) texto += "\ny " + std::to_string(resto) + " líneas más.";
    return texto;
}

} // namespace MensajesReporte
