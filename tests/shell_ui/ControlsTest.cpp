// The screen infrastructure: grid model, screen registry, help window, status bar, twips.
#include "BarradeEstadoZEL.h"
#include "WindowActivation.h"
#include "FormActivation.h"
#include "GridModel.h"
#include "../controls/GridShowsWhole.h"
#include "HelpWindow.h"
#include "LegacyText.h"
#include "ScreenRegistry.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"
#include "Twips.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Twips are 1/1440 inch, so at 96 dpi 15 twips make a pixel: 9555 / 15 = 637 and back again. At
// 144 dpi one inch (1440 twips) is 144 pixels. The asserts show rounding to the nearest pixel, and
// the sign is kept (-60 gives -4).
TEST(TwipsTest, FifteenTwipsMakeAPixelAt96Dpi)
{
    EXPECT_EQ(Twips::toPixels(15, 96), 1);
    EXPECT_EQ(Twips::toPixels(9555, 96), 637);
    EXPECT_EQ(Twips::toPixels(-60, 96), -4);
    EXPECT_EQ(Twips::toPixels(1440, 144), 144);
    EXPECT_EQ(Twips::fromPixels(637, 96), 9555);
    // Values that round: 7420 / 15 = 494.7, 7 / 15 = 0.47, 8 / 15 = 0.53.
    EXPECT_EQ(Twips::toPixels(7420, 96), 495);
    EXPECT_EQ(Twips::toPixels(9720, 96), 648);
    EXPECT_EQ(Twips::toPixels(7, 96), 0);
    EXPECT_EQ(Twips::toPixels(8, 96), 1);
}

// Shared by the grid tests. Rows carry two values, but the layout has three columns. The third
// column is hidden, rereads value 0 and is moved to the front, so the model's column index, the
// row's value index and the visual position all differ.
std::vector<GridColumn> layoutOfThree()
{
    GridColumn estado;
    estado.caption = "Estado";
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // The value "0" is shown as a caption. The value "9" has no caption but has a red picture, so
    // its cell gets a decoration and no display text.
    estado.valueItems = {{"0", "Consistente", {}}, {"9", "", QIcon(red)}};
    GridColumn monto;
    monto.caption = "Monto";
    monto.numberFormat = "###,###,###,##0.00";
    monto.alignment = Qt::AlignRight | Qt::AlignVCenter;
    monto.widthTwips = 1500;
    GridColumn clave;
    clave.caption = "Clave";
    clave.hidden = true;
    // With source 0, the hidden key column reads the same stored value as Estado, which is why
    // storedText(1, 2) is "9".
    clave.source = 0; // the first value again
    clave.displayPosition = 0;
    return {estado, monto, clave};
}

TEST(GridModelTest, CellsShowTranslationsAndFormatsAndKeepTheirStoredValues)
{
    GridModel model(layoutOfThree());
    // The values are variants: a string, a 64-bit integer, or std::monostate standing for a
    // database NULL. The last row checks that NULL displays as "".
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
    // "1234.5" is stored as text, yet it is formatted as a number: with the grouping and
    // two-decimal mask it becomes "1,234.50". The integer -2000 becomes "-2,000.00".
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
    // Cells are read-only in the model itself, not just through the view's edit triggers.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(GridModelTest, TheLayoutHidesSizesAndOrdersTheColumnsOfTheView)
{
    GridModel model(layoutOfThree());
    model.setTextRows({{"0", "1"}});
    QTableView view;
    // applyLayout sets the model on the view and then hides, sizes and reorders the header
    // sections.
    model.applyLayout(&view);
    EXPECT_EQ(view.model(), &model);
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_EQ(view.columnWidth(1), Twips::toPixelsX(1500, &view));
    // Moving column 2 to visual position 0 pushes the other two columns one place right, so Estado
    // and Monto end up at positions 1 and 2.
    EXPECT_EQ(view.horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(0), 1);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(1), 2);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
}

// A register's grid widened to its values: the widest text is neither the longest one
// nor one of the first rows, and many values (numbers) are equally wide.
TEST(GridModelTest, AColumnFittedToItsRowsShowsEachValueWholeOnOneLine)
{
    GridColumn numero;
    numero.caption = "Número";
    GridColumn nombre;
    nombre.caption = "Nombre";
    GridModel model({numero, nombre});
    std::vector<std::vector<std::string>> rows;
    // Adding multiples of 7919 keeps all 500 numbers distinct, and all of them have 11 digits, so
    // none is wider than the rest. Row 321's sixteen W's are fewer characters than the 27 i's but
    // draw wider. A fit that sampled the first rows or counted characters would cut that cell.
    for (int i = 0; i < 500; ++i)
        rows.push_back({std::to_string(20500000000LL + i * 7919LL), i == 321 ? "WWWWWWWWWWWWWWWW" : "iiiiiiiiiiiiiiiiiiiiiiiiiii"});
    model.setTextRows(rows);
    QTableView view;
    // With wrapping off, a column that is too narrow elides its text instead of breaking it onto a
    // second line, which everyCellShowsWhole would then catch.
    view.setWordWrap(false);
    model.applyLayout(&view);
    // Fitting comes after applyLayout, because applyLayout sets the layout's widths and would
    // otherwise overwrite the fitted ones.
    for (int column = 0; column < model.columnCount(); ++column) model.fitColumnToRows(&view, column);
    everyCellShowsWhole(&view, [](const GridColumn&, int) { return true; });
}

// The options the default delegate paints a cell with.
class DelegateProbe : public QStyledItemDelegate {
public:
    // initStyleOption is protected in QStyledItemDelegate. It fills the option from the index's
    // roles, including Qt::TextAlignmentRole, which becomes displayAlignment. This probe makes it
    // readable.
    QStyleOptionViewItem optionFor(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option;
    }
};

TEST(GridModelTest, TheCurrentRowIsReadByColumnIndexAndIsTheFirstOfNewRows)
{
    GridModel model(layoutOfThree());
    QTableView view;
    model.applyLayout(&view);
    // A view with no rows has no current row. The current-row readers then return empty text
    // rather than failing.
    EXPECT_EQ(model.currentRow(&view), -1);
    EXPECT_EQ(model.currentStoredText(&view, 0), "");
    EXPECT_EQ(model.currentText(&view, 1), "");

    model.setRows({{std::string("0"), std::string("1234.5")},
                   {std::string("9"), std::string("7")},
                   {std::string("3"), std::string("8")}});
    // setRows moves the cursor onto row 0 without any click, and selects the whole row because of
    // SelectRows.
    EXPECT_EQ(model.currentRow(&view), 0) << "new rows stand on their first row";
    ASSERT_TRUE(model.setCurrentRow(&view, 2));
    EXPECT_EQ(model.currentRow(&view), 2);
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows()[0].row(), 2);
    // The first visual column is the hidden key column, so the cursor must land on a later,
    // visible one.
    EXPECT_FALSE(view.isColumnHidden(view.currentIndex().column())) << "the cursor sits on a shown column";
    // Hidden columns are read by their index like any other.
    EXPECT_EQ(model.currentStoredText(&view, 2), "3");
    EXPECT_EQ(model.currentText(&view, 1), "8.00");
    // currentValue returns the variant as stored: the string "8", not the formatted "8.00".
    EXPECT_EQ(std::get<std::string>(model.currentValue(&view, 1)), "8");
    // A row out of range changes nothing.
    EXPECT_FALSE(model.setCurrentRow(&view, 3));
    EXPECT_EQ(model.currentRow(&view), 2);
    // The user moves the cursor.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(model.currentRow(&view), 1);

    // Rows read again: the first is current again; no rows, no current row.
    model.setTextRows({{"5", "1"}, {"6", "2"}});
    EXPECT_EQ(model.currentRow(&view), 0);
    EXPECT_EQ(model.currentStoredText(&view, 0), "5");
    model.clear();
    EXPECT_EQ(model.currentRow(&view), -1);
    // Another model's view has no current row of this one.
    GridModel other(layoutOfThree());
    // The view shows `model`, not `other`, so `other` finds no current row in it and refuses to
    // set one.
    EXPECT_EQ(other.currentRow(&view), -1);
    EXPECT_FALSE(other.setCurrentRow(&view, 0));

    // The column alignment reaches the painting.
    model.setTextRows({{"0", "1"}});
    DelegateProbe probe;
    EXPECT_EQ(probe.optionFor(model.index(0, 1)).displayAlignment, Qt::AlignRight | Qt::AlignVCenter);
}

// A screen that closes itself as soon as it is shown; it may unload itself.
class SelfClosing : public QDialog {
public:
    // Constructions are counted through the pointer so the test can tell a reused screen from a
    // newly created one.
    SelfClosing(QWidget* owner, bool unloadItself, int* created) : QDialog(owner), unloadItself_(unloadItself)
    {
        ++*created;
    }
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // The zero timer runs inside the dialog's own event loop, after it is shown. Unloading
        // comes before done(7), so the registry has already let go of the screen when show returns
        // 7.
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

    // A name that was never added gives nullopt, not a result code.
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
    // unloadSelf during show clears the registry's entry. The next show therefore creates the
    // screen again, making two constructions.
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
    // Worked example: sysPath "<tmp>/" with "0747" gives "<tmp>/0747/QV747/".
    help.setHelpFolder(HelpWindow::folderFor(sysPath, "0747"));
    EXPECT_EQ(help.helpFolder(), fs::path(sysPath + "0747/QV747/"));

    // This scripts the answer for the single box expected when the page is missing. The box names
    // the file "1020.html".
    messages.expect(std::nullopt);
    EXPECT_FALSE(help.showContext(1020));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("1020.html"), std::string::npos);

    // Both the folder ("qv747") and the file extension ("HTML") differ in case from the name that
    // is looked up, yet the page is found. No second box appears.
    fs::create_directories(root.path() / "0747" / "qv747");
    std::ofstream(root.path() / "0747" / "qv747" / "1020.HTML")
        << "<html><head><meta charset=\"utf-8\"></head><body><p>Identificación</p></body></html>";
    EXPECT_TRUE(help.showContext(1020));
    EXPECT_TRUE(help.isVisible());
    EXPECT_NE(help.browser()->toPlainText().indexOf(QString::fromUtf8("Identificación")), -1);
    EXPECT_EQ(messages.shown().size(), 1u);
}

// Counts the key presses that reach a window or any of its controls.
class KeysReaching : public QObject {
public:
    // The filter sits on the application, so it sees every event before it is delivered. That lets
    // it count presses aimed at the window or any of its descendants.
    explicit KeysReaching(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && (watched == window_ || window_->isAncestorOf(static_cast<QWidget*>(watched))))
            ++count;
        // Returning false lets every event go on to its target; the filter only counts.
        return false;
    }
    int count = 0;

private:
    QWidget* window_;
};

TEST(HelpWindowTest, HelpAskedForOnAModalScreenCanBeReadAndLeft)
{
    // Every screen is modal: the help it opens must not be blocked by it.
    TempDir root;
    fs::create_directories(root.path() / "0747" / "QV747");
    std::ofstream(root.path() / "0747" / "QV747" / "index.html") << "<html><body><p>Contenido</p></body></html>";
    ScriptedMessageService messages;
    QWidget mainWindow;
    mainWindow.show();
    HelpWindow help(messages, &mainWindow);
    help.setHelpFolder(HelpWindow::folderFor(root.path().string() + "/", "0747"));
    KeysReaching keys(&help);

    QDialog screen(&mainWindow);
    // An application-modal dialog blocks input to every other window unless the help is shown in a
    // way that escapes it.
    screen.setWindowModality(Qt::ApplicationModal);
    bool shownOverScreen = false;
    int keysWhileScreenUp = -1;
    bool screenStillUp = false;
    // The timer fires inside screen.exec(), while the modal screen is up. keyClick sends a press
    // and a release, and only the press is counted, so 1 means the key reached the help.
    QTimer::singleShot(0, &screen, [&] {
        shownOverScreen = help.showContents();
        QTest::keyClick(help.windowHandle(), Qt::Key_End);
        keysWhileScreenUp = keys.count;
        // Leaving the help gives the screen back.
        help.close();
        screenStillUp = screen.isVisible();
        // A second zero timer ends exec after the checks have run.
        QTimer::singleShot(0, &screen, [&] { screen.done(0); });
    });
    screen.exec();
    EXPECT_TRUE(shownOverScreen);
    EXPECT_EQ(keysWhileScreenUp, 1) << "the help window is blocked by the screen";
    EXPECT_TRUE(screenStillUp);

    // Asked for from the main window alone, the help stays beside it, not modal.
    ASSERT_TRUE(help.showContents());
    EXPECT_EQ(help.windowModality(), Qt::NonModal);
    QTest::keyClick(help.windowHandle(), Qt::Key_Home);
    EXPECT_EQ(keys.count, 2);
}

TEST(HelpWindowTest, AControlTakesTheContextOfItsNearestParentThatHasOne)
{
    QWidget screen;
    QWidget tab(&screen);
    QWidget box(&tab);
    // 0 means no context. contextFor walks from box up through tab to screen, and the nearest
    // nonzero value wins.
    EXPECT_EQ(HelpWindow::contextFor(&box), 0);
    HelpWindow::setHelpContextID(&screen, 1017);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1017);
    HelpWindow::setHelpContextID(&tab, 1024);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1024);
    // Setting 0 on tab removes its context, so the lookup falls back to screen's 1017.
    HelpWindow::setHelpContextID(&tab, 0);
    EXPECT_EQ(HelpWindow::contextFor(&box), 1017);
}

TEST(FormActivationTest, AScreenIsActivatedWhenShownAndOnComingBackFromAnotherScreen)
{
    QWidget form;
    int activations = 0;
    new FormActivation(&form, [&] { ++activations; });
    form.show();
    // Some platforms never activate windows. The test is then skipped rather than failed.
    if (!activate(&form)) GTEST_SKIP() << "the platform does not activate windows";
    EXPECT_EQ(activations, 1) << "shown";

    struct Step {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> other;
        int after;
    };
    ScriptedMessageService messages;
    const Step steps[] = {
        {"a message box", [&] { return std::make_unique<QMessageBox>(QMessageBox::Information, "Mensaje", "texto",
                                                                      QMessageBox::Ok, &form); }, 1},
        {"the help window", [&] { return std::make_unique<HelpWindow>(messages, &form); }, 1},
        {"a screen", [&] { return std::make_unique<QDialog>(&form); }, 2},
    };
    // Each other window is shown, activated and destroyed before the form is activated again.
    // Returning from a message box or from the help window leaves the count unchanged; only a
    // returning screen adds one (1, 1, then 2).
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        {
            std::unique_ptr<QWidget> other = step.other();
            other->show();
            ASSERT_TRUE(activate(other.get()));
        }
        ASSERT_TRUE(activate(&form));
        EXPECT_EQ(activations, step.after);
    }

    // A screen that shows a message box as it closes: still a return from the screen.
    {
        QDialog screen(&form);
        screen.show();
        ASSERT_TRUE(activate(&screen));
        QMessageBox box(QMessageBox::Information, "Mensaje", "texto", QMessageBox::Ok, &screen);
        box.show();
        // The last window active before the form is the box, not the screen, yet the return still
        // counts as coming back from a screen, giving 3.
        ASSERT_TRUE(activate(&box));
    }
    ASSERT_TRUE(activate(&form));
    EXPECT_EQ(activations, 3);

    // Hidden and shown again: activated again, whatever had the focus meanwhile.
    form.hide();
    {
        QMessageBox box(QMessageBox::Information, "Mensaje", "texto", QMessageBox::Ok);
        box.show();
        ASSERT_TRUE(activate(&box));
        form.show();
    }
    ASSERT_TRUE(activate(&form));
    EXPECT_EQ(activations, 4);
}

TEST(BarradeEstadoZELTest, PropertiesAreWrittenByName)
{
    BarradeEstadoZEL bar;
    // The values are written through Qt's property system by name, and then read back through the
    // typed accessors; esruc is an int.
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
    // At least one label's text must contain the document number, so the written values reach the
    // displayed bar and are not only stored.
    for (QLabel* label : bar.findChildren<QLabel*>())
        if (label->text().contains("20100066603")) shown = true;
    EXPECT_TRUE(shown);
}

} // namespace
