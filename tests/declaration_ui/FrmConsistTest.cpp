// The inconsistency window: shows Mens.txt and prints it page by page.
#include "ScreensFixture.h"

#include "FileText.h"
#include "FrmConsist.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "TempDir.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <regex>

namespace {

// Builds the hundred report lines for the paging test, every fourth one long enough to fold onto a
// second row.
std::vector<std::string> cienMensajes()
{
    std::vector<std::string> lineas;
    for (int i = 1; i <= 100; ++i) {
        std::string m = "Identificación : mensaje número " + std::to_string(i);
        // Multiples of four from 4 to 100 get the tail, so 25 of the 100 messages take two rows.
        if (i % 4 == 0) m += " " + std::string(100, 'x') + " fin"; // folded over two rows
        lineas.push_back(m);
    }
    return lineas;
}

// Counts pages in the PDF's text by counting page objects; the `[^s]` after `/Page` skips the
// `/Pages` tree node, which would otherwise add one.
int pdfPages(const std::string& pdf)
{
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST(FrmConsist, ShowsTheFileAndTakesTheHelpOfTheFormsTab)
{
    ScreensFixture f;
    // The path only names the report; the text shown comes from gLineasReporte, its lines joined
    // by newlines.
    f.state.gRutaReporte = f.state.gSysPath + "Mens.txt";
    f.state.gLineasReporte = {"Falta registrar el importe a pagar", "Ingrese la Forma de pago"};
    QDialog form;
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName("SSTab1");
    // The window takes its help context from the tab widget named SSTab1 on its parent, so 1019
    // must be set before the window is built.
    HelpWindow::setHelpContextID(tabs, 1019);

    FrmConsist window(f.state, f.messages, &form);
    EXPECT_EQ(window.windowTitle(), "Inconsistencias detectadas");
    EXPECT_EQ(window.TxtPreliminar()->toPlainText().toStdString(),
              "Falta registrar el importe a pagar\nIngrese la Forma de pago");
    EXPECT_TRUE(window.TxtPreliminar()->isReadOnly());
    EXPECT_EQ(HelpWindow::helpContextID(&window), 1019);
    EXPECT_EQ(window.cmdImprimir()->text(), "&Imprimir");
    EXPECT_EQ(window.CmdGrabar()->text(), "&Aceptar");
    window.CmdGrabar()->click();
    // Closing with Aceptar leaves the tab widget's own help context as it was.
    EXPECT_EQ(HelpWindow::helpContextID(tabs), 1019);
    EXPECT_TRUE(ScreenFactory::isUnloaded(&window));
}

TEST(FrmConsist, PrintsAHundredMessagesOnAtLeastThreePages)
{
    ScreensFixture f;
    f.state.gRutaReporte = f.state.gSysPath + "Mens.txt";
    f.state.gLineasReporte = cienMensajes();
    FrmConsist window(f.state, f.messages);

    TempDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((out / "consist.pdf").string()));
    // Printing goes to this PDF printer, so the page count can be read back from the file.
    window.setImpresora(&printer);
    window.cmdImprimir()->click();
    // No message shown means printing raised no error.
    EXPECT_TRUE(f.messages.shown().empty());
    // 100 messages, 25 of them on two rows, 40 rows a page, the count on the last page.
    EXPECT_EQ(pdfPages(fileText(out / "consist.pdf")), 4);
}

// The messages the validation wrote are shown and printed as written: what another user
// then puts at Mens.txt (a link to a file of the user's) is neither shown nor printed.
TEST(FrmConsist, ShowsAndPrintsTheMessagesWrittenWhateverStandsAtTheFilesNameThen)
{
    ScreensFixture f;
    f.state.gRutaReporte = f.state.gSysPath + "Mens.txt";
    f.state.gLineasReporte = {"Ingrese la Forma de pago"};
    // The real report is written first, then replaced by a link to a 60-line file; at 40 rows a
    // page, printing that file would take two pages.
    LegacyText::writeTextLines(f.state.gRutaReporte, f.state.gLineasReporte);
    TempDir otro;
    LegacyText::writeTextLines(otro / "secreto.txt", std::vector<std::string>(60, "SECRETO"));
    std::filesystem::remove(f.state.gRutaReporte);
    std::filesystem::create_symlink(otro / "secreto.txt", f.state.gRutaReporte);

    FrmConsist window(f.state, f.messages);
    EXPECT_EQ(window.TxtPreliminar()->toPlainText().toStdString(), "Ingrese la Forma de pago");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((otro / "consist.pdf").string()));
    window.setImpresora(&printer);
    window.cmdImprimir()->click();
    EXPECT_TRUE(f.messages.shown().empty());
    // One page means only the single message held in memory was printed.
    EXPECT_EQ(pdfPages(fileText(otro / "consist.pdf")), 1);
}

} // namespace
