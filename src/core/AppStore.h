#pragma once

#include "LocalRecommendation.h"

#include "connectors/AutomationPermissionStatus.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "model/Records.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

class AutomationEngine;
class Clock;
class EncryptedICloudSyncService;
class FilePanelService;
class HotKeyRegistrar;
class LaunchAtLogin;
class RecommendationSource;
class NativeMessagingBridge;
class Preferences;
class ProcessLauncher;
class ScriptRunner;
class WindowSystem;
class StateRepository;
} // namespace Quorvel

class QThread;

namespace Quorvel {

// Everything the store works with that comes from outside. Only the preferences are required;
// each other member left empty takes the real service of this desktop.
struct AppStoreServices {
    Preferences *preferences = nullptr;
    Clock *clock = nullptr; // the system clock
    // The state file in the application's folder; when it cannot be set up, the store keeps the
    // library in memory only and says so.
    std::unique_ptr<StateRepository> repository;
    std::unique_ptr<EncryptedICloudSyncService> syncCopy; // the sync folder's copy
    QString dataDirectory; // the application's folder: bridge configuration, widget summary
    // Which browsers are installed, their versions and manifests. Runs on a worker thread, one
    // call at a time.
    std::function<QList<BrowserConnection>(BrowserKind selected)> discoverBrowsers;
    std::optional<ChromeConnectorInstaller::Environment> installerEnvironment;
    HotKeyRegistrar *hotKeys = nullptr;
    AutomationEngine *automation = nullptr;
    LaunchAtLogin *launchAtLogin = nullptr;
    RecommendationSource *recommendations = nullptr;
    // Which window is in front: nothing is, by default.
    WindowSystem *windowSystem = nullptr;
    // The scripting channel and program launcher of the switch without the extension.
    ScriptRunner *scriptRunner = nullptr;
    ProcessLauncher *launcher = nullptr;
    // The save and open panels of backups and templates; without one, every panel is cancelled.
    FilePanelService *filePanels = nullptr;
};

// The application's one store: it owns the library and the connector bridge, and publishes what
// the screens show. Every change of the library goes through it: an undo point, the change, then
// the save chain. Main thread only. The operations live in one file per concern (start-up,
// persistence, connections, onboarding, intents and the switch).
class AppStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(Quorvel::PersistedState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<Quorvel::BrowserConnection> connections READ connections NOTIFY connectionsChanged)
    Q_PROPERTY(bool isCommandPalettePresented READ isCommandPalettePresented WRITE setCommandPalettePresented NOTIFY
            commandPalettePresentedChanged)
    Q_PROPERTY(bool isSwitchingBrowser READ isSwitchingBrowser NOTIFY switchingBrowserChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool launchAtLoginEnabled READ launchAtLoginEnabled NOTIFY launchAtLoginEnabledChanged)
    Q_PROPERTY(
        std::optional<Quorvel::AutomationRule> pendingAutomation READ pendingAutomation NOTIFY pendingAutomationChanged)
    Q_PROPERTY(bool isBootstrapped READ isBootstrapped NOTIFY bootstrappedChanged)
    Q_PROPERTY(bool hasPersistedLibrary READ hasPersistedLibrary NOTIFY hasPersistedLibraryChanged)
    Q_PROPERTY(QString connectorCheckStatus READ connectorCheckStatus NOTIFY connectorCheckStatusChanged)
    Q_PROPERTY(bool isCheckingConnector READ isCheckingConnector NOTIFY checkingConnectorChanged)
    Q_PROPERTY(Quorvel::AutomationPermissionStatus automationPermissionStatus READ automationPermissionStatus NOTIFY
            automationPermissionStatusChanged)
    Q_PROPERTY(bool inboxRemindersEnabled READ inboxRemindersEnabled NOTIFY inboxRemindersEnabledChanged)
    Q_PROPERTY(bool iCloudSyncEnabled READ iCloudSyncEnabled NOTIFY iCloudSyncEnabledChanged)

public:
    static constexpr qsizetype undoLimit = 20;

    explicit AppStore(AppStoreServices services, QObject *parent = nullptr);
    ~AppStore() override;

    // Published state. An empty toast, error or check status stands for "none".
    const PersistedState &state() const { return m_state; }
    const QList<BrowserConnection> &connections() const { return m_connections; }
    bool isCommandPalettePresented() const { return m_commandPalettePresented; }
    void setCommandPalettePresented(bool presented);
    // The shell's side of the notices: it removes a message it showed (only while that text is
    // still the message) and closes the error banner.
    void dismissToast(const QString &shownText);
    void dismissLastError();
    bool isSwitchingBrowser() const { return m_switchingBrowser; }
    const QString &toast() const { return m_toast; }
    const QString &lastError() const { return m_lastError; }
    bool launchAtLoginEnabled() const { return m_launchAtLoginEnabled; }
    const std::optional<AutomationRule> &pendingAutomation() const { return m_pendingAutomation; }
    bool isBootstrapped() const { return m_bootstrapped; }
    bool hasPersistedLibrary() const { return m_hasPersistedLibrary; }
    const QString &connectorCheckStatus() const { return m_connectorCheckStatus; }
    bool isCheckingConnector() const { return m_checkingConnector; }
    AutomationPermissionStatus automationPermissionStatus() const { return m_automationPermissionStatus; }
    bool inboxRemindersEnabled() const { return m_inboxRemindersEnabled; }
    bool iCloudSyncEnabled() const { return m_iCloudSyncEnabled; }

    // Derived reads.
    // The active mode; the first mode when the active identifier names none.
    const WorkMode &activeMode() const;
    std::optional<BrowserConnection> selectedConnection() const;
    // Megabytes over the active mode's tabs that carry an estimate; saturates instead of wrapping
    // on foreign values.
    qint64 totalEstimatedMemory() const;
    bool connectedExtensionMatchesSelectedBrowser() const;
    // The home screen's advice cards for the library as it is now.
    QList<QuorvelLocalRecommendation> localRecommendations() const;
    bool persistenceIsBlocked() const { return m_persistenceBlocked; }
    bool isRecoveringBrowserTransactions() const { return m_recoveringBrowserTransactions; }

    NativeMessagingBridge &bridge() { return *m_bridge; }
    Preferences &preferences() { return m_preferences; }
    const Clock &clock() const { return m_clock; }

    // Start-up, once per process: load, repair, take over a newer sync copy, migrate, publish the
    // widget summary, refresh connections, start the runtime after onboarding, save, consume a
    // pending intent. Call it right after construction, before anything can ask for a change.
    void bootstrap();

    // Undo and the save chain.
    void checkpoint();
    void undo();
    void persist();
    // Throws StatePersistenceError or the repository's error.
    void persistThrowing();
    // The next sync revision, now and this installation's identifier; the save chain's own step,
    // also used by the actions that write the sync copy themselves.
    void stampStateForSync();
    // This installation's identifier in the sync stamp; made once and kept in the preferences.
    QString syncDeviceID();

    // Backups, the configuration export, mode templates and the sync folder. None throws: each
    // ends in toast, and in lastError as well on failure. The panels are modal. Key derivation of
    // a backup runs on a worker thread; one backup action runs at a time, and a call while one runs
    // is ignored.
    QCoro::Task<> exportBackup(QString passphrase);
    QCoro::Task<> exportConfiguration(QString passphrase);
    QCoro::Task<> importBackup(QString passphrase);
    bool isRunningBackupAction() const { return m_runningBackupAction; }
    void exportModeTemplate(WorkMode mode);
    void importModeTemplate();
    void setICloudSync(bool enabled);
    void syncICloudNow();

    // Connections.
    // Rediscovers the browsers off the main thread and publishes them merged with the bridge's
    // state. Later refreshes win over earlier ones still running.
    void refreshConnections();
    bool isRefreshingConnections() const { return !m_discoveryWorkers.empty(); }
    void selectDetectedBrowser(BrowserKind kind);
    void requestAutomationPermission();
    QCoro::Task<> runConnectorSelfTest();
    void installConnector(BrowserKind kind);

    // Onboarding.
    bool completeOnboarding(const QList<WorkMode> &modes, BrowserKind selectedBrowser,
        const QHash<QUuid, QString> &windowAssignments, const QList<AutomationRule> &automations);
    bool completeOnboardingKeepingLibrary();

    // Intents and the deep link.
    // "quorvel://continue" re-applies the active mode; anything else is ignored.
    void handleDeepLink(const QUrl &url);

    // The switch. Refused silently before onboarding is complete and while another runs.
    QCoro::Task<> switchModeFromBrowserToolbar(QUuid modeID);
    // Takes the browser's front window into the active mode.
    QCoro::Task<> captureCurrentBrowserWindow();
    // Puts a snapshot's tabs back into its mode (all, or those of the set), records it, saves and
    // switches the browser to that mode.
    void restoreSnapshot(const QUuid &snapshotID, const std::optional<QSet<QUuid>> &selectedTabIDs);
    // Close and bring to the front a tab open in the browser now.
    QCoro::Task<> closeLiveChromeTab(BrowserTab tab);
    QCoro::Task<> activateLiveChromeTab(BrowserTab tab);
    // Sends the mode's focus policy to the extension. Throws NativeBridgeError.
    QCoro::Task<> configureBrowserPolicy(WorkMode mode);
    // Finishes or rolls back browser transactions that a previous run left open; one at a time.
    QCoro::Task<> recoverInterruptedBrowserTransactions();

public Q_SLOTS:
    // An intent left a mode identifier in the preferences and asked us to act on it.
    void onIntentRequested();

Q_SIGNALS:
    void stateChanged();
    void connectionsChanged();
    void commandPalettePresentedChanged();
    void switchingBrowserChanged();
    // Emitted for every message, also one equal to the last (each is a new message to show).
    void toastChanged();
    void lastErrorChanged();
    void launchAtLoginEnabledChanged();
    void pendingAutomationChanged();
    void bootstrappedChanged();
    void hasPersistedLibraryChanged();
    void connectorCheckStatusChanged();
    void checkingConnectorChanged();
    void automationPermissionStatusChanged();
    void inboxRemindersEnabledChanged();
    void iCloudSyncEnabledChanged();
    // A discovery of the browsers was applied (whether or not the list changed).
    void connectionsRefreshed();
    // A switch to this mode was asked for (a hot key, an intent, the deep link, the toolbar).
    void modeSwitchRequested(const QUuid &modeID);

private:
    // What performing a switch added to the library, so that a switch that fails afterwards can
    // take exactly that back.
    struct PerformedSwitch {
        QUuid snapshotID;
        QUuid eventID;
        QList<QUuid> movedToInbox;
    };

    // The switch.
    const WorkMode *findMode(const QUuid &id) const;
    WorkMode *findMode(const QUuid &id);
    bool selectedBrowserIsFrontmost() const;
    QCoro::Task<> runConnectorSwitch(WorkMode target, WorkMode source);
    void runSwitchWithoutExtension(const WorkMode &target, const WorkMode &source, BrowserKind browser);
    PerformedSwitch performModeSwitch(const WorkMode &target);
    void replaceTabs(const QUuid &modeID, QList<BrowserTab> tabs);
    void recordBrowserCapture();
    bool liveTabGoesThroughExtension(const BrowserTab &tab) const;
    void completeLiveTabClose(const BrowserTab &tab, const QUuid &modeID);

    // Start-up.
    void normalizeLoadedState();
    void migrateRussianSeedContentIfNeeded();
    void restoreNewerSyncCopyIfNeeded(bool noLocalLibrary);
    void activateRuntime();
    void consumePendingIntent();
    void registerHotKeys();
    void onConnectionFlagsChanged();

    // Publishing.
    void setState(PersistedState state);
    void publishState() { emit stateChanged(); }
    void setToast(const QString &text);
    void setLastError(const QString &text);
    void showError(const QString &text); // lastError and toast
    void setHasPersistedLibrary(bool value);
    void setConnections(QList<BrowserConnection> connections);
    void setAutomationPermissionStatus(AutomationPermissionStatus status);
    void setConnectorCheckStatus(const QString &text);
    void setCheckingConnector(bool value);
    void setSwitchingBrowser(bool value);

    void publishWidgetSummary();
    void saveSyncCopy();

    // Backups, templates and the sync folder.
    QCoro::Task<> exportSealedLibrary(
        PersistedState library, QString passphrase, QString suggestedName, QString savedText);
    FilePanelService &filePanels();
    void setICloudSyncEnabled(bool enabled);
    void enableICloudSync();
    void takeOverSyncCopy(PersistedState copy);
    void writeLibraryAndSyncCopy();
    FilePanelService *m_filePanels = nullptr;
    bool m_runningBackupAction = false;

    Preferences &m_preferences;
    Clock &m_clock;
    QString m_dataDirectory;
    std::unique_ptr<StateRepository> m_repository;
    std::unique_ptr<EncryptedICloudSyncService> m_syncCopy;
    std::function<QList<BrowserConnection>(BrowserKind)> m_discoverBrowsers;
    ChromeConnectorInstaller m_installer;
    HotKeyRegistrar &m_hotKeys;
    AutomationEngine &m_automation;
    WindowSystem &m_windowSystem;
    ScriptRunner *m_scriptRunner = nullptr;
    ProcessLauncher *m_launcher = nullptr;
    RecommendationSource &m_recommendations;
    NativeMessagingBridge *m_bridge = nullptr;

    PersistedState m_state;
    QList<BrowserConnection> m_connections;
    bool m_commandPalettePresented = false;
    bool m_switchingBrowser = false;
    QString m_toast;
    QString m_lastError;
    bool m_launchAtLoginEnabled = false;
    std::optional<AutomationRule> m_pendingAutomation;
    bool m_bootstrapped = false;
    bool m_hasPersistedLibrary = false;
    QString m_connectorCheckStatus;
    bool m_checkingConnector = false;
    AutomationPermissionStatus m_automationPermissionStatus = AutomationPermissionStatus::notDetermined;
    bool m_inboxRemindersEnabled = false;
    bool m_iCloudSyncEnabled = false;

    QList<PersistedState> m_undoStack;
    bool m_didBootstrap = false;
    bool m_runtimeIsActive = false;
    bool m_persistenceBlocked = false;
    bool m_recoveringBrowserTransactions = false;
    // The transaction of the switch under way; recovery leaves it to that switch.
    std::optional<QString> m_runningTransactionID;
    // The last pair of the bridge's flags the store reacted to (extension, host).
    std::optional<std::pair<bool, bool>> m_connectionFlags;
    void applyDiscovery(quint64 number, QThread *worker, const QList<BrowserConnection> &discovered);
    // Discovery threads still running; joined when the store goes.
    std::vector<std::unique_ptr<QThread>> m_discoveryWorkers;
    // Refreshes are numbered; a result older than the one already shown is dropped.
    quint64 m_refreshesStarted = 0;
    quint64 m_refreshShown = 0; // 0: no discovery has answered yet
    // Sync failures already shown this run: each distinct one is shown once.
    QSet<QString> m_syncErrorsShown;
    QDateTime m_activeModeStartedAt;
    bool m_contextReminderWasSent = false;
    QDateTime m_usageLastRecordedAt;
    QDateTime m_usageLastPersistedAt;
};

} // namespace Quorvel
