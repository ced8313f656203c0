// The print dialog driven by its controls on the sample integrator folder, with the
// module installed and the sample declarations of the previous generation migrated.
#include "Clock.h"
#include "FuncionesComunes.h"
#include "GridModel.h"
#include "HookedClock.h"
#include "Instalador.h"
#include "LegacyText.h"
#include "OutsideFile.h"
#include "ProgramState.h"
#include "SampleIntegratorFolder.h"
#include "ScriptedMessageService.h"
#include "ImpresoraReporte.h"
#include "PaginasReporte.h"
#include "Reportes.h"
#include "RewriteInPlace.h"
#include "frmImpxPag.h"
#include "frmImprimir.h"
#include "frmPreview.h"

#include "../controls/GridShowsWhole.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

class frmImprimirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        carpeta.loadLegacyDetail();
        {
            ScriptedMessageService silencio;
            ASSERT_EQ(Instalador(carpeta.ini(), silencio).Main(), Instalador::kExito);
        }
        std::filesystem::create_directories(carpeta.sysPath() / "RPT");
        state.gDB = carpeta.open();
        state.gUsuario = "JPEREZ";
        state.gFormulario = "0747";
        state.gSysPath = carpeta.sysPathText();
        state.gRptDir = state.gSysPath + "RPT";
        state.gFunciones = std::make_shared<FuncionesComunes>(mensajes);
    }
    void TearDown() override
    {
        EXPECT_TRUE(mensajes.failures().empty()) << ::testing::PrintToString(mensajes.failures());
        EXPECT_EQ(mensajes.pending(), 0u);
    }

    // `trasEscribir` runs once the report is written, before it is counted and shown.
    std::unique_ptr<frmImprimir> abre(bool enviadas, std::function<void()> trasEscribir = {})
    {
        state.gEnviadas = enviadas;
        auto via = [this, trasEscribir](QWidget*) {
            return frmImprimir::ViaReporte{[trasEscribir](const std::function<void()>& construye) {
                                               construye();
                                               if (trasEscribir) trasEscribir();
                                               return true;
                                           },
                                           [this](std::shared_ptr<const ReporteEscrito> escrito, int paginas) {
                                               rangos.emplace_back(escrito->nombre(), paginas);
                                               escritos.push_back(std::move(escrito));
                                           }};
        };
        return std::make_unique<frmImprimir>(state, mensajes, via, nullptr, &reloj);
    }
    // Makes the row of a RUC current.
    static void elige(frmImprimir& f, const std::string& ruc)
    {
        for (int r = 0; r < f.Dta1()->rowCount(); ++r)
            if (f.Dta1()->storedText(r, 0) == ruc) f.Dta1()->setCurrentRow(f.grdContrib(), r);
    }
    long filasSpool() { return static_cast<long>(*state.db().queryInt("SELECT COUNT(*) FROM SPOOL")); }
    long archivosRpt()
    {
        return std::distance(std::filesystem::directory_iterator(carpeta.sysPath() / "RPT"),
                             std::filesystem::directory_iterator{});
    }

    SampleIntegratorFolder carpeta;
    ScriptedMessageService mensajes;
    HookedClock reloj{LocalDateTime{2011, 3, 1, 10, 30, 0}};
    ProgramState state;
    std::vector<std::pair<std::string, int>> rangos;
    std::vector<std::shared_ptr<const ReporteEscrito>> escritos;
};

TEST_F(frmImprimirTest, WorkingAndSentLists)
{
    auto f = abre(false);
    EXPECT_EQ(f->windowTitle(), "Imprimir ");
    EXPECT_EQ(f->fraLista()->title(), "Declaraciones registradas");
    ASSERT_EQ(f->Dta1()->rowCount(), 1);
    EXPECT_EQ(f->Dta1()->storedText(0, 0), "20501234011");
    EXPECT_EQ(f->Dta1()->text(0, 10), "NO");
    EXPECT_TRUE(f->grdContrib()->isColumnHidden(5));

    f = abre(true);
    EXPECT_EQ(f->windowTitle(), "Imprimir");
    EXPECT_EQ(f->fraLista()->title(), "Declaraciones Enviadas");
    ASSERT_EQ(f->Dta1()->rowCount(), 1);
    EXPECT_EQ(f->Dta1()->storedText(0, 8), "001");
    EXPECT_FALSE(f->grdContrib()->isColumnHidden(7));

    // A user who sees none of the declarations: the grid is disabled and printing does nothing.
    state.gUsuario = "RVEGA";
    f = abre(false);
    EXPECT_FALSE(f->grdContrib()->isEnabled());
    f->CmdImprimir(frmImprimir::kPreliminar)->click();
    EXPECT_EQ(filasSpool(), 0);
}

// Both lists show every column on show, each caption and every value but the name (which
// breaks over lines) whole on one line: the window keeps its own size, and where the
// columns need more room than the list has, each scrolls into view whole, behind neither
// the list's edge nor a scroll bar.
TEST_F(frmImprimirTest, EveryColumnOfBothListsShowsWhole)
{
    state.db().exec("UPDATE HCAB SET norden = '88888888'");
    for (bool enviadas : {false, true}) {
        SCOPED_TRACE(enviadas ? "sent" : "working");
        auto f = abre(enviadas);
        f->show();
        QTableView* grid = f->grdContrib();
        ASSERT_GT(grid->model()->rowCount(), 0);
        everyHeaderShowsWhole(grid);
        everyCellShowsWhole(grid, [](const GridColumn&, int column) { return column != 1; });
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            grid->scrollTo(grid->model()->index(0, c));
            EXPECT_GE(header->sectionViewportPosition(c), 0) << c;
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), grid->viewport()->width()) << c;
        }
        f->hide();
    }
}

TEST_F(frmImprimirTest, OptionsEnableAndClearTheAnnexTicks)
{
    auto f = abre(false);
    EXPECT_FALSE(f->chkAnexos(0)->isEnabled());
    EXPECT_EQ(f->gCodRep(), "ZRB001");
    f->OptImp(1)->click();
    EXPECT_EQ(f->gCodRep(), "ZRB003");
    EXPECT_TRUE(f->chkAnexos(3)->isEnabled());
    f->chkAnexos(1)->click();
    f->OptImp(2)->click();
    EXPECT_EQ(f->gCodRep(), "ZRB004");
    EXPECT_TRUE(f->chkAnexos(1)->isChecked());
    f->OptImp(0)->click();
    EXPECT_FALSE(f->chkAnexos(1)->isChecked());
    EXPECT_FALSE(f->chkAnexos(1)->isEnabled());
}

TEST_F(frmImprimirTest, RefusedReportsLeaveNothingBehind)
{
    auto f = abre(false);
    f->OptImp(1)->click();
    mensajes.expectBox({"Debe seleccionar algún anexo", "Error", MsgIcon::Critical, MsgButtons::OK, 1});
    f->CmdImprimir(frmImprimir::kPreliminar)->click();

    // A ticked register whose count box is 0.
    state.db().execute("UPDATE DET SET i_valor='0' WHERE CASILLA='594'");
    f->chkAnexos(2)->click();
    mensajes.expectBox({"No existe información registrada en retenciones de Dividendos", "Error", MsgIcon::Critical,
                        MsgButtons::OK, 1});
    f->CmdImprimir(frmImprimir::kImprimir)->click();
    EXPECT_EQ(filasSpool(), 0);
    EXPECT_EQ(archivosRpt(), 0);
    EXPECT_TRUE(rangos.empty());
    EXPECT_TRUE(f->isVisible() || !f->result());
}

TEST_F(frmImprimirTest, PrintsTheDeclarationWithItsAnnexes)
{
    auto f = abre(false);
    elige(*f, "20501234011");
    f->OptImp(2)->click();
    for (int i = 0; i < 4; ++i) f->chkAnexos(i)->click();
    f->CmdImprimir(frmImprimir::kPreliminar)->click();

    // Declaration page; one portrait page for the three portrait listings; the landscape one.
    ASSERT_EQ(rangos.size(), 1u);
    EXPECT_EQ(rangos[0].first, "00000001.PRN");
    EXPECT_EQ(rangos[0].second, 3);
    EXPECT_EQ(filasSpool(), 1);
    EXPECT_EQ(state.db().queryText("SELECT CodRep || ' ' || Usuario || ' ' || Doc_id_d FROM SPOOL"),
              "ZRB004 JPEREZ 20501234011");
    EXPECT_EQ(state.gRutaReporte, state.gRptDir + "/00000001.PRN");
    const auto lineas = LegacyText::readTextLines(state.gRutaReporte);
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), "pPos|2600|3270|CASTRO ÑAHUI,ANA|False|8|1|"), lineas.end());
    // The dialog has unloaded itself.
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

// Another user of RPT puts another report (of nine pages) at the report's name: a file of
// theirs renamed over it as the report's row is stored, or a link once the report is
// built. The file put there does not receive the report, and what is counted, shown and
// printed is the report written.
TEST_F(frmImprimirTest, WhatIsCountedShownAndPrintedIsTheReportWrittenWhateverStandsAtItsName)
{
    std::string otro;
    for (int hoja = 0; hoja < 9; ++hoja) otro += "pPos|10|175|OTRO|False|8|" + std::to_string(hoja) + "|\r\npNuevaHoja\r\n";
    const std::filesystem::path rpt = carpeta.sysPath() / "RPT";
    for (bool renombrado : {true, false}) {
        SCOPED_TRACE(renombrado ? "a file renamed over it as its row is stored" : "a link once it is built");
        rangos.clear();
        escritos.clear();
        std::optional<OutsideFile> ajeno;
        if (renombrado) {
            ajeno.emplace(rpt / "00000001.PRN", otro);
            reloj.hook = [&] { ajeno->putOnceThere(); };
        } else {
            std::ofstream(carpeta.root() / "otro.PRN", std::ios::binary) << otro;
        }
        auto f = abre(true, [&] {
            if (renombrado) return;
            const std::filesystem::path nombre = std::filesystem::path(state.gRutaReporte);
            std::filesystem::remove(nombre);
            std::filesystem::create_symlink(carpeta.root() / "otro.PRN", nombre);
        });
        f->CmdImprimir(frmImprimir::kImprimir)->click();
        reloj.hook = nullptr;
        if (renombrado) {
            EXPECT_TRUE(ajeno->put());
            EXPECT_EQ(ajeno->bytes(), otro);
        }
        ASSERT_EQ(rangos.size(), 1u);
        EXPECT_EQ(rangos[0].second, 1);
        const auto paginas = escritos[0]->paginas();
        ASSERT_EQ(paginas->totalPaginas(), 1);
        const auto comandos = paginas->pagina(0).comandos;
        EXPECT_GT(comandos.size(), 10u);
        for (const auto& comando : comandos) EXPECT_NE(comando.texto, "OTRO");
        const auto pdf = carpeta.root() / "declaracion.pdf";
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf.string()));
        EXPECT_EQ(ImpresoraReporte(mensajes).imprimeEn(impresora, *escritos[0]->paginas(), {}), 1);
    }
}

TEST_F(frmImprimirTest, SentDeclarationPrintsItsControlNumber)
{
    state.db().execute("UPDATE HCAB SET norden='87654321'");
    state.gUsuario = "ACASTRO";
    auto f = abre(true);
    f->CmdImprimir(frmImprimir::kImprimir)->click();
    ASSERT_EQ(rangos.size(), 1u);
    EXPECT_EQ(rangos[0].second, 1);
    EXPECT_EQ(f->declaracion().gControl, "12345678");
    EXPECT_EQ(f->declaracion().casilla(524), "15000");
    const auto lineas = LegacyText::readTextLines(state.gRutaReporte);
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), "pPos|1800|1720|12345678|True|8|0|"), lineas.end());
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), "pPos|10000|1720|87654321|True|8|0|"), lineas.end());
}

TEST_F(frmImprimirTest, SampleDeclarationWithAllAnnexesPrintsToPdfWithItsAnnouncedPages)
{
    // Enough rows for page breaks in the portrait and the landscape listings.
    {
        Database& db = state.db();
        Transaction tx(db);
        Statement fila = db.prepare(
            "INSERT INTO F747ZORBATE2 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, "
            "num_doc_r, tip_renta, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, "
            "mto_ret2da_RE) VALUES (6, '20501234011', '2010', '0747', ?, '1', 1, ?, 0, 'QUISPE', 'MAMANI', 'ROSA', "
            "'1500.00', '67.50', '100.00')");
        for (int i = 0; i < 30; ++i)
            for (int codigo : {1, 8}) {
                fila.bindAll(codigo, std::to_string(50000000 + i));
                fila.run();
            }
        db.execute("UPDATE DET SET i_valor='32' WHERE CASILLA='592'");
        db.execute("UPDATE DET SET i_valor='31' WHERE CASILLA='595'");
        tx.commit();
    }
    const auto pdf = carpeta.root() / "declaracion.pdf";
    int anunciadas = -1;
    int hojas = -1;
    state.gEnviadas = false;
    frmImprimir f(
        state, mensajes,
        [&](QWidget*) {
            return frmImprimir::ViaReporte{[](const std::function<void()>& construye) {
                                               construye();
                                               return true;
                                           },
                                           [&](std::shared_ptr<const ReporteEscrito> escrito, int paginas) {
                                               anunciadas = paginas;
                                               const auto reporte = escrito->paginas();
                                               QPrinter impresora(QPrinter::HighResolution);
                                               impresora.setOutputFormat(QPrinter::PdfFormat);
                                               impresora.setOutputFileName(QString::fromStdString(pdf.string()));
                                               hojas = ImpresoraReporte(mensajes).imprimeEn(impresora, *reporte, {});
                                           }};
        },
        nullptr, &reloj);
    f.OptImp(2)->click();
    for (int i = 0; i < 4; ++i) f.chkAnexos(i)->click();
    f.CmdImprimir(frmImprimir::kPreliminar)->click();

    // Declaration page; 32 + 1 + 2 + 1 + 1 + 1 portrait rows (3 pages, the dividends total
    // alone on the third); 31 landscape rows and the total from a counter of 2 (2 pages).
    EXPECT_EQ(anunciadas, 6);
    EXPECT_EQ(hojas, anunciadas);
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto paginasPdf = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                                .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(paginasPdf, anunciadas);
    if (const char* copia = std::getenv("ZEL_KEEP_PDF")) std::filesystem::copy_file(pdf, copia,
                                                                                    std::filesystem::copy_options::overwrite_existing);
}

// The report is written, counted, and the page range waits for the person (the program's
// own dialogs, modal as they are); meanwhile another program halves the report or rewrites
// it in place at the same size with its times put back, or a hard-link backup gives it a
// second name. The range the person types is previewed, and printed from the preview, only
// with the bytes written: a changed report gives the box naming it instead (no preview, no
// sheet printed); a second name changes nothing, the range is previewed and printed. A
// report cut before it is counted is named in a box, and no range is offered.
TEST_F(frmImprimirTest, WhatIsPreviewedOrPrintedFromTheRangeIsTheReportWrittenOrTheMessage)
{
    const std::string cambiado = "El reporte 00000001.PRN cambió mientras se leía: otro programa lo acortó o lo "
                                 "reescribió. Genere el reporte de nuevo para verlo o imprimirlo.";
    const auto parteEnDos = [](const std::filesystem::path& ruta) {
        return ::truncate(ruta.c_str(), static_cast<off_t>(std::filesystem::file_size(ruta) / 2)) == 0;
    };
    const auto reescribe = [](const std::filesystem::path& ruta) {
        return rewriteInPlaceTimesKept(ruta, "20501234011", "20509999011");
    };
    const auto enlaza = [this](const std::filesystem::path& ruta) {
        std::filesystem::create_directories(carpeta.root() / "copia");
        std::filesystem::create_hard_link(ruta, carpeta.root() / "copia" / ruta.filename());
        return true;
    };
    struct Caso {
        const char* nombre;
        std::function<bool(const std::filesystem::path&)> antesDeContar; // then no range is offered
        std::function<bool(const std::filesystem::path&)> mientrasElRango;
        bool seMuestra; // else the preview gives the box
    };
    const std::vector<Caso> casos{
        {"halved before it is counted", parteEnDos, {}, false},
        {"halved while the range waits", {}, parteEnDos, false},
        {"rewritten at the same size, its times put back, while the range waits", {}, reescribe, false},
        {"given a second name while the range waits", {}, enlaza, true},
    };
    const auto pdf = carpeta.root() / "declaracion.pdf";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::filesystem::remove(pdf);
        std::filesystem::remove_all(carpeta.sysPath() / "RPT");
        std::filesystem::create_directories(carpeta.sysPath() / "RPT");
        state.db().execute("DELETE FROM SPOOL");
        state.gEnviadas = false;
        bool cambioHecho = true;
        std::vector<std::string> vistas; // the first text of each page shown
        auto via = [&](QWidget* dialogo) {
            auto reportes = std::make_shared<Reportes>(state, mensajes, dialogo, [&pdf](QWidget*) {
                auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
                impresora->setOutputFormat(QPrinter::PdfFormat);
                impresora->setOutputFileName(QString::fromStdString(pdf.string()));
                return impresora;
            });
            return frmImprimir::ViaReporte{
                [&, reportes](const std::function<void()>& construye) {
                    const bool hecho = reportes->ImprimeReporte(construye);
                    if (hecho && caso.antesDeContar) cambioHecho = caso.antesDeContar(state.gRutaReporte);
                    return hecho;
                },
                [reportes](std::shared_ptr<const ReporteEscrito> escrito, int paginas) {
                    reportes->MuestraRango(std::move(escrito), paginas);
                }};
        };
        frmImprimir f(state, mensajes, via, nullptr, &reloj);
        elige(f, "20501234011");
        int rangos = 0;
        // The page range is up: the file changes, the person types the range and asks for
        // its preview, then leaves the range.
        QTimer::singleShot(0, &f, [&] {
            auto* rango = qobject_cast<frmImpxPag*>(QApplication::activeModalWidget());
            if (!rango) return;
            ++rangos;
            if (caso.mientrasElRango) cambioHecho = caso.mientrasElRango(state.gRutaReporte);
            for (QLineEdit* caja : {rango->txtPagDesde(), rango->txtPagHasta()}) {
                caja->selectAll();
                QTest::keyClicks(caja, QStringLiteral("1"));
            }
            // A preview that opens is looked at, printed from, and left.
            QTimer::singleShot(0, rango, [&] {
                auto* vista = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
                if (!vista) return;
                vistas.push_back(vista->paginaEnVista() == 0 && !vista->picPrevia()->imagen().isNull() ? "page 1"
                                                                                                      : "nothing");
                vista->boton(4)->trigger();
                vista->done(QDialog::Rejected);
            });
            if (!caso.seMuestra) mensajes.expectBox({cambiado, frmPreview::kCaption, MsgIcon::Critical});
            rango->cmdAccion(0)->click();
            rango->cmdAccion(1)->click();
        });
        if (caso.antesDeContar) mensajes.expectBox({cambiado, "Impresión", MsgIcon::Critical});
        f.CmdImprimir(frmImprimir::kPreliminar)->click();
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);

        EXPECT_TRUE(cambioHecho);
        EXPECT_EQ(rangos, caso.antesDeContar ? 0 : 1);
        EXPECT_EQ(vistas, caso.seMuestra ? std::vector<std::string>{"page 1"} : std::vector<std::string>{});
        EXPECT_EQ(std::filesystem::exists(pdf), caso.seMuestra);
        EXPECT_EQ(mensajes.pending(), 0u);
    }
}

} // namespace
