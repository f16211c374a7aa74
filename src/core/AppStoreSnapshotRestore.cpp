// Putting a snapshot back into its mode.

#include "AppStore.h"

#include "model/RussianText.h"
#include "platform/Clock.h"

namespace Quorvel {

// Without selectedTabIDs the snapshot's list replaces the mode's tabs outright; with a set, the
// chosen tabs are merged in and unrelated tabs stay. An empty set restores no tab yet still takes
// an undo point and records the event.
void AppStore::restoreSnapshot(const QUuid &snapshotID, const std::optional<QSet<QUuid>> &selectedTabIDs)
{
    const auto snapshot = std::find_if(m_state.snapshots.cbegin(), m_state.snapshots.cend(),
        [&](const Snapshot &shot) { return shot.id == snapshotID; });
    if (snapshot == m_state.snapshots.cend() || !findMode(snapshot->modeID)) {
        setToast(QStringLiteral("Снимок больше недоступен"));
        return;
    }
    // A copy, so nothing below depends on the iterator into m_state.snapshots staying valid.
    const Snapshot shot = *snapshot;
    checkpoint();
    // Looked up after the undo point, which shares the library's lists until one is written.
    WorkMode *mode = findMode(shot.modeID);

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
            // A tab of the mode with the same address gives way to the restored one; so does the
            // tab that already carries its id, so the mode never holds one id twice.
            auto same = std::find_if(
                mode->tabs.begin(), mode->tabs.end(), [&](const BrowserTab &held) { return held.url == tab.url; });
            if (same == mode->tabs.end())
                same = std::find_if(
                    mode->tabs.begin(), mode->tabs.end(), [&](const BrowserTab &held) { return held.id == tab.id; });
            // Overwriting keeps the tab's position. With held tabs (id 1, address x) and (id 2,
            // address y), restoring (id 2, address x) fills the first slot, and the loop then
            // removes the second.
            if (same != mode->tabs.end()) {
                *same = tab;
                const qsizetype kept = same - mode->tabs.begin();
                // Backwards, so a removal shifts only entries already visited.
                for (qsizetype at = mode->tabs.size() - 1; at >= 0; --at) {
                    if (at != kept && mode->tabs[at].id == tab.id)
                        mode->tabs.removeAt(at);
                }
            } else {
                mode->tabs.append(tab);
            }
        }
    }
    mode->updatedAt = m_clock.now();

    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::restored;
    event.title = selectedTabIDs ? QStringLiteral("Часть снимка восстановлена") : QStringLiteral("Снимок восстановлен");
    event.detail = RussianText::tabs(restored.size()) + QStringLiteral(" · ") + mode->name;
    event.createdAt = m_clock.now();
    event.snapshotID = shot.id;
    m_state.history.prepend(event);
    publishState();
    persist();
    // Last, because the switch request may be declined during onboarding or another switch, while
    // the restored tabs stay in the library.
    switchModeFromBrowserToolbar(shot.modeID);
}

} // namespace Quorvel
