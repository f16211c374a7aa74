#pragma once

#include <QString>

#include <optional>

namespace Quorvel {

// The home screen's counters about the library at one moment.
struct QuorvelLocalInsights {
    qint64 switchesLastWeek = 0;
    qint64 duplicateTabs = 0; // tabs that repeat another tab of the same mode
    qint64 staleTabs = 0; // web tabs of the modes not active for more than 30 days
    qint64 forgottenTemporaryTabs = 0; // temporary tabs (modes and inbox) idle for more than 7 days
    qint64 sleepingTabs = 0;
    qint64 estimatedSleepingMemoryMB = 0;
    qint64 focusedMinutesToday = 0;
    std::optional<QString> topModeNameToday;

    bool operator==(const QuorvelLocalInsights &) const = default;
};

} // namespace Quorvel
