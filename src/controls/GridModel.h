#pragma once

#include "Database.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <string>
#include <vector>

class QAbstractItemView;
class QTableView;

// One row of a grid as the core hands it over: the values of the query's columns in
// their order.
using GridRow = std::vector<DbValue>;

// A translation of a stored value into what the grid shows (a text, a picture or both).
struct GridValueItem {
    std::string value;  // the cell's text as stored
    QString display;    // the text shown in its place
    QIcon picture;      // shown when not null (the text is then shown only when not empty)
};

// The layout of one grid column.
struct GridColumn {
    QString caption;
    int source = -1;        // index of the row value the column shows; -1: the column's own index
    bool hidden = false;
    int widthTwips = 0;     // 0 leaves the view's default width
    QString widest;         // a text as wide as the column's widest value ("00/00/0000"), when known
    std::vector<GridValueItem> valueItems;
    bool picturesOnly = false; // a value item with a picture shows it alone, its text as the cell's tip
    std::string numberFormat; // legacy Format pattern ("###,###,###,##0.00"); empty: shown as stored
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int displayPosition = -1; // place (visual index) in the view; -1: the first free place in column order
};

// The read-only table model of the grids: rows from the core, shown with the screen's
// column layout (captions, hidden columns, widths, value translations, number formats,
// display order). Cells are read back by column index, as shown or as stored, of any
// row or of the current row of a view.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(std::vector<GridColumn> columns, QObject* parent = nullptr);

    const std::vector<GridColumn>& layout() const { return columns_; }

    void setRows(std::vector<GridRow> rows);
    // Widens a column of the view, never narrowing it, until each of its rows' values
    // shows whole on one line.
    void fitColumnToRows(QTableView* view, int column) const;
    // Rows of plain texts.
    void setTextRows(const std::vector<std::vector<std::string>>& rows);
    void clear();
    const std::vector<GridRow>& rows() const { return rows_; }
    bool isEmpty() const { return rows_.empty(); }

    // The value under a cell as stored (NULL when the row lacks it).
    DbValue value(int row, int column) const;
    // The stored value as text ("" for NULL).
    std::string storedText(int row, int column) const;
    // The text of the cell (translation and number format applied), also where it is
    // only the cell's tip.
    QString text(int row, int column) const;

    // Applies the layout to a view: read-only whole-row selection that Tab leaves, hidden columns,
    // widths (twips; a column on show is never narrower than its caption, its widest
    // value or any of its value items, and one without a width of its own is as wide as
    // that and its rows) and the display order of the columns. From then on, whenever
    // the rows are set, the columns without a width widen to their rows and, when there
    // are any, the view's first row is current, as a refreshed data source stands on its
    // first record.
    void applyLayout(QTableView* view);

    // The current row of a view of this model (-1: none, or another model's view).
    int currentRow(const QAbstractItemView* view) const;
    // Makes a row current (and selected) in the view; -1 leaves no current row, a row
    // out of range leaves the view as it is. Answers whether the row is now current.
    bool setCurrentRow(QTableView* view, int row) const;
    // A cell of the view's current row by column index: as stored, and as shown
    // (NULL and "" when there is no current row).
    DbValue currentValue(const QAbstractItemView* view, int column) const;
    std::string currentStoredText(const QAbstractItemView* view, int column) const;
    QString currentText(const QAbstractItemView* view, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Text of a stored value as the grid has it before any translation.
    static std::string toText(const DbValue& value);

private:
    void fitUnsizedColumns(QTableView* view) const;
    // The item of a cell whose picture shows without its text (nullptr for other cells).
    const GridValueItem* pictureAlone(int row, int column) const;
    const GridValueItem* itemFor(int row, int column) const;

    std::vector<GridColumn> columns_;
    std::vector<GridRow> rows_;
};
