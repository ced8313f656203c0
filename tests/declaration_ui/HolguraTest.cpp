// Room where texts stood crowded or cut at the edge: the choosers' columns and the third
// category's totals. In the whole-text suite, so that each scale's child runs it too.
#include "TodasLasPantallas.h"

#include "ArranqueQt.h"
#include "GridModel.h"
#include "frm746.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Where the grid's edge cuts the section of a column on show ("" when it shows whole).
std::string cortadaPorElBorde(const QTableView* grilla, int columna)
{
    const QHeaderView* h = grilla->horizontalHeader();
    const int desde = h->sectionViewportPosition(columna);
    const int hasta = desde + h->sectionSize(columna);
    if (desde >= 0 && hasta <= grilla->viewport()->width()) return "";
    return grilla->model()->headerData(columna, Qt::Horizontal).toString().toStdString() + " spans " +
           std::to_string(desde) + ".." + std::to_string(hasta) + " of " + std::to_string(grilla->viewport()->width());
}

} // namespace

// As a chooser opens, its columns stand whole in the grid up to "Formulario"; those of a
// saved list, the state's pictures included, all of them, with no sideways scrolling.
TEST(TextosEnteros, TheChoosersColumnsStandWholeInTheirGrid)
{
    struct Caso {
        Pantalla pantalla;
        const char* grilla;
        bool todas; // every column on show, not only those up to "Formulario"
    };
    ArranqueQt arranque(*qApp);
    for (const Caso& c : {Caso{Pantalla::ModificarGuardadas, "GrdContrib", true},
                          Caso{Pantalla::EliminarGuardadas, "GrdContrib", true},
                          Caso{Pantalla::EliminarEnviadas, "GrdContrib", false},
                          Caso{Pantalla::RegistrarOrden, "grdContrib", false}}) {
        SCOPED_TRACE(nombre(c.pantalla));
        TodasLasPantallas f;
        // Each state of a saved declaration: consistent, with inconsistencies.
        f.state.db().exec("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado) VALUES "
                          "(6, '20603451288', '2010', '0747', 0), (6, '20102998767', '2010', '0747', 9)");
        std::unique_ptr<QWidget> w = f.abre(c.pantalla);
        w->show();
        QCoreApplication::processEvents();
        auto* grilla = w->findChild<QTableView*>(QString::fromLatin1(c.grilla));
        ASSERT_NE(grilla, nullptr);
        ASSERT_GT(grilla->model()->rowCount(), 0);
        const QHeaderView* h = grilla->horizontalHeader();
        for (int visual = 0; visual < h->count(); ++visual) {
            const int columna = h->logicalIndex(visual);
            if (h->isSectionHidden(columna)) continue;
            EXPECT_EQ(cortadaPorElBorde(grilla, columna), "");
            if (!c.todas && grilla->model()->headerData(columna, Qt::Horizontal).toString() == "Formulario") break;
        }
        if (c.todas) EXPECT_FALSE(grilla->horizontalScrollBar()->isVisible());
        everyHeaderShowsWhole(grilla);
        everyTranslatedCellShowsWhole(grilla);
        w->hide();
    }
}

// On the third category's tab the total withheld stands clear of the caption of the total
// after it: the room of two characters at least between its last digit and that caption.
TEST(TextosEnteros, TheThirdCategorysTotalStandsClearOfTheNextCaption)
{
    ArranqueQt arranque(*qApp);
    for (Pantalla p : {Pantalla::Nueva, Pantalla::Formulario}) {
        SCOPED_TRACE(nombre(p));
        TodasLasPantallas f;
        std::unique_ptr<QWidget> w = f.abre(p);
        auto* form = static_cast<frm746*>(w.get());
        if (p == Pantalla::Nueva) TodasLasPantallas::identificaNueva(form);
        w->show();
        form->SSTab1()->setCurrentIndex(2);
        ASSERT_EQ(form->SSTab1()->currentIndex(), 2);
        QCoreApplication::processEvents();
        auto* total = w->findChild<QLabel*>(QStringLiteral("lblRetencion_3ra"));
        ASSERT_NE(total, nullptr);
        const QLabel* siguiente = nullptr;
        for (const QLabel* l : total->parentWidget()->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Total retenciones rentas rescatadas:")) siguiente = l;
        ASSERT_NE(siguiente, nullptr);
        const int finDelTotal = total->mapTo(w.get(), total->contentsRect().topRight()).x();
        const int inicioDelTitulo = siguiente->mapTo(w.get(), siguiente->contentsRect().topLeft()).x();
        EXPECT_GE(inicioDelTitulo - finDelTotal, 2 * total->fontMetrics().averageCharWidth())
            << "\"" << total->text().toStdString() << "\" ends at " << finDelTotal << ", the caption starts at "
            << inicioDelTitulo;
        EXPECT_TRUE(f.messages.failures().empty()) << f.messages.failures().front();
        w->hide();
    }
}
