#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace Quorvel {

class Clock;
class Preferences;
class StoreContext;

// The time spent in each mode, counted per day, and the one reminder of a long stay in a mode.
class ModeUsage {
public:
    using ContextReminder = std::function<void(const QString &modeName, qint64 minutes)>;

    ModeUsage(StoreContext &store, Preferences &preferences, Clock &clock, std::function<bool()> applicationIsActive,
        ContextReminder contextReminder);

    // A mode became active: its stay starts now and may be pointed out again.
    void modeEntered(const QDateTime &now);
    // Adds the time since the last count to the active mode's day; saved every few minutes.
    void track(const QDateTime &now);
    // Points out a stay longer than the user's setting, once per stay: a toast while Quorvel is in
    // front, the reminder outside it otherwise.
    void evaluateContextReminder();

private:
    StoreContext &m_store;
    Preferences &m_preferences;
    Clock &m_clock;
    std::function<bool()> m_applicationIsActive;
    ContextReminder m_contextReminder;
    QDateTime m_activeModeStartedAt;
    bool m_contextReminderWasSent = false;
    QDateTime m_usageLastRecordedAt;
    QDateTime m_usageLastPersistedAt;
};

} // namespace Quorvel
