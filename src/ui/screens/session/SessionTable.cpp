#include "ui/screens/session/SessionTable.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/screens/session/SessionTabRow.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int dividerIndent = 60;

// A row fading in or out draws through an opacity effect, which it holds only while it fades.
void setOpacity(QWidget *row, qreal opacity)
{
    if (opacity >= 1) {
        if (row->graphicsEffect())
            row->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        row->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max<qreal>(opacity, 0));
}

// The row as it looks at full opacity: the opacity goes with the picture.
QPixmap pictureOf(QWidget *row)
{
    QGraphicsEffect *effect = row->graphicsEffect();
    if (effect)
        effect->setEnabled(false);
    QPixmap picture = Transition::pictureOf(row);
    if (effect)
        effect->setEnabled(true);
    return picture;
}

} // namespace

SessionTable::SessionTable(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_motion(new AnimatedValue(this, rowsMotion))
{
    m_motion->setReducedTiming(reducedFade);
    connect(m_motion, &AnimatedValue::valueChanged, this, [this](qreal value) {
        if (!m_moving)
            return;
        m_progress = value;
        showFrame();
    });
    connect(m_motion, &AnimatedValue::finished, this, &SessionTable::endMotion);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every row is one line of title and one of address beside controls of fixed size: one row
    // measured gives the height of all.
    SessionTabRow *first = takeRow();
    first->setTab(BrowserTab {});
    m_rowHeight = std::max(SessionTabRow::minimumRowHeight, first->sizeHint().height());
    m_spare.append(first);
}

SessionTable::~SessionTable()
{
    // Gone before the rows and the tracks it moves.
    delete m_motion;
}

void SessionTable::setTabs(const QList<BrowserTab> &tabs)
{
    const qsizetype before = m_tabs.size();
    m_tabs = tabs;
    QList<Slot> previous;
    previous.swap(m_slots);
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
    if (m_slots != previous && Transition::isEnabled() && isVisible())
        moveRows(previous.isEmpty() ? Slot {} : previous.back());
    else
        placeRows();
    update();
}

void SessionTable::moveRows(const Slot &lastBefore)
{
    const bool reduced = Theme::reducesMotionFor(this);
    const QRect band = visibleBand();
    // Everything starts from where it is now, also when it is on its way after an earlier change.
    for (Ghost &ghost : m_ghosts)
        ghost.opacityFrom = ghostOpacity(ghost);
    m_ghosts.removeIf([](const Ghost &ghost) { return ghost.opacityFrom <= 0; });
    QHash<Slot, Track> tracks;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        SessionTabRow *row = it.value();
        const QRect now = row->geometry();
        const qreal opacity = opacityOf(it.key());
        const qsizetype index = m_indexOf.value(it.key(), -1);
        // Under reduced motion a row that has to go elsewhere fades out here and in there.
        const bool leavesHere = index < 0 || (reduced && now.y() != index * pitch());
        if (leavesHere) {
            if (now.intersects(band) && opacity > 0)
                m_ghosts.append({ pictureOf(row), now.topLeft(), opacity, it.key() != lastBefore });
            if (index >= 0)
                tracks.insert(it.key(), Track { 0, 0 });
            continue;
        }
        const qreal offset = now.y() - index * pitch();
        if (offset != 0 || opacity < 1)
            tracks.insert(it.key(), Track { offset, opacity });
    }
    m_tracks = tracks;
    // The card's edge follows the rows, also under reduced motion: a jump of it would be the one
    // thing on the table that does not fade.
    m_heightFrom = height();
    m_progress = 0;

    m_motion->stop();
    m_moving = true;
    // Rows made now for tabs that come into view fade in.
    placeRows();
    if (m_tracks.isEmpty() && m_ghosts.isEmpty() && height() == finalHeight()) {
        endMotion();
        return;
    }
    m_motion->animate(0, 1);
    showFrame();
}

void SessionTable::showFrame()
{
    placeRows();
    if (sizeHint().height() != height())
        updateGeometry();
    update();
}

void SessionTable::endMotion()
{
    m_motion->stop();
    m_moving = false;
    m_tracks.clear();
    m_ghosts.clear();
    m_progress = 1;
    updateGeometry();
    placeRows();
    update();
}

QRect SessionTable::placeOf(const Slot &slot, qsizetype index) const
{
    const auto track = m_tracks.constFind(slot);
    const int shift = track == m_tracks.cend() ? 0 : qRound(track->offset * (1 - m_progress));
    return QRect(0, int(index) * pitch() + shift, width(), m_rowHeight);
}

qreal SessionTable::opacityOf(const Slot &slot) const
{
    const auto track = m_tracks.constFind(slot);
    if (track == m_tracks.cend())
        return 1;
    return std::clamp(track->opacityFrom + (1 - track->opacityFrom) * m_progress, 0.0, 1.0);
}

int SessionTable::finalHeight() const
{
    return m_tabs.isEmpty() ? 0 : int(m_tabs.size()) * pitch() - 1;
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
    // The table grows or shrinks with its rows.
    if (m_moving)
        return QSize(0, qRound(finalHeight() + (m_heightFrom - finalHeight()) * (1 - m_progress)));
    return QSize(0, finalHeight());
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
    // While the table grows towards its rows, the rows already have their room.
    const QRect room(0, 0, width(), std::max(height(), finalHeight()));
    if (m_viewport && m_viewport->isAncestorOf(this))
        return QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(room);
    return room;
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
    // open menu, or are on their way after a change: those stay where their tab is, or go for good
    // once a menu of a tab that left closes.
    for (auto it = m_live.begin(); it != m_live.end();) {
        const qsizetype index = m_indexOf.value(it.key(), -1);
        SessionTabRow *row = it.value();
        if (index >= first && index <= last) {
            ++it;
            continue;
        }
        if (index >= 0 && (isHeld(row) || m_tracks.contains(it.key()))) {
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
        m_tracks.remove(it.key());
        it = m_live.erase(it);
    }
    for (qsizetype index = first; index <= last; ++index) {
        if (m_live.contains(m_slots[index]))
            continue;
        m_live.insert(m_slots[index], takeRow());
        // A row that comes into view while rows move fades in along with them.
        if (m_moving)
            m_tracks.insert(m_slots[index], Track { 0, 0 });
    }
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        const qsizetype index = m_indexOf.value(it.key());
        SessionTabRow *row = it.value();
        const QRect place = placeOf(it.key(), index);
        if (row->geometry() != place)
            row->setGeometry(place);
        row->setTab(m_tabs[index]);
        setOpacity(row, opacityOf(it.key()));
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
    QPainter painter(this);
    if (m_moving) {
        paintMovement(painter, event->rect());
        return;
    }
    if (m_tabs.size() < 2)
        return;
    const qsizetype first = std::max(0, event->rect().top() / pitch() - 1);
    const qsizetype last = std::min<qsizetype>(m_tabs.size() - 2, event->rect().bottom() / pitch());
    for (qsizetype index = first; index <= last; ++index)
        paintDivider(painter, int(index) * pitch() + m_rowHeight);
}

void SessionTable::paintDivider(QPainter &painter, int y) const
{
    const int start = layoutDirection() == Qt::RightToLeft ? 0 : dividerIndent;
    painter.fillRect(QRect(start, y, width() - dividerIndent, 1), Theme::paletteFor(this).borderPrimary);
}

void SessionTable::paintMovement(QPainter &painter, const QRect &area) const
{
    // The rows paint no background: a row in full view covers the pictures of the rows that left,
    // as it slides over their place, where a fading one lets them show through.
    QRegion uncovered(area);
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (opacityOf(it.key()) >= 1)
            uncovered -= it.value()->geometry();
    }
    painter.save();
    painter.setClipRegion(uncovered);
    for (const Ghost &ghost : m_ghosts) {
        painter.setOpacity(ghostOpacity(ghost));
        painter.drawPixmap(ghost.place, ghost.picture);
        if (ghost.divider)
            paintDivider(painter, ghost.place.y() + m_rowHeight);
    }
    painter.restore();
    // Each divider goes with the row above it.
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (m_indexOf.value(it.key()) >= m_tabs.size() - 1)
            continue;
        painter.setOpacity(opacityOf(it.key()));
        paintDivider(painter, it.value()->geometry().bottom() + 1);
    }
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
