// The library side of a switch: the snapshot of the mode left, its temporary tabs, the new active
// mode, the history event and the message.

#include "AppStore.h"

#include "runtime/ModeUsage.h"

#include "model/RussianText.h"
#include "platform/Clock.h"

#include <QSet>

namespace Quorvel {

// Swaps the whole list and stamps the mode. An unknown id changes and publishes nothing. No undo
// point or save is made here.
void AppStore::replaceTabs(const QUuid &modeID, QList<BrowserTab> tabs)
{
    for (WorkMode &mode : m_state.modes) {
        if (mode.id == modeID) {
            mode.tabs = std::move(tabs);
            mode.updatedAt = m_clock.now();
            publishState();
            return;
        }
    }
}

AppStore::PerformedSwitch AppStore::performModeSwitch(const WorkMode &target)
{
    const QDateTime now = m_clock.now();
    // A copy, taken before the active mode changes: the snapshot and the search below still need
    // the mode being left, with its temporary tabs.
    const WorkMode source = activeMode();
    PerformedSwitch performed;

    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = source.id;
    snapshot.tabs = source.tabs;
    if (!source.tabs.isEmpty())
        snapshot.activeTabID = source.tabs.front().id;
    snapshot.createdAt = now;
    m_state.snapshots.prepend(snapshot);
    performed.snapshotID = snapshot.id;

    // The snapshot above already holds the temporary tabs, so taking them out of the mode here
    // does not lose them from it.
    if (source.memoryPolicy.archiveOnExit) {
        for (WorkMode &mode : m_state.modes) {
            if (mode.id != source.id)
                continue;
            QList<BrowserTab> carried;
            mode.tabs.removeIf([&carried](const BrowserTab &tab) {
                if (tab.role != TabRole::temporary)
                    return false;
                carried.append(tab);
                return true;
            });
            QSet<QString> inboxURLs;
            for (const BrowserTab &tab : m_state.inbox)
                inboxURLs.insert(tab.url);
            // Carried tabs go ahead of the older inbox entries in their own order. With A, B and C
            // carried and B's address already in the inbox, A lands at 0 and C at 1; B leaves the
            // mode but is neither added nor listed as moved.
            qsizetype at = 0;
            for (const BrowserTab &tab : carried) {
                if (inboxURLs.contains(tab.url))
                    continue;
                m_state.inbox.insert(at++, tab);
                performed.movedToInbox.append(tab.id);
            }
            break;
        }
    }

    m_state.activeModeID = target.id;
    m_modeUsage->modeEntered(now);

    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::switchMode;
    event.title = QStringLiteral("Переключение на «%1»").arg(target.name);
    event.detail = RussianText::tabs(target.tabs.size()) + QStringLiteral(" готово · снимок сохранён");
    event.createdAt = now;
    event.snapshotID = snapshot.id;
    m_state.history.prepend(event);
    // The ids of the snapshot, the event and the moved tabs go back to the caller, which can find
    // these records by them later.
    performed.eventID = event.id;

    publishState();
    setToast(QStringLiteral("Режим «%1» активен").arg(target.name));
    return performed;
}

} // namespace Quorvel
