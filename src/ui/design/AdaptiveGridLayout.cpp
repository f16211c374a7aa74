/*
 * Lays out visible items in equal-width columns whose number follows from the available width.
 * columnCount and cellWidth settle the horizontal split, and arrange walks the rows with it,
 * either only measuring or also placing. heightForWidth, minimumSize and sizeHint all reach the
 * measuring pass through a one-entry cache, which invalidate clears. Anything that changes the
 * items or the settings must therefore call invalidate.
 */
#include "ui/design/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace Quorvel {

// The maximum's initialiser reads the minimum, so m_minimumCellWidth must stay declared before
// m_maximumCellWidth.
AdaptiveGridLayout::AdaptiveGridLayout(int minimumCellWidth, int maximumCellWidth, int spacing, QWidget *parent)
    : QLayout(parent)
    , m_minimumCellWidth(std::max(1, minimumCellWidth))
    , m_maximumCellWidth(std::max(m_minimumCellWidth, maximumCellWidth))
    , m_spacing(std::max(0, spacing))
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items, not the widgets inside them; deleting a QWidgetItem leaves its
    // widget alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AdaptiveGridLayout::setCellWidths(int minimum, int maximum)
{
    // The minimum is settled first because the maximum is raised to it: (200, 150) gives 200 for
    // both.
    m_minimumCellWidth = std::max(1, minimum);
    m_maximumCellWidth = std::max(m_minimumCellWidth, maximum);
    invalidate();
}

void AdaptiveGridLayout::setMaximumColumns(int columns)
{
    // At least one column, since columnCount uses this as the upper bound of a clamp that starts
    // at 1 and cellWidth divides by the result.
    m_maximumColumns = std::max(1, columns);
    invalidate();
}

void AdaptiveGridLayout::setBalanced(bool balanced)
{
    m_balanced = balanced;
    invalidate();
}

void AdaptiveGridLayout::setSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    invalidate();
}

void AdaptiveGridLayout::insertWidget(int index, QWidget *widget)
{
    // Gives the widget to the layout's parent and takes it out of any layout it was in; creating
    // the item alone would not do that.
    addChildWidget(widget);
    // An index out of range goes to the nearest end, so -1 inserts at the front rather than
    // appending.
    m_items.insert(std::clamp<qsizetype>(index, 0, m_items.size()), new QWidgetItem(widget));
    invalidate();
}

int AdaptiveGridLayout::leastCellWidth() const
{
    int least = m_minimumCellWidth;
    for (const QLayoutItem *item : visibleItems())
        least = std::max(least, item->minimumSize().width());
    return least;
}

int AdaptiveGridLayout::columnCount(int width) const
{
    // n cells need n·minimum + (n − 1)·spacing.
    const qint64 fitting = (qint64(width) + m_spacing) / (qint64(leastCellWidth()) + m_spacing);
    int columns = int(std::clamp<qint64>(fitting, 1, m_maximumColumns));
    if (m_balanced) {
        const qsizetype cells = visibleItems().size();
        // Steps down to a divisor of the cell count: 4 cells with room for 3 columns get 2, and 5
        // cells get 1. With no cells the remainder is 0 and the count stays.
        while (columns > 1 && cells % columns != 0)
            --columns;
    }
    return columns;
}

int AdaptiveGridLayout::cellWidth(int width) const
{
    const int columns = columnCount(width);
    const int least = leastCellWidth();
    // The gaps come off before sharing: 500 wide with 3 columns and spacing 10 leaves 480, so 160
    // each. The division rounds down, and any remainder stays at the trailing edge.
    const qint64 shared = (qint64(width) - qint64(columns - 1) * m_spacing) / columns;
    // The upper bound is lifted to the least width because a widget's minimum may exceed the
    // configured maximum, and std::clamp needs ordered bounds.
    return int(std::clamp<qint64>(shared, least, std::max(least, m_maximumCellWidth)));
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership passes to the caller, who must delete the item.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> AdaptiveGridLayout::visibleItems() const
{
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items) {
        // Indexes into this list differ from those of itemAt and takeAt, which also count hidden
        // items.
        if (!item->isEmpty())
            visible.append(item);
    }
    return visible;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    // The cached width includes the margins, whereas arrange gets the cells' area without them.
    if (width != m_cachedWidth) {
        const QMargins margins = contentsMargins();
        m_cachedHeight = arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top()
            + margins.bottom();
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Wide enough for a single column, so the height is that of all visible cells stacked.
    const int width = leastCellWidth() + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // As wide as the cells want side by side, up to the column limit; the height then follows the width.
    const QList<QLayoutItem *> visible = visibleItems();
    // The hint asks for at most four columns even when more are allowed: six cells of 120 with
    // spacing 10 ask for 510. A wider rectangle can still get more.
    const qint64 columns = std::clamp<qint64>(visible.size(), 1, std::min(m_maximumColumns, 4));
    const QMargins margins = contentsMargins();
    const int width = int(columns * leastCellWidth() + (columns - 1) * m_spacing) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

void AdaptiveGridLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> visible = visibleItems();
    if (visible.isEmpty())
        return 0;
    const int columns = columnCount(rect.width());
    const int width = cellWidth(rect.width());
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int y = rect.y();
    for (qsizetype rowStart = 0; rowStart < visible.size(); rowStart += columns) {
        const qsizetype rowEnd = std::min<qsizetype>(rowStart + columns, visible.size());
        int rowHeight = 0;
        for (qsizetype at = rowStart; at < rowEnd; ++at) {
            QLayoutItem *item = visible[at];
            // Heights are measured at the final cell width, so wrapped text counts with the lines
            // it will really have.
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, std::max(height, item->minimumSize().height()));
        }
        if (apply) {
            for (qsizetype at = rowStart; at < rowEnd; ++at) {
                const int column = int(at - rowStart);
                const int offset = column * (width + m_spacing);
                // QRect::right() is one less than the true edge, hence the + 1: in a 500-wide area
                // at x 0, cells of 160 with spacing 10 start at 340, then 170, then 0.
                const int x = rightToLeft ? rect.right() + 1 - offset - width : rect.x() + offset;
                // Cells that can grow fill the row; the others keep to its top at their own height
                // for the width (a maximum taken from the size hint may be that of another width).
                QLayoutItem *item = visible[at];
                int height = std::min(rowHeight, item->maximumSize().height());
                if (height < rowHeight && item->hasHeightForWidth())
                    height = std::max(item->heightForWidth(width), item->minimumSize().height());
                item->setGeometry(QRect(x, y, width, height));
            }
        }
        // Spacing goes only between rows, so the returned height has no trailing gap.
        y += rowHeight + (rowEnd < visible.size() ? m_spacing : 0);
    }
    return y - rect.y();
}

} // namespace Quorvel
