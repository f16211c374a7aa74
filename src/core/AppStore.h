#pragma once

#include "StoreContext.h"
#include "StoreParts.h"
#include "library/LibraryExchange.h"
#include "library/LibraryStartup.h"
#include "runtime/AutomationEngine.h"
#include "switching/AddressOffer.h"
#include "switching/ModeSwitcher.h"

#include "connectors/ChromeConnectorInstaller.h"
#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

class BrowserRequests;
class Clock;
class ClockTimer;
class DesktopNotifications;
class EncryptedICloudSyncService;
class FilePanelService;
class FocusEdits;
class InboxEdits;
class ModeEdits;
class ModeIntents;
class OnboardingCompletion;
class SaveReports;
class TabEdits;
class HotKeyRegistrar;
class LaunchAtLogin;
class LaunchAtLoginToggle;
class LibraryState;
class NativeMessagingBridge;
class Preferences;
class ProcessLauncher;
class MemoryPolicyEnforcer;
class ModeUsage;
class Reminders;
class ScriptRunner;
class StoreConnections;
class WindowSystem;
class StateRepository;
class LibraryPersistence;
struct SaveOutcome;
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
    // What the automation pass reads of the desktop: seconds since the user's last input, whether
    // the machine runs on battery, whether Quorvel is the active application. Each answers nothing
    // special (0, mains power, active) when left empty.
    std::function<qint64()> idleSeconds;
    std::function<bool()> onBattery;
    std::function<bool()> applicationIsActive;
    // Whether a window of Quorvel that shows the error banner (the main or the settings window) is
    // the active window; a failure the user would not see there also goes out as a notification.
    // None is, when left empty.
    std::function<bool()> errorBannerInView;
    // Tells the user, outside the application, how long they have been in a mode.
    std::function<void(const QString &modeName, qint64 minutes)> contextReminder;
    LaunchAtLogin *launchAtLogin = nullptr;
    // Which window is in front: nothing is, by default.
    WindowSystem *windowSystem = nullptr;
    // The scripting channel and program launcher of the switch without the extension.
    ScriptRunner *scriptRunner = nullptr;
    ProcessLauncher *launcher = nullptr;
    // The save and open panels of backups and templates; without one, every panel is cancelled.
    FilePanelService *filePanels = nullptr;
    // The desktop's notifications; without them reminders are never allowed.
    DesktopNotifications *notifications = nullptr;
};

// The application's one store: it owns the library and the connector bridge, wires their parts
// together and carries the notices the shell shows. Every change of the library goes through one
// of its parts: an undo point, the change, then the save chain. Main thread only.
//
// Screens do not hold the store: each holds the parts it uses (the published library, the edits,
// the exchange, the connections, the switch), which the shell hands them from here.
class AppStore : public QObject, public ScreenNotices, private StoreContext {
    Q_OBJECT

public:
    static constexpr qsizetype undoLimit = 20;

    explicit AppStore(AppStoreServices services, QObject *parent = nullptr);
    ~AppStore() override;

    // The parts the screens hold.
    LibraryState &libraryState() { return *m_published; }
    ModeEdits &modeEdits() { return *m_modeEdits; }
    TabEdits &tabEdits() { return *m_tabEdits; }
    InboxEdits &inboxEdits() { return *m_inboxEdits; }
    FocusEdits &focusEdits() { return *m_focusEdits; }
    LibraryExchange &exchange() { return *m_exchange; }
    StoreConnections &browserConnections() { return *m_connections; }
    ModeSwitcher &switcher() { return *m_switcher; }
    AutomationEngine &automations() { return *m_automations; }
    Reminders &reminders() { return *m_reminders; }
    LaunchAtLoginToggle &launchAtLogin() { return *m_launchAtLoginToggle; }
    OnboardingCompletion &onboarding() { return *m_onboarding; }

    // The library as published now; the same as libraryState().state().
    const PersistedState &state() const;
    const WorkMode &activeMode() const override;

    // The notices: the message of the moment, the error banner, the offers that go with a switch
    // or an automation, and whether the palette is up. An empty toast or error stands for "none".
    const QString &toast() const { return m_toast; }
    const QString &lastError() const { return m_lastError; }
    // A message of a screen's own, for work that happens outside the store (the mode editor's draft
    // edits and icon copies); shown like the store's own messages.
    void setToast(const QString &text) override;
    // The shell's side: it removes a message it showed (only while that text is still the
    // message) and closes the error banner.
    void dismissToast(const QString &shownText);
    void dismissLastError();
    bool isCommandPalettePresented() const { return m_commandPalettePresented; }
    void setCommandPalettePresented(bool presented) override;
    // After a switch whose pages ended at other addresses than the stored ones (pages that
    // redirect), the offer to store those addresses; it goes with the next switch.
    const std::optional<AddressOffer> &addressOffer() const { return m_addressOffer; }
    // Stores the addresses the pages ended at in the offered tabs that still hold the stored ones:
    // one ordinary edit. The offer goes.
    void acceptAddressOffer();
    void dismissAddressOffer();
    // Set by the switch; the galleries show one of their own.
    void setAddressOffer(std::optional<AddressOffer> offer) override;
    // A rule that asks before it acts.
    const std::optional<AutomationRule> &pendingAutomation() const;
    void approvePendingAutomation();
    void dismissPendingAutomation();

    // A save the keyring refused (a cancelled prompt, a locked or absent keyring): the library
    // stays in memory, the banner says why and offers to try again. Nothing asks the keyring again
    // by itself: retrySaving(), the keyring's change, or the user's next change (once) does.
    bool isSaveHeld() const { return m_saveHeld; }
    // The error banner shows the held save's failure: it offers "Повторить".
    bool lastErrorOffersRetry() const { return m_saveHeld && m_lastErrorKind == ErrorKind::save; }
    // Forgets the keyring's refusals and saves the library in memory.
    void retrySaving();
    bool persistenceIsBlocked() const { return m_persistenceBlocked; }
    // A save of the library has not reached the disk yet: it waits for the writer or is being
    // written (the keyring may hold it up).
    bool hasUnwrittenSave() const;
    // Waits, blocking, until the writer has written every save asked for or the bound passed;
    // true when nothing is left. Outcomes are reported before it returns. For quitting, and for
    // tests that look at the disk after an edit.
    bool finishPendingSaves(std::chrono::milliseconds bound);
    void waitForPendingSaves();

    // The library could not be read at start-up: it is neither shown nor changed, saved, sent to
    // the browser, nor worked on by the runtime until a later reading succeeds. The library stays
    // unbootstrapped meanwhile. The text says why, the detail what to do (may be empty).
    bool libraryIsClosed() const { return m_libraryClosed; }
    const QString &closedLibraryText() const { return m_closedText; }
    const QString &closedLibraryDetail() const { return m_closedDetail; }
    bool isReopeningLibrary() const { return m_reopening; }
    // Reads the closed library again on a worker, the keyring asked anew; once read, start-up
    // ends as it would have. A call while a reading runs, or with the library open, does nothing.
    OwnedTask<> reopenLibrary();
    // The session's keyring changed (unlocked, locked, created, came up): a held save is tried
    // again, a closed library read again.
    void keyringChanged();

    // The transport itself, for the harnesses that play the extension's side (tests, galleries,
    // benchmarks); the screens read the connections' status.
    NativeMessagingBridge &bridge() { return *m_bridge; }
    // The one queue of the application's requests to the extension, for readers beside the store.
    BrowserRequests &browserRequests() { return *m_requests; }
    Preferences &preferences() { return m_preferences; }
    const Clock &clock() const { return m_clock; }

    // Start-up, once per process: load, repair, take over a newer sync copy, migrate, publish the
    // widget summary, refresh connections, start the runtime after onboarding, save, consume a
    // pending intent. Call it right after construction, before anything can ask for a change.
    // It reads the state file (and the sync copy) on the calling thread.
    void bootstrap();
    // The same start-up, with the reading done on a worker thread: the keyring may wait for the
    // user to unlock it and a large library takes a while to decode, and the interface keeps
    // drawing meanwhile. Nothing is saved before the library is in. Only the first call of either
    // does anything; a store destroyed meanwhile drops the result.
    OwnedTask<> bootstrapInBackground();

    // The save chain, for the harnesses and the parts' own tests. A change published at once, with
    // no undo point and no save: the caller brackets it with checkpoint() and persist().
    void changeState(const std::function<void(PersistedState &)> &change);
    void checkpoint();
    // Takes the last change back; after a switch, switches the browser back.
    void undo();
    // Hands the library to the writer and returns; a failure is reported when it comes back.
    void persist();
    // The same save, awaited: throws StatePersistenceError or the repository's error. The caller
    // checks that the store is still there when it resumes.
    OwnedTask<> persistThrowing();
    // The next sync revision, now and this installation's identifier; the save chain's own step,
    // also used by the actions that write the sync copy themselves.
    void stampStateForSync();
    // This installation's identifier in the sync stamp; made once and kept in the preferences.
    QString syncDeviceID();

    // Intents and the deep link. "quorvel://continue" re-applies the active mode; anything else is
    // ignored.
    void handleDeepLink(const QUrl &url);

public Q_SLOTS:
    // An intent left a mode identifier in the preferences and asked us to act on it.
    void onIntentRequested();

Q_SIGNALS:
    void commandPalettePresentedChanged();
    // Emitted for every message, also one equal to the last (each is a new message to show).
    void toastChanged();
    void lastErrorChanged();
    void addressOfferChanged();
    void pendingAutomationChanged();
    void saveHeldChanged();
    // libraryIsClosed(), its texts or isReopeningLibrary() changed.
    void libraryClosedChanged();
    // A discovery of the browsers was applied (whether or not the list changed).
    void connectionsRefreshed();
    // A switch to this mode was asked for (a hot key, an intent, the deep link, the toolbar).
    void modeSwitchRequested(const QUuid &modeID);

private:
    using ErrorKind = StoreErrorKind;

    // What the store's parts reach of it.
    const PersistedState &library() const override;
    void takeUndoPoint() override { checkpoint(); }
    void changeLibrary(const std::function<void(PersistedState &)> &change) override { changeState(change); }
    void saveLibrary() override { persist(); }
    void saveLibraryUnattended() override { persistUnattended(); }
    void showToast(const QString &text) override { setToast(text); }
    void setError(const QString &text, ErrorKind kind) override { setLastError(text, kind); }
    bool extensionServesSelectedBrowser() const override;
    bool libraryIsOpen() const override { return !m_libraryClosed; }
    void clearError(ErrorKind kind) override { clearLastError(kind); }
    OwnedTask<> saveLibraryAwaited() override { return persistThrowing(); }
    quint64 takeSwitchUndoPoint(const QUuid &leftModeID) override { return pushUndoPoint(leftModeID); }
    void changeUndoPointsAfter(quint64 serial, const std::function<void(PersistedState &)> &change) override;
    void setSwitchError(const QString &text) override { setLastError(text, ErrorKind::modeSwitch); }

    quint64 pushUndoPoint(std::optional<QUuid> switchedFrom);
    void dropUndoPoint(quint64 serial) override;

    const WorkMode *findMode(const QUuid &id) const;
    WorkMode *findMode(const QUuid &id);
    void finishSwitchBack(quint64 serial) override;
    bool isReportedBrowserTab(const BrowserTab &tab) const override;
    void noteReportedBrowserTab(const QUuid &modeID, const QString &nativeID) override;

    // The runtime services: the automation engine with the pass's duties, and the reminders.
    void startAutomationEngine();
    std::unique_ptr<MemoryPolicyEnforcer> m_memoryPolicy;
    std::unique_ptr<ModeUsage> m_modeUsage;
    std::unique_ptr<AutomationEngine> m_automations;
    std::unique_ptr<Reminders> m_reminders;
    std::unique_ptr<LaunchAtLoginToggle> m_launchAtLoginToggle;

    // Saving.
    // Saves what an import has just brought in, after the undo point `point` it took. When the
    // library would then be larger than its files hold, the import is taken back whole (the
    // library of that point returns, nothing is written), the refusal is shown and kept is false.
    // Any other failure of the save is left in failure for the caller to report. Nothing is
    // reported when the store went away meanwhile (kept is false then too).
    // The library as it stands now, for the writer.
    // A sync folder action writes the copy whether or not sync is on yet, and reports it itself.
    struct SaveRequestOptions {
        bool readBack = false;
        bool syncCopy = false;
        bool syncCopyOnly = false;
    };
    QFuture<SaveOutcome> saveAwaited(SaveRequestOptions options);

    // Start-up: publishes what the library's reading brought.
    void finishBootstrap(LibraryStartup::Reading reading);
    void closeLibrary(std::exception_ptr failure);
    // A backup imported over a closed library opens it.
    void openImportedLibrary();
    // A save no user action asked for: the automation pass, timers, the browser's reports.
    void persistUnattended();
    void followSaveOutcome(const SaveOutcome &outcome);
    // The save chain's steps before the library goes to the writer.
    void prepareSave();
    // Repairs a library taken in, and tells when it had no modes.
    void normalizeLoadedState();
    void activateRuntime();
    void consumePendingIntent();
    void registerHotKeys();
    void onConnectionFlagsChanged();

    // Publishing.
    void setState(PersistedState state);
    void publishState();
    void setLastError(const QString &text, ErrorKind kind);
    void showError(const QString &text, ErrorKind kind) override; // lastError and toast
    // Takes the message away when it reports a failure of this kind.
    void clearLastError(ErrorKind kind);
    void setHasPersistedLibrary(bool value);
    void onSwitchingChanged();

    Preferences &m_preferences;
    Clock &m_clock;
    // What the screens read of the library; made first and gone last, as every part reads it.
    std::unique_ptr<LibraryState> m_published;
    QString m_dataDirectory;
    // Shared with the start-up reading on a worker, which may outlive the store.
    std::shared_ptr<StateRepository> m_repository;
    std::shared_ptr<EncryptedICloudSyncService> m_syncCopy;
    HotKeyRegistrar &m_hotKeys;
    NativeMessagingBridge *m_bridge = nullptr;
    BrowserRequests *m_requests = nullptr;

    bool m_commandPalettePresented = false;
    QString m_toast;
    QString m_lastError;
    std::optional<AddressOffer> m_addressOffer;
    ErrorKind m_lastErrorKind = ErrorKind::save;

    // What the user is told of the writer's work; goes after the writer, whose outcomes it takes.
    std::unique_ptr<SaveReports> m_saveReports;
    // The saved copy, the undo stack and the writer.
    std::unique_ptr<LibraryPersistence> m_library;
    // The reading of the state file and the sync copy at start-up.
    std::unique_ptr<LibraryStartup> m_startup;
    // Set once the library read at start-up is in: saving before would replace it.
    bool m_didBootstrap = false;
    bool m_runtimeIsActive = false;
    bool m_persistenceBlocked = false;
    bool m_saveHeld = false;
    // A retry's save is on its way: a second retry meanwhile would put up a second prompt.
    bool m_retryingSave = false;
    // The user's next change may ask the keyring once more after a refusal.
    bool m_askOnNextChange = false;
    bool m_libraryClosed = false;
    bool m_reopening = false;
    QString m_closedText;
    QString m_closedDetail;
    // The last pair of the bridge's flags the store reacted to (extension, host).
    std::optional<std::pair<bool, bool>> m_connectionFlags;
    // Whether any discovery has answered: until then nothing is known of the browsers.
    bool hasDiscoveredBrowsers() const;
    // The browsers; joins its discovery threads when the store goes, before the bridge does.
    std::unique_ptr<StoreConnections> m_connections;
    // The switch, its recovery, the capture and the live tabs, with the tab ids the present
    // extension connection reported. Goes before the browsers and the runtime services it uses.
    std::unique_ptr<ModeSwitcher> m_switcher;

    // Declared last, so that they go first when the store does: none outlives what it reaches.
    // Backups, templates and the sync folder, and what they reach of the save chain.
    class ExchangeHost;
    std::unique_ptr<ExchangeHost> m_exchangeHost;
    std::unique_ptr<LibraryExchange> m_exchange;
    // Edits of the library: modes, tabs, the inbox and the active mode's focus policy.
    std::unique_ptr<FocusEdits> m_focusEdits;
    std::unique_ptr<ModeEdits> m_modeEdits;
    std::unique_ptr<TabEdits> m_tabEdits;
    std::unique_ptr<InboxEdits> m_inboxEdits;
    // The intent waiting in the preferences and the deep link.
    std::unique_ptr<ModeIntents> m_intents;
    // The end of onboarding, and what it reaches of the save chain.
    class OnboardingHost;
    std::unique_ptr<OnboardingHost> m_onboardingHost;
    std::unique_ptr<OnboardingCompletion> m_onboarding;
};

} // namespace Quorvel
