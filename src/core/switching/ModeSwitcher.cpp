// The entry of every mode switch: its guards, and the choice between the switch through the
// connector extension (ConnectorSwitch.cpp) and the one without it.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/connections/BrowserConnections.h"
#include "core/connections/StoreConnections.h"

#include "connectors/BrowserWindowClass.h"
#include "connectors/NativeMessagingBridge.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SignalWait.h"
#include "platform/WindowSystem.h"

namespace Quorvel {

using namespace ExtensionRequests;

namespace {

// Discovery asks each browser for its version within 1.5 s.
constexpr std::chrono::milliseconds discoveryWait { 5000 };

const QString pausedText = QStringLiteral("Управление Quorvel приостановлено");
const QString notInstalledText = QStringLiteral("Выбранный браузер не установлен");
const QString undoFailedText = QStringLiteral("Переключение не отменено. ");
const QString undoneInLibraryText = QStringLiteral("Переключение отменено в Quorvel, браузер оставлен как есть. ");
const QString onboardingText = QStringLiteral("Настройка Quorvel не завершена");
const QString switchRunningText = QStringLiteral("Дождитесь конца текущего переключения.");
const QString modeGoneText = QStringLiteral("Режима, который был активен до него, больше нет.");

} // namespace

ModeSwitcher::ModeSwitcher(StoreContext &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(*services.preferences)
    , m_clock(*services.clock)
    , m_bridge(*services.bridge)
    , m_requests(*services.requests)
    , m_connections(*services.connections)
    , m_modeUsage(*services.modeUsage)
    , m_windowSystem(*services.windowSystem)
    , m_notifications(*services.notifications)
    , m_scriptRunner(services.scriptRunner)
    , m_launcher(services.launcher)
    , m_errorBannerInView(std::move(services.errorBannerInView))
{
    // Any change of the extension's connection is a new connection (or none): its tab ids start over.
    connect(&m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, [this] { m_reportedTabIDs.clear(); });
    connect(&m_bridge, &NativeMessagingBridge::replyAfterTimeout, this, &ModeSwitcher::onReplyAfterTimeout);
}

ModeSwitcher::~ModeSwitcher() = default;

const PersistedState &ModeSwitcher::library() const
{
    return m_store.library();
}

const WorkMode *ModeSwitcher::findMode(const QUuid &id) const
{
    for (const WorkMode &mode : library().modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

WorkMode *ModeSwitcher::findMode(PersistedState &library, const QUuid &id)
{
    for (WorkMode &mode : library.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

bool ModeSwitcher::selectedBrowserIsFrontmost() const
{
    const std::optional<WindowClass> active = m_windowSystem.activeWindowClass();
    return active && browserKindOfWindow(*active) == library().selectedBrowser;
}

void ModeSwitcher::setSwitching(bool value)
{
    if (m_switching == value)
        return;
    m_switching = value;
    if (value)
        m_switchHold = m_requests.hold();
    else
        m_switchHold.reset();
    emit switchingChanged();
}

OwnedTask<> ModeSwitcher::switchMode(QUuid modeID, std::optional<quint64> undoing)
{
    // A refusal is silent or a passing message for a switch of the user's own; an undo the user
    // asked for takes the library back all the same and says why the browser stays as it is.
    const auto refuse = [&](const QString &reason) {
        if (undoing)
            switchBackInLibrary(modeID, *undoing, reason, false);
        else if (!reason.isEmpty())
            m_store.showToast(reason);
    };
    // Right after start-up (a pending intent, a hot key) the browsers may not be discovered yet:
    // the switch waits for that first answer rather than call the browser missing.
    if (!m_connections.hasDiscovered()) {
        co_await SignalWait(&m_connections, &StoreConnections::refreshed, m_clock, discoveryWait);
    }
    if (m_preferences.value(PreferenceKeys::onboardingVersion) < 2 || !m_store.libraryIsOpen()) {
        refuse(undoing ? onboardingText : QString());
        co_return;
    }
    if (m_preferences.value(PreferenceKeys::managementPaused)) {
        refuse(pausedText);
        co_return;
    }
    if (m_switching) {
        // Only this waits: the step stays for the next undo.
        if (undoing)
            m_store.showToast(undoFailedText + switchRunningText);
        co_return;
    }
    const std::optional<BrowserConnection> connection = m_connections.selectedConnection();
    if (!connection || !connection->isInstalled) {
        refuse(notInstalledText);
        co_return;
    }
    const WorkMode *found = findMode(modeID);
    if (!found) {
        if (undoing) {
            // Nothing can take this step back any more; kept, it would stand before every older one.
            m_store.dropUndoPoint(*undoing);
            m_store.showError(undoFailedText + modeGoneText, StoreErrorKind::modeSwitch);
        }
        co_return;
    }
    const WorkMode target = *found;
    const WorkMode source = m_store.activeMode();
    m_store.clearError(StoreErrorKind::modeSwitch);
    // An offer of the switch before is about tabs this switch may change.
    m_store.setAddressOffer(std::nullopt);
    setSwitching(true);
    emit modeSwitchRequested(modeID);
    if (m_store.extensionServesSelectedBrowser())
        co_await runConnectorSwitch(target, source, undoing);
    else
        co_await runSwitchWithoutExtension(target, source, connection->kind, undoing);
}

void ModeSwitcher::switchBackInLibrary(const QUuid &modeID, quint64 undoing, const QString &reason, bool failed)
{
    const WorkMode *found = findMode(modeID);
    if (!found) {
        m_store.dropUndoPoint(undoing);
        m_store.showError(undoFailedText + modeGoneText, StoreErrorKind::modeSwitch);
        return;
    }
    // The way back is recorded as any switch is, after the switch it takes back, whose record and
    // snapshot stay; the step is used up, so the next undo goes further back.
    if (found->id != library().activeModeID) {
        performModeSwitch(*found);
        m_store.saveLibrary();
    }
    m_store.finishSwitchBack(undoing);
    if (failed)
        reportSwitchFailure(reason, true);
    else
        m_store.showToast(undoneInLibraryText + reason);
}

void ModeSwitcher::reportSwitchFailure(const QString &reason, bool undoing)
{
    const QString text = undoing ? undoneInLibraryText + reason : reason;
    m_store.setSwitchError(text);
    m_store.showToast(text);
    // A switch started from the browser, the toolbar, the widget or a link fails behind the
    // browser: the banner alone would go unseen.
    if (!m_errorBannerInView())
        notifySwitchFailure(text);
}

OwnedTask<> ModeSwitcher::configureBrowserPolicy(WorkMode mode)
{
    // The first-run library in place of one that could not be read has no policy of the user's.
    if (!m_store.libraryIsOpen())
        co_return;
    co_await m_requests.request(configurePolicy, SwitchPlan::policyParameters(mode));
}

} // namespace Quorvel
