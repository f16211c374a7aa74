/*
 * Works out which rows of a list can stay put, which are in use and which are in view. RowWindow
 * divides the visible band by the pitch to get a range of indices, and emits moved() when that
 * range should be asked for again. It finds its scroll area only in visibleBand() and reveal(), so
 * scrolling is not heard before one of them has run.
 */
#include "ui/screens/common/KeyedRows.h"

#include "ui/shell/ReadingOrder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace Quorvel {

QList<qsizetype> longestAscendingRun(const QList<qsizetype> &values)
{
    // Patience sorting: tails[length - 1] is the position ending the best run of that length so
    // far, previous[] walks each run back.
    QList<qsizetype> tails;
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype at = 0; at < values.size(); ++at) {
        if (values[at] < 0)
            continue;
        // For 0, 3, 1, 2 the 1 replaces the 3 as the end of a run of two, and the 2 extends it:
        // positions 0, 2, 3 stay and only position 1 moves. An equal value replaces too, so runs
        // ascend strictly.
        const auto place = std::lower_bound(tails.begin(), tails.end(), values[at],
            [&](qsizetype tail, qsizetype value) { return values[tail] < value; });
        if (place != tails.begin())
            previous[at] = *(place - 1);
        if (place == tails.end())
            tails.append(at);
        else
            *place = at;
    }
    QList<qsizetype> run(tails.size());
    qsizetype at = tails.isEmpty() ? -1 : tails.back();
    // tails alone need not be a run: 1, 2, 0 leaves it as positions 2, 1, while the walk back
    // gives 0, 1.
    for (qsizetype length = tails.size(); length > 0; --length) {
        run[length - 1] = at;
        at = previous[at];
    }
    return run;
}

bool isRowHeld(const QWidget *row)
{
    // The window's focus widget stays set while another window is active, so the row stays held
    // then. Focus on the row itself does not count, only on something inside it.
    const QWidget *focus = row->window()->focusWidget();
    if (focus && row->isAncestorOf(focus))
        return true;
    const QList<QMenu *> menus = row->findChildren<QMenu *>();
    return std::any_of(menus.cbegin(), menus.cend(), [](const QMenu *menu) { return menu->isVisible(); });
}

QList<QWidget *> rowTabStops(QWidget *row)
{
    QList<QWidget *> stops = tabStopsInReadingOrder(row);
    stops.removeIf([](const QWidget *stop) { return !takesTabFocus(stop); });
    return stops;
}

RowWindow::RowWindow(QWidget *list)
    : QObject(list)
    , m_list(list)
{
    list->installEventFilter(this);
}

QRect RowWindow::visibleBand(int room)
{
    findScrollArea();
    const QRect rows(0, 0, m_list->width(), room);
    if (m_viewport && m_viewport->isAncestorOf(m_list))
        return QRect(m_list->mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rows);
    return rows;
}

RowRange RowWindow::range(qsizetype count, int room)
{
    if (count == 0)
        return {};
    const QRect band = visibleBand(room);
    if (!band.isEmpty()) {
        // With a pitch of 40 and a band from 400 to 799, rows 10 to 19 are in view and the range
        // is 4 to 25, cut to the keys there are.
        return { std::max<qsizetype>(0, band.top() / m_pitch - overscan),
            std::min<qsizetype>(count - 1, band.bottom() / m_pitch + overscan) };
    }
    // A list that has a height but is scrolled out of view falls through to the empty range
    // instead.
    if (m_list->height() == 0)
        return { 0, std::min(count, firstScreen) - 1 };
    return {};
}

void RowWindow::reveal(qsizetype index)
{
    findScrollArea();
    auto *area = qobject_cast<QScrollArea *>(m_area.data());
    if (!area || !area->widget() || !area->widget()->isAncestorOf(m_list))
        return;
    const int rowHeight = m_pitch;
    const QPoint centre = m_list->mapTo(area->widget(), QPoint(0, int(index) * m_pitch + rowHeight / 2));
    area->ensureVisible(centre.x(), centre.y(), 0, rowHeight / 2 + 1);
}

void RowWindow::findScrollArea()
{
    // Once found, the area stays while the list is in it: no ancestor is looked at again, which
    // also keeps the search away from a page that is being taken down.
    if (m_viewport && m_viewport->isAncestorOf(m_list))
        return;
    QAbstractScrollArea *found = nullptr;
    for (QWidget *ancestor = m_list->parentWidget(); ancestor && !found; ancestor = ancestor->parentWidget())
        found = qobject_cast<QAbstractScrollArea *>(ancestor);
    if (found == m_area)
        return;
    // Without this a list moved to another area would still emit moved() when the old one scrolls.
    if (m_area)
        m_area->verticalScrollBar()->disconnect(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_area = found;
    m_viewport = found ? found->viewport() : nullptr;
    if (found) {
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowWindow::moved);
        m_viewport->installEventFilter(this);
    }
}

bool RowWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_viewport && type == QEvent::Resize)
        || (watched == m_list && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show)))
        emit moved();
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
