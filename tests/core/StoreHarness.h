#pragma once

// A real store in the test's temporary HOME: the state file, the preferences, the sync folder and
// the bridge are the real ones; only the clock is moved by hand and browser discovery answers
// from a table, so no browser program is started.

#include "core/AppStore.h"
#include "core/StoreErrors.h"
#include "core/StorePorts.h"
#include "core/library/LibraryPersistence.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/WindowSystem.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateKeychain.h"
#include "storage/StateRepository.h"

#include "NativeTestPeer.h"
#include "TestEnvironment.h"
#include "core/connections/StoreConnections.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSemaphore>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace QuorvelTest {

using namespace Quorvel;

inline QString stateFilePath()
{
    return XdgPaths::applicationDataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName();
}

// The state file's bytes, empty when there is none; read once the store's writers are done.
inline QByteArray stateBytes()
{
    LibraryPersistence::waitForEveryWriter();
    QFile file(stateFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looked up once the store's writers are done, as the summary is their last file.
inline QString summaryFilePath()
{
    LibraryPersistence::waitForEveryWriter();
    return XdgPaths::applicationDataDirectory() + QStringLiteral("/widget-summary.json");
}

inline QString syncRoot()
{
    return EncryptedICloudSyncService::defaultSyncRoot();
}

// Records what the store registered as hot keys.
class RecordingHotKeys final : public HotKeyRegistrar {
public:
    void update(const QList<WorkMode> &modes, std::function<void(const QUuid &)> action) override
    {
        registered.append(modes);
        this->action = std::move(action);
    }
    QList<QList<WorkMode>> registered;
    std::function<void(const QUuid &)> action;
};

// Records the browser programs a switch without the extension would start.
class RecordingLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append(QStringList { program } + arguments);
        return true;
    }
    QList<QStringList> launches;
};

// The desktop's windows, as the test says: the active window's class alone (active) or the whole
// active window (frontmost), the stacking front to back, the pointer and the compositor.
class FakeWindowSystem final : public WindowSystem {
public:
    std::optional<WindowClass> activeWindowClass() override
    {
        if (!active && frontmost)
            return frontmost->windowClass;
        return active;
    }
    std::optional<ClientWindow> activeWindow() override { return frontmost; }
    QList<ClientWindow> stackedWindows() override
    {
        ++windowListQueries;
        return stack;
    }
    QList<ClientWindow> managedWindows() override { return stack; }
    std::optional<PointerState> pointer() override { return pointerState; }
    void setPointerWatched(bool watched) override { pointerWatched = watched; }
    bool hasCompositor() override { return compositor; }
    void activate(std::uint32_t window) override { activated.append(window); }
    bool reportsWindowFrames() const override { return framesReported; }
    bool listsWindows() override { return listed; }
    void setInputRegion(std::uint32_t window, const QList<QRect> &rectangles) override
    {
        inputRegions[window] = rectangles;
    }

    // Puts window in front of the others and makes it the active one.
    void bringToFront(const ClientWindow &window)
    {
        stack.removeIf([&](const ClientWindow &each) { return each.id == window.id; });
        stack.prepend(window);
        frontmost = window;
    }
    void movePointer(QPoint position, bool buttonHeld = false)
    {
        pointerState = PointerState { position, buttonHeld };
        emit pointerMoved();
    }

    std::optional<WindowClass> active;
    std::optional<ClientWindow> frontmost;
    QList<ClientWindow> stack;
    std::optional<PointerState> pointerState;
    bool compositor = true;
    // Moves are announced through windowFramesChanged(), which the test emits.
    bool framesReported = false;
    // Whether the stacking stands for the desktop's windows (as on X11); nothing is seen otherwise.
    bool listed = false;
    bool pointerWatched = false;
    int windowListQueries = 0;
    QList<std::uint32_t> activated;
    QHash<std::uint32_t, QList<QRect>> inputRegions;
};

struct StoreHarness {
    // A store destroyed with a save under way leaves it to its writer; it must not land in the
    // next test's files.
    ~StoreHarness() { LibraryPersistence::waitForEveryWriter(); }

    ManualClock clock;
    Preferences preferences;
    RecordingHotKeys hotKeys;
    RecordingLauncher launcher;
    // Starts programs for real when set to nullptr.
    ProcessLauncher *processLauncher = &launcher;
    FakeWindowSystem windows;
    // What the automation pass reads of the desktop.
    qint64 idleSeconds = 0;
    bool onBattery = false;
    bool applicationIsActive = true;
    // Whether a window of ours that shows the error banner is in front.
    bool errorBannerInView = true;
    QList<std::pair<QString, qint64>> contextReminders;
    WindowSystem *windowSystem = &windows;
    // Never allowed to notify when left empty.
    DesktopNotifications *notifications = nullptr;
    // Every panel is cancelled when left empty.
    FilePanelService *filePanels = nullptr;
    // Discovery's answer: every browser kind, installed and with a manifest as listed.
    QSet<BrowserKind> installed { BrowserKind::chrome, BrowserKind::brave, BrowserKind::edge, BrowserKind::chromium,
        BrowserKind::firefox };
    QSet<BrowserKind> manifests;
    // The versions discovery reports, by browser; none for the others.
    QHash<BrowserKind, QString> versions;
    // Set: the store discovers the browsers on PATH, as the application does, instead of the table.
    bool discoversOnPath = false;
    // Set: each discovery from the table waits for a permit of its own before it answers.
    std::shared_ptr<QSemaphore> discoveryGate;
    // The real autostart entry when left empty.
    LaunchAtLogin *launchAtLogin = nullptr;

    std::unique_ptr<AppStore> make(std::unique_ptr<StateRepository> repository = {})
    {
        AppStoreServices services;
        services.preferences = &preferences;
        services.clock = &clock;
        services.repository = std::move(repository);
        services.hotKeys = &hotKeys;
        services.launcher = processLauncher;
        services.windowSystem = windowSystem;
        services.idleSeconds = [this] { return idleSeconds; };
        services.onBattery = [this] { return onBattery; };
        services.applicationIsActive = [this] { return applicationIsActive; };
        services.errorBannerInView = [this] { return errorBannerInView; };
        services.contextReminder = [this](const QString &mode, qint64 minutes) {
            contextReminders.append({ mode, minutes });
        };
        services.notifications = notifications;
        services.filePanels = filePanels;
        services.launchAtLogin = launchAtLogin;
        if (!discoversOnPath) {
            services.discoverBrowsers = [installed = installed, manifests = manifests, versions = versions,
                                            gate = discoveryGate](BrowserKind selected) {
                if (gate)
                    gate->acquire();
                QList<BrowserConnection> found;
                for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
                    BrowserConnection connection;
                    connection.kind = kind.value;
                    connection.isSelected = kind.value == selected;
                    connection.isInstalled = installed.contains(kind.value);
                    connection.nativeHostConnected = manifests.contains(kind.value);
                    if (versions.contains(kind.value))
                        connection.version = versions.value(kind.value);
                    found.append(connection);
                }
                return found;
            };
        }
        return std::make_unique<AppStore>(std::move(services));
    }

    // Bootstrapped, with the browsers discovered.
    std::unique_ptr<AppStore> bootstrapped(std::unique_ptr<StateRepository> repository = {})
    {
        auto store = make(std::move(repository));
        store->bootstrap();
        waitUntil([&] { return !store->browserConnections().isRefreshing(); });
        // The start-up save is on disk before the test looks.
        store->waitForPendingSaves();
        return store;
    }
};

// A library of two modes, the first active, with one tab each.
inline PersistedState twoModeLibrary(const QDateTime &now, const QString &firstName = QStringLiteral("Работа"))
{
    PersistedState library = EmptyStateFactory::make();
    library.modes.clear();
    for (const QString &name : { firstName, QStringLiteral("Чтение") }) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = name;
        mode.symbol = QStringLiteral("briefcase");
        mode.updatedAt = now;
        BrowserTab tab;
        tab.id = QUuid::createUuid();
        tab.title = name;
        tab.url = QStringLiteral("https://example.com/") + QString::number(library.modes.size());
        tab.domain = QStringLiteral("example.com");
        tab.lastActiveAt = now;
        mode.tabs.append(tab);
        library.modes.append(mode);
    }
    library.activeModeID = library.modes.front().id;
    return library;
}

inline void writeSealedState(const PersistedState &library)
{
    JSONStateRepository::create().save(library);
}

// The library as plain JSON, which a start reads without asking the keyring for a key.
inline void writePlainState(const PersistedState &library)
{
    QDir().mkpath(XdgPaths::applicationDataDirectory());
    QFile plain(stateFilePath());
    if (!plain.open(QIODevice::WriteOnly) || plain.write(encodeLibrary(library, JsonFormat::compact)) < 0)
        throw std::runtime_error("the plain library could not be written");
}

// Onboarding was finished before: a start opens the library, and the wizard's draft plays no part.
inline void markOnboardingDone()
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    preferences.flush();
}

inline PersistedState readStateFile()
{
    LibraryPersistence::waitForEveryWriter();
    return *JSONStateRepository::create().load();
}

// Why an awaited save was refused, nothing when it went through. (A task that throws before it
// first waits is not one QCoro::waitFor returns from.)
inline std::optional<StatePersistenceError::Kind> awaitedSaveRefusal(AppStore &store)
{
    std::optional<StatePersistenceError::Kind> refusal;
    const auto attempt = [&]() -> QCoro::Task<> {
        try {
            co_await store.persistThrowing();
        } catch (const StatePersistenceError &error) {
            refusal = error.kind();
        }
    };
    QCoro::waitFor(attempt());
    return refusal;
}

inline void settleRefreshes(AppStore &store)
{
    waitUntil([&] { return !store.browserConnections().isRefreshing(); });
}

} // namespace QuorvelTest
