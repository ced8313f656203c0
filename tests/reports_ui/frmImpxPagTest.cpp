#include "ReportFixture.h"

#include "frmImpxPag.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Dialogo {
    ReportFixture f;
    std::vector<std::pair<std::string, RangoPaginas>> mostrados;
    frmImpxPag dialogo{f.state, f.mensajes, "00000007.PRN", 4,
                       [this](const std::string& archivo, const RangoPaginas& r) { mostrados.push_back({archivo, r}); }};

    void escribe(const char* desde, const char* hasta)
    {
        dialogo.txtPagDesde()->setText(QString::fromUtf8(desde));
        dialogo.txtPagHasta()->setText(QString::fromUtf8(hasta));
    }
};

} // namespace

TEST(frmImpxPag, OpensWithItsNoticeAndPageOneToOne)
{
    Dialogo d;
    EXPECT_EQ(d.dialogo.windowTitle(), QStringLiteral("Impresión de 4 páginas"));
    EXPECT_EQ(d.dialogo.txtTotPaginas()->text(), QStringLiteral("4"));
    EXPECT_TRUE(d.dialogo.Text1()->toPlainText().startsWith(
        QStringLiteral("El   reporte   generado   contiene                  página(s).\n\nSi  su")));
    EXPECT_TRUE(d.dialogo.cmdAccion(0)->isDefault());

    QTest::mouseClick(d.dialogo.cmdAccion(0), Qt::LeftButton);
    ASSERT_EQ(d.mostrados.size(), 1u);
    EXPECT_EQ(d.mostrados[0].first, "00000007.PRN");
    EXPECT_EQ(d.mostrados[0].second.desde, 1);
    EXPECT_EQ(d.mostrados[0].second.hasta, 1);
}

TEST(frmImpxPag, RefusesARangeWithTheFirstFailingCheck)
{
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"  ", "2", "Ingrese página de inicio"},
        {"0", "2", "Página inicial debe ser a partir de 1"},
        {"5", "9", "Página inicial no debe ser mayor a total de páginas del reporte"},
        {"2", " ", "Ingrese página de Fin"},
        {"2", "1", "Página final no debe ser menor a página inicial"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.desde + std::string("-") + caso.hasta);
        Dialogo d;
        d.escribe(caso.desde, caso.hasta);
        d.f.mensajes.expectBox({caso.mensaje, "Impresión de 4 páginas", MsgIcon::Critical});
        d.dialogo.cmdAccion(0)->click();
        EXPECT_TRUE(d.f.mensajes.failures().empty()) << d.f.mensajes.failures().front();
        EXPECT_EQ(d.f.mensajes.pending(), 0u);
        EXPECT_TRUE(d.mostrados.empty());
        EXPECT_EQ(d.dialogo.txtPagDesde()->text(), QString::fromUtf8(caso.desde));
    }
}

TEST(frmImpxPag, AcceptedRangesAreRoundedAndCutToThePageCount)
{
    struct Caso {
        const char* desde;
        const char* hasta;
        int esperadoDesde;
        int esperadoHasta;
    };
    const Caso casos[] = {
        {"3", "99", 3, 4},
        {"1.5", "2", 2, 2},
        {"2", "70000", 2, 4},
        {" 4 ", "4", 4, 4},
    };
    Dialogo d;
    for (const Caso& caso : casos) {
        d.escribe(caso.desde, caso.hasta);
        d.dialogo.cmdAccion(0)->click();
    }
    ASSERT_EQ(d.mostrados.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].desde);
        EXPECT_EQ(d.mostrados[i].second.desde, casos[i].esperadoDesde);
        EXPECT_EQ(d.mostrados[i].second.hasta, casos[i].esperadoHasta);
    }
    EXPECT_TRUE(d.f.mensajes.shown().empty());
}

TEST(frmImpxPag, PageBoxesTakeDigitsPointAndBlankAndEnterMovesOn)
{
    Dialogo d;
    d.dialogo.show();
    QApplication::setActiveWindow(&d.dialogo);
    QLineEdit* desde = d.dialogo.txtPagDesde();
    desde->setFocus();
    desde->clear();
    QTest::keyClicks(desde, "1a.5 x");
    EXPECT_EQ(desde->text(), QStringLiteral("1.5 "));
    QTest::keyClick(desde, Qt::Key_Backspace);
    EXPECT_EQ(desde->text(), QStringLiteral("1.5"));

    QTest::keyClick(desde, Qt::Key_Return);
    EXPECT_EQ(desde->text(), QStringLiteral("1.5"));
    QTRY_VERIFY(d.dialogo.txtPagHasta()->hasFocus());
    EXPECT_TRUE(d.mostrados.empty()); // Enter is not the default button's click here
}

TEST(frmImpxPag, CancelarLeavesTheDialog)
{
    Dialogo d;
    d.dialogo.show();
    d.dialogo.cmdAccion(1)->click();
    EXPECT_FALSE(d.dialogo.isVisible());
    EXPECT_EQ(d.dialogo.result(), QDialog::Rejected);
}
