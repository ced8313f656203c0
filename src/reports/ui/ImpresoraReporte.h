#pragma once

#include "PintorReporte.h"
#include "RangoPaginas.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class MessageService;
class PaginasReporte;
class QPrinter;
class QWidget;

// Printing of a report: the printer is chosen (the module's print dialog,
// DialogoImpresora; tests and callers may hand a PDF printer instead), then the pages of
// the range are drawn on it, one sheet per page, each in its own orientation. Lines of the report that cannot be
// read are named in a box after the print.
class ImpresoraReporte {
public:
    // Answers the printer to use, or nullptr when the user cancels the choice.
    using EligeImpresora = std::function<std::unique_ptr<QPrinter>(QWidget* owner)>;

    ImpresoraReporte(MessageService& mensajes, EligeImpresora elige = {});

    // A printer that cannot be opened, or that fails while the pages are sent to it; what
    // the box titled "Impresión" says.
    struct Fallo : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Chooses the printer and prints; answers the number of sheets printed (0 when the
    // choice was cancelled; when no page of the report lies in the range, the box "No
    // Existe Información a Imprimir.Verifique." says so; when the printer fails, a box
    // titled "Impresión" says how, as it does when the report file changed while it was
    // read).
    int imprime(PaginasReporte& paginas, const std::optional<RangoPaginas>& rango, QWidget* owner);

    // Draws the pages of the range on a printer already chosen; answers the sheets.
    // Throws Fallo when the printer cannot be opened or fails, ReporteCambiado when the
    // report file changed.
    int imprimeEn(QPrinter& impresora, PaginasReporte& paginas, const std::optional<RangoPaginas>& rango);

    // Shows the box for the report's lines that cannot be read and were not shown yet;
    // `informadas` counts those already shown and is advanced.
    static void informaIlegibles(MessageService& mensajes, const PaginasReporte& paginas, std::size_t& informadas,
                                 const std::string& titulo);

private:
    MessageService& mensajes_;
    EligeImpresora elige_;
    PintorReporte pintor_;
};
