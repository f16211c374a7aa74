#include "ui/screens/session/SessionTable.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/screens/session/SessionTabRow.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>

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

SessionTable::SessionTable(const StoreParts &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_window(new RowWindow(this))
    , m_rows(this,
          [this] {
              auto *row = new SessionTabRow(m_store.library, m_store.tabs, m_store.switcher, this);
              row->hide();
              return row;
          })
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
    {
        SessionTabRow measured(m_store.library, m_store.tabs, m_store.switcher);
        measured.setTab(BrowserTab {});
        m_rowHeight = std::max(SessionTabRow::minimumRowHeight, measured.sizeHint().height());
    }
    m_window->setPitch(pitch());
    connect(m_window, &RowWindow::moved, this, &SessionTable::placeRows);
}

SessionTable::~SessionTable()
{
    // Gone before the rows and the tracks it moves, as is the window that would place them.
    delete m_motion;
    delete m_window;
}

void SessionTable::setTabs(const QList<BrowserTab> &tabs)
{
    const qsizetype before = m_tabs.size();
    const SessionTabRow *lastBefore = m_rows.widgetAt(before - 1);
    bool reordered = tabs.size() != before;
    QList<QUuid> ids;
    ids.reserve(tabs.size());
    for (qsizetype at = 0; at < tabs.size(); ++at) {
        ids.append(tabs[at].id);
        reordered = reordered || tabs[at].id != m_tabs[at].id;
    }
    m_tabs = tabs;
    // A foreign library may hold one id twice: each occurrence has a row of its own.
    m_rows.setKeys(ids);
    if (tabs.size() != before)
        updateGeometry();
    if (reordered && Transition::isEnabled() && isVisible())
        moveRows(lastBefore);
    else
        placeRows();
    update();
}

void SessionTable::moveRows(const SessionTabRow *lastBefore)
{
    const bool reduced = Theme::reducesMotionFor(this);
    const QRect band = visibleBand();
    // Everything starts from where it is now, also when it is on its way after an earlier change.
    for (Ghost &ghost : m_ghosts)
        ghost.opacityFrom = ghostOpacity(ghost);
    m_ghosts.removeIf([](const Ghost &ghost) { return ghost.opacityFrom <= 0; });
    QHash<const SessionTabRow *, Track> tracks;
    for (SessionTabRow *row : m_rows.widgets()) {
        const QRect now = row->geometry();
        const qreal opacity = opacityOf(row);
        const qsizetype index = m_rows.indexOf(row);
        // Under reduced motion a row that has to go elsewhere fades out here and in there.
        const bool leavesHere = index < 0 || (reduced && now.y() != index * pitch());
        if (leavesHere) {
            if (now.intersects(band) && opacity > 0)
                m_ghosts.append({ pictureOf(row), now.topLeft(), opacity, row != lastBefore });
            if (index >= 0)
                tracks.insert(row, Track { 0, 0 });
            continue;
        }
        const qreal offset = now.y() - index * pitch();
        if (offset != 0 || opacity < 1)
            tracks.insert(row, Track { offset, opacity });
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

QRect SessionTable::placeOf(const SessionTabRow *row, qsizetype index) const
{
    const auto track = m_tracks.constFind(row);
    const int shift = track == m_tracks.cend() ? 0 : qRound(track->offset * (1 - m_progress));
    return QRect(0, int(index) * pitch() + shift, width(), m_rowHeight);
}

qreal SessionTable::opacityOf(const SessionTabRow *row) const
{
    const auto track = m_tracks.constFind(row);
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
    return m_rows.widgets();
}

SessionTabRow *SessionTable::revealRow(qsizetype index)
{
    if (index < 0 || index >= m_tabs.size())
        return nullptr;
    // Scrolling brings the row in view with the others; a table that stands alone, with no area
    // to scroll, has it made where it is.
    m_window->reveal(index);
    return m_rows.make(index, [this](SessionTabRow *row, qsizetype at) { presentRow(row, at); });
}

SessionTabRow *SessionTable::rowFor(const QUuid &tabID) const
{
    return m_rows.widget(tabID);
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

QRect SessionTable::visibleBand()
{
    // While the table grows towards its rows, the rows already have their room.
    return m_window->visibleBand(std::max(height(), finalHeight()));
}

void SessionTable::placeRows()
{
    // Rows whose tab leaves the view are handed to tabs that come in, unless they hold the
    // keyboard or an open menu, or are on their way after a change: those stay where their tab
    // is, or go for good once a menu of a tab that left closes.
    QHash<const SessionTabRow *, qsizetype> shown;
    if (m_moving) {
        for (const SessionTabRow *row : m_rows.widgets())
            shown.insert(row, m_rows.indexOf(row));
    }
    m_rows.reach(
        m_window->range(m_tabs.size(), std::max(height(), finalHeight())),
        [this, &shown](SessionTabRow *row, qsizetype index) {
            // A row that comes into view while rows move fades in along with them.
            if (m_moving && shown.value(row, -1) != index)
                m_tracks.insert(row, Track { 0, 0 });
            presentRow(row, index);
        },
        [this](SessionTabRow *row, qsizetype) { return m_tracks.contains(row); });
    // A row handed to another tab, or gone, leaves its way behind.
    if (!m_tracks.isEmpty()) {
        const QList<SessionTabRow *> &made = m_rows.widgets();
        m_tracks.removeIf([&made](QHash<const SessionTabRow *, Track>::iterator track) {
            return std::find(made.cbegin(), made.cend(), track.key()) == made.cend();
        });
    }
}

void SessionTable::presentRow(SessionTabRow *row, qsizetype index)
{
    const QRect place = placeOf(row, index);
    if (row->geometry() != place)
        row->setGeometry(place);
    row->setTab(m_tabs[index]);
    setOpacity(row, opacityOf(row));
}

bool SessionTable::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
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
    for (const SessionTabRow *row : m_rows.widgets()) {
        if (opacityOf(row) >= 1)
            uncovered -= row->geometry();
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
    for (const SessionTabRow *row : m_rows.widgets()) {
        if (m_rows.indexOf(row) >= m_tabs.size() - 1)
            continue;
        painter.setOpacity(opacityOf(row));
        paintDivider(painter, row->geometry().bottom() + 1);
    }
}

bool SessionTable::focusNextPrevChild(bool next)
{
    // From a row's last control Tab goes on to the next row, made if it was not; Shift+Tab from a
    // first control to the row before.
    if (m_rows.walk(window()->focusWidget(), next, *m_window,
            [this](SessionTabRow *row, qsizetype index) { presentRow(row, index); }))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace Quorvel
