#include "ui/design/AdaptiveGridLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

using namespace Quorvel;

namespace {

// A cell of a fixed preferred height.
QWidget *cell(QWidget *parent, int height)
{
    auto *widget = new QWidget(parent);
    widget->setMinimumHeight(height);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return widget;
}

struct Grid {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    AdaptiveGridLayout *layout;
    QList<QWidget *> cells;

    Grid(int minimum, int maximum, int spacing, const QList<int> &heights)
        : layout(new AdaptiveGridLayout(minimum, maximum, spacing, host.get()))
    {
        for (int height : heights) {
            cells.append(cell(host.get(), height));
            layout->addWidget(cells.back());
        }
    }

    void place(int width) { layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width))); }
};

struct ColumnCase {
    int width;
    int columns;
    int cellWidth;
};

// The mode tiles' grid: 148 to 220 wide, 12 apart.
class ModeTileColumns : public testing::TestWithParam<ColumnCase> { };

TEST_P(ModeTileColumns, FitAsManyAsTheMinimumAllowsAndShareTheWidthUpToTheMaximum)
{
    const ColumnCase c = GetParam();
    AdaptiveGridLayout layout(148, 220, 12);
    EXPECT_EQ(layout.columnCount(c.width), c.columns);
    EXPECT_EQ(layout.cellWidth(c.width), c.cellWidth);
}

INSTANTIATE_TEST_SUITE_P(AdaptiveGrid, ModeTileColumns,
    testing::Values(ColumnCase { 100, 1, 148 }, // narrower than one cell: one cell, never squeezed
        ColumnCase { 148, 1, 148 }, ColumnCase { 307, 1, 220 }, // one short of two: capped at the maximum
        ColumnCase { 308, 2, 148 }, // exactly two cells and a gap
        ColumnCase { 500, 3, 158 }, // (500 − 24) / 3 = 158.67, whole pixels
        ColumnCase { 916, 5, 173 }, ColumnCase { 2000, 12, 155 }));

TEST(AdaptiveGrid, CellsLeadRowByRowAndRowsTakeTheirTallestCell)
{
    Grid grid(148, 220, 12, { 40, 60, 50, 30, 20 });
    // Three columns of 158 at 500.
    grid.place(500);
    const QList<QRect> expected { QRect(0, 0, 158, 40), QRect(170, 0, 158, 60), QRect(340, 0, 158, 50),
        QRect(0, 72, 158, 30), QRect(170, 72, 158, 20) };
    for (int at = 0; at < 5; ++at)
        EXPECT_EQ(grid.cells[at]->geometry(), expected[at]) << at;
    EXPECT_EQ(grid.layout->heightForWidth(500), 60 + 12 + 30);

    // Capped cells keep to the leading edge and leave the rest of the row empty.
    grid.place(300);
    EXPECT_EQ(grid.cells[1]->geometry(), QRect(0, 52, 220, 60));
}

TEST(AdaptiveGrid, HiddenCellsTakeNoPlaceAndTheHeightFollowsChanges)
{
    Grid grid(140, AdaptiveGridLayout::unbounded, 16, { 50, 50, 80 });
    grid.layout->setMaximumColumns(2);
    grid.host->show();
    EXPECT_EQ(grid.layout->heightForWidth(1000), 50 + 16 + 80);

    grid.cells[1]->hide();
    EXPECT_EQ(grid.layout->heightForWidth(1000), 80);
    grid.place(1000);
    EXPECT_EQ(grid.cells[2]->geometry(), QRect(508, 0, 492, 80));

    grid.cells[2]->setMinimumHeight(120);
    EXPECT_EQ(grid.layout->heightForWidth(1000), 120);
}

TEST(AdaptiveGrid, InsertedAndTakenCellsKeepTheirOrder)
{
    Grid grid(100, 100, 10, { 10, 10 });
    QWidget *first = cell(grid.host.get(), 10);
    grid.layout->insertWidget(0, first);
    grid.place(1000);
    EXPECT_EQ(first->geometry().x(), 0);
    EXPECT_EQ(grid.cells[1]->geometry().x(), 220);

    delete grid.layout->takeAt(grid.layout->indexOf(grid.cells[0]));
    grid.place(1000);
    EXPECT_EQ(grid.cells[1]->geometry().x(), 110);
}

TEST(AdaptiveGrid, AnEmptyGridTakesNoHeight)
{
    AdaptiveGridLayout layout(148, 220, 12);
    EXPECT_EQ(layout.heightForWidth(800), 0);
    EXPECT_EQ(layout.minimumSize().width(), 148);
}

} // namespace

// Four figures: side by side, two by two, or one above another, never three and one; and a cell
// never narrower than what its widget needs.
TEST(AdaptiveGrid, BalancedCellsDivideEvenlyAndNoCellIsNarrowerThanItsWidget)
{
    Grid grid(140, AdaptiveGridLayout::unbounded, 16, { 40, 40, 40, 40 });
    grid.layout->setMaximumColumns(4);
    EXPECT_EQ(grid.layout->columnCount(700), 4);
    grid.cells[2]->setMinimumWidth(180); // a figure that needs more room
    EXPECT_EQ(grid.layout->columnCount(700), 3) << "(700 + 16) / (180 + 16)";
    EXPECT_EQ(grid.layout->cellWidth(150), 180) << "one column, not squeezed";
    grid.layout->setBalanced(true);
    EXPECT_EQ(grid.layout->columnCount(700), 2);
    EXPECT_EQ(grid.layout->columnCount(900), 4);
    grid.place(700);
    EXPECT_EQ(grid.cells[3]->geometry(), QRect(358, 56, 342, 40));
    EXPECT_EQ(grid.layout->minimumSize().width(), 180);
}

// A cell that does not grow keeps the height it needs at the cell's width, not the height its size
// hint gives for another width.
TEST(AdaptiveGrid, ACellThatDoesNotGrowTakesItsHeightForTheCellsWidth)
{
    // Text that flows: as tall as 12,000 divided by its width; at its hinted width of 100, 120.
    struct Flowing : QWidget {
        using QWidget::QWidget;
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int width) const override { return 12000 / width; }
        QSize sizeHint() const override { return QSize(100, 120); }
        QSize minimumSizeHint() const override { return QSize(50, 0); }
    };
    Grid grid(600, AdaptiveGridLayout::unbounded, 10, { 200 });
    auto *text = new Flowing(grid.host.get());
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    grid.layout->addWidget(text);
    grid.place(1210);
    EXPECT_EQ(text->geometry(), QRect(610, 0, 600, 20));
}
