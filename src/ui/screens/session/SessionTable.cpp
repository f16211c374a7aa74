#include "ui/screens/session/SessionTable.h"

#include "ui/design/Theme.h"
#include "ui/screens/session/SessionTabRow.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int dividerIndent = 60;

} // namespace

SessionTable::SessionTable(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every row is one line of title and one of address beside controls of fixed size: one row
    // measured gives the height of all.
    SessionTabRow *first = takeRow();
    first->setTab(BrowserTab {});
    m_rowHeight = std::max(SessionTabRow::minimumRowHeight, first->sizeHint().height());
    m_spare.append(first);
}

void SessionTable::setTabs(const QList<BrowserTab> &tabs)
{
    const qsizetype before = m_tabs.size();
    m_tabs = tabs;
    m_slots.clear();
    m_slots.reserve(tabs.size());
    m_indexOf.clear();
    m_indexOf.reserve(tabs.size());
    QHash<QUuid, int> occurrences;
    for (qsizetype at = 0; at < tabs.size(); ++at) {
        // A foreign library may hold one id twice: each occurrence has a row of its own.
        const Slot slot { tabs[at].id, occurrences[tabs[at].id]++ };
        m_slots.append(slot);
        m_indexOf.insert(slot, at);
    }
    if (tabs.size() != before)
        updateGeometry();
    placeRows();
    update();
}

QList<SessionTabRow *> SessionTable::rows() const
{
    QList<std::pair<qsizetype, SessionTabRow *>> ordered;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it)
        ordered.append({ m_indexOf.value(it.key()), it.value() });
    std::sort(ordered.begin(), ordered.end());
    QList<SessionTabRow *> result;
    for (const auto &[index, row] : ordered)
        result.append(row);
    return result;
}

SessionTabRow *SessionTable::revealRow(qsizetype index)
{
    if (index < 0 || index >= m_tabs.size())
        return nullptr;
    findScrollArea();
    if (auto *area = qobject_cast<QScrollArea *>(m_area.data()); area && area->widget()->isAncestorOf(this)) {
        const QPoint centre = mapTo(area->widget(), QPoint(0, int(index) * pitch() + m_rowHeight / 2));
        area->ensureVisible(centre.x(), centre.y(), 0, m_rowHeight / 2 + 1);
    }
    placeRows();
    SessionTabRow *row = m_live.value(m_slots[index]);
    if (!row) {
        // No scroll area to bring it into view (the table stands alone): it is made where it is.
        row = takeRow();
        m_live.insert(m_slots[index], row);
        row->setTab(m_tabs[index]);
        row->setGeometry(0, int(index) * pitch(), width(), m_rowHeight);
        row->show();
    }
    return row;
}

SessionTabRow *SessionTable::rowFor(const QUuid &tabID) const
{
    return m_live.value(Slot { tabID, 0 });
}

QSize SessionTable::sizeHint() const
{
    const int height = m_tabs.isEmpty() ? 0 : int(m_tabs.size()) * pitch() - 1;
    return QSize(0, height);
}

QSize SessionTable::minimumSizeHint() const
{
    return sizeHint();
}

bool SessionTable::isHeld(SessionTabRow *row) const
{
    const QWidget *focus = window()->focusWidget();
    return row->isMenuOpen() || (focus && row->isAncestorOf(focus));
}

SessionTabRow *SessionTable::takeRow()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto *row = new SessionTabRow(m_store, this);
    row->hide();
    return row;
}

SessionTabRow *SessionTable::rowHolding(const QWidget *widget) const
{
    for (SessionTabRow *row : m_live) {
        if (widget && row->isAncestorOf(widget))
            return row;
    }
    return nullptr;
}

QRect SessionTable::visibleBand() const
{
    if (m_viewport && m_viewport->isAncestorOf(this))
        return QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rect());
    return rect();
}

void SessionTable::placeRows()
{
    findScrollArea();
    qsizetype first = 0;
    qsizetype last = -1;
    const QRect band = visibleBand();
    if (!m_tabs.isEmpty() && !band.isEmpty()) {
        first = std::max<qsizetype>(0, band.top() / pitch() - overscan);
        last = std::min<qsizetype>(m_tabs.size() - 1, band.bottom() / pitch() + overscan);
    } else if (!m_tabs.isEmpty() && height() == 0) {
        // Not laid out yet: the rows of a first screen, so that the first paint has them.
        last = std::min<qsizetype>(m_tabs.size() - 1, 16);
    }

    // Rows whose tab left the view go back to the spare ones, unless they hold the keyboard or an
    // open menu: those stay where their tab is, or go for good once a menu of a tab that left closes.
    for (auto it = m_live.begin(); it != m_live.end();) {
        const qsizetype index = m_indexOf.value(it.key(), -1);
        SessionTabRow *row = it.value();
        if (index >= first && index <= last) {
            ++it;
            continue;
        }
        if (index >= 0 && isHeld(row)) {
            ++it;
            continue;
        }
        row->hide();
        row->setGraphicsEffect(nullptr);
        if (row->isMenuOpen()) {
            QMenu *menu = row->roleMenu()->isVisible() ? row->roleMenu() : row->moreMenu();
            connect(menu, &QMenu::aboutToHide, row, &QObject::deleteLater);
        } else {
            m_spare.append(row);
        }
        it = m_live.erase(it);
    }
    for (qsizetype index = first; index <= last; ++index) {
        if (m_live.contains(m_slots[index]))
            continue;
        m_live.insert(m_slots[index], takeRow());
    }
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        const qsizetype index = m_indexOf.value(it.key());
        SessionTabRow *row = it.value();
        const QRect place(0, int(index) * pitch(), width(), m_rowHeight);
        if (row->geometry() != place)
            row->setGeometry(place);
        row->setTab(m_tabs[index]);
        if (row->isHidden())
            row->show();
    }
}

void SessionTable::findScrollArea()
{
    // Once found, the area stays while the table is in it: no ancestor is looked at again, which
    // also keeps the search away from a page that is being taken down.
    if (m_viewport && m_viewport->isAncestorOf(this))
        return;
    QAbstractScrollArea *found = nullptr;
    for (QWidget *ancestor = parentWidget(); ancestor && !found; ancestor = ancestor->parentWidget())
        found = qobject_cast<QAbstractScrollArea *>(ancestor);
    if (found == m_area)
        return;
    if (m_area)
        m_area->verticalScrollBar()->disconnect(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_area = found;
    m_viewport = found ? found->viewport() : nullptr;
    if (found) {
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &SessionTable::placeRows);
        m_viewport->installEventFilter(this);
    }
}

bool SessionTable::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

bool SessionTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void SessionTable::paintEvent(QPaintEvent *event)
{
    if (m_tabs.size() < 2)
        return;
    QPainter painter(this);
    const QColor line = Theme::paletteFor(this).borderPrimary;
    const int start = layoutDirection() == Qt::RightToLeft ? 0 : dividerIndent;
    const qsizetype first = std::max(0, event->rect().top() / pitch() - 1);
    const qsizetype last = std::min<qsizetype>(m_tabs.size() - 2, event->rect().bottom() / pitch());
    for (qsizetype index = first; index <= last; ++index)
        painter.fillRect(QRect(start, int(index) * pitch() + m_rowHeight, width() - dividerIndent, 1), line);
}

void SessionTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void SessionTable::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeRows();
}

void SessionTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeRows();
}

bool SessionTable::focusNextPrevChild(bool next)
{
    // From a row's last control Tab goes on to the next row, made if it was not; Shift+Tab from a
    // first control to the row before.
    QWidget *focus = window()->focusWidget();
    if (SessionTabRow *row = rowHolding(focus)) {
        const QList<QWidget *> controls = row->controls();
        const qsizetype index = m_indexOf.value(m_live.key(row), -1);
        const qsizetype target = index + (next ? 1 : -1);
        if (focus == (next ? controls.back() : controls.front()) && index >= 0 && target >= 0
            && target < m_tabs.size()) {
            SessionTabRow *reached = revealRow(target);
            const QList<QWidget *> targetControls = reached->controls();
            (next ? targetControls.front() : targetControls.back())
                ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace Quorvel
