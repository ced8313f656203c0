#pragma once

#include "GridModel.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

// A grid's caption shows whole in every column on show: the section holds the caption
// in the bold face the header takes while a row is selected, inside the style's margins.
inline void everyHeaderShowsWhole(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), fm.horizontalAdvance(caption) + margins)
            << grid->objectName().toStdString() << ": " << caption.toStdString();
    }
}

// The width the view's own delegate asks for a cell, its text on one line.
inline int oneLineWidth(const QTableView* grid, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.rect = QRect();
    option.widget = grid;
    option.font = grid->font();
    option.fontMetrics = grid->fontMetrics();
    const int extent = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    option.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(extent, extent);
    return grid->itemDelegate()->sizeHint(option, index).width();
}

// Every cell of the columns on show that `checked` takes shows whole on one line.
template <typename Checked>
void everyCellShowsWhole(const QTableView* grid, Checked checked)
{
    auto* model = qobject_cast<const GridModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || !checked(model->layout()[static_cast<std::size_t>(c)], c)) continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            EXPECT_LE(oneLineWidth(grid, index), grid->visualRect(index).width())
                << grid->objectName().toStdString() << ": " << model->text(r, c).toStdString();
        }
    }
}

// Every cell of a column that shows its values translated (a picture, a word) shows whole.
inline void everyTranslatedCellShowsWhole(const QTableView* grid)
{
    everyCellShowsWhole(grid, [](const GridColumn& column, int) { return !column.valueItems.empty(); });
}
