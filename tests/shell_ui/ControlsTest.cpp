// The screen infrastructure: grid model, screen registry, help window, status bar, twips.
#include "BarradeEstadoZEL.h"
#include "GridModel.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "ScreenRegistry.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"
#include "Twips.h"

#include <QDialog>
#include <QHeaderView>
#include <QPixmap>
#include <QLabel>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(TwipsTest, FifteenTwipsMakeAPixelAt96Dpi)
{
    EXPECT_EQ(Twips::toPixels(15, 96), 1);
    EXPECT_EQ(Twips::toPixels(9555, 96), 637);
    EXPECT_EQ(Twips::toPixels(-60, 96), -4);
    EXPECT_EQ(Twips::toPixels(1440, 144), 144);
    EXPECT_EQ(Twips::fromPixels(637, 96), 9555);
}

std::vector<GridColumn> layoutOfThree()
{
    GridColumn estado;
    estado.caption = "Estado";
    QPixmap red(8, 8);
    red.fill(Qt::red);
    estado.valueItems = {{"0", "Consistente", {}}, {"9", "", QIcon(red)}};
    GridColumn monto;
    monto.caption = "Monto";
    monto.numberFormat = "###,###,###,##0.00";
    monto.alignment = Qt::AlignRight | Qt::AlignVCenter;
    monto.widthTwips = 1500;
    GridColumn clave;
    clave.caption = "Clave";
    clave.hidden = true;
    clave.source = 0; // the first value again
    clave.displayPosition = 0;
    return {estado, monto, clave};
}

TEST(GridModelTest, CellsShowTranslationsAndFormatsAndKeepTheirStoredValues)
{
    GridModel model(layoutOfThree());
    model.setRows({
        {std::string("0"), std::string("1234.5")},
        {std::string("9"), std::int64_t{-2000}},
        {std::string("7"), std::string("abc")},
        {std::monostate{}, std::monostate{}},
    });
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Monto");

    EXPECT_EQ(model.text(0, 0), "Consistente");
    EXPECT_EQ(model.storedText(0, 0), "0");
    EXPECT_EQ(model.text(0, 1), "1,234.50");
    EXPECT_EQ(model.storedText(0, 1), "1234.5");
    EXPECT_EQ(model.text(1, 1), "-2,000.00");
    // A picture with no text: decoration only.
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.index(1, 0).data(Qt::DisplayRole).isNull());
    // Untranslated values and non-numbers are shown as stored; NULL as "".
    EXPECT_EQ(model.text(2, 0), "7");
    EXPECT_EQ(model.text(2, 1), "abc");
    EXPECT_EQ(model.text(3, 1), "");
    // A column may show another value of the row.
    EXPECT_EQ(model.storedText(1, 2), "9");
    // Out of range reads are empty, not failures.
    EXPECT_EQ(model.storedText(9, 0), "");
    EXPECT_EQ(model.text(0, 9), "");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(GridModelTest, TheLayoutHidesSizesAndOrdersTheColumnsOfTheView)
{
    GridModel model(layoutOfThree());
    model.setTextRows({{"0", "1"}});
    QTableView view;
    model.applyLayout(&view);
    EXPECT_EQ(view.model(), &model);
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_EQ(view.columnWidth(1), Twips::toPixelsX(1500, &view));
    EXPECT_EQ(view.horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(0), 1);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(1), 2);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
}

// A screen that closes itself as soon as it is shown; it may unload itself.
class SelfClosing : public QDialog {
public:
    SelfClosing(QWidget* owner, bool unloadItself, int* created) : QDialog(owner), unloadItself_(unloadItself)
    {
        ++*created;
    }
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (unloadItself_) ScreenFactory::unloadSelf(this);
            done(7);
        });
    }

private:
    bool unloadItself_;
};

TEST(ScreenRegistryTest, FreshScreensLoadAnewKeptOnesStayUntilTheyUnloadThemselves)
{
    ScreenRegistry registry;
    int keptCreated = 0;
    int selfUnloadingCreated = 0;
    registry.add("frmKept", [&](QWidget* owner) { return std::make_unique<SelfClosing>(owner, false, &keptCreated); });
    registry.add("frmUnloads",
                 [&](QWidget* owner) { return std::make_unique<SelfClosing>(owner, true, &selfUnloadingCreated); });

    EXPECT_EQ(registry.show("frmNone", true, nullptr), std::nullopt);

    EXPECT_EQ(registry.show("frmKept", false, nullptr), 7);
    QDialog* first = registry.loaded("frmKept");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(registry.show("frmKept", false, nullptr), 7);
    EXPECT_EQ(keptCreated, 1);
    EXPECT_EQ(registry.loaded("frmKept"), first);
    EXPECT_EQ(registry.show("frmKept", true, nullptr), 7);
    EXPECT_EQ(keptCreated, 2);

    EXPECT_EQ(registry.show("frmUnloads", false, nullptr), 7);
    EXPECT_EQ(registry.loaded("frmUnloads"), nullptr);
    EXPECT_EQ(registry.show("frmUnloads", false, nullptr), 7);
    EXPECT_EQ(selfUnloadingCreated, 2);
}

TEST(HelpWindowTest, PagesComeFromTheFormsHelpFolderMatchedWithoutCase)
{
    TempDir root;
    ScriptedMessageService messages;
    HelpWindow help(messages);
    const std::string sysPath = root.path().string() + "/";
    help.setHelpFolder(HelpWindow::folderFor(sysPath, "0747"));
    EXPECT_EQ(help.helpFolder(), fs::path(sysPath + "0747/QV747/"));

    messages.expect(std::nullopt);
    EXPECT_FALSE(help.showContext(1020));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("1020.html"), std::string::npos);

    fs::create_directories(root.path() / "0747" / "qv747");
    std::ofstream(root.path() / "0747" / "qv747" / "1020.HTML")
        << "<html><head><meta charset=\"utf-8\"></head><body><p>Identificación</p></body></html>";
    EXPECT_TRUE(help.showContext(1020));
    EXPECT_TRUE(help.isVisible());
    EXPECT_NE(help.browser()->toPlainText().indexOf(QString::fromUtf8("Identificación")), -1);
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST(HelpWindowTest, AControlTakesTheContextOfItsNearestParentThatHasOne)
{
    QWidget screen;
    QWidget tab(&screen);
    QWidget box(&tab);
    EXPECT_EQ(HelpWindow::contextFor(&box), 0);
    HelpWindow::setHelpContextID(&screen, 1017);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1017);
    HelpWindow::setHelpContextID(&tab, 1024);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1024);
    HelpWindow::setHelpContextID(&tab, 0);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1017);
}

TEST(BarradeEstadoZELTest, PropertiesAreWrittenByName)
{
    BarradeEstadoZEL bar;
    bar.setProperty("numdoc", "20100066603");
    bar.setProperty("razonsocial", QString::fromUtf8("FONDO MUTUO ÑANDÚ"));
    bar.setProperty("periodo_ejercicio", "2010");
    bar.setProperty("formulario", "0747");
    bar.setProperty("esruc", 1);
    bar.setProperty("semana", "");
    EXPECT_EQ(bar.numdoc(), "20100066603");
    EXPECT_EQ(bar.razonsocial(), QString::fromUtf8("FONDO MUTUO ÑANDÚ"));
    EXPECT_EQ(bar.periodo_ejercicio(), "2010");
    EXPECT_EQ(bar.formulario(), "0747");
    EXPECT_EQ(bar.esruc(), 1);
    EXPECT_EQ(bar.semana(), "");
    // The values are on show.
    bool shown = false;
    for (QLabel* label : bar.findChildren<QLabel*>())
        if (label->text().contains("20100066603")) shown = true;
    EXPECT_TRUE(shown);
}

} // namespace
