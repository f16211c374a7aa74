/*
 * Breaks the toolbar's items into lines. arrange does the measuring for heightForWidth and the
 * placing for setGeometry in one walk, so the height asked for and the height used follow the same
 * breaks.
 */
#include "ui/screens/session/ToolbarFlowLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace Quorvel {

void ToolbarFlowLayout::addTrailingWidget(QWidget *widget)
{
    addWidget(widget);
    // The item just added is the last in the list. A second call moves the mark to the newer item.
    m_trailing = m_items.last();
}

void ToolbarFlowLayout::forget(QLayoutItem *item)
{
    if (item == m_trailing)
        m_trailing = nullptr;
}

QSize ToolbarFlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        const QSize size = item->sizeHint();
        width += size.width() + (width ? m_gap : 0);
        height = std::max(height, size.height());
    }
    return QSize(width, height);
}

QSize ToolbarFlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void ToolbarFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height used and moves items only if place is set. With width 100, gap 8 and three
// items of 40 by 20, the third would end at 136, so it starts a line at y 28 and the height is 48.
int ToolbarFlowLayout::arrange(const QRect &rect, bool place) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    QList<std::pair<QLayoutItem *, QRect>> line;
    const auto finishLine = [&] {
        for (auto &[item, box] : line) {
            // Items of one line share its centre.
            box.moveTop(y + (lineHeight - box.height()) / 2);
            if (item == m_trailing)
                box.moveRight(rect.right());
            if (place)
                item->setGeometry(box);
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // The first item of a line stays there even if it is too wide. QRect::right() is one less
        // than the real edge, hence the 1.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            finishLine();
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        line.append({ item, QRect(QPoint(x, y), size) });
        x += size.width() + m_gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    finishLine();
    return y + lineHeight - rect.y();
}

} // namespace Quorvel
