/*
 * Answers the screens' questions from the published state, working each answer out anew at every
 * call, so nothing here can fall behind a change.
 */
#include "LibraryState.h"

#include "core/runtime/LocalInsightsService.h"
#include "core/runtime/LocalRecommendationService.h"

#include "platform/Clock.h"

#include <limits>

namespace Quorvel {

LibraryState::LibraryState(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

const WorkMode &LibraryState::activeMode() const
{
    if (const WorkMode *active = findMode(m_state.activeModeID))
        return *active;
    if (!m_state.modes.isEmpty())
        return m_state.modes.front();
    // Only a library without modes gets here, which start-up repairs.
    static const WorkMode none;
    return none;
}

const WorkMode *LibraryState::findMode(const QUuid &id) const
{
    // Iterates by reference because the result points into the mode list itself; it must not be
    // kept across a change of the library.
    for (const WorkMode &mode : m_state.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

qint64 LibraryState::totalEstimatedMemory() const
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    qint64 total = 0;
    for (const BrowserTab &tab : activeMode().tabs) {
        if (!tab.estimatedMemoryMB)
            continue;
        const qint64 value = *tab.estimatedMemoryMB;
        // Compares with the room left before adding, since signed overflow is undefined. With
        // total at largest - 5 and a value of 10, total exceeds largest - 10, so it becomes
        // largest.
        if (value > 0 && total > largest - value)
            total = largest;
        else if (value < 0 && total < smallest - value)
            total = smallest;
        else
            total += value;
    }
    return total;
}

QList<QuorvelLocalRecommendation> LibraryState::localRecommendations() const
{
    return LocalRecommendationService::recommendations(m_state, LocalInsightsService::analyze(m_state, m_clock.now()));
}

} // namespace Quorvel
