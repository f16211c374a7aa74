/*
 * Checks operations that change both the library and the browser's window: restoring a snapshot,
 * activating and closing live tabs, and the two outside entry points, a deep link and a pending
 * intent. Each case starts a store on a seeded library, triggers the operation, lets a scripted
 * extension answer until the operation ends, and then compares the requests sent with the state
 * file and the toast. Refused operations are checked from the other side: a message appears and
 * undo has nothing to take back.
 */
#include "ConnectedStore.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

BrowserTab tabAt(const QString &url, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = url;
    tab.url = url;
    tab.lastActiveAt = now;
    return tab;
}

} // namespace

TEST(AppStoreRestore, PutsTheSnapshotBackThenSwitchesTheBrowser)
{
    struct Row {
        const char *name;
        // No value means the whole snapshot, while a set picks tabs by their snapshot ids, so an
        // empty set restores none of them. It is a function because the ids are created anew for
        // each row.
        std::function<std::optional<QSet<QUuid>>(const Snapshot &)> selection;
        QStringList urls; // the mode's addresses afterwards
        QString title;
    };
    // The mode starts with a.example alone. A full restore replaces its list and keeps both
    // y.example tabs; a partial one keeps a.example and appends the chosen tabs, where two tabs of
    // one address end up as one.
    const Row rows[] = {
        { "full", [](const Snapshot &) { return std::nullopt; },
            { "https://x.example/", "https://y.example/", "https://y.example/" },
            QStringLiteral("Снимок восстановлен") },
        { "partial", [](const Snapshot &s) { return QSet<QUuid> { s.tabs[0].id }; },
            { "https://a.example/", "https://x.example/" }, QStringLiteral("Часть снимка восстановлена") },
        { "the empty set", [](const Snapshot &) { return QSet<QUuid> {}; }, { "https://a.example/" },
            QStringLiteral("Часть снимка восстановлена") },
        // Two tabs of one address: the second replaces the first.
        { "one address twice",
            [](const Snapshot &s) {
                return QSet<QUuid> { s.tabs[1].id, s.tabs[2].id };
            },
            { "https://a.example/", "https://y.example/" }, QStringLiteral("Часть снимка восстановлена") },
        // The mode holds a tab with the restored tab's id under another address: it gives way.
        { "an id the mode holds", [](const Snapshot &s) { return QSet<QUuid> { s.tabs[3].id }; },
            { "https://moved.example/" }, QStringLiteral("Часть снимка восстановлена") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        // The directory itself was removed with its contents, so it is created again before the
        // next store needs it.
        QDir().mkpath(QuorvelTest::homeDirectory());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        PersistedState seed = twoModeLibrary(now);
        WorkMode &mode = seed.modes[0];
        mode.tabs = { tabAt("https://a.example/", now) };
        Snapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.modeID = mode.id;
        snapshot.tabs
            = { tabAt("https://x.example/", now), tabAt("https://y.example/", now), tabAt("https://y.example/", now) };
        snapshot.createdAt = now;
        // The fourth tab is a copy of the mode's own, so it has the same id and a different
        // address. It must be appended before the snapshot is copied into the seed on the next
        // line, and only this row's selection reads index 3.
        if (QString(row.name) == "an id the mode holds") {
            BrowserTab moved = mode.tabs[0];
            moved.url = "https://moved.example/";
            snapshot.tabs.append(moved);
        }
        seed.snapshots = { snapshot };
        ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, seed);
        AppStore &store = *connected.store;

        // The selection runs on the local snapshot, whose tab ids equal those in the seeded copy.
        store.switcher().restoreSnapshot(snapshot.id, row.selection(snapshot));
        const auto served = serve(*connected.host, connected.harness.clock,
            { { "browser.verify", Answer::ok({ { "matches", true } }) } },
            [&] { return !store.switcher().isSwitching(); });
        // Restoring into the library is not enough: the browser must be sent a plan too.
        EXPECT_TRUE(methodsOf(served).contains(applyPlan));
        const PersistedState onDisk = readStateFile();
        QStringList urls;
        for (const BrowserTab &tab : onDisk.modes[0].tabs)
            urls.append(tab.url);
        EXPECT_EQ(urls, row.urls);
        EXPECT_EQ(onDisk.history.front().title, row.title);
        // The history entry points back to the snapshot that was restored, for full and partial
        // restores alike.
        EXPECT_EQ(onDisk.history.front().snapshotID, snapshot.id);
    }
}

TEST(AppStoreRestore, ASnapshotOfADeletedModeIsGone)
{
    StoreHarness harness;
    PersistedState seed = twoModeLibrary(harness.clock.now());
    Snapshot orphan;
    orphan.id = QUuid::createUuid();
    // A fresh id matches neither mode of the library, which is how a snapshot looks once its mode
    // is deleted.
    orphan.modeID = QUuid::createUuid();
    orphan.createdAt = harness.clock.now();
    seed.snapshots = { orphan };
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    store->switcher().restoreSnapshot(orphan.id, std::nullopt);
    EXPECT_EQ(store->toast(), QStringLiteral("Снимок больше недоступен"));
    // The refused restore must leave no undo point behind, or this undo would have something to
    // revert.
    store->undo();
    EXPECT_EQ(store->toast(), QStringLiteral("Нечего отменять"));
}

TEST(AppStoreLiveTabs, ClosingThroughTheExtensionRecordsASnapshotOfTheModeItWasAskedIn)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    // The seeded tab gets its browser id from this captured row, matched by address. The tab is
    // copied only afterwards, because a copy taken earlier would lack the 42 that the close
    // request sends.
    captureWindow(connected, { snapshotRow(store.state().modes[0].tabs[0].url, "42") });
    const BrowserTab tab = store.state().modes[0].tabs[0];
    ASSERT_EQ(tab.browserNativeID, "42");
    const QUuid modeID = store.state().activeModeID;

    // Activation is silent on success.
    bool finished = false;
    const QString toast = store.toast();
    // The tab is taken by value, so the coroutine frame owns a copy for as long as it is
    // suspended.
    [](AppStore &store, BrowserTab tab, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().activateLiveTab(tab);
        finished = true;
    }(store, tab, finished);
    EXPECT_EQ(methodsOf(serve(*connected.host, connected.harness.clock, {}, [&] { return finished; })),
        QStringList({ "browser.activateTab" }));
    EXPECT_EQ(store.toast(), toast);

    // Without this reset the next serve would see the flag from the activation and could stop
    // before the close request is answered.
    finished = false;
    [](AppStore &store, BrowserTab tab, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().closeLiveTab(tab);
        finished = true;
    }(store, tab, finished);
    const auto served = serve(*connected.host, connected.harness.clock, {}, [&] { return finished; });
    ASSERT_EQ(methodsOf(served), QStringList({ "browser.closeTab" }));
    EXPECT_EQ(served[0].params, QJsonObject({ { "nativeID", "42" } }));
    const PersistedState onDisk = readStateFile();
    EXPECT_TRUE(onDisk.modes[0].tabs.isEmpty());
    // Closing first records the mode as a snapshot with the closed tab as its active one, and the
    // history entry links to that snapshot, so the tab can be found again after it has left the
    // mode.
    EXPECT_EQ(onDisk.snapshots.front().modeID, modeID);
    EXPECT_EQ(onDisk.snapshots.front().activeTabID, tab.id);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Вкладка Google Chrome закрыта"));
    EXPECT_EQ(onDisk.history.front().snapshotID, onDisk.snapshots.front().id);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка закрыта · снимок доступен в истории"));
}

TEST(AppStoreLiveTabs, ProtectedAndGlobalTabsAreNeverClosed)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    BrowserTab global = store.state().modes[0].tabs[0];
    global.role = TabRole::global;
    global.browserNativeID = "1";
    BrowserTab internal = global;
    internal.role = TabRole::session;
    internal.url = "chrome://settings";
    for (const BrowserTab &tab : { global, internal }) {
        // No answers are scripted: a refusal completes without the browser, so waiting here ends
        // by itself.
        QCoro::waitFor(store.switcher().closeLiveTab(tab));
        EXPECT_EQ(store.toast(), QStringLiteral("Защищённые и глобальные вкладки нельзя закрывать"));
    }
    EXPECT_FALSE(connected.host->nextRequest(200));
    store.undo();
    EXPECT_EQ(store.toast(), QStringLiteral("Нечего отменять"));
}

TEST(AppStoreEntries, TheDeepLinkAndAPendingIntentReachTheExtension)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    // The link is in capitals to show that letter case matters neither in the scheme nor in the
    // action.
    store.handleDeepLink(QUrl("QUORVEL://CONTINUE"));
    auto served = serve(*connected.host, connected.harness.clock,
        { { "browser.verify", Answer::ok({ { "matches", true } }) } }, [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(served.front().method, applyPlan);
    EXPECT_EQ(served.front().params.value("modeID"), formatUuid(store.state().activeModeID));

    const QUuid target = store.state().modes[1].id;
    // The mode id has to be in the preferences before the intent is announced, since the
    // announcement itself carries no id.
    connected.harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, formatUuid(target));
    store.onIntentRequested();
    served = serve(*connected.host, connected.harness.clock,
        { { "browser.verify", Answer::ok({ { "matches", true } }) } }, [&] { return !store.switcher().isSwitching(); });
    // Each serve returns just the requests of its own round, so the front is this switch's plan
    // and not the deep link's.
    EXPECT_EQ(served.front().params.value("modeID"), formatUuid(target));
    EXPECT_EQ(readStateFile().activeModeID, target);
}
