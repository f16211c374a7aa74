#pragma once

#include "model/Records.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace Quorvel::ModeTree {

// The modes library's derived values, recomputed from the library on every change. Parent links
// come from stored files and may point nowhere or round in circles; every walk here ends anyway.

// The mode the overview shows: the selected one while it exists (archived modes included), else
// the active mode. The selection itself is kept, so a mode that comes back through undo is shown
// again.
const WorkMode &selected(const QList<WorkMode> &modes, const std::optional<QUuid> &selectedID, const WorkMode &active);

// Every mode exactly once, parents before their children (depth first, siblings in library order);
// modes no root reaches (caught in a parent cycle) follow, each with its descendants.
QList<WorkMode> orderedModes(const QList<WorkMode> &modes);

// How many existing ancestors the mode has, at most 3 (the list indents no deeper).
int modeDepth(const WorkMode &mode, const QList<WorkMode> &modes);
inline constexpr int maximumDepth = 3;

// "5 вкладок · Сон", plus " · подрежимов: N" when N modes name this one as their parent.
QString modeSubtitle(const WorkMode &mode, const QList<WorkMode> &modes);

// Every mode below the given one in the stored parent tree; the mode's own id only when a cycle
// leads back to it.
QSet<QUuid> descendantIDs(const QUuid &modeID, const QList<WorkMode> &modes);

// What the editor's parent picker offers for draft: library order without the draft, its
// descendants and archived modes.
QList<WorkMode> availableParents(const WorkMode &draft, const QList<WorkMode> &modes);

} // namespace Quorvel::ModeTree
