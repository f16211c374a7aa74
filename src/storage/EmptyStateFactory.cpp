/*
 * Builds the starting library with a single mode, taking the time from the clock passed in, so a
 * test can fix updatedAt; the id is random on each call.
 */
#include "storage/EmptyStateFactory.h"

#include "platform/Clock.h"

namespace Quorvel::EmptyStateFactory {

PersistedState make(const Clock &clock)
{
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Первый режим");
    mode.symbol = QStringLiteral("square.stack.3d.up");
    // The global hot keys here are Ctrl+Alt+digit (plain Ctrl+digit belongs to the browsers).
    mode.shortcut = QStringLiteral("Ctrl+Alt+1");
    mode.strategy = SwitchingStrategy::mixed;
    mode.sessionGoal = QStringLiteral("Настроить рабочее пространство");
    mode.focusPolicy.disableAutoplay = true;
    mode.memoryPolicy = MemoryPolicy { 30, false, true };
    mode.isArchived = false;
    mode.updatedAt = clock.now();

    PersistedState state;
    state.schemaVersion = 5;
    // Must be the id of a mode in the list below. The list takes a copy of mode, so mode has to be
    // complete by then.
    state.activeModeID = mode.id;
    state.modes = { mode };
    state.selectedBrowser = BrowserKind::chrome;
    return state;
}

PersistedState make()
{
    return make(Clock::system());
}

} // namespace Quorvel::EmptyStateFactory
