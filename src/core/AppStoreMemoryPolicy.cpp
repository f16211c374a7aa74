// The three duties of every automation pass before the rules: idle tabs of the active mode go to
// sleep, the active mode's time is counted for the day, and a long stay in one mode is pointed out
// once.

#include "AppStore.h"

#include "ExtensionRequests.h"
#include "LocalInsightsService.h"
#include "MinuteSeconds.h"
#include "SwitchPlan.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QPointer>
#include <QSet>

namespace Quorvel {

namespace {

constexpr qint64 minimumSleepMinutes = 5;
constexpr double usageStepLimit = 60;
constexpr qint64 usagePersistInterval = 300;
constexpr int usageRetentionDays = 30;

QJsonObject sleepParameters(const QString &nativeID)
{
    return QJsonObject { { QStringLiteral("nativeID"), nativeID }, { QStringLiteral("sleeping"), true } };
}

} // namespace

OwnedTask<> AppStore::enforceActiveMemoryPolicy()
{
    // The tabs' native ids belong to the selected browser: another browser's extension would
    // take them for tabs of its own.
    if (!m_bridge->isExtensionConnected() || !connectedExtensionMatchesSelectedBrowser())
        co_return;
    if (m_preferences.stored(PreferenceKeys::memoryAutoSleep).toOptional() == false)
        co_return;
    const WorkMode mode = activeMode();
    const qint64 setting = m_onBattery() ? m_preferences.value(PreferenceKeys::memoryBatteryMinutes)
                                         : m_preferences.value(PreferenceKeys::memoryACMinutes);
    const qint64 limit = std::max(std::min(setting, mode.memoryPolicy.sleepAfterMinutes), minimumSleepMinutes);
    const QDateTime cutoff = m_clock.now().addSecs(-secondsOfMinutes(limit));

    QList<BrowserTab> candidates;
    for (const BrowserTab &tab : mode.tabs) {
        if (tab.isSleeping || tab.role == TabRole::global
            || (tab.role == TabRole::core && mode.memoryPolicy.keepCoreActive))
            continue;
        // The same web addresses a switch would send: an http or https page with a host.
        BrowserTab asPlanned = tab;
        asPlanned.role = TabRole::session;
        if (!SwitchPlan::isEligible(asPlanned) || !(tab.lastActiveAt < cutoff) || !isReportedBrowserTab(tab))
            continue;
        candidates.append(tab);
    }
    if (candidates.isEmpty())
        co_return;

    // One after another: a slow browser is never asked twice at once.
    QSet<QUuid> slept;
    for (const BrowserTab &tab : candidates) {
        bool done = false;
        try {
            co_await m_bridge->request(ExtensionRequests::setTabSleeping, sleepParameters(*tab.browserNativeID));
            done = true;
        } catch (...) {
        }
        if (done)
            slept.insert(tab.id);
    }
    if (slept.isEmpty() || !findMode(mode.id))
        co_return;
    checkpoint();
    WorkMode *current = findMode(mode.id);
    for (BrowserTab &tab : current->tabs) {
        if (slept.contains(tab.id)) {
            tab.isSleeping = true;
            tab.lastRestoredAt.reset();
        }
    }
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::modeChanged;
    event.title = QStringLiteral("Политика памяти применена");
    event.detail = RussianText::tabs(slept.size()) + QStringLiteral(" усыплено в «") + mode.name + QStringLiteral("»");
    event.createdAt = m_clock.now();
    m_state.history.prepend(event);
    publishState();
    persist();
}

void AppStore::trackModeUsage(const QDateTime &now)
{
    const double elapsed = double(m_usageLastRecordedAt.msecsTo(now)) / 1000.0;
    m_usageLastRecordedAt = now;
    const double step = !(elapsed > 0) ? 0 : std::min(elapsed, usageStepLimit);
    if (step == 0)
        return;
    ModeUsageByDay &usage = m_state.modeUsageByDay;
    usage[LocalInsightsService::dayKey(now)][m_state.activeModeID] += step;
    QSet<QString> kept;
    const QDate today = now.toLocalTime().date();
    for (int back = 0; back <= usageRetentionDays; ++back)
        kept.insert(LocalInsightsService::dayKey(QDateTime(today.addDays(-back), QTime(12, 0))));
    for (auto it = usage.begin(); it != usage.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = usage.erase(it);
    }
    publishState();
    if (m_usageLastPersistedAt.secsTo(now) >= usagePersistInterval) {
        m_usageLastPersistedAt = now;
        persist();
    }
}

void AppStore::evaluateContextReminder()
{
    const qint64 minutes = m_preferences.value(PreferenceKeys::contextReminderMinutes);
    if (minutes < 1 || m_contextReminderWasSent)
        return;
    if (m_activeModeStartedAt.secsTo(m_clock.now()) < secondsOfMinutes(minutes))
        return;
    m_contextReminderWasSent = true;
    const QString name = activeMode().name;
    if (!m_applicationIsActive()) {
        if (m_contextReminder)
            m_contextReminder(name, minutes);
        return;
    }
    // Both places in one step: a "%1" in the mode's name is text, not a place.
    setToast(QStringLiteral("Вы в режиме «%1» уже %2 мин — проверить контекст?").arg(name, QString::number(minutes)));
}

} // namespace Quorvel
