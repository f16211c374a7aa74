#include "ConnectedStore.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/BrowserWindowOpening.h"
#include "core/connections/StoreConnections.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A browser program on PATH that answers --version and logs every other start.
QString installFakeBrowser(const QString &name)
{
    const QString bin = QuorvelTest::homeDirectory() + "/bin";
    QDir().mkpath(bin);
    const QString log = QuorvelTest::homeDirectory() + "/" + name + ".log";
    QFile program(bin + "/" + name);
    program.open(QIODevice::WriteOnly);
    program.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"Browser 131.0.1\"; exit 0; fi\n"
                                 "echo \"$@\" >> '%1'\n")
                      .arg(log)
                      .toUtf8());
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    return log;
}

QStringList launches(const QString &log, qsizetype expected)
{
    waitUntil([&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= expected;
    });
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A (active, hands its temporary tabs to the inbox) and B.
PersistedState library(const QDateTime &now)
{
    PersistedState state = twoModeLibrary(now);
    WorkMode &a = state.modes[0];
    a.memoryPolicy.archiveOnExit = true;
    BrowserTab temporary = a.tabs[0];
    temporary.id = QUuid::createUuid();
    temporary.url = "https://later.example/";
    temporary.role = TabRole::temporary;
    BrowserTab global = a.tabs[0];
    global.id = QUuid::createUuid();
    global.url = "https://mail.example/";
    global.role = TabRole::global;
    a.tabs << temporary << global;
    return state;
}

// A switch to B without the extension, through a launcher that follows the real browser program,
// on a desktop that lists its windows; the switch is waiting for the browser when this returns.
std::unique_ptr<AppStore> startedSwitchWithoutExtension(StoreHarness &harness, PersistedState &seed)
{
    harness.processLauncher = nullptr;
    harness.windows.listed = true;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    seed = library(harness.clock.now());
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    store->switcher().switchTo(seed.modes[1].id);
    EXPECT_TRUE(store->switcher().isSwitching());
    return store;
}

} // namespace

TEST(AppStoreWindowSwitch, WithoutTheExtensionTheBrowserOpensTheTargetInANewWindow)
{
    const QString log = installFakeBrowser("google-chrome-stable");
    StoreHarness harness;
    harness.processLauncher = nullptr; // the real launcher
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState seed = library(harness.clock.now());
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    const WorkMode &a = seed.modes[0];
    const WorkMode &b = seed.modes[1];

    store->switcher().switchTo(b.id);
    // Done once the started program handed the pages over (no window can be seen here).
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    EXPECT_EQ(launches(log, 1), QStringList({ "--new-window " + b.tabs[0].url + " https://mail.example/" }));
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.activeModeID, b.id);
    EXPECT_EQ(onDisk.snapshots.front().modeID, a.id);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Переключение на «Чтение»"));
    ASSERT_EQ(onDisk.inbox.size(), 1);
    EXPECT_EQ(onDisk.inbox[0].url, "https://later.example/");
    EXPECT_EQ(onDisk.modes[0].tabs.size(), 2);

    // Re-applying the active mode leaves the window this run opened for it and writes nothing.
    const QByteArray file = readFile(stateFilePath());
    store->switcher().switchTo(b.id);
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    QTest::qWait(200);
    EXPECT_EQ(launches(log, 1).size(), 1);
    EXPECT_EQ(readFile(stateFilePath()), file);
}

// The widget's tap, again and again, without the extension: the active mode's window is opened
// by the first tap only. Where the browser's windows cannot be seen (Wayland), each later tap says
// why that window is not brought forward; where they can, the application fronts it without a
// word, and once the user has closed it the next tap opens it again.
TEST(AppStoreWindowSwitch, ContinuingWithoutTheExtensionOpensTheModesWindowOnce)
{
    installFakeBrowser("google-chrome-stable");
    const ClientWindow opened { 71, WindowClass { "google-chrome", "Google-chrome" }, {}, QRect(0, 0, 800, 600) };
    for (const bool listed : { false, true }) {
        SCOPED_TRACE(listed ? "windows listed" : "no window list");
        StoreHarness harness;
        harness.windows.listed = listed;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        writeSealedState(library(harness.clock.now()));
        auto store = harness.bootstrapped();
        QStringList notices;
        QObject::connect(store.get(), &AppStore::toastChanged, store.get(), [&] { notices.append(store->toast()); });
        const auto tap = [&] {
            store->handleDeepLink(QUrl(QStringLiteral("quorvel://continue")));
            if (listed && harness.launcher.launches.size() > harness.windows.stack.size()) {
                harness.windows.bringToFront(opened);
                emit harness.windows.activeWindowChanged();
            }
            EXPECT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
        };

        tap();
        ASSERT_EQ(harness.launcher.launches.size(), 1);
        EXPECT_TRUE(harness.launcher.launches[0].contains(QStringLiteral("--new-window")));
        tap();
        EXPECT_EQ(harness.launcher.launches.size(), 1) << "a second identical window";
        const qsizetype told = notices.filter(QStringLiteral("не может вывести его вперёд")).size();
        EXPECT_EQ(told, listed ? 0 : 1) << notices.join(u'\n').toStdString();
        if (!listed) {
            EXPECT_TRUE(notices.constLast().contains(QStringLiteral("«Работа»"))) << notices.constLast().toStdString();
        }

        if (listed) {
            harness.windows.stack.clear();
            harness.windows.frontmost.reset();
            tap();
            EXPECT_EQ(harness.launcher.launches.size(), 2) << "the closed window is not opened again";
        }
    }
}

// A started browser has opened nothing yet: the switch is done when its window appears, and a
// browser that ends first leaves the library and the active mode as they were, whatever appears
// afterwards.
TEST(AppStoreWindowSwitch, WithoutTheExtensionASwitchWaitsForTheBrowsersWindow)
{
    const QString bin = QuorvelTest::homeDirectory() + "/bin";
    const QString exitFile = QuorvelTest::homeDirectory() + "/exit-status";
    installFakeBrowser("google-chrome-stable");
    // The fake browser ends as the test says.
    QFile program(bin + "/google-chrome-stable");
    program.open(QIODevice::Append);
    program.write(QStringLiteral("echo 'Failed to connect to the bus' >&2\nexit $(cat '%1')\n").arg(exitFile).toUtf8());
    program.close();
    const auto endWith = [&](const char *status) {
        QFile file(exitFile);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(status);
    };
    StoreHarness harness;
    harness.processLauncher = nullptr;
    harness.windows.listed = true;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState seed = library(harness.clock.now());
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    const QByteArray before = readFile(stateFilePath());
    const ClientWindow chromeWindow { 7, { "google-chrome", "Google-chrome" }, {}, QRect(0, 0, 800, 600), false };

    endWith("1");
    store->switcher().switchTo(seed.modes[1].id);
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    const QString failure
        = QStringLiteral("Браузер закрылся, не открыв окно (код выхода 1): Failed to connect to the bus.");
    EXPECT_EQ(store->lastError(), failure);
    EXPECT_EQ(store->state().activeModeID, seed.modes[0].id);
    EXPECT_EQ(readFile(stateFilePath()), before);
    // A window that shows up after the failure changes nothing.
    harness.windows.stack.append(chromeWindow);
    emit harness.windows.activeWindowChanged();
    harness.clock.advance(BrowserWindowOpening::windowWait);
    settle();
    EXPECT_EQ(store->state().activeModeID, seed.modes[0].id);
    EXPECT_EQ(store->lastError(), failure);

    // Handed over to a browser that runs already: the switch waits for the window it opens.
    harness.windows.stack.clear();
    endWith("0");
    store->switcher().switchTo(seed.modes[1].id);
    EXPECT_TRUE(store->switcher().isSwitching());
    ASSERT_TRUE(waitUntil(
        [&] { return readFile(QuorvelTest::homeDirectory() + "/google-chrome-stable.log").count('\n') >= 2; }));
    settle();
    EXPECT_TRUE(store->switcher().isSwitching());
    EXPECT_EQ(store->state().activeModeID, seed.modes[0].id);
    harness.windows.stack.append(chromeWindow);
    emit harness.windows.activeWindowChanged();
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    EXPECT_EQ(readStateFile().activeModeID, seed.modes[1].id);

    // Nothing appears within the wait: the switch fails and the active mode stays.
    store->switcher().switchTo(seed.modes[0].id);
    ASSERT_TRUE(waitUntil(
        [&] { return readFile(QuorvelTest::homeDirectory() + "/google-chrome-stable.log").count('\n') >= 3; }));
    harness.clock.advance(BrowserWindowOpening::windowWait);
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    EXPECT_EQ(store->lastError(), QStringLiteral("Браузер не открыл окно за 20 секунд."));
    EXPECT_EQ(readStateFile().activeModeID, seed.modes[1].id);
}

// A browser that comes up with its extension is up: the switch is done without waiting for a
// window to be seen.
TEST(AppStoreWindowSwitch, TheExtensionConnectingCompletesASwitchWithoutIt)
{
    installFakeBrowser("google-chrome-stable");
    StoreHarness harness;
    PersistedState seed;
    auto store = startedSwitchWithoutExtension(harness, seed);

    const QString token
        = QJsonDocument::fromJson(readFile(store->bridge().configurationFile())).object().value("token").toString();
    ScriptedHost host(store->bridge().port());
    host.sendHello(token);
    const auto handshake = host.nextRequest();
    ASSERT_TRUE(handshake);
    host.reply(handshake->value("id").toString(), extensionHello("chrome", chromeAgent));
    ASSERT_TRUE(waitUntil([&] { return !store->switcher().isSwitching(); }));
    EXPECT_EQ(store->state().activeModeID, seed.modes[1].id);
    EXPECT_TRUE(store->lastError().isEmpty());
    if (const auto pending = host.nextRequest())
        host.reply(pending->value("id").toString(), QJsonObject { { "transactions", QJsonArray() } });
    waitUntil([&] { return !store->switcher().isRecovering(); });
}

// The store may go while a started browser is still awaited.
TEST(AppStoreWindowSwitch, AStoreDestroyedWhileTheBrowserStartsEndsTheWait)
{
    installFakeBrowser("google-chrome-stable");
    StoreHarness harness;
    PersistedState seed;
    auto store = startedSwitchWithoutExtension(harness, seed);
    store.reset();
    harness.clock.advance(BrowserWindowOpening::windowWait);
    emit harness.windows.activeWindowChanged();
    settle();
}

TEST(AppStoreWindowSwitch, NothingStartsWhenTheSwitchIsRefused)
{
    struct Row {
        const char *name;
        std::function<void(StoreHarness &)> prepare;
        QString toast;
    };
    const Row rows[] = {
        { "paused", [](StoreHarness &h) { h.preferences.setValue(PreferenceKeys::managementPaused, true); },
            QStringLiteral("Управление Quorvel приостановлено") },
        { "not installed", [](StoreHarness &h) { h.installed.clear(); },
            QStringLiteral("Выбранный браузер не установлен") },
        { "before onboarding", [](StoreHarness &h) { h.preferences.setValue(PreferenceKeys::onboardingVersion, 1); },
            QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        row.prepare(harness);
        auto store = harness.bootstrapped();
        store->switcher().switchTo(store->state().activeModeID);
        EXPECT_TRUE(harness.launcher.launches.isEmpty());
        EXPECT_EQ(store->toast(), row.toast);
        harness.preferences.remove(PreferenceKeys::managementPaused);
    }
}

// The browser chosen changes (the toolbar follows another one, an undo); a switch that comes
// before discovery has answered for the new choice opens the browser selected now.
TEST(AppStoreWindowSwitch, ASwitchRightAfterTheBrowserChangedOpensTheOneSelectedNow)
{
    installFakeBrowser("google-chrome-stable");
    installFakeBrowser("brave-browser");
    struct Row {
        const char *name;
        std::function<void(AppStore &)> change;
        const char *opened;
    };
    const Row rows[] = {
        { "detected", [](AppStore &store) { store.browserConnections().selectDetectedBrowser(BrowserKind::brave); },
            "/brave-browser" },
        { "undone",
            [](AppStore &store) {
                store.browserConnections().selectBrowser(BrowserKind::brave);
                settleRefreshes(store);
                store.undo();
            },
            "/google-chrome-stable" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        const PersistedState seed = library(harness.clock.now());
        writeSealedState(seed);
        auto store = harness.bootstrapped();
        row.change(*store);
        store->switcher().switchTo(seed.modes[1].id);
        ASSERT_EQ(harness.launcher.launches.size(), 1);
        EXPECT_TRUE(harness.launcher.launches[0][0].endsWith(QLatin1StringView(row.opened)))
            << harness.launcher.launches[0][0].toStdString();
        settleRefreshes(*store);
    }
}

TEST(AppStoreWindowSwitch, FirefoxOpensWithItsOwnFlagAndCannotBeCaptured)
{
    const QString log = installFakeBrowser("firefox");
    StoreHarness harness;
    harness.processLauncher = nullptr;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    PersistedState seed = library(harness.clock.now());
    seed.selectedBrowser = BrowserKind::firefox;
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    store->switcher().switchTo(seed.modes[1].id);
    EXPECT_EQ(launches(log, 1), QStringList({ "-new-window " + seed.modes[1].tabs[0].url }));

    QCoro::waitFor(store->switcher().captureCurrentBrowserWindow());
    EXPECT_EQ(store->lastError(), BrowserAdapterError::connectorUnavailable().description());
    EXPECT_EQ(store->lastError(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));
}

TEST(AppStoreWindowSwitch, TheScriptingPathOfAChromiumBrowserReportsItsError)
{
    StoreHarness harness;
    auto store = harness.bootstrapped();
    const qsizetype historyBefore = store->state().history.size();
    QCoro::waitFor(store->switcher().captureCurrentBrowserWindow());
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_EQ(store->toast(), store->lastError());
    EXPECT_EQ(store->state().history.size(), historyBefore);
    store->undo();
    EXPECT_EQ(store->toast(), QStringLiteral("Нечего отменять"));
}

// Through the extension the front window goes into the mode that was active when it was asked for.
TEST(AppStoreWindowSwitch, ACaptureThroughTheExtensionGoesIntoTheModeItWasAskedFor)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const PersistedState before = store.state();
    const QUuid asked = before.activeModeID;

    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().captureCurrentBrowserWindow();
        finished = true;
    }(store, finished);
    const QJsonArray window { QJsonObject { { "url", before.modes[0].tabs[0].url }, { "nativeID", "5" } },
        QJsonObject { { "url", "https://one.example/" } }, QJsonObject { { "url", "https://two.example/" } } };
    const auto served = serve(*connected.host, connected.harness.clock,
        { { "browser.adoptFocusedWindow", Answer::ok({ { "tabs", window } }) } }, [&] { return finished; });
    ASSERT_EQ(methodsOf(served), QStringList({ "browser.adoptFocusedWindow" }));
    EXPECT_EQ(served[0].params, QJsonObject({ { "modeID", formatUuid(asked) } }));
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.modes[0].tabs.size(), 3);
    EXPECT_EQ(onDisk.modes[0].tabs[0].id, before.modes[0].tabs[0].id);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Окно Google Chrome сохранено"));
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено: 3 вкладки · Google Chrome"));

    // A reply without tabs is no capture: nothing recorded, no undo point.
    finished = false;
    const qsizetype historyBefore = store.state().history.size();
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().captureCurrentBrowserWindow();
        finished = true;
    }(store, finished);
    serve(*connected.host, connected.harness.clock, { { "browser.adoptFocusedWindow", Answer::ok({}) } },
        [&] { return finished; });
    EXPECT_EQ(store.lastError(), NativeBridgeError::invalidResponse().description());
    EXPECT_EQ(store.state().history.size(), historyBefore);
}

// A switch finishes while the browser answers a capture: the window goes into the mode it was
// asked for, and the history row and the message name that mode and its tabs.
TEST(AppStoreWindowSwitch, ACaptureFinishedAfterASwitchIsRecordedUnderTheModeItWentInto)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const PersistedState before = store.state();

    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().captureCurrentBrowserWindow();
        finished = true;
    }(store, finished);
    const std::optional<QJsonObject> adopt = connected.host->nextRequest();
    ASSERT_TRUE(adopt && adopt->value("method") == "browser.adoptFocusedWindow");

    store.switcher().switchTo(before.modes[1].id);
    serve(*connected.host, connected.harness.clock,
        { { applyPlan,
              Answer::ok({ { "transactionID", "T1" },
                  { "targetSnapshot", QJsonArray { snapshotRow(before.modes[1].tabs[0].url, "21", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    ASSERT_EQ(store.state().activeModeID, before.modes[1].id);

    connected.host->reply(adopt->value("id").toString(),
        { { "tabs",
            QJsonArray { snapshotRow("https://one.example/", "1"), snapshotRow("https://two.example/", "2") } } });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(store.state().modes[0].tabs.size(), 3);
    EXPECT_EQ(store.state().history.front().detail, QStringLiteral("3 вкладки сохранено в «Работа»"));
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено: 3 вкладки · Google Chrome"));
}
