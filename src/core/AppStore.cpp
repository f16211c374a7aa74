#include "AppStore.h"

#include "StoreErrors.h"
#include "StoreLog.h"
#include "StorePorts.h"
#include "connections/BrowserRequests.h"
#include "connections/StoreConnections.h"
#include "edits/FocusEdits.h"
#include "edits/InboxEdits.h"
#include "edits/ModeEdits.h"
#include "edits/TabEdits.h"
#include "intents/ModeIntents.h"
#include "library/LibraryPersistence.h"
#include "library/LibraryRepair.h"
#include "library/LibraryStartup.h"
#include "library/SaveReports.h"
#include "onboarding/OnboardingCompletion.h"
#include "runtime/LocalInsightsService.h"
#include "runtime/LocalRecommendationService.h"
#include "runtime/MemoryPolicyEnforcer.h"
#include "runtime/ModeUsage.h"
#include "runtime/Reminders.h"
#include "switching/ModeSwitcher.h"

#include "connectors/NativeMessagingBridge.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"
#include "platform/Preferences.h"
#include "platform/WindowSystem.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"

#include <climits>
#include <limits>

namespace Quorvel {

namespace {

const QString repositoryUnavailableText
    = QStringLiteral("Не удалось подготовить папку данных Quorvel. Изменения не будут сохранены.");

} // namespace

// What the library's exchange reaches of the save chain and of start-up's way of taking a library
// in.
class AppStore::ExchangeHost final : public LibraryExchange::Host {
public:
    explicit ExchangeHost(AppStore &store)
        : m_store(store)
    {
    }

    quint64 takeImportPoint() override { return m_store.pushUndoPoint(std::nullopt); }
    void adoptLibrary(PersistedState library) override
    {
        m_store.m_state = std::move(library);
        m_store.normalizeLoadedState();
    }
    void migrateSeedContent() override { LibraryRepair::migrateSeedContent(m_store.m_state); }
    void rediscoverBrowsers() override { m_store.refreshConnections(); }
    bool persistenceBlocked() const override { return m_store.m_persistenceBlocked; }
    void setPersistenceBlocked(bool blocked) override { m_store.m_persistenceBlocked = blocked; }
    bool libraryIsPersisted() const override { return m_store.m_hasPersistedLibrary; }
    void setLibraryPersisted(bool value) override
    {
        m_store.setHasPersistedLibrary(value);
        if (value && m_store.m_libraryClosed)
            m_store.openImportedLibrary();
    }
    void updateHotKeys() override { m_store.registerHotKeys(); }
    void publishLibrary() override { m_store.publishState(); }
    void takeBackImport(quint64 point) override
    {
        if (std::optional<PersistedState> before = m_store.m_library->takeUndoPoint(point))
            m_store.setState(std::move(*before));
        m_store.registerHotKeys();
    }
    void reportSaveFailure(std::exception_ptr failure) override
    {
        m_store.m_saveReports->unsavedChanges(std::move(failure));
    }
    void stampForSync() override { m_store.stampStateForSync(); }
    QFuture<SaveOutcome> saveWithSyncCopy(bool syncCopyOnly) override
    {
        return m_store.saveAwaited({ .syncCopy = true, .syncCopyOnly = syncCopyOnly });
    }

private:
    AppStore &m_store;
};

// What the end of onboarding reaches of the store beyond its parts' context.
class AppStore::OnboardingHost final : public OnboardingCompletion::Host {
public:
    explicit OnboardingHost(AppStore &store)
        : m_store(store)
    {
    }

    bool libraryIsPersisted() const override { return m_store.m_hasPersistedLibrary; }
    void setLibraryPersisted(bool value) override { m_store.setHasPersistedLibrary(value); }
    quint64 takeUndoPoint() override { return m_store.pushUndoPoint(std::nullopt); }
    void replaceLibrary(PersistedState library) override { m_store.setState(std::move(library)); }
    QFuture<SaveOutcome> saveAwaited(bool readBack) override
    {
        m_store.prepareSave();
        return m_store.saveAwaited({ .readBack = readBack });
    }
    void rediscoverBrowsers() override { m_store.refreshConnections(); }
    void activateRuntime() override { m_store.activateRuntime(); }

private:
    AppStore &m_store;
};

AppStore::AppStore(AppStoreServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(*services.preferences)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_dataDirectory(services.dataDirectory.isEmpty() ? XdgPaths::applicationDataDirectory() : services.dataDirectory)
    , m_syncCopy(services.syncCopy ? std::move(services.syncCopy) : std::make_unique<EncryptedICloudSyncService>())
    , m_hotKeys(services.hotKeys ? *services.hotKeys : HotKeyRegistrar::none())
    , m_launchAtLogin(services.launchAtLogin ? *services.launchAtLogin : LaunchAtLogin::none())
{
    m_launchAtLoginEnabled = m_launchAtLogin.isEnabled();
    StoreContext &context = *this;
    m_exchangeHost = std::make_unique<ExchangeHost>(*this);
    m_exchange = std::make_unique<LibraryExchange>(
        context, *m_exchangeHost, m_preferences, m_clock, m_syncCopy, m_dataDirectory, services.filePanels);
    connect(m_exchange.get(), &LibraryExchange::iCloudSyncEnabledChanged, this, &AppStore::iCloudSyncEnabledChanged);
    m_reminders = std::make_unique<Reminders>(context, m_preferences, m_clock,
        services.notifications ? *services.notifications : DesktopNotifications::none());
    connect(m_reminders.get(), &Reminders::inboxRemindersEnabledChanged, this, &AppStore::inboxRemindersEnabledChanged);
    m_bridge = new NativeMessagingBridge(m_clock, m_dataDirectory, this);
    // A child as the bridge is: it outlives every part that sends through it.
    m_requests = new BrowserRequests(*m_bridge, this);
    m_focusEdits = std::make_unique<FocusEdits>(
        context, [this](WorkMode mode) { return configureBrowserPolicy(std::move(mode)); });
    m_modeEdits = std::make_unique<ModeEdits>(context, m_clock, *m_focusEdits);
    m_tabEdits = std::make_unique<TabEdits>(context, *m_requests, m_clock);
    m_inboxEdits = std::make_unique<InboxEdits>(context, m_clock);
    m_memoryPolicy = std::make_unique<MemoryPolicyEnforcer>(
        context, *m_requests, m_preferences, m_clock, services.onBattery ? services.onBattery : [] { return false; });
    m_modeUsage = std::make_unique<ModeUsage>(
        context, m_preferences, m_clock,
        services.applicationIsActive ? services.applicationIsActive : [] { return true; },
        services.contextReminder
            ? services.contextReminder
            : ModeUsage::ContextReminder([this](const QString &modeName, qint64 minutes) {
                  m_reminders->deliverContextReminder(modeName, int(std::min<qint64>(minutes, INT_MAX)));
              }));
    AutomationEngine::Actions actions;
    actions.switchToMode = [this](const QUuid &modeID) { switchModeFromBrowserToolbar(modeID); };
    actions.sleepTabs = [this](const QList<QUuid> &tabIDs) { m_tabEdits->toggleSleepingAll(tabIDs, true); };
    m_automations = std::make_unique<AutomationEngine>(
        context, *m_bridge, *m_requests, m_preferences, m_clock, *m_memoryPolicy, *m_modeUsage, std::move(actions),
        services.idleSeconds ? services.idleSeconds : [] { return qint64(0); });
    connect(
        m_automations.get(), &AutomationEngine::pendingAutomationChanged, this, &AppStore::pendingAutomationChanged);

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
    m_saveReports = std::make_unique<SaveReports>(context);
    m_library->setOutcomeHandler([this](const SaveOutcome &outcome) {
        followSaveOutcome(outcome);
        m_saveReports->written(outcome);
    });
    m_startup = std::make_unique<LibraryStartup>(m_repository, m_syncCopy, m_clock);
    m_onboardingHost = std::make_unique<OnboardingHost>(*this);
    m_onboarding = std::make_unique<OnboardingCompletion>(context, *m_onboardingHost, m_preferences, m_clock);
    // Closed until start-up has taken the library in; the switch and the discovery it asks about
    // are made below, before anything can open it.
    m_intents = std::make_unique<ModeIntents>(context, m_preferences,
        ModeIntents::Actions {
            .canSwitchNow = [this] { return !isSwitchingBrowser() && hasDiscoveredBrowsers(); },
            .switchTo = [this](const QUuid &modeID) { switchModeFromBrowserToolbar(modeID); },
        });

    m_state = EmptyStateFactory::make(m_clock);
    m_connections
        = std::make_unique<StoreConnections>(context, *m_bridge, *m_requests, m_preferences, services.discoverBrowsers,
            services.installerEnvironment ? ChromeConnectorInstaller(*services.installerEnvironment)
                                          : ChromeConnectorInstaller());
    connect(m_connections.get(), &StoreConnections::connectionsChanged, this, &AppStore::connectionsChanged);
    connect(m_connections.get(), &StoreConnections::automationPermissionStatusChanged, this,
        &AppStore::automationPermissionStatusChanged);
    connect(m_connections.get(), &StoreConnections::connectorCheckStatusChanged, this,
        &AppStore::connectorCheckStatusChanged);
    connect(
        m_connections.get(), &StoreConnections::checkingConnectorChanged, this, &AppStore::checkingConnectorChanged);
    connect(m_connections.get(), &StoreConnections::connectorStatusChanged, this, &AppStore::connectorStatusChanged);
    connect(m_connections.get(), &StoreConnections::refreshed, this, [this](bool first) {
        emit connectionsRefreshed();
        if (first)
            consumePendingIntent();
    });
    refreshConnections();

    ModeSwitcher::Services switching;
    switching.preferences = &m_preferences;
    switching.clock = &m_clock;
    switching.bridge = m_bridge;
    switching.requests = m_requests;
    switching.connections = m_connections.get();
    switching.modeUsage = m_modeUsage.get();
    switching.windowSystem = services.windowSystem ? services.windowSystem : &WindowSystem::none();
    switching.notifications = services.notifications ? services.notifications : &DesktopNotifications::none();
    switching.scriptRunner = services.scriptRunner;
    switching.launcher = services.launcher;
    switching.errorBannerInView = services.errorBannerInView ? services.errorBannerInView : [] { return false; };
    // Made before the store watches the connection itself: a new connection's tab ids start over
    // before its recovery runs.
    m_switcher = std::make_unique<ModeSwitcher>(context, std::move(switching));
    connect(m_switcher.get(), &ModeSwitcher::switchingChanged, this, &AppStore::onSwitchingChanged);
    connect(m_switcher.get(), &ModeSwitcher::modeSwitchRequested, this, &AppStore::modeSwitchRequested);
    connect(m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
    connect(m_bridge, &NativeMessagingBridge::hostConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
}

AppStore::~AppStore() = default;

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

const WorkMode *AppStore::findMode(const QUuid &id) const
{
    for (const WorkMode &mode : m_state.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

WorkMode *AppStore::findMode(const QUuid &id)
{
    for (WorkMode &mode : m_state.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

bool AppStore::isSwitchingBrowser() const
{
    return m_switcher->isSwitching();
}

bool AppStore::isRecoveringBrowserTransactions() const
{
    return m_switcher->isRecovering();
}

OwnedTask<> AppStore::switchModeFromBrowserToolbar(QUuid modeID)
{
    return m_switcher->switchMode(modeID, std::nullopt);
}

OwnedTask<> AppStore::captureCurrentBrowserWindow()
{
    return m_switcher->captureCurrentBrowserWindow();
}

void AppStore::restoreSnapshot(const QUuid &snapshotID, const std::optional<QSet<QUuid>> &selectedTabIDs)
{
    m_switcher->restoreSnapshot(snapshotID, selectedTabIDs);
}

OwnedTask<> AppStore::closeLiveChromeTab(BrowserTab tab)
{
    return m_switcher->closeLiveTab(std::move(tab));
}

OwnedTask<> AppStore::activateLiveChromeTab(BrowserTab tab)
{
    return m_switcher->activateLiveTab(std::move(tab));
}

OwnedTask<> AppStore::configureBrowserPolicy(WorkMode mode)
{
    return m_switcher->configureBrowserPolicy(std::move(mode));
}

OwnedTask<> AppStore::recoverInterruptedBrowserTransactions()
{
    return m_switcher->recoverInterruptedTransactions();
}

void AppStore::acceptAddressOffer()
{
    if (!m_addressOffer)
        return;
    const AddressOffer offer = *m_addressOffer;
    setAddressOffer(std::nullopt);
    m_switcher->keepShownAddresses(offer);
}

void AppStore::dismissAddressOffer()
{
    setAddressOffer(std::nullopt);
}

void AppStore::setAddressOffer(std::optional<AddressOffer> offer)
{
    if (m_addressOffer == offer)
        return;
    m_addressOffer = std::move(offer);
    emit addressOfferChanged();
}

bool AppStore::isReportedBrowserTab(const BrowserTab &tab) const
{
    return m_switcher->isReportedBrowserTab(tab);
}

void AppStore::noteReportedBrowserTab(const QUuid &modeID, const QString &nativeID)
{
    m_switcher->noteReportedBrowserTab(modeID, nativeID);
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

const QList<BrowserConnection> &AppStore::connections() const
{
    return m_connections->connections();
}

const QString &AppStore::connectorCheckStatus() const
{
    return m_connections->connectorCheckStatus();
}

bool AppStore::isCheckingConnector() const
{
    return m_connections->isCheckingConnector();
}

ConnectorStatus AppStore::connectorStatus() const
{
    return m_connections->connectorStatus();
}

AutomationPermissionStatus AppStore::automationPermissionStatus() const
{
    return m_connections->automationPermissionStatus();
}

std::optional<BrowserConnection> AppStore::selectedConnection() const
{
    return m_connections->selectedConnection();
}

bool AppStore::hasDiscoveredBrowsers() const
{
    return m_connections->hasDiscovered();
}

bool AppStore::isRefreshingConnections() const
{
    return m_connections->isRefreshing();
}

void AppStore::refreshConnections()
{
    m_connections->refresh();
}

void AppStore::selectDetectedBrowser(BrowserKind kind)
{
    m_connections->selectDetectedBrowser(kind);
}

void AppStore::selectBrowser(BrowserKind kind)
{
    m_connections->selectBrowser(kind);
}

void AppStore::requestAutomationPermission()
{
    m_connections->requestAutomationPermission();
}

OwnedTask<> AppStore::runConnectorSelfTest()
{
    return m_connections->runConnectorSelfTest();
}

void AppStore::installConnector(BrowserKind kind)
{
    m_connections->installConnector(kind);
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

bool AppStore::extensionServesSelectedBrowser() const
{
    return m_bridge->isExtensionConnected() && connectedExtensionMatchesSelectedBrowser();
}

const std::optional<AutomationRule> &AppStore::pendingAutomation() const
{
    return m_automations->pendingAutomation();
}

bool AppStore::isAutomationRunning() const
{
    return m_automations->isRunning();
}

void AppStore::startAutomationEngine()
{
    m_automations->start();
}

OwnedTask<> AppStore::evaluateAutomations()
{
    return m_automations->evaluate();
}

void AppStore::approvePendingAutomation()
{
    m_automations->approvePending();
}

void AppStore::dismissPendingAutomation()
{
    m_automations->dismissPending();
}

void AppStore::toggleAutomation(const QUuid &ruleID)
{
    m_automations->toggle(ruleID);
}

void AppStore::addAutomation(const AutomationRule &rule)
{
    m_automations->add(rule);
}

bool AppStore::inboxRemindersEnabled() const
{
    return m_reminders->inboxRemindersEnabled();
}

void AppStore::setInboxReminders(bool enabled)
{
    m_reminders->setInboxReminders(enabled);
}

FilePanelService &AppStore::filePanels()
{
    return m_exchange->filePanels();
}

OwnedTask<bool> AppStore::exportBackup(QString passphrase)
{
    return m_exchange->exportBackup(std::move(passphrase));
}

OwnedTask<bool> AppStore::exportConfiguration(QString passphrase)
{
    return m_exchange->exportConfiguration(std::move(passphrase));
}

OwnedTask<> AppStore::importBackup(QString passphrase)
{
    return m_exchange->importBackup(std::nullopt, std::move(passphrase));
}

OwnedTask<> AppStore::importBackupFile(QString path, QString passphrase)
{
    return m_exchange->importBackup(std::move(path), std::move(passphrase));
}

void AppStore::exportModeTemplate(WorkMode mode)
{
    m_exchange->exportModeTemplate(std::move(mode));
}

OwnedTask<> AppStore::importModeTemplate()
{
    return m_exchange->importModeTemplate(std::nullopt);
}

OwnedTask<> AppStore::importModeTemplateFile(QString path)
{
    return m_exchange->importModeTemplate(std::move(path));
}

OwnedTask<> AppStore::setICloudSync(bool enabled)
{
    return m_exchange->setICloudSync(enabled);
}

OwnedTask<> AppStore::syncICloudNow()
{
    return m_exchange->syncICloudNow();
}

void AppStore::addMode()
{
    m_modeEdits->add();
}

void AppStore::duplicateMode(const WorkMode &mode)
{
    m_modeEdits->duplicate(mode);
}

void AppStore::updateMode(const WorkMode &edited)
{
    m_modeEdits->update(edited);
}

void AppStore::moveMode(const QUuid &modeID, qsizetype offset)
{
    m_modeEdits->move(modeID, offset);
}

void AppStore::moveMode(const QUuid &modeID, const QUuid &beforeModeID)
{
    m_modeEdits->move(modeID, beforeModeID);
}

void AppStore::deleteMode(const WorkMode &mode)
{
    m_modeEdits->remove(mode);
}

void AppStore::toggleArchive(const WorkMode &mode)
{
    m_modeEdits->toggleArchive(mode);
}

void AppStore::updateRole(const QUuid &tabID, TabRole role)
{
    m_tabEdits->updateRole(tabID, role);
}

OwnedTask<> AppStore::toggleSleeping(QUuid tabID)
{
    return m_tabEdits->toggleSleeping(tabID);
}

void AppStore::sleepActiveMode()
{
    m_tabEdits->sleepActiveMode();
}

void AppStore::moveActiveTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    m_tabEdits->moveActiveTab(tab, targetModeID);
}

void AppStore::excludeActiveTab(const BrowserTab &tab)
{
    m_tabEdits->excludeActiveTab(tab);
}

void AppStore::cleanDuplicateTabs()
{
    m_tabEdits->cleanDuplicateTabs();
}

void AppStore::moveStaleTabsToInbox()
{
    m_tabEdits->moveStaleTabsToInbox();
}

void AppStore::moveInboxTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    m_inboxEdits->moveTab(tab, targetModeID);
}

void AppStore::moveInboxTabToActive(const BrowserTab &tab, TabRole role)
{
    m_inboxEdits->moveTabToActive(tab, role);
}

void AppStore::saveSelectedInboxTabs(const QSet<QUuid> &tabIDs)
{
    m_inboxEdits->saveSelected(tabIDs);
}

void AppStore::postponeInboxTab(const BrowserTab &tab, const std::optional<QDateTime> &until)
{
    m_inboxEdits->postpone(tab, until);
}

void AppStore::postponeInboxTabs(const QSet<QUuid> &tabIDs, const QDateTime &until)
{
    m_inboxEdits->postponeAll(tabIDs, until);
}

void AppStore::resumeInboxTab(const BrowserTab &tab)
{
    m_inboxEdits->resume(tab);
}

void AppStore::closeInboxTab(const BrowserTab &tab)
{
    m_inboxEdits->close(tab);
}

void AppStore::closeSelectedInboxTabs(const QSet<QUuid> &tabIDs)
{
    m_inboxEdits->closeSelected(tabIDs);
}

void AppStore::restoreClosedTab(const QUuid &tabID)
{
    m_inboxEdits->restoreClosed(tabID);
}

void AppStore::addFocusDomain(const QString &raw, FocusRuleKind kind)
{
    m_focusEdits->addDomain(raw, kind);
}

void AppStore::removeFocusDomain(const QString &domain, FocusRuleKind kind)
{
    m_focusEdits->removeDomain(domain, kind);
}

void AppStore::setAutoplayDisabled(bool disabled)
{
    m_focusEdits->setAutoplayDisabled(disabled);
}

bool AppStore::connectedExtensionMatchesSelectedBrowser() const
{
    return m_connections->connectedExtensionMatchesSelectedBrowser();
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
    // The wizard has the window until onboarding is finished: a palette asked for then would
    // come up unasked once it is.
    if (presented && m_preferences.value(PreferenceKeys::onboardingVersion) < 2)
        return;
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
    // What is in memory of a library that could not be read is nobody's to change.
    if (m_libraryClosed)
        return;
    change(m_state);
    emit stateChanged();
}

void AppStore::setToast(const QString &text)
{
    m_toast = text;
    emit toastChanged();
}

void AppStore::setLastError(const QString &text, ErrorKind kind)
{
    m_lastError = text;
    m_lastErrorKind = kind;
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

void AppStore::onSwitchingChanged()
{
    emit switchingBrowserChanged();
    // An intent that came during the switch waited for it; it is carried out once the switch has
    // wound up, not from inside its last steps.
    if (!m_switcher->isSwitching())
        QMetaObject::invokeMethod(this, &AppStore::consumePendingIntent, Qt::QueuedConnection);
}

} // namespace Quorvel
