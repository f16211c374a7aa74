#include "AppStore.h"

#include "BrowserConnections.h"
#include "LocalInsightsService.h"
#include "LocalRecommendationService.h"
#include "ReminderService.h"
#include "StoreErrors.h"
#include "StoreLog.h"
#include "StorePorts.h"
#include "library/LibraryPersistence.h"

#include "connectors/BrowserDiscoveryService.h"
#include "connectors/NativeMessagingBridge.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"
#include "platform/Preferences.h"
#include "platform/WindowSystem.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <climits>
#include <limits>

namespace Quorvel {

namespace {

const QString repositoryUnavailableText
    = QStringLiteral("Не удалось подготовить папку данных Quorvel. Изменения не будут сохранены.");

// The version probe behind discovery remembers answers for all callers, so refreshes take turns.
QList<BrowserConnection> discoverInstalledBrowsers(BrowserKind selected)
{
    static QMutex turn;
    const QMutexLocker locker(&turn);
    return BrowserDiscoveryService().discover(selected);
}

} // namespace

AppStore::AppStore(AppStoreServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(*services.preferences)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_dataDirectory(services.dataDirectory.isEmpty() ? XdgPaths::applicationDataDirectory() : services.dataDirectory)
    , m_syncCopy(services.syncCopy ? std::move(services.syncCopy) : std::make_unique<EncryptedICloudSyncService>())
    , m_discoverBrowsers(services.discoverBrowsers ? services.discoverBrowsers : discoverInstalledBrowsers)
    , m_installer(services.installerEnvironment ? ChromeConnectorInstaller(*services.installerEnvironment)
                                                : ChromeConnectorInstaller())
    , m_hotKeys(services.hotKeys ? *services.hotKeys : HotKeyRegistrar::none())
    , m_idleSeconds(services.idleSeconds ? services.idleSeconds : [] { return qint64(0); })
    , m_onBattery(services.onBattery ? services.onBattery : [] { return false; })
    , m_applicationIsActive(services.applicationIsActive ? services.applicationIsActive : [] { return true; })
    , m_errorBannerInView(services.errorBannerInView ? services.errorBannerInView : [] { return false; })
    , m_notifications(services.notifications ? services.notifications : &DesktopNotifications::none())
    , m_contextReminder(services.contextReminder
              ? services.contextReminder
              : std::function<void(const QString &, qint64)>([this](const QString &modeName, qint64 minutes) {
                    deliverContextReminder(modeName, int(std::min<qint64>(minutes, INT_MAX)));
                }))
    , m_windowSystem(services.windowSystem ? *services.windowSystem : WindowSystem::none())
    , m_launchAtLogin(services.launchAtLogin ? *services.launchAtLogin : LaunchAtLogin::none())
    , m_scriptRunner(services.scriptRunner)
    , m_launcher(services.launcher)
{
    m_filePanels = services.filePanels;
    m_launchAtLoginEnabled = m_launchAtLogin.isEnabled();
    m_inboxRemindersEnabled = m_preferences.value(PreferenceKeys::inboxRemindersEnabled);
    setUpReminders(services.notifications ? *services.notifications : DesktopNotifications::none());
    m_iCloudSyncEnabled = m_preferences.value(PreferenceKeys::iCloudSyncEnabled);
    m_bridge = new NativeMessagingBridge(m_clock, m_dataDirectory, this);
    m_activeModeStartedAt = m_usageLastRecordedAt = m_usageLastPersistedAt = m_clock.now();

    if (services.repository) {
        m_repository = std::move(services.repository);
    } else {
        try {
            m_repository = std::make_unique<JSONStateRepository>(JSONStateRepository::create());
        } catch (...) {
            // Without its folder nothing the user does could be kept: say so, and refuse every
            // save rather than pretend.
            qCWarning(lcStore, "State repository unavailable: %s", qPrintable(describe(std::current_exception())));
            m_repository = std::make_unique<EphemeralRepository>();
            m_persistenceBlocked = true;
            showError(repositoryUnavailableText, ErrorKind::storageUnavailable);
        }
    }

    m_library = std::make_unique<LibraryPersistence>(
        LibraryPersistence::Storage { m_repository, m_syncCopy, m_dataDirectory });
    m_library->setOutcomeHandler([this](const SaveOutcome &outcome) { onLibraryWritten(outcome); });

    m_state = EmptyStateFactory::make(m_clock);
    refreshConnections();

    // Any change of the extension's connection is a new connection (or none): its tab ids start over.
    connect(m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, [this] { m_reportedTabIDs.clear(); });
    connect(m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
    connect(m_bridge, &NativeMessagingBridge::hostConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
    connect(m_bridge, &NativeMessagingBridge::browserKindChanged, this, [this] { refreshConnections(); });
    connect(m_bridge, &NativeMessagingBridge::replyAfterTimeout, this, &AppStore::onReplyAfterTimeout);
}

AppStore::~AppStore()
{
    // A discovery still running holds no reference to what is destroyed below but this object's
    // address for its queued answer, which Qt drops once we are gone; it must end before its
    // thread object does.
    for (const std::unique_ptr<QThread> &worker : m_discoveryWorkers)
        worker->wait();
}

void AppStore::onConnectionFlagsChanged()
{
    const std::pair<bool, bool> flags { m_bridge->isExtensionConnected(), m_bridge->isHostConnected() };
    if (m_connectionFlags == flags)
        return;
    m_connectionFlags = flags;
    refreshConnections();
    if (flags.first)
        recoverInterruptedBrowserTransactions();
}

const WorkMode &AppStore::activeMode() const
{
    for (const WorkMode &mode : m_state.modes) {
        if (mode.id == m_state.activeModeID)
            return mode;
    }
    if (!m_state.modes.isEmpty())
        return m_state.modes.front();
    // Only a library without modes gets here, which start-up repairs.
    static const WorkMode none;
    return none;
}

std::optional<BrowserConnection> AppStore::selectedConnection() const
{
    // The library's choice decides, also while the discovery started for a new choice (a
    // selection, an undo, an import) has not answered yet: whether a browser is installed does not
    // depend on which one is selected, and the bridge's flags are applied to that entry afresh.
    for (const BrowserConnection &connection : m_connections) {
        if (connection.kind == m_state.selectedBrowser)
            return BrowserConnections::merge(
                { connection }, m_state.selectedBrowser, BrowserConnections::viewOf(*m_bridge))
                .front();
    }
    return std::nullopt;
}

qint64 AppStore::totalEstimatedMemory() const
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    qint64 total = 0;
    for (const BrowserTab &tab : activeMode().tabs) {
        if (!tab.estimatedMemoryMB)
            continue;
        const qint64 value = *tab.estimatedMemoryMB;
        if (value > 0 && total > largest - value)
            total = largest;
        else if (value < 0 && total < smallest - value)
            total = smallest;
        else
            total += value;
    }
    return total;
}

bool AppStore::connectedExtensionMatchesSelectedBrowser() const
{
    return BrowserConnections::extensionMatches(m_state.selectedBrowser, BrowserConnections::viewOf(*m_bridge));
}

void AppStore::setLaunchAtLogin(bool enabled)
{
    clearLastError(ErrorKind::launchAtLogin);
    QString failure;
    try {
        m_launchAtLogin.setEnabled(enabled);
    } catch (...) {
        failure = describe(std::current_exception());
    }
    const bool holds = m_launchAtLogin.isEnabled();
    if (holds != m_launchAtLoginEnabled || !failure.isEmpty()) {
        m_launchAtLoginEnabled = holds;
        // Also when unchanged: a toggle the user flipped goes back to what the desktop holds.
        emit launchAtLoginEnabledChanged();
    }
    if (failure.isEmpty())
        setToast(enabled ? QStringLiteral("Quorvel будет запускаться при входе")
                         : QStringLiteral("Запуск при входе отключён"));
    else
        showError(failure, ErrorKind::launchAtLogin);
}

QList<QuorvelLocalRecommendation> AppStore::localRecommendations() const
{
    return LocalRecommendationService::recommendations(m_state, LocalInsightsService::analyze(m_state, m_clock.now()));
}

void AppStore::setCommandPalettePresented(bool presented)
{
    if (m_commandPalettePresented == presented)
        return;
    m_commandPalettePresented = presented;
    emit commandPalettePresentedChanged();
}

void AppStore::setState(PersistedState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void AppStore::changeState(const std::function<void(PersistedState &)> &change)
{
    change(m_state);
    emit stateChanged();
}

void AppStore::setToast(const QString &text)
{
    m_toast = text;
    emit toastChanged();
}

void AppStore::setLastError(const QString &text, ErrorKind kind, std::optional<AddressOffer> offer)
{
    m_lastError = text;
    m_lastErrorKind = kind;
    m_addressOffer = std::move(offer);
    emit lastErrorChanged();
}

void AppStore::showError(const QString &text, ErrorKind kind)
{
    setLastError(text, kind);
    setToast(text);
}

void AppStore::clearLastError(ErrorKind kind)
{
    if (!m_lastError.isEmpty() && m_lastErrorKind == kind)
        setLastError(QString(), kind);
}

void AppStore::setHasPersistedLibrary(bool value)
{
    if (m_hasPersistedLibrary == value)
        return;
    m_hasPersistedLibrary = value;
    emit hasPersistedLibraryChanged();
}

void AppStore::setConnections(QList<BrowserConnection> connections)
{
    if (m_connections == connections)
        return;
    m_connections = std::move(connections);
    emit connectionsChanged();
}

void AppStore::setAutomationPermissionStatus(AutomationPermissionStatus status)
{
    if (m_automationPermissionStatus == status)
        return;
    m_automationPermissionStatus = status;
    emit automationPermissionStatusChanged();
}

void AppStore::setConnectorCheckStatus(const QString &text)
{
    if (m_connectorCheckStatus == text)
        return;
    m_connectorCheckStatus = text;
    emit connectorCheckStatusChanged();
}

void AppStore::setCheckingConnector(bool value)
{
    if (m_checkingConnector == value)
        return;
    m_checkingConnector = value;
    emit checkingConnectorChanged();
}

void AppStore::setSwitchingBrowser(bool value)
{
    if (m_switchingBrowser == value)
        return;
    m_switchingBrowser = value;
    emit switchingBrowserChanged();
    // An intent that came during the switch waited for it; it is carried out once the switch has
    // wound up, not from inside its last steps.
    if (!value)
        QMetaObject::invokeMethod(this, &AppStore::consumePendingIntent, Qt::QueuedConnection);
}

} // namespace Quorvel
