#pragma once

#include "ui/shell/FeaturePage.h"

#include "ui/screens/common/KeyedRows.h"
#include "ui/screens/history/SnapshotRestoreView.h"

#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace Quorvel {

class Clock;
class ClockTimer;
class HistoryRow;
class InboxEdits;
class LibraryState;
class ModeSwitcher;
class SurfaceCard;

// The journal of the library, newest first, one row per event, with the way back each event
// offers: a recently closed tab comes back into the inbox, a snapshot is restored whole or tab by
// tab. Rows follow the store's publications in place, keyed by event; the times count on once a
// minute while the screen is shown.
class HistoryView : public FeaturePage {
    Q_OBJECT

public:
    HistoryView(
        LibraryState &library, InboxEdits &inbox, ModeSwitcher &switcher, Clock &clock, QWidget *parent = nullptr);
    ~HistoryView() override;

    const QList<HistoryRow *> &rows() const { return m_rows.widgets(); }
    SurfaceCard *card() const { return m_card; }
    SnapshotRestoreView *restoreSheet() const { return m_sheet; }
    bool refreshesTimes() const { return m_minuteTimer != nullptr; }

    static constexpr std::chrono::minutes timeRefreshInterval { 1 };

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reload();
    HistoryRow *makeRow();
    void refreshTimes();
    void scheduleTimeRefresh();
    void openPartialRestore(const QUuid &snapshotID);

    LibraryState &m_library;
    InboxEdits &m_inbox;
    ModeSwitcher &m_switcher;
    Clock &m_clock;
    SurfaceCard *m_card;
    KeyedRows<QUuid, HistoryRow, QVBoxLayout> m_rows;
    std::unique_ptr<ClockTimer> m_minuteTimer;
    QPointer<SnapshotRestoreView> m_sheet;
};

} // namespace Quorvel
