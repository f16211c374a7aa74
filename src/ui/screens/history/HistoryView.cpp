/*
 * Shows the stored history as one row per event and keeps the rows in step with the library state.
 * A reload on each stateChanged works out which control every row offers, while a one-minute
 * timer, alive between showEvent and hideEvent, rewrites only the relative times. What the user
 * asks for on a row goes to the inbox, to the mode switcher or to a restore sheet.
 */
#include "ui/screens/history/HistoryView.h"

#include "core/edits/InboxEdits.h"
#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/screens/common/MenuTextButton.h"
#include "ui/screens/history/HistoryRow.h"
#include "ui/screens/history/SnapshotRestoreView.h"

#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace Quorvel {

// m_card is declared before m_rows, so the layout that receives the rows exists when m_rows is
// built.
HistoryView::HistoryView(
    LibraryState &library, InboxEdits &inbox, ModeSwitcher &switcher, Clock &clock, QWidget *parent)
    : FeaturePage(QStringLiteral("История"),
        QStringLiteral("Каждое изменение контекста можно проследить и восстановить."), parent)
    , m_library(library)
    , m_inbox(inbox)
    , m_switcher(switcher)
    , m_clock(clock)
    , m_card(new SurfaceCard(0))
    , m_rows(m_card->contentLayout(), [this] { return makeRow(); })
{
    m_card->setAccessibleName(QStringLiteral("Журнал событий"));
    // An empty journal still shows its card, as tall as one row (20 + a 34 tile + 20), not a line.
    m_card->setMinimumHeight(74);
    contentLayout()->addWidget(m_card);
    reload();
    connect(&m_library, &LibraryState::stateChanged, this, &HistoryView::reload);
}

// The header only forward-declares ClockTimer, and destroying the unique_ptr to it needs the
// complete type, so the destructor is defined here.
HistoryView::~HistoryView() = default;

HistoryRow *HistoryView::makeRow()
{
    auto *row = new HistoryRow(m_card);
    connect(row, &HistoryRow::bringBackRequested, this, [this](const QUuid &tabID) { m_inbox.restoreClosed(tabID); });
    // nullopt asks for the whole snapshot; the restore sheet passes a set of tab IDs in the same
    // place.
    connect(row, &HistoryRow::fullRestoreRequested, this,
        [this](const QUuid &snapshotID) { m_switcher.restoreSnapshot(snapshotID, std::nullopt); });
    connect(row, &HistoryRow::partialRestoreRequested, this, &HistoryView::openPartialRestore);
    return row;
}

void HistoryView::reload()
{
    const PersistedState &state = m_library.state();
    const QList<HistoryEvent> &history = state.history;
    QSet<QUuid> closedTabs;
    for (const BrowserTab &tab : state.recentlyClosedTabs)
        closedTabs.insert(tab.id);

    QList<QUuid> keys;
    keys.reserve(history.size());
    for (const HistoryEvent &event : history)
        keys.append(event.id);
    const QDateTime now = m_clock.now();
    m_rows.sync(keys, [&](HistoryRow *row, qsizetype index) {
        const HistoryEvent &event = history[index];
        HistoryRow::Control control = HistoryRow::Control::none;
        // A closed tab still in the recently closed list wins over a snapshot. Once it has left
        // that list, the event falls back to its snapshot, or to no control.
        if (event.closedTabID && closedTabs.contains(*event.closedTabID))
            control = HistoryRow::Control::bringBack;
        else if (event.snapshotID)
            control = HistoryRow::Control::restore;
        row->present(event, control, index < history.size() - 1, RussianText::relativeTime(event.createdAt, now));
    });
}

void HistoryView::refreshTimes()
{
    const QDateTime now = m_clock.now();
    for (HistoryRow *row : m_rows.widgets())
        row->setTime(RussianText::relativeTime(row->event().createdAt, now));
}

void HistoryView::scheduleTimeRefresh()
{
    // The timer fires once, so its callback arms the next one; hideEvent ends the chain by
    // dropping the handle.
    m_minuteTimer = m_clock.singleShot(timeRefreshInterval, [this] {
        refreshTimes();
        scheduleTimeRefresh();
    });
}

void HistoryView::showEvent(QShowEvent *event)
{
    // No timer ran while the screen was hidden, so the times are brought up to date before the
    // next minute starts.
    FeaturePage::showEvent(event);
    refreshTimes();
    scheduleTimeRefresh();
}

void HistoryView::hideEvent(QHideEvent *event)
{
    FeaturePage::hideEvent(event);
    m_minuteTimer.reset();
}

void HistoryView::openPartialRestore(const QUuid &snapshotID)
{
    if (m_sheet)
        return;
    const QList<Snapshot> &snapshots = m_library.state().snapshots;
    const auto found = std::find_if(
        snapshots.cbegin(), snapshots.cend(), [&](const Snapshot &snapshot) { return snapshot.id == snapshotID; });
    // A snapshot that has gone opens nothing.
    if (found == snapshots.cend())
        return;
    // The sheet opens with every tab checked.
    QSet<QUuid> everyTab;
    for (const BrowserTab &tab : found->tabs)
        everyTab.insert(tab.id);
    m_sheet = new SnapshotRestoreView(m_switcher, *found, everyTab, this);
    m_sheet->open();
}

} // namespace Quorvel
