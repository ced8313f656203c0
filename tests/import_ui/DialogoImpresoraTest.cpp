// The print dialog speaks Spanish and carries one title from every road that prints:
// the inconsistency window of "&Validar", a report printed without the preview (the
// import's "&Imprimir") and the preview's "Imprimir" (the print dialog's road and the
// import's "&Preliminar"). Each dialog is read once it is up, then cancelled.
#include "../reports_ui/ReportFixture.h"
#include "ArranqueQt.h"
#include "DialogoImpresora.h"
#include "FrmConsist.h"
#include "LegacyText.h"
#include "Reportes.h"
#include "frmPreview.h"
#include "LeeDialogo.h"
#include "DialogosQtEnEspanol.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QFileInfo>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Seen {
    QString title;
    QStringList texts; // every visible button's and label's text, without access-key marks
};

// Reads the print dialog that comes up next and cancels it.
void readAndCancel(std::vector<Seen>& seen)
{
    whenUp<QPrintDialog>([&seen](QPrintDialog* d) {
        Seen s{d->windowTitle(), {}};
        for (auto* b : d->findChildren<QAbstractButton*>())
            if (b->isVisible()) s.texts << b->text().remove(QLatin1Char('&'));
        for (auto* l : d->findChildren<QLabel*>())
            if (l->isVisible()) s.texts << l->text().remove(QLatin1Char('&'));
        seen.push_back(s);
        d->reject();
    });
}

TEST(DialogoImpresora, SpanishAndOneTitleFromEveryRoad)
{
    ArranqueQt arranque(*qApp);
    ASSERT_TRUE(arranque.traducido());
    ReportFixture f;
    const std::string informe = f.tresPaginas();
    std::vector<Seen> seen;

    // "&Validar": the inconsistency window's "&Imprimir".
    f.state.gRutaReporte = (f.dir / "Mens.txt").string();
    LegacyText::writeTextLines(f.state.gRutaReporte, {"Ingrese la Forma de pago"});
    {
        FrmConsist consist(f.state, f.mensajes);
        consist.show();
        readAndCancel(seen);
        consist.cmdImprimir()->click();
    }
    // The import's "&Imprimir": the report printed without the preview.
    Reportes reportes(f.state, f.mensajes, nullptr);
    readAndCancel(seen);
    reportes.MuestraReporte(informe, "xx");
    // The preview's "Imprimir", then "Salir".
    whenUp<frmPreview>([&seen](frmPreview* preview) {
        readAndCancel(seen);
        preview->boton(4)->trigger();
        preview->boton(5)->trigger();
    });
    reportes.MuestraReporte(informe, "Vprevia");

    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.title.toStdString(), DialogoImpresora::kTitulo);
        const std::string texts = s.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(s.texts.contains(QStringLiteral("Imprimir"))) << texts;
        EXPECT_TRUE(s.texts.contains(QStringLiteral("Cancelar"))) << texts;
        for (const char* english : {"Print", "Cancel", "Output file:", "Options >>", "Properties"})
            EXPECT_FALSE(s.texts.contains(QString::fromLatin1(english))) << english << " in " << texts;
        std::printf("  %s: %s\n", s.title.toUtf8().constData(), texts.c_str());
    }
    EXPECT_TRUE(f.mensajes.failures().empty());
}

// The print dialog as the program opens it, its options open, each tab of it and of the
// printer's properties shown, and its chooser of the file to print to: every text they
// show is Spanish, the chooser's dates, sizes and types included.
TEST(DialogoImpresora, EveryTextOfTheDialogItsOptionsPropertiesAndFileChooserIsSpanish)
{
    ArranqueQt arranque(*qApp);
    TempDir carpeta;
    std::filesystem::create_directories(carpeta / "Reportes");
    std::ofstream(carpeta / "salida.pdf", std::ios::binary) << std::string(1536, 'x');
    QWidget duenio;
    QStringList textos;
    SelectorLeido selector;
    whenUp<QPrintDialog>([&](QPrintDialog* d) {
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral(">>"))) b->click();
        auto* pestanas = d->findChild<QTabWidget*>(QStringLiteral("tabs"));
        for (int i = 0; i < pestanas->count(); ++i) {
            pestanas->setCurrentIndex(i);
            textos << textosVisibles(d);
        }
        // The printer's properties, each tab; then the chooser of "...", in the folder of
        // the file typed.
        whenUp<QDialog>(
            [&](QDialog* propiedades) {
                auto* p = propiedades->findChild<QTabWidget*>();
                for (int i = 0; p && i < p->count(); ++i) {
                    p->setCurrentIndex(i);
                    textos << textosVisibles(propiedades);
                }
                propiedades->reject();
                auto* archivo = d->findChild<QLineEdit*>(QStringLiteral("filename"));
                archivo->clear();
                QTest::keyClicks(archivo, QString::fromStdString((carpeta / "salida.pdf").string()));
                whenUp<QFileDialog>([&](QFileDialog* elige) {
                    selector = leeSelector(elige, 2);
                    elige->reject();
                    d->reject();
                });
                d->findChild<QToolButton*>(QStringLiteral("fileBrowser"))->click();
            },
            d);
        d->findChild<QPushButton*>(QStringLiteral("properties"))->click();
    });
    EXPECT_EQ(DialogoImpresora::elige(&duenio), nullptr);
    ASSERT_EQ(selector.filas.size(), 2u);

    const std::string todos = textos.join(QLatin1Char('|')).toStdString();
    for (const char* ingles : {"Pages", "Double Sided Printing", "Off", "Long side binding", "Short side binding", "Advanced"})
        EXPECT_FALSE(textos.contains(QString::fromLatin1(ingles))) << ingles << " in " << todos;
    for (const char* espanol : {"Páginas", "Impresión a doble cara", "Desactivada", "Encuadernación por el lado largo",
                                "Encuadernación por el lado corto", "Avanzado"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(espanol))) << espanol << " not in " << todos;
    EXPECT_TRUE(textos.filter(QStringLiteral("Specify pages")).isEmpty()) << todos; // the range box's tip

    const std::string elegidos = selector.textos.join(QLatin1Char('|')).toStdString();
    for (const char* ingles : {"Folder", "PDF document", "Name", "Size", "Type", "Date Modified", "Save", "Cancel"})
        EXPECT_FALSE(selector.textos.contains(QString::fromLatin1(ingles))) << ingles << " in " << elegidos;
    const QLocale espanol = DialogosQtEnEspanol::espanol();
    const auto fecha = [&](const std::filesystem::path& ruta) {
        return espanol.toString(QFileInfo(QString::fromStdString(ruta.string())).lastModified(), QLocale::ShortFormat)
            .toStdString();
    };
    EXPECT_EQ(selector.filas["Reportes"], "|Carpeta|" + fecha(carpeta / "Reportes"));
    EXPECT_EQ(selector.filas["salida.pdf"],
              espanol.formattedDataSize(1536).toStdString() + "|documento PDF|" + fecha(carpeta / "salida.pdf"));
}

} // namespace
