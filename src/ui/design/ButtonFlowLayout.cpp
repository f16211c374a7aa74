/*
 * Wraps items into lines for a given width. One routine both measures and places, so the height
 * reported for a width and the geometry applied later follow the same arithmetic.
 */
#include "ui/design/ButtonFlowLayout.h"

#include <QWidget>

namespace Quorvel {

QSize ButtonFlowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    return QSize(width, height);
}

QSize ButtonFlowLayout::minimumSize() const
{
    // One item a line: as wide as the widest.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void ButtonFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int ButtonFlowLayout::place(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // The + 1 is there because right() is x + width - 1: in a rect 100 wide, items of 60 and
        // 32 with a gap of 8 end at exactly 100 and share the line. The first item of a line stays
        // there however wide it is.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_gap;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace Quorvel
