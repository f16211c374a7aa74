/*
 * Measures and places a row of parts that breaks into several lines when its width runs short.
 * Both jobs go through arrange: heightForWidth runs it without applying, setGeometry runs it with
 * apply set, so the height promised and the places given come from the same steps. The two size
 * methods first work out a width, then ask heightForWidth for the height that goes with it.
 * Trailing parts are picked out afresh from the item list on each pass.
 */
#include "ui/design/WrappingRowLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace Quorvel {

namespace {

// How tall an item is at a width: what its height for that width asks, never below its minimum.
int heightAt(const QLayoutItem *item, int width)
{
    const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(wanted, item->minimumSize().height());
}

} // namespace

void WrappingRowLayout::setLeadingWidget(QWidget *widget)
{
    addChildWidget(widget);
    m_leading = new QWidgetItem(widget);
    // At the front of the list, so that the leading part keeps the first index even when trailing
    // parts were added before it.
    m_items.prepend(m_leading);
    invalidate();
}

void WrappingRowLayout::addTrailingWidget(QWidget *widget)
{
    addWidget(widget);
}

void WrappingRowLayout::forget(QLayoutItem *item)
{
    // The pointer is a second reference to an item of the list: cleared here, it makes the layout
    // go on as a row without a leading part.
    if (item == m_leading)
        m_leading = nullptr;
}

QList<QLayoutItem *> WrappingRowLayout::shownTrailing() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        // An item whose widget is hidden counts as empty, so it takes neither width nor a gap.
        if (item != m_leading && !item->isEmpty())
            shown.append(item);
    }
    return shown;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize WrappingRowLayout::sizeHint() const
{
    int width = m_leading && !m_leading->isEmpty() ? m_leading->sizeHint().width() : 0;
    // A gap goes only before a part that has width to its left: 100, 40 and 30 with a gap of 8
    // make 100 + 48 + 38 = 186.
    for (const QLayoutItem *item : shownTrailing())
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize WrappingRowLayout::minimumSize() const
{
    // As narrow as the widest part: the leading one at its minimum, a trailing one at its size.
    int width = m_leading && !m_leading->isEmpty() ? m_leading->minimumSize().width() : 0;
    for (const QLayoutItem *item : shownTrailing())
        width = std::max(width, item->sizeHint().width());
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> trailing = shownTrailing();
    const bool hasLeading = m_leading && !m_leading->isEmpty();
    int trailingWidth = 0;
    for (const QLayoutItem *item : trailing)
        trailingWidth += (trailingWidth > 0 ? m_gap : 0) + item->sizeHint().width();
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const auto place = [&](QLayoutItem *item, QRect box) {
        if (!apply)
            return;
        // Mirrors the box within rect: across pixels 0 to 99, a box at 70 to 99 moves to 0 to 29.
        if (rightToLeft)
            box.moveLeft(rect.left() + rect.right() - box.right());
        item->setGeometry(box);
    };
    // The trailing parts from start on one line ending at the trailing edge, centred on its height.
    const auto placeLine = [&](const QList<QLayoutItem *> &line, int y, int height) {
        int width = 0;
        for (const QLayoutItem *item : line)
            width += (width > 0 ? m_gap : 0) + std::min(item->sizeHint().width(), rect.width());
        int x = rect.right() + 1 - width;
        for (QLayoutItem *item : line) {
            const int itemWidth = std::min(item->sizeHint().width(), rect.width());
            const int itemHeight = item->sizeHint().height();
            place(item, QRect(x, y + (height - itemHeight) / 2, itemWidth, itemHeight));
            x += itemWidth + m_gap;
        }
    };

    // Tested against the leading part's minimum, not its hint, so it shrinks before the row
    // breaks. With a minimum of 60, a gap of 8 and 78 of trailing parts, 146 still fits and 145
    // does not. Without a leading part this is true even if the trailing parts wrap.
    const bool oneLine
        = !hasLeading || trailing.isEmpty() || m_leading->minimumSize().width() + m_gap + trailingWidth <= rect.width();
    // Measuring at some other width must not change what isOneLine reports about the placed row.
    if (apply)
        m_oneLine = oneLine;
    int y = rect.y();
    if (hasLeading && oneLine) {
        const int leadingWidth = rect.width() - (trailing.isEmpty() ? 0 : trailingWidth + m_gap);
        int height = heightAt(m_leading, leadingWidth);
        for (const QLayoutItem *item : trailing)
            height = std::max(height, item->sizeHint().height());
        const int leadingHeight = heightAt(m_leading, leadingWidth);
        place(m_leading, QRect(rect.x(), y + (height - leadingHeight) / 2, leadingWidth, leadingHeight));
        placeLine(trailing, y, height);
        return height;
    }
    if (hasLeading) {
        const int height = heightAt(m_leading, rect.width());
        place(m_leading, QRect(rect.x(), y, rect.width(), height));
        y += height + m_gap;
    }
    // As many trailing parts to a line as fit.
    QList<QLayoutItem *> line;
    int lineWidth = 0;
    int lineHeight = 0;
    for (QLayoutItem *item : trailing) {
        const int width = item->sizeHint().width();
        // The first part of a line is taken whatever its width, and placeLine narrows it to rect
        // if need be. In a width of 100 with a gap of 8, parts of 40, 50 and 30 give a line of 98,
        // then one of 30.
        if (!line.isEmpty() && lineWidth + m_gap + width > rect.width()) {
            placeLine(line, y, lineHeight);
            y += lineHeight + m_gap;
            line.clear();
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : m_gap) + width;
        lineHeight = std::max(lineHeight, item->sizeHint().height());
        line.append(item);
    }
    // The loop places a line only when the next part does not fit, so the last line is still
    // waiting here.
    if (!line.isEmpty()) {
        placeLine(line, y, lineHeight);
        y += lineHeight;
    } else if (hasLeading) {
        y -= m_gap;
    }
    return y - rect.y();
}

} // namespace Quorvel
