/*
 * Derives order, depth, subtitles and possible parents from a flat list of modes linked by
 * parentModeID. Nothing is cached: each function scans the list it is given, and those that follow
 * links remember the ids they have met, which ends the walk on a cycle.
 */
#include "ui/screens/modes/ModeTree.h"

#include "model/RussianText.h"

#include <algorithm>

namespace Quorvel::ModeTree {

namespace {

// Returns a pointer into the caller's list, valid only while that list is alive and unchanged;
// null when no mode has the id.
const WorkMode *find(const QList<WorkMode> &modes, const QUuid &id)
{
    const auto found = std::find_if(modes.cbegin(), modes.cend(), [&](const WorkMode &mode) { return mode.id == id; });
    return found == modes.cend() ? nullptr : &*found;
}

} // namespace

// The result refers into modes or to active, so neither may be a temporary if the reference is
// kept.
const WorkMode &selected(const QList<WorkMode> &modes, const std::optional<QUuid> &selectedID, const WorkMode &active)
{
    if (selectedID) {
        if (const WorkMode *mode = find(modes, *selectedID))
            return *mode;
    }
    return active;
}

QList<WorkMode> orderedModes(const QList<WorkMode> &modes)
{
    QList<WorkMode> result;
    result.reserve(modes.size());
    QSet<QUuid> visited;
    // Depth first with an explicit stack: a deep chain from a stored file cannot exhaust ours.
    const auto emitTree = [&](const WorkMode &root) {
        QList<const WorkMode *> stack { &root };
        while (!stack.isEmpty()) {
            const WorkMode *mode = stack.takeLast();
            if (visited.contains(mode->id))
                continue;
            visited.insert(mode->id);
            result.append(*mode);
            // Pushed in reverse because the stack hands back the last one first: children B and C
            // go on as C, B and come off as B, C.
            for (auto child = modes.crbegin(); child != modes.crend(); ++child) {
                if (child->parentModeID == mode->id)
                    stack.append(&*child);
            }
        }
    };
    // Roots are modes with no parent or with one that is not in the list.
    for (const WorkMode &mode : modes) {
        if (!mode.parentModeID || !find(modes, *mode.parentModeID))
            emitTree(mode);
    }
    // Modes already emitted are skipped, so this adds only those caught in cycles. If A and B are
    // each other's parent, A comes first, then B, and the return to A stops.
    for (const WorkMode &mode : modes)
        emitTree(mode);
    return result;
}

int modeDepth(const WorkMode &mode, const QList<WorkMode> &modes)
{
    int depth = 0;
    QSet<QUuid> visited;
    std::optional<QUuid> current = mode.parentModeID;
    // Stops at a parent already counted: with A and B as each other's parent, A gets 2. Five real
    // ancestors give 5, cut to 3 on return.
    while (current && !visited.contains(*current)) {
        visited.insert(*current);
        const WorkMode *parent = find(modes, *current);
        if (!parent)
            break;
        ++depth;
        current = parent->parentModeID;
    }
    return std::min(depth, maximumDepth);
}

QString modeSubtitle(const WorkMode &mode, const QList<WorkMode> &modes)
{
    const auto children = std::count_if(
        modes.cbegin(), modes.cend(), [&](const WorkMode &each) { return each.parentModeID == mode.id; });
    QString subtitle = RussianText::tabs(mode.tabs.size()) + QStringLiteral(" · ") + title(mode.strategy);
    if (children > 0)
        subtitle += QStringLiteral(" · подрежимов: ") + QString::number(children);
    return subtitle;
}

QSet<QUuid> descendantIDs(const QUuid &modeID, const QList<WorkMode> &modes)
{
    QSet<QUuid> result;
    QList<QUuid> work { modeID };
    while (!work.isEmpty()) {
        const QUuid current = work.takeLast();
        for (const WorkMode &mode : modes) {
            // The result doubles as the visited set, so a mode is queued at most once.
            if (mode.parentModeID == current && !result.contains(mode.id)) {
                result.insert(mode.id);
                work.append(mode.id);
            }
        }
    }
    return result;
}

QList<WorkMode> availableParents(const WorkMode &draft, const QList<WorkMode> &modes)
{
    const QSet<QUuid> below = descendantIDs(draft.id, modes);
    QList<WorkMode> result;
    for (const WorkMode &mode : modes) {
        // Leaving out the draft and everything below it keeps a choice from closing a loop: for A
        // with child B and grandchild C, none of the three is offered.
        if (mode.id != draft.id && !below.contains(mode.id) && !mode.isArchived)
            result.append(mode);
    }
    return result;
}

} // namespace Quorvel::ModeTree
