// The first duty of every automation pass before the rules: idle tabs of the active mode go to
// sleep.

#include "MemoryPolicyEnforcer.h"

#include "core/ExtensionRequests.h"
#include "core/MinuteSeconds.h"
#include "core/StoreContext.h"
#include "core/switching/SwitchPlan.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QSet>

namespace Quorvel {

namespace {

constexpr qint64 minimumSleepMinutes = 5;

QJsonObject sleepParameters(const QString &nativeID)
{
    return QJsonObject { { QStringLiteral("nativeID"), nativeID }, { QStringLiteral("sleeping"), true } };
}

} // namespace

MemoryPolicyEnforcer::MemoryPolicyEnforcer(StoreContext &store, NativeMessagingBridge &bridge, Preferences &preferences,
    Clock &clock, std::function<bool()> onBattery, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_bridge(bridge)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_onBattery(std::move(onBattery))
{
}

OwnedTask<> MemoryPolicyEnforcer::enforce()
{
    // The tabs' native ids belong to the selected browser: another browser's extension would
    // take them for tabs of its own.
    if (!m_store.extensionServesSelectedBrowser())
        co_return;
    if (m_preferences.stored(PreferenceKeys::memoryAutoSleep).toOptional() == false)
        co_return;
    const WorkMode mode = m_store.activeMode();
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
        if (!SwitchPlan::isEligible(asPlanned) || !(tab.lastActiveAt < cutoff) || !m_store.isReportedBrowserTab(tab))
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
            co_await m_bridge.request(ExtensionRequests::setTabSleeping, sleepParameters(*tab.browserNativeID));
            done = true;
        } catch (...) {
        }
        if (done)
            slept.insert(tab.id);
    }
    const QList<WorkMode> &modes = m_store.library().modes;
    const bool modeIsThere
        = std::any_of(modes.cbegin(), modes.cend(), [&](const WorkMode &kept) { return kept.id == mode.id; });
    if (slept.isEmpty() || !modeIsThere)
        co_return;
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::modeChanged;
    event.title = QStringLiteral("Политика памяти применена");
    event.detail = RussianText::tabs(slept.size()) + QStringLiteral(" усыплено в «") + mode.name + QStringLiteral("»");
    event.createdAt = m_clock.now();
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        for (WorkMode &current : library.modes) {
            if (current.id != mode.id)
                continue;
            for (BrowserTab &tab : current.tabs) {
                if (slept.contains(tab.id)) {
                    tab.isSleeping = true;
                    tab.lastRestoredAt.reset();
                }
            }
            break;
        }
        library.history.prepend(event);
    });
    m_store.saveLibrary();
}

} // namespace Quorvel
