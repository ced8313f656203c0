#include "GridModel.h"

#include "FiguraLegible.h"
#include "LegacyNumber.h"
#include "Twips.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// The width of a cell that shows a value item whole (its picture and its text on one
// line), laid out by the view's style as its cells are.
int itemWidth(const QTableView* view, const GridValueItem& item, Qt::Alignment alignment)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.rect = QRect();
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.displayAlignment = alignment;
    option.decorationPosition = QStyleOptionViewItem::Left;
    if (!item.display.isEmpty() || item.picture.isNull()) {
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = item.display;
    }
    if (!item.picture.isNull()) {
        const int extent = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        const QSize size = view->iconSize().isValid() ? view->iconSize() : QSize(extent, extent);
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = item.picture;
        option.decorationSize = item.picture.actualSize(size);
    }
    const int grid = view->showGrid() ? 1 : 0;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width() + grid;
}

} // namespace

GridModel::GridModel(std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void GridModel::setRows(std::vector<GridRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void GridModel::setTextRows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<GridRow> converted;
    converted.reserve(rows.size());
    for (const auto& row : rows) converted.emplace_back(row.begin(), row.end());
    setRows(std::move(converted));
}

void GridModel::clear() { setRows({}); }

DbValue GridModel::value(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    const int source = columns_[column].source >= 0 ? columns_[column].source : column;
    const GridRow& values = rows_[row];
    if (source >= static_cast<int>(values.size())) return {};
    return values[source];
}

std::string GridModel::toText(const DbValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return LegacyNumber::CStr(*real);
    return {};
}

std::string GridModel::storedText(int row, int column) const { return toText(value(row, column)); }

const GridValueItem* GridModel::itemFor(int row, int column) const
{
    if (column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
    const auto& items = columns_[column].valueItems;
    if (items.empty()) return nullptr;
    const std::string stored = storedText(row, column);
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const GridValueItem& item) { return item.value == stored; });
    return found == items.end() ? nullptr : &*found;
}

const GridValueItem* GridModel::pictureAlone(int row, int column) const
{
    if (column < 0 || column >= static_cast<int>(columns_.size()) || !columns_[column].picturesOnly) return nullptr;
    const GridValueItem* item = itemFor(row, column);
    return item && !item->picture.isNull() ? item : nullptr;
}

QString GridModel::text(int row, int column) const
{
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    if (const GridValueItem* item = itemFor(row, column)) return item->display;
    const std::string stored = storedText(row, column);
    const std::string& pattern = columns_[column].numberFormat;
    if (pattern.empty() || stored.empty()) return QString::fromStdString(stored);
    return QString::fromStdString(LegacyNumber::Format(std::string_view(stored), pattern));
}

void GridModel::applyLayout(QTableView* view)
{
    if (!view) return;
    view->setModel(this);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab and Shift+Tab leave the grid as they leave any other control; within it the
    // arrows, Page Up/Down, Home and End move. So the row a person chose stays chosen while
    // the keyboard goes on to the buttons that act on it.
    view->setTabKeyNavigation(false);
    // A picture on the chosen row stands out from its highlight.
    if (!qobject_cast<FiguraLegible*>(view->itemDelegate())) view->setItemDelegate(new FiguraLegible(view));
    QHeaderView* header = view->horizontalHeader();
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
        const GridColumn& layout = columns_[column];
        view->setColumnHidden(column, layout.hidden);
        // A column the screen gives no width is as wide as what it shows (below, and its
        // rows as they come): a width of the view's own would push the columns after it past
        // the grid's edge for nothing.
        int width = layout.widthTwips > 0 ? Twips::toPixelsX(layout.widthTwips, view) : 0;
        // Never narrower than its caption in the header's font, its widest value or any of
        // its value items (the rows are not measured: a grid may hold a great many of them).
        if (!layout.hidden) {
            width = std::max(width, header->sectionSizeHint(column));
            if (!layout.widest.isEmpty())
                width = std::max(width, itemWidth(view, {{}, layout.widest, {}}, layout.alignment));
            for (const GridValueItem& item : layout.valueItems) {
                const bool alone = layout.picturesOnly && !item.picture.isNull();
                width = std::max(width, itemWidth(view, alone ? GridValueItem{item.value, {}, item.picture} : item,
                                                  layout.alignment));
            }
        }
        view->setColumnWidth(column, width);
    }
    // Display order: columns with a position go to it (ascending, the next free place
    // when it is taken), the others fill the remaining places in their own order.
    const int count = static_cast<int>(columns_.size());
    std::vector<int> placed(count, -1);
    std::vector<int> positioned;
    for (int column = 0; column < count; ++column)
        if (columns_[column].displayPosition >= 0) positioned.push_back(column);
    std::stable_sort(positioned.begin(), positioned.end(), [&](int a, int b) {
        return columns_[a].displayPosition < columns_[b].displayPosition;
    });
    // The first free place from `start`, wrapping round (there is always one left).
    auto freeFrom = [&](int start) {
        for (int step = 0; step < count; ++step)
            if (const int slot = (start + step) % count; placed[slot] < 0) return slot;
        return 0;
    };
    for (int column : positioned) placed[freeFrom(std::min(columns_[column].displayPosition, count - 1))] = column;
    for (int column = 0; column < count; ++column)
        if (columns_[column].displayPosition < 0) placed[freeFrom(0)] = column;
    for (int visual = 0; visual < count; ++visual) {
        const int current = header->visualIndex(placed[visual]);
        if (current != visual) header->moveSection(current, visual);
    }

    // New rows: the first one is current (once per view, however often the layout is applied).
    const char* const kFollows = "zelGridFirstRowCurrent";
    if (!view->property(kFollows).toBool()) {
        view->setProperty(kFollows, true);
        connect(this, &QAbstractItemModel::modelReset, view, [this, view] {
            if (view->model() != this) return;
            fitUnsizedColumns(view);
            if (!rows_.empty()) setCurrentRow(view, 0);
        });
    }
    fitUnsizedColumns(view);
    if (!rows_.empty() && currentRow(view) < 0) setCurrentRow(view, 0);
}

void GridModel::fitUnsizedColumns(QTableView* view) const
{
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column)
        if (columns_[column].widthTwips <= 0 && !view->isColumnHidden(column)) fitColumnToRows(view, column);
}

void GridModel::fitColumnToRows(QTableView* view, int column) const
{
    if (!view || column < 0 || column >= static_cast<int>(columns_.size())) return;
    // A register may hold a great many rows, and measuring a text whole is slow: each
    // text's width is first bounded by adding its characters' advances (a text is never
    // wider than that, but for rounding and kerning, which the spare covers), and only
    // the texts whose bound may pass the widest measured so far are measured whole, a
    // few at the most: past them (texts alike in width, as numbers are) the next bound,
    // which no text left can pass, stands for the widest.
    constexpr int kWholeMeasures = 64;
    const QFontMetrics metrics = view->fontMetrics();
    const QFontMetricsF advances(view->font());
    std::array<double, 256> latin1{};
    for (std::size_t c = 0; c < latin1.size(); ++c)
        latin1[c] = advances.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    const double spare = 2.0 + metrics.averageCharWidth();
    std::vector<std::pair<double, int>> bounds;
    bounds.reserve(rows_.size());
    for (int row = 0; row < rowCount(); ++row) {
        double bound = 0;
        if (pictureAlone(row, column)) continue; // measured with the column's items
        for (const QChar c : text(row, column))
            bound += c.unicode() < latin1.size() ? latin1[c.unicode()] : advances.horizontalAdvance(c);
        bounds.emplace_back(bound + spare, row);
    }
    std::sort(bounds.begin(), bounds.end(), std::greater<>());
    int widest = 0;
    int measured = 0;
    for (const auto& [bound, row] : bounds) {
        if (bound <= widest) break;
        if (++measured > kWholeMeasures) {
            widest = static_cast<int>(std::ceil(bound));
            break;
        }
        widest = std::max(widest, metrics.horizontalAdvance(text(row, column)));
    }
    // The style's margins once, a pixel spare for rounding.
    const int margins = itemWidth(view, {{}, QStringLiteral(" "), {}}, columns_[column].alignment) -
                        metrics.horizontalAdvance(QLatin1Char(' '));
    const int width = std::max(view->columnWidth(column), widest + margins + 1);
    if (width != view->columnWidth(column)) view->setColumnWidth(column, width);
}

int GridModel::currentRow(const QAbstractItemView* view) const
{
    if (!view || view->model() != this) return -1;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || current.row() >= static_cast<int>(rows_.size())) return -1;
    return current.row();
}

bool GridModel::setCurrentRow(QTableView* view, int row) const
{
    if (!view || view->model() != this) return false;
    if (row == -1) {
        view->setCurrentIndex(QModelIndex());
        view->clearSelection();
        return true;
    }
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    // The cell of the first column on show, so that the keyboard moves from there.
    const QHeaderView* header = view->horizontalHeader();
    int column = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical)) {
            column = logical;
            break;
        }
    }
    view->setCurrentIndex(index(row, column));
    return currentRow(view) == row;
}

DbValue GridModel::currentValue(const QAbstractItemView* view, int column) const
{
    const int row = currentRow(view);
    return row < 0 ? DbValue{} : value(row, column);
}

std::string GridModel::currentStoredText(const QAbstractItemView* view, int column) const
{
    return toText(currentValue(view, column));
}

QString GridModel::currentText(const QAbstractItemView* view, int column) const
{
    const int row = currentRow(view);
    return row < 0 ? QString() : text(row, column);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const GridValueItem* item = itemFor(row, column);
        if (item && !item->picture.isNull() && item->display.isEmpty()) return {};
        if (pictureAlone(row, column)) return {};
        return text(row, column);
    }
    case Qt::DecorationRole:
        if (const GridValueItem* item = itemFor(row, column); item && !item->picture.isNull()) return item->picture;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[column].alignment);
    case Qt::EditRole:
    case Qt::UserRole:
        return QString::fromStdString(storedText(row, column));
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return text(row, column);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return columns_[section].caption;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
