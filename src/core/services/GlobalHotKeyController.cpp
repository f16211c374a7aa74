/*
 * Keeps a table from key position to mode id, which each update rebuilds from the keys actually
 * grabbed and each press looks up.
 */
#include "GlobalHotKeyController.h"

#include "platform/GlobalKeys.h"

namespace Quorvel {

GlobalHotKeyController::GlobalHotKeyController(GlobalKeys &keys, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
{
    // Queued: a press is acted on after whatever the store is doing now, an update included.
    connect(&m_keys, &GlobalKeys::pressed, this, &GlobalHotKeyController::trigger, Qt::QueuedConnection);
}

void GlobalHotKeyController::update(const QList<WorkMode> &modes, std::function<void(const QUuid &)> action)
{
    m_modeIDs.clear();
    m_action = std::move(action);
    QHash<int, QUuid> candidates;
    QList<int> positions;
    for (const WorkMode &mode : modes) {
        if (mode.isArchived)
            continue;
        // Archived modes are skipped before this count, so they use up no number: with the second
        // of three archived, the third gets position 2.
        if (positions.size() == 9)
            break;
        positions.append(int(positions.size()) + 1);
        candidates.insert(positions.back(), mode.id);
    }
    for (const int taken : m_keys.grab(positions))
        m_modeIDs.insert(taken, candidates.value(taken));
}

void GlobalHotKeyController::trigger(int position)
{
    // A queued press can arrive after an update dropped its position; it then does nothing.
    const auto found = m_modeIDs.constFind(position);
    if (found != m_modeIDs.cend() && m_action)
        m_action(*found);
}

} // namespace Quorvel
