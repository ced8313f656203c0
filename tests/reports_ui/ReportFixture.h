/*
 * Builds a temporary report folder and makes it the program's report folder. Reports are written
 * into it through ImpLinea. alPdf hands the printer a chooser that counts its calls and answers an
 * A4 QPrinter writing into salida.pdf in that folder, so each print replaces the previous PDF.
 * paginasPdf reads the sheet sizes back from that PDF.
 */
#pragma once

#include "ImpresoraReporte.h"
#include "ImpLinea.h"
#include "MarcadoReporte.h"
#include "ProgramState.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

#include <QPageSize>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FileText.h"

// A report folder with reports written through the writer, and a printer that prints
// into a PDF file of the folder.
struct ReportFixture {
    TempDir dir;
    ProgramState state;
    ScriptedMessageService mensajes;
    std::filesystem::path pdf = dir / "salida.pdf";
    int impresoras = 0;

    // Points the program's report folder at the temporary folder.
    ReportFixture() { state.gRptDir = dir.path().string(); }

    ImpresoraReporte::EligeImpresora alPdf()
    {
        return [this](QWidget*) {
            // Counts the times a printer was asked for.
            ++impresoras;
            auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
            impresora->setOutputFormat(QPrinter::PdfFormat);
            impresora->setOutputFileName(QString::fromStdString(pdf.string()));
            impresora->setPageSize(QPageSize(QPageSize::A4));
            return impresora;
        };
    }

    // Three pages: "Página N" on each, the third in landscape.
    std::string tresPaginas(const std::string& nombre = "00000001.PRN")
    {
        ImpLinea out(dir / nombre);
        out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
        out.ImprimeEtiqueta(MarcadoReporte::tagHojas(3));
        out.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('V'));
        out.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorCeleste));
        for (int hoja = 0; hoja < 3; ++hoja) {
            // This tag is written after the second sheet's break, so only the third page turns to
            // landscape.
            if (hoja == 2) out.EscribeLinea(MarcadoReporte::tagOrientacion('H'));
            out.ImprimePos(380, 350, "VEDRA", true, 16, hoja);
            out.ImprimePos(1000, 1000, "Página " + std::to_string(hoja + 1), false, 12, hoja);
            out.ImprimeCuadro(180, 900, 11000, 1500, hoja);
            // A break follows the last page too; the print test still expects three sheets, so it
            // opens no empty page.
            out.NuevaHoja();
        }
        out.close();
        return nombre;
    }

    // Sizes of the PDF's pages in points ("595x842" for A4 portrait), in page order.
    std::vector<std::string> paginasPdf() const
    {
        const std::string texto = fileText(pdf);
        std::vector<std::string> paginas;
        // Each page has a MediaBox with origin 0 0; its width and height are captured in points.
        const std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
        for (auto it = std::sregex_iterator(texto.begin(), texto.end(), mediaBox); it != std::sregex_iterator(); ++it) {
            // Sizes are rounded to whole points, so 595.276 becomes 595.
            paginas.push_back(std::to_string(std::lround(std::stod((*it)[1]))) + "x" +
                              std::to_string(std::lround(std::stod((*it)[2]))));
        }
        return paginas;
    }
};
