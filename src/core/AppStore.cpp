/*
 * Builds the parts of the application's store, owns them, and holds the one library in memory that
 * they share through LibraryState. Parts receive the store as a StoreContext and hand their work
 * back through it; the exchange and onboarding get narrow host classes for the extra steps they
 * need. Changes to the library are announced by stateChanged on the LibraryState, either at once
 * by setState and changeState or separately by publishState. Bridge signals refresh the
 * connections and start recovery, while the first discovery and the end of a switch let a waiting
 * intent go on. The order of construction matters, because several callbacks reach parts made
 * later.
 */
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
#include "library/LibraryState.h"
#include "library/SaveReports.h"
#include "onboarding/OnboardingCompletion.h"
#include "runtime/MemoryPolicyEnforcer.h"
#include "runtime/ModeUsage.h"
#include "runtime/Reminders.h"
#include "services/LaunchAtLoginToggle.h"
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

    // The number names the undo point; takeBackImport needs the same one to bring back the library
    // from before the import.
    quint64 takeImportPoint() override { return m_store.pushUndoPoint(std::nullopt); }
    void adoptLibrary(PersistedState library) override
    {
        // Replaces the library without emitting stateChanged here; publishLibrary is the separate
        // step that announces it.
        m_store.m_published->m_state = std::move(library);
        m_store.normalizeLoadedState();
    }
    void migrateSeedContent() override { LibraryRepair::migrateSeedContent(m_store.m_published->m_state); }
    void rediscoverBrowsers() override { m_store.m_connections->refresh(); }
    bool persistenceBlocked() const override { return m_store.m_persistenceBlocked; }
    void setPersistenceBlocked(bool blocked) override { m_store.m_persistenceBlocked = blocked; }
    bool libraryIsPersisted() const override { return m_store.m_published->m_hasPersistedLibrary; }
    void setLibraryPersisted(bool value) override
    {
        m_store.setHasPersistedLibrary(value);
        // Checked after the flag is set, so openImportedLibrary runs with the library already
        // counted as persisted. Passing false does not open a closed library.
        if (value && m_store.m_libraryClosed)
            m_store.openImportedLibrary();
    }
    void updateHotKeys() override { m_store.registerHotKeys(); }
    void publishLibrary() override { m_store.publishState(); }
    void takeBackImport(quint64 point) override
    {
        // If the undo point is no longer there, the library stays as it is. The hot keys are
        // registered again in either case, since updateHotKeys may have set them from the imported
        // modes.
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
        // The sync copy is always requested on this path; the caller only chooses whether it is
        // the sole thing written.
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

    bool libraryIsPersisted() const override { return m_store.m_published->m_hasPersistedLibrary; }
    // Sets the flag and nothing more, unlike the exchange host, which may also open a closed
    // library.
    void setLibraryPersisted(bool value) override { m_store.setHasPersistedLibrary(value); }
    quint64 takeUndoPoint() override { return m_store.pushUndoPoint(std::nullopt); }
    void replaceLibrary(PersistedState library) override { m_store.setState(std::move(library)); }
    QFuture<SaveOutcome> saveAwaited(bool readBack) override
    {
        // Runs ahead of the save itself, so onboarding needs no separate preparing call, whereas
        // the exchange stamps the library through stampForSync and then saves.
        m_store.prepareSave();
        return m_store.saveAwaited({ .readBack = readBack });
    }
    void rediscoverBrowsers() override { m_store.m_connections->refresh(); }
    void activateRuntime() override { m_store.activateRuntime(); }

private:
    AppStore &m_store;
};

// services.preferences is required, as it is dereferenced without a test. Several other services
// may be left out: the clock falls back to the system one, and hot keys, launch at login,
// notifications and the window system fall back to their none() forms. The store takes over the
// repository and the sync copy when they are given.
AppStore::AppStore(AppStoreServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(*services.preferences)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_dataDirectory(services.dataDirectory.isEmpty() ? XdgPaths::applicationDataDirectory() : services.dataDirectory)
    , m_syncCopy(services.syncCopy ? std::move(services.syncCopy) : std::make_unique<EncryptedICloudSyncService>())
    , m_hotKeys(services.hotKeys ? *services.hotKeys : HotKeyRegistrar::none())
    , m_published(std::make_unique<LibraryState>(m_clock))
{
    // The parts receive this reference while the store is still being built. A part that called
    // back through it from its own constructor could reach members that are still null.
    StoreContext &context = *this;
    m_launchAtLoginToggle = std::make_unique<LaunchAtLoginToggle>(
        context, services.launchAtLogin ? *services.launchAtLogin : LaunchAtLogin::none());
    m_exchangeHost = std::make_unique<ExchangeHost>(*this);
    m_exchange = std::make_unique<LibraryExchange>(
        context, *m_exchangeHost, m_preferences, m_clock, m_syncCopy, m_dataDirectory, services.filePanels);
    m_reminders = std::make_unique<Reminders>(context, m_preferences, m_clock,
        services.notifications ? *services.notifications : DesktopNotifications::none());
    m_bridge = new NativeMessagingBridge(m_clock, m_dataDirectory, this);
    // A child as the bridge is: it outlives every part that sends through it.
    m_requests = new BrowserRequests(*m_bridge, this);
    // m_switcher is made near the end of this constructor. The lambda looks it up when it is
    // called, not when it is made, so no browser policy may be configured before then.
    m_focusEdits = std::make_unique<FocusEdits>(
        context, [this](WorkMode mode) { return m_switcher->configureBrowserPolicy(std::move(mode)); });
    m_modeEdits = std::make_unique<ModeEdits>(context, m_clock, *m_focusEdits);
    m_tabEdits = std::make_unique<TabEdits>(context, *m_requests, m_clock);
    m_inboxEdits = std::make_unique<InboxEdits>(context, m_clock);
    // Without a battery probe the machine counts as not running on battery; further down, a
    // missing activity probe likewise counts the application as active.
    m_memoryPolicy = std::make_unique<MemoryPolicyEnforcer>(
        context, *m_requests, m_preferences, m_clock, services.onBattery ? services.onBattery : [] { return false; });
    m_modeUsage = std::make_unique<ModeUsage>(
        context, m_preferences, m_clock,
        services.applicationIsActive ? services.applicationIsActive : [] { return true; },
        services.contextReminder
            ? services.contextReminder
            : ModeUsage::ContextReminder([this](const QString &modeName, qint64 minutes) {
                  // Clamped before narrowing to int: 3000000000 minutes arrive as 2147483647
                  // instead of wrapping to a negative number.
                  m_reminders->deliverContextReminder(modeName, int(std::min<qint64>(minutes, INT_MAX)));
              }));
    // The engine gets its two actions as callbacks into the switcher and the tab edits, so it acts
    // through the same methods as the rest of the store.
    AutomationEngine::Actions actions;
    actions.switchToMode = [this](const QUuid &modeID) { m_switcher->switchTo(modeID); };
    actions.sleepTabs = [this](const QList<QUuid> &tabIDs) { m_tabEdits->toggleSleepingAll(tabIDs, true); };
    // Without an idle source the engine is told 0 seconds, as if the user had just been active.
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
            // The constructor is still running, so a window cannot have connected to the store's
            // signals yet. One made later has to read the stored error and toast to show this
            // text.
            showError(repositoryUnavailableText, ErrorKind::storageUnavailable);
        }
    }

    // m_repository has to be settled by now, whichever way it was chosen, because both the save
    // chain and start-up are built on it.
    m_library = std::make_unique<LibraryPersistence>(
        LibraryPersistence::Storage { m_repository, m_syncCopy, m_dataDirectory });
    m_saveReports = std::make_unique<SaveReports>(context);
    // The store follows the outcome first and the reports come second, so a report is made with
    // the store's own flags already brought up to date.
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
            .canSwitchNow = [this] { return !m_switcher->isSwitching() && hasDiscoveredBrowsers(); },
            .switchTo = [this](const QUuid &modeID) { m_switcher->switchTo(modeID); },
        });

    // Put in place before the connections and the switcher receive the context, so that a read of
    // the library through it finds a complete empty state.
    m_published->m_state = EmptyStateFactory::make(m_clock);
    m_connections
        = std::make_unique<StoreConnections>(context, *m_bridge, *m_requests, m_preferences, services.discoverBrowsers,
            services.installerEnvironment ? ChromeConnectorInstaller(*services.installerEnvironment)
                                          : ChromeConnectorInstaller());
    // Connected ahead of the refresh() below, so the refresh marked as first cannot be missed. An
    // intent may be waiting for it, since canSwitchNow requires discovered browsers.
    connect(m_connections.get(), &StoreConnections::refreshed, this, [this](bool first) {
        emit connectionsRefreshed();
        if (first)
            consumePendingIntent();
    });
    m_connections->refresh();

    ModeSwitcher::Services switching;
    switching.preferences = &m_preferences;
    switching.clock = &m_clock;
    switching.bridge = m_bridge;
    switching.requests = m_requests;
    switching.connections = m_connections.get();
    switching.modeUsage = m_modeUsage.get();
    // Window system and notifications are replaced by their none() forms when absent, while
    // scriptRunner and launcher are handed on as they are, null included.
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
    // Both bridge signals lead to one slot, which looks at the two flags together.
    connect(m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
    connect(m_bridge, &NativeMessagingBridge::hostConnectedChanged, this, &AppStore::onConnectionFlagsChanged);
}

// Defined here because ExchangeHost and OnboardingHost are complete types only in this source, and
// destroying their unique_ptr members needs that. The members go first; the QObject base then
// deletes the bridge and the requests as children.
AppStore::~AppStore() = default;

// Acts on the pair of flags, not on the single signal. If both flags have already dropped when the
// first signal arrives, the second finds the same pair and does nothing.
void AppStore::onConnectionFlagsChanged()
{
    const std::pair<bool, bool> flags { m_bridge->isExtensionConnected(), m_bridge->isHostConnected() };
    if (m_connectionFlags == flags)
        return;
    // Stored before the refresh, so a signal raised during it is compared with the new pair.
    m_connectionFlags = flags;
    m_connections->refresh();
    // Going from {false, true} to {true, true} refreshes and then recovers; losing the extension
    // only refreshes. A change of the host flag alone also starts recovery while the extension is
    // connected.
    if (flags.first)
        m_switcher->recoverInterruptedTransactions();
}

const WorkMode *AppStore::findMode(const QUuid &id) const
{
    return m_published->findMode(id);
}

// The pointer leads into the live list of modes, or is null for an unknown id. It must not be kept
// across a change to that list or a setState, and writing through it emits nothing, so the caller
// has to announce the change.
WorkMode *AppStore::findMode(const QUuid &id)
{
    for (WorkMode &mode : m_published->m_state.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

void AppStore::acceptAddressOffer()
{
    if (!m_addressOffer)
        return;
    // Copied before the offer is cleared, because clearing empties the very object a reference
    // would point to. Clearing first also means that a repeated accept during keepShownAddresses
    // finds nothing to do.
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
    // Two empty offers are equal as well, so dismissing when nothing is offered emits no signal.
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
    return m_published->activeMode();
}

const PersistedState &AppStore::state() const
{
    return m_published->state();
}

// Returns the same object as state(); there is no second copy to keep in step.
const PersistedState &AppStore::library() const
{
    return m_published->state();
}

bool AppStore::hasDiscoveredBrowsers() const
{
    return m_connections->hasDiscovered();
}

// A connected extension is not enough, since it may belong to a browser other than the selected
// one.
bool AppStore::extensionServesSelectedBrowser() const
{
    return m_bridge->isExtensionConnected() && m_connections->connectedExtensionMatchesSelectedBrowser();
}

const std::optional<AutomationRule> &AppStore::pendingAutomation() const
{
    return m_automations->pendingAutomation();
}

// The constructor makes the engine but does not start it; that takes this call.
void AppStore::startAutomationEngine()
{
    m_automations->start();
}

void AppStore::approvePendingAutomation()
{
    m_automations->approvePending();
}

void AppStore::dismissPendingAutomation()
{
    m_automations->dismissPending();
}

// Only showing is held back by the wizard. Hiding passes at any stage, and a call that changes
// nothing emits no signal.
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

// Replaces the whole library, also while m_libraryClosed is set, which changeState refuses.
// Undoing an import and finishing onboarding both rely on this. The signal is emitted without
// comparing old and new.
void AppStore::setState(PersistedState state)
{
    m_published->m_state = std::move(state);
    emit m_published->stateChanged();
}

void AppStore::changeState(const std::function<void(PersistedState &)> &change)
{
    // What is in memory of a library that could not be read is nobody's to change.
    if (m_libraryClosed)
        return;
    // The callback works on the live state in place, and one signal follows once it has returned,
    // so several edits made in one callback are announced together. It must not keep the
    // reference.
    change(m_published->m_state);
    emit m_published->stateChanged();
}

// Emits even when the text is unchanged, so the same message can be shown twice in a row.
void AppStore::setToast(const QString &text)
{
    m_toast = text;
    emit toastChanged();
}

// The kind is stored with the text before the signal goes out, because clearLastError later
// decides by it.
void AppStore::setLastError(const QString &text, ErrorKind kind)
{
    m_lastError = text;
    m_lastErrorKind = kind;
    emit lastErrorChanged();
}

// Puts the text in two places: the stored error, which clearLastError can remove by kind, and the
// toast, which that call leaves alone.
void AppStore::showError(const QString &text, ErrorKind kind)
{
    setLastError(text, kind);
    setToast(text);
}

// Removes the error only if it is of the given kind, so a success in one area does not wipe a
// message from another. With storageUnavailable showing, clearing a different kind changes
// nothing.
void AppStore::clearLastError(ErrorKind kind)
{
    if (!m_lastError.isEmpty() && m_lastErrorKind == kind)
        setLastError(QString(), kind);
}

// Emits only on a real change, unlike setState, so callers may repeat the same value freely.
void AppStore::setHasPersistedLibrary(bool value)
{
    if (m_published->m_hasPersistedLibrary == value)
        return;
    m_published->m_hasPersistedLibrary = value;
    emit m_published->hasPersistedLibraryChanged();
}

// For code that has written to the state directly, as the exchange host does when it adopts a
// library, and announces it as a separate step.
void AppStore::publishState()
{
    emit m_published->stateChanged();
}

// Called whenever the switching state changes, but only the end of a switch leads to work. The
// queued call is dropped by Qt if the store is destroyed before it is delivered.
void AppStore::onSwitchingChanged()
{
    // An intent that came during the switch waited for it; it is carried out once the switch has
    // wound up, not from inside its last steps.
    if (!m_switcher->isSwitching())
        QMetaObject::invokeMethod(this, &AppStore::consumePendingIntent, Qt::QueuedConnection);
}

} // namespace Quorvel
