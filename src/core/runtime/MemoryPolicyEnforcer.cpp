// The first duty of every automation pass before the rules: idle tabs of the active mode go to
// sleep.

#include "MemoryPolicyEnforcer.h"

#include "core/ExtensionRequests.h"
#include "core/MinuteSeconds.h"
#include "core/StoreContext.h"
#include "core/connections/BrowserRequests.h"
#include "core/switching/SwitchPlan.h"

#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QHash>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr qint64 minimumSleepMinutes = 5;

QJsonObject sleepParameters(const QString &nativeID)
{
    return QJsonObject { { QStringLiteral("nativeID"), nativeID }, { QStringLiteral("sleeping"), true } };
}

} // namespace

MemoryPolicyEnforcer::MemoryPolicyEnforcer(StoreContext &store, BrowserRequests &requests, Preferences &preferences,
    Clock &clock, std::function<bool()> onBattery, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_requests(requests)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_onBattery(std::move(onBattery))
{
}

bool MemoryPolicyEnforcer::mayPutToSleep(const WorkMode &mode, const BrowserTab &tab) const
{
    if (tab.isSleeping || tab.role == TabRole::global
        || (tab.role == TabRole::core && mode.memoryPolicy.keepCoreActive))
        return false;
    const qint64 setting = m_onBattery() ? m_preferences.value(PreferenceKeys::memoryBatteryMinutes)
                                         : m_preferences.value(PreferenceKeys::memoryACMinutes);
    const qint64 limit = std::max(std::min(setting, mode.memoryPolicy.sleepAfterMinutes), minimumSleepMinutes);
    const QDateTime cutoff = m_clock.now().addSecs(-secondsOfMinutes(limit));
    // The same web addresses a switch would send: an http or https page with a host.
    BrowserTab asPlanned = tab;
    asPlanned.role = TabRole::session;
    return SwitchPlan::isEligible(asPlanned) && tab.lastActiveAt < cutoff && m_store.isReportedBrowserTab(tab);
}

OwnedTask<> MemoryPolicyEnforcer::enforce()
{
    // Never beside a switch or a recovery: what they open and reopen is looked at once they are
    // done, as the library then holds it.
    co_await m_requests.waitForTurn();
    // The tabs' native ids belong to the selected browser: another browser's extension would
    // take them for tabs of its own.
    if (!m_store.extensionServesSelectedBrowser())
        co_return;
    if (m_preferences.stored(PreferenceKeys::memoryAutoSleep).toOptional() == false)
        co_return;
    const WorkMode mode = m_store.activeMode();
    QList<QUuid> candidates;
    for (const BrowserTab &tab : mode.tabs) {
        if (mayPutToSleep(mode, tab))
            candidates.append(tab.id);
    }
    if (candidates.isEmpty())
        co_return;

    // One after another: a slow browser is never asked twice at once. A switch may start between
    // two of them: the next waits for it and looks at its tab again, in the mode active then.
    QHash<QUuid, std::optional<QString>> slept;
    for (const QUuid &tabID : candidates) {
        co_await m_requests.waitForTurn();
        const WorkMode &current = m_store.activeMode();
        if (current.id != mode.id || !m_store.extensionServesSelectedBrowser())
            break;
        const auto held = std::find_if(
            current.tabs.cbegin(), current.tabs.cend(), [&](const BrowserTab &tab) { return tab.id == tabID; });
        if (held == current.tabs.cend() || !mayPutToSleep(current, *held))
            continue;
        try {
            const QJsonObject reply = co_await m_requests.request(
                ExtensionRequests::setTabSleeping, sleepParameters(*held->browserNativeID));
            slept.insert(tabID, ExtensionRequests::renumberedTab(reply));
        } catch (...) {
        }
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
                if (const auto found = slept.constFind(tab.id); found != slept.cend()) {
                    tab.isSleeping = true;
                    tab.lastRestoredAt.reset();
                    if (*found)
                        tab.browserNativeID = *found;
                }
            }
            break;
        }
        library.history.prepend(event);
    });
    for (const std::optional<QString> &renumbered : std::as_const(slept)) {
        if (renumbered)
            m_store.noteReportedBrowserTab(mode.id, *renumbered);
    }
    m_store.saveLibraryUnattended();
}

} // namespace Quorvel
