/*
 * Checks how the store pairs the selected browser with the extension and native host that are
 * present, and what it reports about them. ConnectedStore supplies a live connector whose host end
 * the tests can close or answer through; the other store tests start without one, from a
 * StoreHarness or from hand-filled AppStoreServices. Browser discovery runs on worker threads and
 * its answers arrive later, so a test that depends on a new list settles or waits before it looks.
 */
#include "ConnectedStore.h"

#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "core/connections/BrowserConnections.h"
#include "core/connections/StoreConnections.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Real user agents of Linux browsers; Chromium and Brave do not name themselves.
const QString edgeAgent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                         "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.2903.70");
const QString firefoxAgent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0");

} // namespace

// A kind named by the extension settles the match; the user agent is read only when none is named.
// Brave sends Chrome's agent, so with Chrome selected and Brave named the result is false,
// although the agent alone would match.
TEST(BrowserConnections, TheNamedKindDecidesAndTheUserAgentOnlyWithoutOne)
{
    using BrowserConnections::BridgeView;
    struct Row {
        BrowserKind selected;
        std::optional<BrowserKind> named;
        QString agent;
        bool matches;
    };
    // Edge's agent contains Chrome/131 as well as Edg/131, so the same string has to fail for
    // Chrome and pass for Edge. Without a name, Chromium cannot be told from Chrome and stays
    // unmatched.
    const Row rows[] = {
        { BrowserKind::brave, BrowserKind::brave, chromeAgent, true },
        { BrowserKind::chrome, BrowserKind::brave, chromeAgent, false },
        { BrowserKind::chromium, BrowserKind::chromium, chromeAgent, true },
        { BrowserKind::chrome, std::nullopt, chromeAgent, true },
        { BrowserKind::chrome, std::nullopt, edgeAgent, false },
        { BrowserKind::edge, std::nullopt, edgeAgent, true },
        { BrowserKind::chromium, std::nullopt, chromeAgent, false },
        { BrowserKind::firefox, std::nullopt, firefoxAgent, true },
        { BrowserKind::safari, std::nullopt, chromeAgent, false },
        { BrowserKind::chrome, std::nullopt, QString(), false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.agent.toStdString());
        // The two leading flags stay true in every row, so the result depends on the kind and the
        // agent alone.
        EXPECT_EQ(BrowserConnections::extensionMatches(row.selected, BridgeView { true, true, row.named, row.agent }),
            row.matches);
    }
}

// Chrome is selected, and the extension that connected runs in Brave: Chrome's entry shows
// neither the extension nor, without a manifest of its own, the host; Brave's shows both.
TEST(AppStoreConnections, AnExtensionInAnotherBrowserShowsOnItsOwnEntryOnly)
{
    // The hello names Brave but carries Chrome's agent: matching by agent would light up the wrong
    // entry.
    ConnectedStore connected(extensionHello("brave", chromeAgent));
    const BrowserConnection chrome = connected.entry(BrowserKind::chrome);
    EXPECT_TRUE(chrome.isSelected);
    EXPECT_FALSE(chrome.extensionConnected);
    EXPECT_FALSE(chrome.nativeHostConnected);
    EXPECT_TRUE(connected.entry(BrowserKind::brave).extensionConnected);
    EXPECT_TRUE(connected.entry(BrowserKind::brave).nativeHostConnected);
    EXPECT_FALSE(connected.entry(BrowserKind::brave).isSelected);
    EXPECT_FALSE(connected.store->browserConnections().connectedExtensionMatchesSelectedBrowser());

    // The toolbar reports Brave in front: the store follows it and the entry lights up.
    connected.store->browserConnections().selectDetectedBrowser(BrowserKind::brave);
    settleRefreshes(*connected.store);
    EXPECT_TRUE(connected.entry(BrowserKind::brave).extensionConnected);
    EXPECT_TRUE(connected.entry(BrowserKind::brave).nativeHostConnected);
    EXPECT_TRUE(connected.store->browserConnections().connectedExtensionMatchesSelectedBrowser());
    // Read from disk, because a selection that follows the toolbar must be saved and not only held
    // in memory.
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::brave);
}

// The screens read the connector's halves from the store, never from the transport: what the
// store reports must follow the bridge and announce every change.
TEST(AppStoreConnections, TheConnectorStatusFollowsBothHalvesAndAnnouncesTheirChanges)
{
    ConnectedStore connected(extensionHello("brave", chromeAgent));
    AppStore &store = *connected.store;
    const ConnectorStatus online = store.browserConnections().connectorStatus();
    EXPECT_TRUE(online.hostConnected);
    EXPECT_TRUE(online.extensionConnected);
    EXPECT_EQ(online.hostVersion, "0.3.0");
    EXPECT_EQ(online.extensionVersion, "0.4.0");
    EXPECT_EQ(online.browserKind, BrowserKind::brave);
    EXPECT_TRUE(online.compatibilityIssue.isEmpty());

    // Counting starts once the connection is up, so only the announcements of its loss are
    // counted.
    int announced = 0;
    QObject::connect(&store.browserConnections(), &StoreConnections::connectorStatusChanged, [&] { ++announced; });
    // The extension is reached through the host, so closing the host must take both halves down.
    connected.host->close();
    ASSERT_TRUE(waitUntil([&] { return !store.browserConnections().connectorStatus().hostConnected; }));
    EXPECT_FALSE(store.browserConnections().connectorStatus().extensionConnected);
    // Two halves change, hence at least 2 announcements; further ones are allowed.
    EXPECT_GE(announced, 2);
}

TEST(AppStoreConnections, AutoDetectionStopsOnlyAtAStoredFalse)
{
    StoreHarness harness;
    auto store = harness.bootstrapped();
    // Offers a detected browser and tells whether the store took it. From the second call on, the
    // kind offered must differ from the one selected, or the result would be true even with
    // detection off. Brave is refused while Edge is selected, so it can be offered again
    // afterwards.
    const auto follows = [&](BrowserKind kind) {
        store->browserConnections().selectDetectedBrowser(kind);
        return store->state().selectedBrowser == kind;
    };
    EXPECT_TRUE(follows(BrowserKind::firefox)); // absent
    harness.preferences.setText(QStringLiteral("autoDetectBrowser"), QStringLiteral("выкл"));
    EXPECT_TRUE(follows(BrowserKind::edge)); // text is no false
    harness.preferences.setValue(PreferenceKeys::autoDetectBrowser, false);
    EXPECT_FALSE(follows(BrowserKind::brave));
    harness.preferences.remove(PreferenceKeys::autoDetectBrowser);
    EXPECT_TRUE(follows(BrowserKind::brave));
}

TEST(AppStoreConnections, AManifestOnDiskShowsTheHostConnected)
{
    StoreHarness harness;
    harness.manifests = { BrowserKind::chrome };
    auto store = harness.bootstrapped();
    settleRefreshes(*store);
    // Only one manifest is set, yet 6 entries are expected: browsers without a manifest are listed
    // too. The check is fatal because the selected entry is dereferenced below.
    ASSERT_EQ(store->browserConnections().connections().size(), 6);
    EXPECT_TRUE(store->browserConnections().selectedConnection()->nativeHostConnected);
    EXPECT_EQ(store->browserConnections().selectedConnection()->kind, BrowserKind::chrome);
}

// A slow discovery does not hold the main thread, and an older answer never overwrites a newer one.
TEST(AppStoreConnections, DiscoveryRunsOffTheMainThreadAndTheNewestAnswerWins)
{
    StoreHarness harness;
    AppStoreServices services;
    services.preferences = &harness.preferences;
    services.clock = &harness.clock;
    QThread *mainThread = QThread::currentThread();
    // Written by the discovery threads and read by the test, hence atomic. These locals are
    // declared ahead of the store, so they outlive it and the callback's references to them stay
    // valid.
    std::atomic<bool> offMainThread = true;
    std::atomic<int> calls = 0;
    services.discoverBrowsers = [&](BrowserKind selected) {
        if (QThread::currentThread() == mainThread)
            offMainThread = false;
        ++calls;
        // The refresh made at construction, with the first-run library's browser, answers last.
        if (selected == BrowserKind::chrome)
            QThread::msleep(300);
        // The answer repeats the kind it was asked for, so the final list tells which call it came
        // from.
        BrowserConnection connection;
        connection.kind = selected;
        return QList<BrowserConnection> { connection };
    };
    PersistedState library = twoModeLibrary(harness.clock.now());
    library.selectedBrowser = BrowserKind::firefox;
    // Must be on disk before bootstrap(), which loads it and so changes the selection from Chrome
    // to Firefox.
    writeSealedState(library);
    AppStore store(std::move(services));
    store.bootstrap(); // refreshes again, now with Firefox selected
    // The Chrome call sleeps 300 ms while the Firefox call answers at once, so the older answer
    // comes in last. It has to be dropped, leaving Firefox as the single entry.
    settleRefreshes(store);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(offMainThread);
    ASSERT_EQ(store.browserConnections().connections().size(), 1);
    EXPECT_EQ(store.browserConnections().connections().front().kind, BrowserKind::firefox);
}

TEST(AppStoreConnections, SelfTestOutcomes)
{
    const QString invalid = NativeBridgeError::invalidResponse().description();
    struct Row {
        const char *name;
        QJsonObject result;
        QString status;
        QString error;
    };
    // Only a boolean true passes: the text "true" and a plain false both end as an invalid
    // response, whatever the stages say. Missing stages count as 0.
    const Row rows[] = {
        { "passed with stages", { { "passed", true }, { "stages", QJsonArray { "a", "b", "c" } } },
            QStringLiteral("Проверка пройдена · 3 этапа"), {} },
        { "passed without stages", { { "passed", true } }, QStringLiteral("Проверка пройдена · 0 этапа"), {} },
        { "passed as text", { { "passed", "true" } }, QStringLiteral("Ошибка: ") + invalid, invalid },
        { "not passed", { { "passed", false }, { "stages", QJsonArray { "a" } } }, QStringLiteral("Ошибка: ") + invalid,
            invalid },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for each row, so that an error left by one row cannot show up in the next.
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        // The task is kept rather than awaited, because this same thread must play the host before
        // it can finish. It runs as far as its first wait at once, so the busy flag is already set
        // below.
        auto check = store.browserConnections().runConnectorSelfTest();
        EXPECT_TRUE(store.browserConnections().isCheckingConnector());
        EXPECT_EQ(store.browserConnections().connectorCheckStatus(),
            QStringLiteral("Проверяем создание, порядок и усыпление вкладок…"));
        auto second = store.browserConnections().runConnectorSelfTest(); // one at a time: returns at once
        EXPECT_TRUE(second.isReady());
        const auto request = connected.host->nextRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->value("method").toString(), "connector.selfTest");
        connected.host->reply(request->value("id").toString(), row.result);
        QCoro::waitFor(check);
        EXPECT_FALSE(store.browserConnections().isCheckingConnector());
        EXPECT_EQ(store.browserConnections().connectorCheckStatus(), row.status);
        // Rows that pass leave error empty, so they also check that no error was reported.
        EXPECT_EQ(store.lastError(), row.error);
    }

    StoreHarness harness;
    auto alone = harness.bootstrapped();
    // With no extension connected the call ends by itself; nobody here would answer a request.
    QCoro::waitFor(alone->browserConnections().runConnectorSelfTest());
    EXPECT_EQ(alone->browserConnections().connectorCheckStatus(),
        QStringLiteral("Сначала подключите расширение выбранного браузера"));
}

// The manifest is written before the step that fails, so the file, the error and a new discovery
// are all expected from one call.
TEST(AppStoreConnections, InstallingWritesTheManifestAndRefreshesEvenWhenTheRevealFails)
{
    StoreHarness harness;
    AppStoreServices services;
    services.preferences = &harness.preferences;
    services.clock = &harness.clock;
    QDir().mkpath(QuorvelTest::homeDirectory() + "/bin");
    const QString host = QuorvelTest::homeDirectory() + "/bin/QuorvelNativeHost";
    QFile program(host);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // An empty file with the execute permission is enough to act as the host program here.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ChromeConnectorInstaller::Environment environment = ChromeConnectorInstaller::defaultEnvironment();
    environment.hostExecutable = host;
    environment.resourcesDirectory = QuorvelTest::homeDirectory() + "/resources";
    services.installerEnvironment = environment;
    std::atomic<int> discoveries = 0;
    services.discoverBrowsers = [&](BrowserKind) {
        ++discoveries;
        return QList<BrowserConnection>();
    };
    AppStore store(std::move(services));
    store.bootstrap();
    // Construction and bootstrap() each start a discovery. Waiting for both fixes the count at 2,
    // so the third can only come from the installation.
    waitUntil([&] { return discoveries == 2; });

    store.browserConnections().installConnector(BrowserKind::chromium);
    EXPECT_TRUE(QFile::exists(ChromeConnectorInstaller::manifestPath(BrowserKind::chromium)))
        << store.lastError().toStdString();
    EXPECT_FALSE(store.lastError().isEmpty()); // no extension folder ships with the tests
    EXPECT_EQ(store.toast(), store.lastError());
    EXPECT_TRUE(waitUntil([&] { return discoveries == 3; }));

    store.browserConnections().installConnector(BrowserKind::safari);
    EXPECT_EQ(store.toast(), store.lastError());
    // Gives a discovery started by mistake time to run; the count staying at 3 shows that the
    // failed Safari installation started none.
    settle();
    EXPECT_EQ(discoveries, 3);
}
