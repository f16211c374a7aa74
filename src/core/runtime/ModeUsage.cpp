// The active mode's time counted for the day, and a long stay in one mode pointed out once: the
// duties of every automation pass after the memory policy.

#include "ModeUsage.h"

#include "LocalInsightsService.h"

#include "core/MinuteSeconds.h"
#include "core/StoreContext.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QSet>

namespace Quorvel {

namespace {

// A gap longer than this between two counts adds only 60 seconds: after 600 seconds without a
// count, 60 are added.
constexpr double usageStepLimit = 60;
constexpr qint64 usagePersistInterval = 300;
constexpr int usageRetentionDays = 30;

} // namespace

ModeUsage::ModeUsage(StoreContext &store, Preferences &preferences, Clock &clock,
    std::function<bool()> applicationIsActive, ContextReminder contextReminder)
    : m_store(store)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_applicationIsActive(std::move(applicationIsActive))
    , m_contextReminder(std::move(contextReminder))
{
    // The first step is measured from construction, so time before it is never counted.
    m_activeModeStartedAt = m_usageLastRecordedAt = m_usageLastPersistedAt = m_clock.now();
}

void ModeUsage::modeEntered(const QDateTime &now)
{
    m_activeModeStartedAt = now;
    m_contextReminderWasSent = false;
}

void ModeUsage::track(const QDateTime &now)
{
    const double elapsed = double(m_usageLastRecordedAt.msecsTo(now)) / 1000.0;
    // The mark moves even when nothing is added. After the clock is set back, elapsed is negative
    // and the step is 0, but the next count measures from the new time.
    m_usageLastRecordedAt = now;
    const double step = !(elapsed > 0) ? 0 : std::min(elapsed, usageStepLimit);
    if (step == 0)
        return;
    QSet<QString> kept;
    const QDate today = now.toLocalTime().date();
    // Both ends are included, so today and the 30 days before it stay, 31 keys in all. Noon exists
    // even on days when a clock change skips midnight.
    for (int back = 0; back <= usageRetentionDays; ++back)
        kept.insert(LocalInsightsService::dayKey(QDateTime(today.addDays(-back), QTime(12, 0))));
    m_store.changeLibrary([&](PersistedState &library) {
        ModeUsageByDay &usage = library.modeUsageByDay;
        // The whole step goes to the day and mode that hold now: 40 seconds ending ten seconds
        // past midnight all count for the new day.
        usage[LocalInsightsService::dayKey(now)][library.activeModeID] += step;
        for (auto it = usage.begin(); it != usage.end();) {
            if (kept.contains(it.key()))
                ++it;
            else
                it = usage.erase(it);
        }
    });
    // Between these saves the counts change only the library in memory.
    if (m_usageLastPersistedAt.secsTo(now) >= usagePersistInterval) {
        m_usageLastPersistedAt = now;
        m_store.saveLibraryUnattended();
    }
}

void ModeUsage::evaluateContextReminder()
{
    const qint64 minutes = m_preferences.value(PreferenceKeys::contextReminderMinutes);
    // A setting below 1 turns the reminder off.
    if (minutes < 1 || m_contextReminderWasSent)
        return;
    if (m_activeModeStartedAt.secsTo(m_clock.now()) < secondsOfMinutes(minutes))
        return;
    // Set before the branches, so the stay counts as pointed out even when no reminder callback
    // was given. Only modeEntered clears it.
    m_contextReminderWasSent = true;
    const QString name = m_store.activeMode().name;
    if (!m_applicationIsActive()) {
        if (m_contextReminder)
            m_contextReminder(name, minutes);
        return;
    }
    // Both places in one step: a "%1" in the mode's name is text, not a place.
    m_store.showToast(
        QStringLiteral("Вы в режиме «%1» уже %2 мин — проверить контекст?").arg(name, QString::number(minutes)));
}

} // namespace Quorvel
