#pragma once

#include "MessageService.h"
#include "PaginasReporte.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

// Texts of the boxes of the print dispatch, the preview and printing.
namespace MensajesReporte {

inline constexpr const char* kTituloImpresion = "Impresión";
inline constexpr const char* kCancelada = "La Impresión ha sido Cancelada.";
inline constexpr const char* kSinImpresora = "No existe una impresora seleccionada.Verifique.";
inline constexpr const char* kSinInformacion = "No Existe Información a Imprimir.Verifique.";
inline constexpr const char* kErrorTecnico = "Error Técnico : (";

inline constexpr const char* kTituloNoExiste = "Error al Imprimir";
inline constexpr const char* kNoExiste = "Archivo Físico del Reporte no Existe";

// A printer (or the file a printer writes) that cannot be opened, by its name.
std::string impresoraNoSeAbre(const std::string& nombre);

// The box for lines of a report that cannot be read, from the `desde`-th of the list on
// (those not yet shown): the file, each line's number and what is wrong with it (the
// first ten; a count of the rest).
std::string lineasIlegibles(const std::string& archivo, const std::vector<LineaIlegible>& ilegibles,
                            std::size_t desde);

// A report file that changed while it was read (ReporteCambiado), by its name.
std::string reporteCambiado(const std::string& archivo);

// The box of the print dispatch for a failed build, titled "Impresión" with the critical
// icon: 20545 cancelled, 482 no printer, 380 nothing to print, any other error
// "Error Técnico : (" number ") " description (a database error with its legacy number,
// else its engine code; an error without a number with 0). None for 2055.
std::optional<MessageBoxRequest> deFallo(std::exception_ptr fallo);

} // namespace MensajesReporte
