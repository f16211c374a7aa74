#pragma once

#include "model/Records.h"

#include <QDateTime>
#include <QString>

namespace Quorvel {

// The steps every save applies to the library before it is written: bounded history and
// snapshots, mode shortcut labels that match the global hot keys, and the sync stamp. Pure
// functions of the library, so each is tested from a table.
namespace LibraryChain {

inline constexpr qsizetype historyLimit = 500;
// Compaction always keeps this many of the newest snapshots, and never more than snapshotLimit.
inline constexpr qsizetype snapshotsAlwaysKept = 20;
inline constexpr qsizetype snapshotLimit = 100;
// Older snapshots beyond the first twenty are dropped after 90 days.
inline constexpr qint64 snapshotMaximumAgeSeconds = 7'776'000;
// The tabs that can be brought back after closing them, newest first.
inline constexpr qsizetype recentlyClosedLimit = 100;

// Keeps the newest historyLimit events (history is stored newest first).
void capHistory(PersistedState &state);

// "<MODE UUID>|<normalised url>:<role>,…": two snapshots with equal signatures hold the same pages
// in the same roles.
QString snapshotSignature(const Snapshot &snapshot);

// The twenty newest snapshots always stay; older ones only while at most 90 days old and unlike
// every snapshot before them; never more than a hundred. History events that pointed at a dropped
// snapshot lose the pointer.
void compactSnapshots(PersistedState &state, const QDateTime &now);

// The label of the k-th non-archived mode (from 1), as modeShortcutLabel gives it.
QString shortcutLabel(qsizetype position);
// Relabels the non-archived modes in library order; archived modes keep their text.
void assignModeShortcuts(PersistedState &state);

// The next revision (1 for an unstamped library, else the stored one plus one, never above 2^63-1,
// the largest revision a library document holds exactly), now and this installation's device
// identifier.
void stampForSync(PersistedState &state, const QDateTime &now, const QString &deviceID);

// The bounds and the shortcut labels, in the order a save applies them; the stamp comes last, on
// its own, as the actions that write the sync copy themselves also take it.
void prepareForSave(PersistedState &state, const QDateTime &now);

} // namespace LibraryChain

} // namespace Quorvel
