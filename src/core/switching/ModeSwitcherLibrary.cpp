// The library side of a switch: the snapshot of the mode left, its temporary tabs, the new active
// mode, the history event and the message; and a snapshot put back into its mode.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"

#include "core/StoreContext.h"
#include "core/runtime/ModeUsage.h"

#include "model/RussianText.h"
#include "platform/Clock.h"

#include <QSet>

#include <algorithm>

namespace Quorvel {

// Swaps in a whole new tab list for one mode and stamps its update time. An unknown mode leaves
// the library untouched, and that check is also what makes the unchecked pointer inside the change
// valid. No undo point is taken and saveLibrary is not called here.
void ModeSwitcher::replaceTabs(const QUuid &modeID, QList<BrowserTab> tabs)
{
    if (!findMode(modeID))
        return;
    m_store.changeLibrary([&](PersistedState &library) {
        WorkMode *mode = findMode(library, modeID);
        mode->tabs = std::move(tabs);
        mode->updatedAt = m_clock.now();
    });
}

// Makes the library side of the switch in one change and returns the ids of the snapshot, the
// history event and the tabs moved to the inbox.
ModeSwitcher::PerformedSwitch ModeSwitcher::performModeSwitch(const WorkMode &target)
{
    const QDateTime now = m_clock.now();
    // A copy, taken before the change strips temporary tabs from the stored mode, so the snapshot
    // built from it still holds them.
    const WorkMode source = m_store.activeMode();
    PerformedSwitch performed;

    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = source.id;
    snapshot.tabs = source.tabs;
    // The tab the mode was left at: the one it comes back to.
    if (const BrowserTab *left = SwitchPlan::mostRecentlyUsed(source.tabs))
        snapshot.activeTabID = left->id;
    snapshot.createdAt = now;
    performed.snapshotID = snapshot.id;

    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::switchMode;
    event.title = QStringLiteral("Переключение на «%1»").arg(target.name);
    event.detail = RussianText::tabs(target.tabs.size()) + QStringLiteral(" готово · снимок сохранён");
    event.createdAt = now;
    event.snapshotID = snapshot.id;
    performed.eventID = event.id;

    m_store.changeLibrary([&](PersistedState &library) {
        library.snapshots.prepend(snapshot);
        // With this policy temporary tabs leave the mode, and those whose address the inbox lacks
        // go there. If the mode holds temporary tabs A and B and the inbox already has A's
        // address, both leave the mode but only B is inserted and listed in movedToInbox.
        if (source.memoryPolicy.archiveOnExit) {
            if (WorkMode *mode = findMode(library, source.id)) {
                QList<BrowserTab> carried;
                mode->tabs.removeIf([&carried](const BrowserTab &tab) {
                    if (tab.role != TabRole::temporary)
                        return false;
                    carried.append(tab);
                    return true;
                });
                QSet<QString> inboxURLs;
                for (const BrowserTab &tab : library.inbox)
                    inboxURLs.insert(tab.url);
                // The growing index keeps the carried tabs in their order ahead of the older
                // entries: X and Y before Z give X, Y, Z, where plain prepending would give Y, X,
                // Z.
                qsizetype at = 0;
                for (const BrowserTab &tab : carried) {
                    if (inboxURLs.contains(tab.url))
                        continue;
                    library.inbox.insert(at++, tab);
                    performed.movedToInbox.append(tab.id);
                }
            }
        }
        library.activeModeID = target.id;
        m_modeUsage.modeEntered(now);
        library.history.prepend(event);
    });
    m_store.showToast(QStringLiteral("Режим «%1» активен").arg(target.name));
    return performed;
}

// Without a selection the snapshot's tabs replace the mode's whole list. With one, only the chosen
// tabs are merged in and the mode's other tabs stay; an empty selection changes no tabs but still
// records the event and switches.
void ModeSwitcher::restoreSnapshot(const QUuid &snapshotID, const std::optional<QSet<QUuid>> &selectedTabIDs)
{
    const QList<Snapshot> &snapshots = library().snapshots;
    const auto snapshot = std::find_if(
        snapshots.cbegin(), snapshots.cend(), [&](const Snapshot &shot) { return shot.id == snapshotID; });
    if (snapshot == snapshots.cend() || !findMode(snapshot->modeID)) {
        m_store.showToast(QStringLiteral("Снимок больше недоступен"));
        return;
    }
    // Copied because the iterator points into the library's own list, which the change below may
    // alter.
    const Snapshot shot = *snapshot;
    m_store.takeUndoPoint();

    m_store.changeLibrary([&](PersistedState &library) {
        WorkMode *mode = findMode(library, shot.modeID);
        QList<BrowserTab> restored;
        if (!selectedTabIDs) {
            mode->tabs = shot.tabs;
            restored = shot.tabs;
        } else {
            for (const BrowserTab &tab : shot.tabs) {
                if (selectedTabIDs->contains(tab.id))
                    restored.append(tab);
            }
            for (const BrowserTab &tab : restored) {
                // A tab of the mode with the same address gives way to the restored one; so does
                // the tab that already carries its id, so the mode never holds one id twice.
                auto same = std::find_if(
                    mode->tabs.begin(), mode->tabs.end(), [&](const BrowserTab &held) { return held.url == tab.url; });
                // Address wins over id; the id is tried only when no held tab has the address.
                if (same == mode->tabs.end())
                    same = std::find_if(mode->tabs.begin(), mode->tabs.end(),
                        [&](const BrowserTab &held) { return held.id == tab.id; });
                if (same != mode->tabs.end()) {
                    *same = tab;
                    const qsizetype kept = same - mode->tabs.begin();
                    // The address match may sit on a different tab than the id. With 1:a and 2:b
                    // held, restoring 2:a overwrites the first, and this loop removes the old 2:b.
                    // Walking backwards keeps the kept index valid: a removal below it shifts the
                    // kept tab, but only positions lower still are visited afterwards.
                    for (qsizetype at = mode->tabs.size() - 1; at >= 0; --at) {
                        if (at != kept && mode->tabs[at].id == tab.id)
                            mode->tabs.removeAt(at);
                    }
                } else {
                    // Tabs without a match go to the end, so a partial restore does not bring back
                    // the snapshot's order.
                    mode->tabs.append(tab);
                }
            }
        }
        mode->updatedAt = m_clock.now();

        HistoryEvent event;
        event.id = QUuid::createUuid();
        event.kind = HistoryEventKind::restored;
        event.title
            = selectedTabIDs ? QStringLiteral("Часть снимка восстановлена") : QStringLiteral("Снимок восстановлен");
        event.detail = RussianText::tabs(restored.size()) + QStringLiteral(" · ") + mode->name;
        event.createdAt = m_clock.now();
        event.snapshotID = shot.id;
        library.history.prepend(event);
    });
    m_store.saveLibrary();
    // Runs after the change, so the mode already holds the restored tabs when the switch to it
    // begins.
    switchMode(shot.modeID, std::nullopt);
}

} // namespace Quorvel
