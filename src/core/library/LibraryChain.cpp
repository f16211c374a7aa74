/*
 * Bounds and relabels a library in place ahead of a save. History is cut before snapshots are
 * compacted, so the pass that clears pointers to dropped snapshots walks only the events that
 * stay. Nothing is remembered between calls: the time and device identifier come in as arguments.
 */
#include "core/library/LibraryChain.h"

#include "model/ModeShortcut.h"
#include "model/ModelCodec.h"
#include "model/URLNormalizationService.h"

#include <QSet>

#include <limits>

namespace Quorvel::LibraryChain {

using namespace Qt::StringLiterals;

void capHistory(PersistedState &state)
{
    // Guarded because resize on a shorter list would pad it with empty events.
    if (state.history.size() > historyLimit)
        state.history.resize(historyLimit);
}

QString snapshotSignature(const Snapshot &snapshot)
{
    QString signature = formatUuid(snapshot.modeID) + u'|';
    for (qsizetype i = 0; i < snapshot.tabs.size(); ++i) {
        const BrowserTab &tab = snapshot.tabs.at(i);
        // Tab order counts: the same pages in another order give a different signature.
        if (i > 0)
            signature += u',';
        signature += URLNormalizationService::normalized(tab.url) + u':' + enumText(tab.role);
    }
    return signature;
}

void compactSnapshots(PersistedState &state, const QDateTime &now)
{
    const QDateTime cutOff = now.addSecs(-snapshotMaximumAgeSeconds);
    QSet<QString> seen;
    QList<Snapshot> kept;
    QSet<QUuid> keptIDs;
    for (const Snapshot &snapshot : std::as_const(state.snapshots)) {
        // Counts kept snapshots, not visited ones: if entries 21 to 50 are all repeats, entries 51
        // to 130 can still fill the limit of 100.
        if (kept.size() >= snapshotLimit)
            break;
        const QString signature = snapshotSignature(snapshot);
        if (kept.size() < snapshotsAlwaysKept) {
            // The newest ones stay even when equal, but they still count as seen so that an older
            // copy of the same pages does not survive them.
            seen.insert(signature);
        } else {
            // Strictly older: a snapshot exactly at the cut-off stays unless it is a repeat.
            if (snapshot.createdAt < cutOff)
                continue;
            const bool wasSeen = seen.contains(signature);
            seen.insert(signature);
            if (wasSeen)
                continue;
        }
        kept.append(snapshot);
        keptIDs.insert(snapshot.id);
    }
    state.snapshots = std::move(kept);

    for (HistoryEvent &event : state.history) {
        if (event.snapshotID && !keptIDs.contains(*event.snapshotID))
            event.snapshotID.reset();
    }
}

QString shortcutLabel(qsizetype position)
{
    return modeShortcutLabel(position);
}

void assignModeShortcuts(PersistedState &state)
{
    qsizetype position = 0;
    for (WorkMode &mode : state.modes) {
        if (mode.isArchived)
            continue;
        // Archived modes use up no position: with the second of three archived, the others get
        // labels 1 and 2.
        mode.shortcut = shortcutLabel(++position);
    }
}

void stampForSync(PersistedState &state, const QDateTime &now, const QString &deviceID)
{
    // A library document holds revisions exactly only up to 2^63-1; stopping there keeps the save
    // possible, and the modification time still orders the copies.
    constexpr quint64 highestRevision = quint64(std::numeric_limits<qint64>::max());
    quint64 revision = 1;
    // Revision 7 becomes 8; the highest stays put.
    if (state.syncMetadata)
        revision = state.syncMetadata->revision >= highestRevision ? highestRevision : state.syncMetadata->revision + 1;
    state.syncMetadata = SyncMetadata { revision, now, deviceID };
}

void prepareForSave(PersistedState &state, const QDateTime &now)
{
    capHistory(state);
    compactSnapshots(state, now);
    assignModeShortcuts(state);
}

} // namespace Quorvel::LibraryChain
