#include "ui/screens/history/HistoryView.h"

#include "ui/screens/common/ScreenParts.h"

#include "core/AppStore.h"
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

HistoryView::HistoryView(AppStore &store, Clock &clock, QWidget *parent)
    : FeaturePage(QStringLiteral("История"),
        QStringLiteral("Каждое изменение контекста можно проследить и восстановить."), parent)
    , m_store(store)
    , m_clock(clock)
    , m_card(new SurfaceCard(0))
{
    m_card->setAccessibleName(QStringLiteral("Журнал событий"));
    // An empty journal still shows its card, as tall as one row (20 + a 34 tile + 20), not a line.
    m_card->setMinimumHeight(74);
    contentLayout()->addWidget(m_card);
    reload();
    connect(&m_store, &AppStore::stateChanged, this, &HistoryView::reload);
}

HistoryView::~HistoryView() = default;

HistoryRow *HistoryView::makeRow()
{
    auto *row = new HistoryRow(m_card);
    connect(
        row, &HistoryRow::bringBackRequested, this, [this](const QUuid &tabID) { m_store.restoreClosedTab(tabID); });
    connect(row, &HistoryRow::fullRestoreRequested, this,
        [this](const QUuid &snapshotID) { m_store.restoreSnapshot(snapshotID, std::nullopt); });
    connect(row, &HistoryRow::partialRestoreRequested, this, &HistoryView::openPartialRestore);
    return row;
}

void HistoryView::retire(HistoryRow *row)
{
    retireRow(m_card->contentLayout(), row, row->isMenuOpen() ? row->restoreMenu() : nullptr);
}

void HistoryView::reload()
{
    const PersistedState &state = m_store.state();
    const QList<HistoryEvent> &history = state.history;
    QSet<QUuid> closedTabs;
    for (const BrowserTab &tab : state.recentlyClosedTabs)
        closedTabs.insert(tab.id);

    QList<RowKey> keys;
    keys.reserve(history.size());
    QHash<QUuid, int> occurrences;
    for (const HistoryEvent &event : history)
        keys.append({ event.id, occurrences[event.id]++ });

    // Rows of events that left the journal go first, so the walk below only inserts and moves.
    const QSet<RowKey> wanted(keys.cbegin(), keys.cend());
    for (qsizetype index = m_keys.size() - 1; index >= 0; --index) {
        if (!wanted.contains(m_keys[index])) {
            retire(m_rows[index]);
            m_byKey.remove(m_keys[index]);
            m_rows.removeAt(index);
            m_keys.removeAt(index);
        }
    }

    QVBoxLayout *layout = m_card->contentLayout();
    const QDateTime now = m_clock.now();
    bool reordered = false;
    for (qsizetype index = 0; index < history.size(); ++index) {
        const HistoryEvent &event = history[index];
        const RowKey &key = keys[index];
        HistoryRow *row = nullptr;
        bool placed = false;
        if (index < m_keys.size() && m_keys[index] == key) {
            row = m_rows[index];
        } else {
            row = m_byKey.value(key);
            if (row) {
                const qsizetype from = m_rows.indexOf(row);
                m_rows.removeAt(from);
                m_keys.removeAt(from);
                layout->removeWidget(row);
            } else {
                row = makeRow();
                m_byKey.insert(key, row);
            }
            m_rows.insert(index, row);
            m_keys.insert(index, key);
            layout->insertWidget(int(index), row);
            placed = true;
        }

        HistoryRow::Control control = HistoryRow::Control::none;
        if (event.closedTabID && closedTabs.contains(*event.closedTabID))
            control = HistoryRow::Control::bringBack;
        else if (event.snapshotID)
            control = HistoryRow::Control::restore;
        const qsizetype madeBefore = row->controls().size();
        row->present(event, control, index < history.size() - 1, RussianText::relativeTime(event.createdAt, now));
        reordered = reordered || placed || row->controls().size() != madeBefore;
    }
    if (reordered)
        orderFocus();
}

void HistoryView::orderFocus()
{
    // Controls are made when a row first needs one, so a newer row's control would come last in
    // the tab chain: each control follows the one of the row above. Only pairs out of order move.
    const auto nextTabStop = [](QWidget *widget) {
        QWidget *next = widget->nextInFocusChain();
        while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    QWidget *previous = nullptr;
    for (HistoryRow *row : std::as_const(m_rows)) {
        for (QWidget *control : row->controls()) {
            if (previous && nextTabStop(previous) != control)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

void HistoryView::refreshTimes()
{
    const QDateTime now = m_clock.now();
    for (HistoryRow *row : std::as_const(m_rows))
        row->setTime(RussianText::relativeTime(row->event().createdAt, now));
}

void HistoryView::scheduleTimeRefresh()
{
    m_minuteTimer = m_clock.singleShot(timeRefreshInterval, [this] {
        refreshTimes();
        scheduleTimeRefresh();
    });
}

void HistoryView::showEvent(QShowEvent *event)
{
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
    const QList<Snapshot> &snapshots = m_store.state().snapshots;
    const auto found = std::find_if(
        snapshots.cbegin(), snapshots.cend(), [&](const Snapshot &snapshot) { return snapshot.id == snapshotID; });
    // A snapshot that has gone opens nothing.
    if (found == snapshots.cend())
        return;
    QSet<QUuid> everyTab;
    for (const BrowserTab &tab : found->tabs)
        everyTab.insert(tab.id);
    m_sheet = new SnapshotRestoreView(m_store, *found, everyTab, this);
    m_sheet->open();
}

} // namespace Quorvel
