/*
 * Exercises putting tabs to sleep and waking them through the browser extension. The store sends a
 * request and changes nothing until the confirmation arrives; then it sets the message, takes an
 * undo point and saves. The tests hold that confirmation back, reverse it, fail it or let the
 * store vanish first, and check what was recorded in each case. Requests taken with nextRequest
 * must be answered by hand using their id, while serve answers scripted methods until its
 * condition holds.
 */
#include "ConnectedStore.h"
#include "EditsHarness.h"

#include "connectors/NativeBridgeError.h"
#include "core/edits/TabEdits.h"
#include "core/switching/ModeSwitcher.h"
#include "model/URLNormalizationService.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString sleeping = QStringLiteral("browser.setTabSleeping");

// Gives a tab the id by which the browser knows it; the sleep request carries this id and not the
// library's own.
BrowserTab nativeTab(const QString &url, const QString &nativeID, TabRole role = TabRole::session)
{
    BrowserTab tab = makeTab(url, role);
    tab.browserNativeID = nativeID;
    return tab;
}

// The browser's side of a switch from the first mode to the second: it reports the source with
// its own spelling of the addresses.
Answers switchAnswers(const QStringList &sourceURLs, const QString &targetURL)
{
    // Source rows are numbered from 10 by position, so two addresses become tabs 10 and 11. The
    // target row has 21, which keeps the two windows' ids apart for short source lists.
    QJsonArray source;
    for (qsizetype at = 0; at < sourceURLs.size(); ++at)
        source.append(snapshotRow(sourceURLs[at], QString::number(10 + at)));
    return {
        { QStringLiteral("browser.adoptFocusedWindow"), Answer::ok({ { "tabs", source } }) },
        { QStringLiteral("browser.applyPlan"),
            Answer::ok({ { "transactionID", "T1" }, { "sourceSnapshot", source },
                { "targetSnapshot", QJsonArray { snapshotRow(targetURL, "21", true) } } }) },
        { QStringLiteral("browser.verify"), Answer::ok({ { "matches", true } }) },
    };
}

// Runs a whole switch to its end, answering the browser's side, and checks that the mode became
// active. Requests the caller has already taken from the host stay unanswered meanwhile, which the
// in-flight test depends on.
void switchTo(ConnectedStore &connected, const QUuid &modeID, const Answers &answers)
{
    AppStore &store = *connected.store;
    // The active window has to be Chrome's, matching the extension these tests connect.
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    store.switcher().switchTo(modeID);
    serve(*connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(store.state().activeModeID, modeID);
}

} // namespace

// Sleep, then wake, each recorded only once the browser confirmed.
TEST(AppStoreSleep, SleepAndWakeThroughTheExtension)
{
    const BrowserTab tab = nativeTab("https://read.example/", "41");
    const PersistedState library = libraryOf({ makeMode("Работа", { tab }), makeMode("Чтение") });
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;
    reportActiveWindow(connected);

    OwnedTask<> toggle = store.tabEdits().toggleSleeping(tab.id);
    // The request is taken by hand instead of being served, so that the state can be examined
    // between sending and confirming.
    const std::optional<QJsonObject> request = host.nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("method"), sleeping);
    EXPECT_EQ(request->value("params").toObject(), QJsonObject({ { "nativeID", "41" }, { "sleeping", true } }));
    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping); // nothing before the browser answers
    EXPECT_EQ(undoDepth(store), 0);
    host.reply(request->value("id").toString(), {});
    ASSERT_TRUE(waitUntil([&] { return toggle.isReady(); }));
    EXPECT_TRUE(store.state().modes[0].tabs[0].isSleeping);
    // Going to sleep leaves the restore time unset; waking is what writes it.
    EXPECT_FALSE(store.state().modes[0].tabs[0].lastRestoredAt);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка усыплена"));
    EXPECT_TRUE(readStateFile().modes[0].tabs[0].isSleeping);

    // Moving the clock makes the wake happen at a time of its own, so the restore time checked
    // below can only come from the wake and not from the start of the test.
    connected.harness.clock.advance(std::chrono::minutes(3));
    toggle = store.tabEdits().toggleSleeping(tab.id);
    const std::optional<QJsonObject> wake = host.nextRequest();
    ASSERT_TRUE(wake);
    EXPECT_EQ(wake->value("params").toObject().value("sleeping"), false);
    host.reply(wake->value("id").toString(), {});
    ASSERT_TRUE(waitUntil([&] { return toggle.isReady(); }));
    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping);
    EXPECT_EQ(store.state().modes[0].tabs[0].lastRestoredAt, connected.harness.clock.now());
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка восстановлена"));
    // Sleep and wake each took an undo point, since they were two separate actions.
    EXPECT_EQ(undoDepth(store), 2);
}

TEST(AppStoreSleep, AnErrorFromTheExtensionChangesNothing)
{
    const BrowserTab tab = nativeTab("https://read.example/", "41");
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome,
        libraryOf({ makeMode("Работа", { tab }), makeMode("Чтение") }));
    AppStore &store = *connected.store;
    reportActiveWindow(connected);
    const BrowserTab before = store.state().modes[0].tabs[0];

    OwnedTask<> toggle = store.tabEdits().toggleSleeping(tab.id);
    // Here the browser answers, but with an error: the toggle still finishes, and the extension's
    // text reaches both the last error and the toast.
    serve(*connected.host, connected.harness.clock, { { sleeping, Answer::failure() } },
        [&] { return toggle.isReady(); });
    EXPECT_TRUE(store.lastError().contains(QStringLiteral("Расширение сломалось"))) << store.lastError().toStdString();
    EXPECT_EQ(store.toast(), store.lastError());
    // The whole tab is compared, so a changed time or id would be noticed as well as a changed
    // sleep flag.
    EXPECT_EQ(store.state().modes[0].tabs[0], before);
    EXPECT_EQ(undoDepth(store), 0);
}

// A native id belongs to the browser it was read from: with another browser's extension online,
// nothing is sent, so no tab of that browser is put to sleep.
TEST(AppStoreSleep, NothingGoesToTheExtensionOfAnotherBrowser)
{
    const BrowserTab tab = nativeTab("https://read.example/", "41");
    // The extension introduces itself as chromium while the library belongs to Chrome; that
    // mismatch is the whole point of the setup.
    ConnectedStore connected(extensionHello("chromium", chromeAgent), BrowserKind::chrome,
        libraryOf({ makeMode("Работа", { tab }), makeMode("Чтение") }));
    AppStore &store = *connected.store;
    // An extension is online, so the refusal below comes from the wrong browser and not from a
    // missing connection.
    ASSERT_TRUE(store.bridge().isExtensionConnected());

    OwnedTask<> toggle = store.tabEdits().toggleSleeping(tab.id);
    EXPECT_FALSE(connected.host->nextRequest(200));
    // The toggle ends at once, as there is no answer to wait for.
    EXPECT_TRUE(toggle.isReady());
    EXPECT_EQ(store.toast(), QStringLiteral("Обновите окно браузера и подключите расширение"));
    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping);
    EXPECT_EQ(undoDepth(store), 0);
}

// The user switched modes while the browser put the tab to sleep: the tab is no longer in the
// active mode, and its confirmation records nothing, not even an undo point.
TEST(AppStoreSleep, ASwitchWhileTheRequestIsInFlight)
{
    const BrowserTab tab = nativeTab("https://read.example/", "41");
    const PersistedState library
        = libraryOf({ makeMode("Работа", { tab }), makeMode("Чтение", { nativeTab("https://book.example/", "42") }) });
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    reportActiveWindow(connected);

    OwnedTask<> toggle = store.tabEdits().toggleSleeping(tab.id);
    const std::optional<QJsonObject> request = connected.host->nextRequest();
    ASSERT_TRUE(request);
    switchTo(connected, library.modes[1].id, switchAnswers({ tab.url }, "https://book.example/"));
    // Both reference values are read after the switch, which itself shows a message and saves.
    // Comparing with them isolates what the late confirmation does: the toast stays, and the file
    // is not changed by a single byte.
    const QString switchedToast = store.toast();
    const QByteArray fileBefore = readFile(stateFilePath());
    connected.host->reply(request->value("id").toString(), {});
    ASSERT_TRUE(waitUntil([&] { return toggle.isReady(); }));

    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping);
    EXPECT_EQ(store.toast(), switchedToast);
    EXPECT_EQ(readFile(stateFilePath()), fileBefore);
    // One undo point, the switch's own: undo goes back through the browser, and nothing is left.
    store.undo();
    // The roles are reversed on the way back: the second mode's address is now the source and the
    // first tab's is the target.
    serve(*connected.host, connected.harness.clock, switchAnswers({ "https://book.example/" }, tab.url),
        [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(store.state().activeModeID, library.modes[0].id);
    EXPECT_EQ(undoDepth(store), 0);
}

// One user action, one undo point: the five requests are in flight together, whichever
// confirmation comes first takes the undo point, and one undo wakes all five.
TEST(AppStoreSleep, SleepingTheActiveModeIsOneUndoStep)
{
    QList<BrowserTab> tabs;
    for (int i = 1; i <= 5; ++i)
        tabs.append(nativeTab(QStringLiteral("https://tab.example/") + QString::number(i), QString::number(i)));
    BrowserTab asleep = nativeTab("https://asleep.example/", "6");
    asleep.isSleeping = true;
    // Inserting at 2 and then at 4 gives the order 1, 2, core, 3, global, 4, 5, asleep. The tabs
    // to be skipped thus stand between and after the others, so a loop that stopped at the first
    // of them would send too few requests.
    tabs.insert(2, nativeTab("https://core.example/", "7", TabRole::core));
    tabs.insert(4, nativeTab("https://global.example/", "8", TabRole::global));
    tabs.append(asleep);
    ConnectedStore connected(
        extensionHello("chrome", chromeAgent), BrowserKind::chrome, libraryOf({ makeMode("Работа", tabs) }));
    AppStore &store = *connected.store;
    reportActiveWindow(connected);
    const QList<BrowserTab> before = store.state().modes[0].tabs;

    store.tabEdits().sleepActiveMode();
    QList<QJsonObject> requests;
    // All five requests arrive before a single one is answered, which shows that the batch does
    // not wait for one tab before asking for the next.
    for (int i = 0; i < 5; ++i) {
        const std::optional<QJsonObject> request = connected.host->nextRequest();
        ASSERT_TRUE(request);
        requests.append(*request);
    }
    // The already sleeping tab, the core tab and the global tab, ids 6, 7 and 8, get no request.
    EXPECT_FALSE(connected.host->nextRequest(200));
    QStringList nativeIDs;
    for (const QJsonObject &request : requests)
        nativeIDs.append(request.value("params").toObject().value("nativeID").toString());
    EXPECT_EQ(nativeIDs, QStringList({ "1", "2", "3", "4", "5" }));
    // Answering from last to first makes tab 5's confirmation the one that takes the undo point,
    // so the result cannot hang on the first request being confirmed first.
    std::reverse(requests.begin(), requests.end());
    for (const QJsonObject &request : requests)
        connected.host->reply(request.value("id").toString(), {});
    const auto sleepingCount = [&] {
        return std::count_if(store.state().modes[0].tabs.cbegin(), store.state().modes[0].tabs.cend(),
            [](const BrowserTab &tab) { return tab.isSleeping; });
    };
    // Six is the five confirmed tabs plus the one that slept from the start.
    ASSERT_TRUE(waitUntil([&] { return sleepingCount() == 6; }));
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка усыплена"));
    EXPECT_EQ(readStateFile().modes[0].tabs, store.state().modes[0].tabs);

    store.undo();
    // The tab that was asleep before the batch stays asleep: undo returns to the earlier state and
    // does not wake everything.
    EXPECT_EQ(sleepingCount(), 1);
    EXPECT_EQ(store.state().modes[0].tabs, before);
    EXPECT_EQ(undoDepth(store), 0);
}

// A confirmed sleep whose save fails: the message was set before the save, so the failure shows.
TEST(AppStoreSleep, AFailedSaveAfterTheConfirmation)
{
    const BrowserTab tab = nativeTab("https://read.example/", "41");
    auto watched = std::make_unique<WatchedRepository>();
    // The reference is taken before the pointer is moved into the store. The move hands over
    // ownership but leaves the object where it is, so the test can still switch its failures on.
    WatchedRepository &repository = *watched;
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome,
        libraryOf({ makeMode("Работа", { tab }) }), std::move(watched));
    reportActiveWindow(connected);
    // Failing starts only after the store is connected and running, so that the save of the sleep
    // is the one that fails.
    repository.failing = true;
    OwnedTask<> toggle = connected.store->tabEdits().toggleSleeping(tab.id);
    serve(*connected.host, connected.harness.clock, {}, [&] { return toggle.isReady(); });
    // The failure is known only once the save has run, so the toast is read after the pending
    // saves are done.
    connected.store->waitForPendingSaves();
    EXPECT_EQ(connected.store->toast(), unsavedText);
    // The failed save does not take the change back in memory: the browser did put the tab to
    // sleep.
    EXPECT_TRUE(connected.store->state().modes[0].tabs[0].isSleeping);
}

// The store keeps canonical addresses while the browser reports its own spelling: a cleaned tab
// keeps its identity and role through the next switch.
TEST(AppStoreSleep, ACleanedTabKeepsItsIdentityThroughTheNextSwitch)
{
    const QString spelled = QStringLiteral("https://Docs.example/page?utm_source=mail&id=5");
    const BrowserTab core = nativeTab(spelled, "11", TabRole::core);
    const PersistedState library = libraryOf({ makeMode("Работа", { core, makeTab("https://docs.example/page?id=5") }),
        makeMode("Чтение", { nativeTab("https://book.example/", "21") }) });
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;

    store.tabEdits().cleanDuplicateTabs();
    // The core tab is the one that stays, now under the normalized address instead of the
    // browser's spelling.
    ASSERT_EQ(store.state().modes[0].tabs.size(), 1);
    EXPECT_EQ(store.state().modes[0].tabs[0].url, URLNormalizationService::normalized(spelled));
    // The browser still reports the old spelling for the source window. Unless addresses are
    // normalized before they are matched, the row would look like a new tab, and the stored id and
    // role would be lost.
    switchTo(connected, library.modes[1].id, switchAnswers({ spelled }, "https://book.example/"));

    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.modes[0].tabs.size(), 1);
    EXPECT_EQ(onDisk.modes[0].tabs[0].id, core.id);
    EXPECT_EQ(onDisk.modes[0].tabs[0].role, TabRole::core);
}

// The store goes while the browser has not answered a single sleep nor a batch: each request ends
// without recording anything into the store that is gone.
TEST(AppStoreSleep, TheStoreGoesBeforeTheBrowserAnswers)
{
    const BrowserTab first = nativeTab("https://read.example/", "41");
    const BrowserTab second = nativeTab("https://write.example/", "42");
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome,
        libraryOf({ makeMode("Работа", { first, second }), makeMode("Чтение") }));
    reportActiveWindow(connected);

    OwnedTask<> toggle = connected.store->tabEdits().toggleSleeping(first.id);
    connected.store->tabEdits().sleepActiveMode();
    // Three requests come from two tabs: the toggle asks for the first, and the batch asks for
    // both, because an unconfirmed sleep does not yet count the first as sleeping. All are taken
    // here so that they are truly in flight when the store goes.
    for (int request = 0; request < 3; ++request)
        ASSERT_TRUE(connected.host->nextRequest());
    // Only the store is destroyed; the scripted host and the harness live on, with the requests
    // still unanswered.
    connected.store.reset();
    ASSERT_TRUE(waitUntil([&] { return toggle.isReady(); }));
    // The toggle is finished although no reply came, and this flag tells such an end from a
    // confirmed one.
    EXPECT_TRUE(toggle.wasAbandoned());
}
