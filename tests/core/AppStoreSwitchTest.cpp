#include "ConnectedStore.h"
#include "HeldSaves.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/NativeBridgeError.h"
#include "model/AddressTitle.h"
#include "model/URLNormalizationService.h"
#include "platform/AtomicFile.h"
#include "platform/X11WindowSystem.h"

#include "XvfbSession.h"
#include "core/connections/StoreConnections.h"
#include "core/edits/ModeEdits.h"
#include "core/edits/TabEdits.h"
#include "core/onboarding/OnboardingCompletion.h"
#include "core/runtime/AutomationEngine.h"
#include "core/switching/ModeSwitcher.h"

#include <QTimer>

#include <atomic>
#include <future>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString adopt = QStringLiteral("browser.adoptFocusedWindow");

// The browser's answer to the plan: the window it built for the target, what the source showed.
QJsonObject planReply(const PersistedState &library, std::optional<QString> transactionID = QStringLiteral("T1"))
{
    QJsonObject reply {
        { "sourceSnapshot",
            QJsonArray { snapshotRow(library.modes[0].tabs[0].url, "11"), snapshotRow("https://new.example/", "12") } },
        { "targetSnapshot", QJsonArray { snapshotRow(library.modes[1].tabs[0].url, "21", true) } },
    };
    if (transactionID)
        reply.insert("transactionID", *transactionID);
    return reply;
}

std::map<QString, Answer> happyAnswers(const PersistedState &library)
{
    return {
        { adopt, Answer::ok({ { "tabs", QJsonArray { snapshotRow(library.modes[0].tabs[0].url, "11") } } }) },
        { applyPlan, Answer::ok(planReply(library)) },
        { verify, Answer::ok({ { "matches", true } }) },
    };
}

} // namespace

TEST(AppStoreSwitch, ASwitchThroughTheExtensionSendsThePlanThenCommitsAndSaves)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    const PersistedState library = store.state();
    const WorkMode &a = library.modes[0];
    const WorkMode &b = library.modes[1];

    store.switcher().switchTo(b.id);
    EXPECT_TRUE(store.switcher().isSwitching());
    const auto served = serve(*connected.host, connected.harness.clock, happyAnswers(library),
        [&] { return !store.switcher().isSwitching(); });

    EXPECT_EQ(methodsOf(served), QStringList({ adopt, applyPlan, verify, commit, policy }));
    EXPECT_EQ(served[0].params, QJsonObject({ { "modeID", formatUuid(a.id) }, { "onlyWhenUnknown", true } }));
    EXPECT_EQ(served[1].params.value("modeID"), formatUuid(b.id));
    EXPECT_EQ(served[1].params.value("sourceModeID"), formatUuid(a.id));
    EXPECT_EQ(served[2].params, served[1].params);
    EXPECT_EQ(served[3].params, QJsonObject({ { "transactionID", "T1" } }));
    EXPECT_EQ(served[4].params,
        QJsonObject(
            { { "modeID", formatUuid(b.id) }, { "allowedDomains", QJsonArray() }, { "blockedDomains", QJsonArray() },
                { "confirmDomains", QJsonArray() }, { "disableAutoplay", false }, { "dailyLimitMinutes", 0 } }));

    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.activeModeID, b.id);
    EXPECT_EQ(onDisk.snapshots.front().modeID, a.id);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Переключение на «Чтение»"));
    ASSERT_EQ(onDisk.modes[0].tabs.size(), 2); // the source as the browser left it
    EXPECT_EQ(onDisk.modes[0].tabs[0].id, a.tabs[0].id);
    EXPECT_EQ(onDisk.modes[0].tabs[0].browserNativeID, "11");
    EXPECT_EQ(onDisk.modes[1].tabs[0].id, b.tabs[0].id);
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Чтение» активен"));
    EXPECT_TRUE(store.lastError().isEmpty());
}

// After onboarding the active mode holds starter pages the browser never opened; the first switch
// finds the browser's window showing something else. The starters stay in the mode and in the
// snapshot of it, beside the page the window showed.
TEST(AppStoreSwitch, TheFirstSwitchKeepsStarterTabsTheBrowserNeverOpened)
{
    PersistedState seed = twoModeLibrary(QDateTime::currentDateTimeUtc());
    BrowserTab second = seed.modes[0].tabs[0];
    second.id = QUuid::createUuid();
    second.url = QStringLiteral("https://example.com/starter");
    seed.modes[0].tabs.append(second);
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, seed);
    AppStore &store = *connected.store;
    const PersistedState before = store.state();
    const QList<BrowserTab> starters = before.modes[0].tabs;

    store.switcher().switchTo(before.modes[1].id);
    serve(*connected.host, connected.harness.clock,
        { { applyPlan,
              Answer::ok({ { "transactionID", "T1" },
                  { "sourceSnapshot", QJsonArray { snapshotRow("https://window.example/", "11") } },
                  { "targetSnapshot", QJsonArray { snapshotRow(before.modes[1].tabs[0].url, "21", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });

    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.activeModeID, before.modes[1].id);
    for (const QList<BrowserTab> &tabs : { onDisk.modes[0].tabs, onDisk.snapshots.front().tabs }) {
        ASSERT_EQ(tabs.size(), 3);
        EXPECT_EQ(tabs[0].url, QStringLiteral("https://window.example/"));
        EXPECT_EQ(tabs[1].id, starters[0].id);
        EXPECT_EQ(tabs[2].id, starters[1].id);
        EXPECT_FALSE(tabs[2].browserNativeID);
    }
}

// Whatever fails, the library is as before the switch, in memory and on disk, except for what the
// user changed meanwhile; the undo stack is as before; a transaction the browser opened is rolled
// back; the error is shown.
TEST(AppStoreSwitch, AFailedSwitchLeavesTheLibraryAndRollsTheBrowserBack)
{
    class FailingSaves final : public StateRepository {
    public:
        std::optional<PersistedState> load() override { return JSONStateRepository::create().load(); }
        void save(const PersistedState &) override { throw FileError("/state", "disk full"); }
    };
    const QString remote = QStringLiteral("Расширение сломалось");
    const QString verification = BrowserAdapterError::verificationFailed().description();
    struct Row {
        const char *name;
        std::function<void(std::map<QString, Answer> &, const PersistedState &)> answer;
        std::optional<QString> rollbackID;
        QString message; // contained in lastError
        bool failingRepository = false;
        bool deleteTarget = false;
    };
    const Row rows[] = {
        { "adopt fails", [](auto &a, auto &) { a[adopt] = Answer::failure(); }, std::nullopt, remote },
        { "applyPlan fails", [](auto &a, auto &) { a[applyPlan] = Answer::failure(); }, std::nullopt, remote },
        { "applyPlan never answers", [](auto &a, auto &) { a[applyPlan] = Answer::none(); }, std::nullopt,
            NativeBridgeError::timeout().description() },
        { "no transaction id",
            [](auto &a, auto &l) {
                a[applyPlan] = Answer::ok(planReply(l, std::nullopt));
                a[verify] = Answer::ok({ { "matches", false } });
            },
            std::nullopt, verification },
        { "verify false",
            [](auto &a, auto &) {
                a[verify] = Answer::ok({ { "matches", false } });
            },
            "T1", verification },
        { "verify as text",
            [](auto &a, auto &) {
                a[verify] = Answer::ok({ { "matches", "true" } });
            },
            "T1", verification },
        { "verify without matches", [](auto &a, auto &) { a[verify] = Answer::ok({}); }, "T1", verification },
        // The target's page redirected: the message names the address the user can fix.
        { "a page that redirects",
            [](auto &a, auto &l) {
                QJsonObject reply = planReply(l);
                reply.insert("targetSnapshot", QJsonArray { snapshotRow(l.modes[1].tabs[0].url + "/", "21", true) });
                a[applyPlan] = Answer::ok(reply);
                a[verify] = Answer::ok({ { "matches", false } });
            },
            "T1", verification + QStringLiteral(" Не совпал адрес: https://example.com/1") },
        { "verify fails", [](auto &a, auto &) { a[verify] = Answer::failure(); }, "T1", remote },
        { "commit fails", [](auto &a, auto &) { a[commit] = Answer::failure(); }, "T1", remote },
        { "the save fails", [](auto &, auto &) {}, "T1", QStringLiteral("disk full"), true },
        // Deleted while the browser adopts its window: nothing was opened yet.
        { "the target is deleted meanwhile", [](auto &, auto &) {}, std::nullopt,
            QStringLiteral("Режим удалён во время переключения"), false, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        QDir().mkpath(QuorvelTest::homeDirectory());
        const PersistedState seed = twoModeLibrary(QDateTime::currentDateTimeUtc());
        ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, seed,
            row.failingRepository ? std::make_unique<FailingSaves>() : nullptr);
        AppStore &store = *connected.store;
        connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
        const PersistedState before = store.state();
        const QByteArray fileBefore = readFile(stateFilePath());
        std::map<QString, Answer> answers = happyAnswers(before);
        row.answer(answers, before);

        store.switcher().switchTo(before.modes[1].id);
        // While the browser works, the user changes something else, or deletes the target.
        const auto served = serve(
            *connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); },
            [&, edited = false](const QString &, Answers &) mutable {
                if (std::exchange(edited, true))
                    return;
                if (row.deleteTarget)
                    QCoro::waitFor(store.onboarding().complete({ before.modes[0] }, BrowserKind::chrome, {}, {}));
                else
                    store.browserConnections().selectDetectedBrowser(BrowserKind::brave);
            });

        std::optional<QString> rolledBack;
        for (const ServedRequest &request : served) {
            if (request.method == rollback)
                rolledBack = request.params.value("transactionID").toString();
        }
        EXPECT_EQ(rolledBack, row.rollbackID);
        EXPECT_TRUE(store.lastError().contains(row.message)) << store.lastError().toStdString();
        if (row.message == verification) { // the browser showed every address of the plan
            EXPECT_EQ(store.lastError(), verification);
        }
        EXPECT_EQ(store.toast(), store.lastError());
        EXPECT_FALSE(store.switcher().isSwitching());
        if (row.deleteTarget) {
            EXPECT_EQ(store.state().modes.size(), 1);
            continue;
        }
        EXPECT_EQ(store.state().modes, before.modes);
        EXPECT_EQ(store.state().activeModeID, before.activeModeID);
        EXPECT_EQ(store.state().snapshots.size(), before.snapshots.size());
        EXPECT_EQ(store.state().selectedBrowser, BrowserKind::brave); // the user's edit stays
        store.undo();
        EXPECT_EQ(store.toast(), QStringLiteral("Нечего отменять"));
        if (!row.failingRepository) {
            const PersistedState onDisk = readStateFile();
            EXPECT_EQ(onDisk.modes, before.modes);
            EXPECT_EQ(onDisk.activeModeID, before.activeModeID);
        } else {
            EXPECT_EQ(readFile(stateFilePath()), fileBefore);
        }
    }
}

// The switch is committed before the policy goes out: a policy that fails is reported, and the
// browser and the library keep the new mode.
TEST(AppStoreSwitch, APolicyThatFailsAfterTheCommitDoesNotUndoTheSwitch)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const PersistedState before = store.state();
    auto answers = happyAnswers(before);
    answers[policy] = Answer::failure();
    store.switcher().switchTo(before.modes[1].id);
    const auto served
        = serve(*connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(methodsOf(served), QStringList({ applyPlan, verify, commit, policy }));
    EXPECT_EQ(readStateFile().activeModeID, before.modes[1].id);
    EXPECT_TRUE(store.lastError().contains("Расширение сломалось"));
}

TEST(AppStoreSwitch, GuardsRefuseInTheirOrder)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const QUuid target = store.state().modes[1].id;
    Preferences &preferences = connected.harness.preferences;

    preferences.setValue(PreferenceKeys::managementPaused, true);
    store.switcher().switchTo(target);
    EXPECT_EQ(store.toast(), QStringLiteral("Управление Quorvel приостановлено"));
    EXPECT_FALSE(store.switcher().isSwitching());
    preferences.setValue(PreferenceKeys::managementPaused, false);

    store.switcher().switchTo(QUuid::createUuid());
    EXPECT_FALSE(store.switcher().isSwitching());

    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(1));
    store.switcher().switchTo(target);
    EXPECT_FALSE(store.switcher().isSwitching());
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));

    store.switcher().switchTo(target);
    EXPECT_TRUE(store.switcher().isSwitching());
    store.switcher().switchTo(store.state().modes[0].id); // one at a time
    const auto served = serve(*connected.host, connected.harness.clock, happyAnswers(store.state()),
        [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(methodsOf(served).count(applyPlan), 1);
}

// With the selected browser's window in front, the switch first takes that window into the mode
// being left; with another program in front it does not.
TEST(AppStoreSwitch, TheFrontBrowserWindowIsAdoptedFirstOnARealDisplay)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    ConnectedStore connected(
        extensionHello("chrome", chromeAgent), BrowserKind::chrome, std::nullopt, nullptr, &windows);
    AppStore &store = *connected.store;
    const PersistedState library = store.state();
    for (const auto &[instance, className, adopted] : { std::tuple { "brave-browser", "Brave-browser", false },
             std::tuple { "google-chrome", "Google-chrome", true } }) {
        SCOPED_TRACE(instance);
        TestWindow window(instance, className);
        ASSERT_TRUE(window.activate());
        store.switcher().switchTo(store.state().activeModeID);
        const auto served = serve(*connected.host, connected.harness.clock, happyAnswers(library),
            [&] { return !store.switcher().isSwitching(); });
        ASSERT_FALSE(served.isEmpty());
        EXPECT_EQ(served.front().method == adopt, adopted);
    }
}

// The extension adopts the focused window only when it knows no window of the mode being left; a
// window it did not adopt (a second one the user works in) never goes into that mode. An older
// extension that does not answer the question and sends the window's tabs adopted it.
TEST(AppStoreSwitch, TheFocusedWindowGoesIntoTheModeLeftOnlyWhenTheExtensionAdoptedIt)
{
    const QString second = QStringLiteral("https://second-window.example/");
    const QJsonArray window { snapshotRow(second, "77", true) };
    const struct {
        const char *name;
        QJsonObject reply;
        bool filed;
    } cases[] = {
        { "a window of the mode is known", QJsonObject { { "adopted", false } }, false },
        { "not adopted, whatever else it says", QJsonObject { { "adopted", false }, { "tabs", window } }, false },
        { "adopted", QJsonObject { { "adopted", true }, { "tabs", window } }, true },
        { "an older extension", QJsonObject { { "tabs", window } }, true },
        { "an older extension without tabs", QJsonObject {}, false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
        const PersistedState library = store.state();
        store.switcher().switchTo(library.modes[1].id);
        serve(*connected.host, connected.harness.clock,
            { { adopt, Answer::ok(each.reply) },
                { applyPlan,
                    Answer::ok({ { "transactionID", "T1" },
                        { "targetSnapshot", QJsonArray { snapshotRow(library.modes[1].tabs[0].url, "21", true) } } }) },
                { verify, Answer::ok({ { "matches", true } }) } },
            [&] { return !store.switcher().isSwitching(); });
        const PersistedState onDisk = readStateFile();
        EXPECT_EQ(onDisk.activeModeID, library.modes[1].id);
        QStringList left;
        for (const BrowserTab &tab : onDisk.modes[0].tabs)
            left.append(tab.url);
        EXPECT_EQ(left.contains(second), each.filed);
        if (!each.filed) {
            EXPECT_EQ(onDisk.modes[0].tabs, library.modes[0].tabs);
        }
    }
}

// Re-applying the active mode: the window adopted first may lack some of the mode's tabs, which
// still keep their identity when the plan's window reports them.
TEST(AppStoreSwitch, ReapplyingAModeKeepsTheIdentityOfTabsTheAdoptedWindowLacked)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    const PersistedState before = store.state();
    const BrowserTab stored = before.modes[0].tabs[0];
    store.switcher().switchTo(before.activeModeID);
    serve(*connected.host, connected.harness.clock,
        { { adopt, Answer::ok({ { "tabs", QJsonArray { snapshotRow("https://other.example/", "8") } } }) },
            { applyPlan,
                Answer::ok({ { "transactionID", "T2" },
                    { "targetSnapshot",
                        QJsonArray { snapshotRow(stored.url, "9"), snapshotRow("https://other.example/", "8") } } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.modes[0].tabs.size(), 2);
    EXPECT_EQ(onDisk.modes[0].tabs[0].id, stored.id);
    EXPECT_EQ(onDisk.activeModeID, before.activeModeID);
    EXPECT_EQ(onDisk.snapshots.size(), before.snapshots.size());
}

// The widget's tap with the extension connected: the active mode is applied again and its window
// brought forward through the extension, by the tab active in it (a window the browser may not
// raise leaves no error behind).
TEST(AppStoreSwitch, ContinuingThroughTheExtensionFrontsTheModesWindow)
{
    for (const bool refused : { false, true }) {
        SCOPED_TRACE(refused ? "fronting refused" : "fronted");
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        const PersistedState before = store.state();
        const QString url = before.modes[0].tabs[0].url;
        std::map<QString, Answer> answers {
            { applyPlan,
                Answer::ok({ { "transactionID", "T3" },
                    { "targetSnapshot",
                        QJsonArray { snapshotRow(url, "31"), snapshotRow("https://other.example/", "32", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) },
        };
        if (refused)
            answers[QStringLiteral("browser.activateTab")] = Answer::failure();
        store.handleDeepLink(QUrl(QStringLiteral("quorvel://continue")));
        const auto served
            = serve(*connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); });
        ASSERT_FALSE(served.isEmpty());
        EXPECT_EQ(served.back().method, QStringLiteral("browser.activateTab"));
        EXPECT_EQ(served.back().params, QJsonObject({ { "nativeID", "32" } }));
        EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
        EXPECT_EQ(readStateFile().activeModeID, before.activeModeID);
    }
}

// A recovery that starts while a switch waits leaves that switch's transaction to the switch.
TEST(AppStoreSwitch, RecoveryLeavesTheRunningSwitchsTransactionAlone)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const PersistedState before = store.state();
    auto answers = happyAnswers(before);
    answers[QStringLiteral("connector.pendingTransactions")] = Answer::ok({ { "transactions",
        QJsonArray { QJsonObject { { "id", "T1" }, { "targetModeID", formatUuid(before.modes[1].id) } } } } });
    store.switcher().switchTo(before.modes[1].id);
    const auto served = serve(
        *connected.host, connected.harness.clock, answers,
        [&] { return !store.switcher().isSwitching() && !store.switcher().isRecovering(); },
        [&](const QString &method, Answers &) {
            if (method == verify)
                store.switcher().recoverInterruptedTransactions();
        });
    const QStringList methods = methodsOf(served);
    EXPECT_EQ(methods.count(commit), 1);
    EXPECT_EQ(methods.count(rollback), 0);
    EXPECT_TRUE(methods.contains("connector.pendingTransactions"));
    EXPECT_EQ(readStateFile().activeModeID, before.modes[1].id);
}

// Two failures the table cannot set up: a state file that could not be read (the library is closed:
// no listener starts, so nothing can reach the browser, and the switch is refused), and the
// connection dropping while the browser verifies.
TEST(AppStoreSwitch, ABlockedSaveOrADroppedConnectionEndsTheSwitchUnsaved)
{
    {
        class UnreadableState final : public StateRepository {
        public:
            std::optional<PersistedState> load() override { throw FileError("/state", "unreadable"); }
            void save(const PersistedState &) override { ADD_FAILURE() << "a blocked store saved"; }
        };
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        auto store = harness.bootstrapped(std::make_unique<UnreadableState>());
        ASSERT_TRUE(store->libraryIsClosed());
        QCoro::waitFor(store->switcher().switchTo(store->state().modes.front().id));
        EXPECT_FALSE(store->bridge().isListening());
        EXPECT_FALSE(store->switcher().isSwitching());
    }
    QDir(QuorvelTest::homeDirectory()).removeRecursively();
    QDir().mkpath(QuorvelTest::homeDirectory());
    {
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        const PersistedState before = store.state();
        store.switcher().switchTo(before.modes[1].id);
        serve(
            *connected.host, connected.harness.clock, happyAnswers(before),
            [&] { return !store.switcher().isSwitching(); },
            [&](const QString &method, Answers &) {
                if (method == verify)
                    connected.host->close(); // the answer that follows goes nowhere
            });
        EXPECT_FALSE(store.switcher().isSwitching());
        EXPECT_EQ(store.lastError(), NativeBridgeError::unavailable().description());
        EXPECT_EQ(readStateFile().activeModeID, before.activeModeID);
    }
}

// The browser was restarted: the new run shows its start page and hands out small ids again, one
// of them an id the mode's tabs carried in the earlier run. The next switch keeps every tab the
// mode had, and until the new run reports it, an old id names no tab of the browser.
TEST(AppStoreSwitch, TabsOfAnEarlierBrowserRunSurviveARestartAndTheirIdsNameNoLiveTab)
{
    PersistedState seed = twoModeLibrary(QDateTime::currentDateTimeUtc());
    const QString mail = QStringLiteral("https://mail.example/");
    const QString docs = QStringLiteral("https://docs.example/");
    const QString news = QStringLiteral("https://news.example/");
    BrowserTab code = seed.modes[0].tabs[0]; // added by hand, never opened
    seed.modes[0].tabs = { code, code, code };
    seed.modes[0].tabs[0].id = QUuid::createUuid();
    seed.modes[0].tabs[0].url = mail;
    seed.modes[0].tabs[1].id = QUuid::createUuid();
    seed.modes[0].tabs[1].url = docs;
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, seed);
    AppStore &store = *connected.store;
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    captureWindow(connected, { snapshotRow(mail, "3"), snapshotRow(docs, "4") });
    const BrowserTab mailTab = store.state().modes[0].tabs[0];
    ASSERT_EQ(mailTab.browserNativeID, "3");

    connected.reconnect(extensionHello("chrome", chromeAgent));
    // Tab 3 of the new run is its start page: the mail tab's old id must not reach it.
    EXPECT_TRUE(store.switcher().activateLiveTab(mailTab).isReady());
    EXPECT_TRUE(store.switcher().closeLiveTab(mailTab).isReady());
    EXPECT_TRUE(store.tabEdits().toggleSleeping(mailTab.id).isReady());
    EXPECT_FALSE(connected.host->nextRequest(200));
    EXPECT_EQ(connected.harness.launcher.launches.value(0), QStringList({ "xdg-open", mail }));
    EXPECT_EQ(store.toast(), QStringLiteral("Обновите окно браузера и подключите расширение"));
    EXPECT_EQ(store.state().modes[0].tabs.size(), 3);

    const PersistedState before = store.state();
    store.switcher().switchTo(before.modes[1].id);
    const QJsonArray startPage { snapshotRow(news, "3", true) };
    serve(*connected.host, connected.harness.clock,
        { { adopt, Answer::ok({ { "tabs", startPage } }) },
            { applyPlan,
                Answer::ok({ { "transactionID", "T1" }, { "sourceSnapshot", startPage },
                    { "targetSnapshot", QJsonArray { snapshotRow(before.modes[1].tabs[0].url, "5", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });

    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.activeModeID, before.modes[1].id);
    for (const QList<BrowserTab> &tabs : { onDisk.modes[0].tabs, onDisk.snapshots.front().tabs }) {
        ASSERT_EQ(tabs.size(), 4);
        EXPECT_EQ(tabs[0].url, news);
        EXPECT_EQ(tabs[0].browserNativeID, "3");
        EXPECT_EQ(tabs[1].id, mailTab.id);
        EXPECT_FALSE(tabs[1].browserNativeID);
        EXPECT_EQ(tabs[2].url, docs);
        EXPECT_EQ(tabs[3].id, code.id);
    }

    // Now this run has reported tab 3, it is the start page's to close.
    OwnedTask<> closing = store.switcher().closeLiveTab(store.state().modes[0].tabs[0]);
    const auto served = serve(*connected.host, connected.harness.clock, {}, [&] { return closing.isReady(); });
    ASSERT_EQ(methodsOf(served), QStringList({ "browser.closeTab" }));
    EXPECT_EQ(served[0].params, QJsonObject({ { "nativeID", "3" } }));
}

// A failed commit takes back the switch's own undo point, found by what it is, not where it was:
// edits during the commit, some pushing the oldest points out of a full stack, move the points
// around (an undo meanwhile is refused while the switch runs). Points taken meanwhile lose the
// switch's records: undoing to one must not bring back a switch that never happened.
TEST(AppStoreSwitch, AFailedCommitRemovesOnlyTheSwitchsUndoPoint)
{
    for (const bool fullStack : { false, true }) {
        SCOPED_TRACE(fullStack ? "a full stack, two edits meanwhile" : "an undo and an edit meanwhile");
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        QDir().mkpath(QuorvelTest::homeDirectory());
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        // The user's own steps before the switch.
        for (qsizetype filled = 0; filled < (fullStack ? AppStore::undoLimit : 1); ++filled)
            store.modeEdits().add();
        const PersistedState before = store.state();
        auto answers = happyAnswers(before);
        answers[commit] = Answer::failure();
        qsizetype modesMeanwhile = 0;
        store.switcher().switchTo(before.modes[1].id);
        serve(
            *connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); },
            [&](const QString &method, Answers &) {
                if (method != commit)
                    return;
                if (fullStack)
                    store.modeEdits().add();
                else
                    store.undo();
                store.modeEdits().add();
                modesMeanwhile = store.state().modes.size();
            });
        ASSERT_TRUE(store.lastError().contains(QStringLiteral("Расширение сломалось")));
        EXPECT_EQ(store.state().activeModeID, before.activeModeID);
        EXPECT_EQ(store.state().modes.size(), modesMeanwhile);

        // The first undo takes back the last mode added meanwhile, and only that; the switch
        // left no point of its own, and no record.
        store.undo();
        EXPECT_EQ(store.toast(), QStringLiteral("Последнее действие отменено"));
        EXPECT_EQ(store.state().modes.size(), modesMeanwhile - 1);
        EXPECT_EQ(store.state().snapshots.size(), before.snapshots.size());
        EXPECT_EQ(store.state().history.size(), before.history.size());
        EXPECT_EQ(store.state().activeModeID, before.activeModeID);
        if (!fullStack) { // the step before the switch is still there
            store.undo();
            EXPECT_EQ(store.state().modes.size(), 2);
            store.undo();
            EXPECT_EQ(store.toast(), QStringLiteral("Нечего отменять"));
        }
    }
}

// The store goes away while the browser works on its request: the bridge fails the request as it
// goes, which resumes the switch, and nothing of the store may be touched then.
TEST(AppStoreSwitch, AStoreDestroyedWhileARequestWaitsIsNoHarm)
{
    for (const QString &waiting : { applyPlan, commit }) {
        SCOPED_TRACE(waiting.toStdString());
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        const PersistedState before = connected.store->state();
        connected.store->switcher().switchTo(before.modes[1].id);
        const auto answers = happyAnswers(before);
        for (;;) {
            const std::optional<QJsonObject> request = connected.host->nextRequest();
            ASSERT_TRUE(request);
            const QString method = request->value("method").toString();
            if (method == waiting)
                break;
            connected.host->reply(request->value("id").toString(), answers.at(method).result);
        }
        connected.store.reset();
        EXPECT_TRUE(connected.host->waitClosed());
    }
}

// The switch waits for the writer to put the library on disk; the store goes while the disk holds
// the write. The save's end then finds neither the store nor the switch, and no commit goes out.
TEST(AppStoreSwitch, AStoreDestroyedWhileTheSwitchWaitsForTheDiskIsNoHarm)
{
    const auto gate = std::make_shared<SaveGate>();
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, std::nullopt,
        std::make_unique<HeldSaves>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));
    ASSERT_TRUE(connected.store->finishPendingSaves(std::chrono::seconds(20)));
    const PersistedState before = connected.store->state();
    connected.store->switcher().switchTo(before.modes[1].id);
    const auto answers = happyAnswers(before);
    ASSERT_NO_FATAL_FAILURE(answerUntilTheSaveIsHeld(*connected.host, answers, *gate));
    gate->opening.set_value();
    // Without turning the event loop: the switch must not hear of the write before the store goes.
    ASSERT_EQ(gate->written.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    connected.store.reset();
    // The write's end reaches the event loop only now, with nobody left to resume.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_TRUE(connected.host->waitClosed());
    EXPECT_FALSE(connected.host->nextRequest(0)) << "a request went out after the store was gone";
    // The browser keeps the transaction open; the next run's recovery settles it.
    EXPECT_EQ(readStateFile().activeModeID, before.modes[1].id);
}

// The titles of the active mode's tabs follow the browser. A page the switch reported while it was
// still loading is known by its address; once a look at the browser's window shows its title, the
// library takes it, and keeps it after a restart. A sleeping tab (the browser shows its address)
// and a tab the connection never reported change nothing.
TEST(AppStoreSwitch, TabTitlesFollowWhatTheBrowserShows)
{
    PersistedState library = twoModeLibrary(ManualClock().now());
    BrowserTab second = library.modes[1].tabs.front();
    second.id = QUuid::createUuid();
    second.url = QStringLiteral("https://reading.example/second");
    library.modes[1].tabs.append(second);
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    const WorkMode target = store.state().modes[1];
    ASSERT_GE(target.tabs.size(), 2);
    QJsonArray loading;
    for (qsizetype at = 0; at < target.tabs.size(); ++at) {
        QJsonObject row = snapshotRow(target.tabs[at].url, QString::number(21 + at), at == 0);
        row.insert("title", QString(QUrl(target.tabs[at].url).host() + QUrl(target.tabs[at].url).path()));
        loading.append(row);
    }
    store.switcher().switchTo(target.id);
    serve(*connected.host, connected.harness.clock,
        { { "browser.applyPlan", Answer::ok({ { "transactionID", "T1" }, { "targetSnapshot", loading } }) },
            { "browser.verify", Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    ASSERT_EQ(store.activeMode().id, target.id);
    const QString sleepingTitle = store.activeMode().tabs[1].title;

    QJsonArray shown = loading;
    QJsonObject loaded = shown[0].toObject();
    loaded.insert("title", QStringLiteral("Квартальный отчёт"));
    shown[0] = loaded;
    QJsonObject sleeping = shown[1].toObject();
    sleeping.insert("title", QStringLiteral("127.0.0.1:8080/asleep"));
    sleeping.insert("discarded", true);
    shown[1] = sleeping;
    QJsonObject stranger = snapshotRow(QStringLiteral("https://other.example/"), QStringLiteral("99"));
    stranger.insert("title", QStringLiteral("Чужая вкладка"));
    shown.append(stranger);
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.automations().evaluate();
        finished = true;
    }(store, finished);
    serve(*connected.host, connected.harness.clock, { { "browser.snapshot", Answer::ok({ { "tabs", shown } }) } },
        [&] { return finished; });

    const QList<BrowserTab> &tabs = store.activeMode().tabs;
    EXPECT_EQ(tabs[0].title, QStringLiteral("Квартальный отчёт"));
    EXPECT_EQ(tabs[1].title, sleepingTitle);
    for (const BrowserTab &tab : tabs)
        EXPECT_NE(tab.title, QStringLiteral("Чужая вкладка"));
    ASSERT_TRUE(store.finishPendingSaves(std::chrono::seconds(10)));
    connected.store.reset();
    const std::unique_ptr<AppStore> reopened = connected.harness.bootstrapped();
    EXPECT_EQ(reopened->state().modes[1].tabs[0].title, QStringLiteral("Квартальный отчёт"));
}

// A tab added by hand with a long address is titled by a cut of its host and path, which keeps the
// host as typed. That title too is one made of the address: the page's own title replaces it once
// the browser shows the page.
TEST(AppStoreSwitch, ATabAddedWithALongAddressFollowsWhatTheBrowserShows)
{
    PersistedState library = twoModeLibrary(ManualClock().now());
    const QString typed = QStringLiteral("https://Reading.Example/") + QString(300, QLatin1Char('p'));
    BrowserTab &added = library.modes[1].tabs.front();
    added.url = URLNormalizationService::normalized(typed);
    added.domain = QStringLiteral("reading.example");
    added.title = addressTitle(typed);
    ASSERT_LT(added.title.size(), typed.size());
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    const WorkMode target = store.state().modes[1];
    QJsonObject loading = snapshotRow(target.tabs[0].url, QStringLiteral("21"), true);
    loading.insert("title", target.tabs[0].title);
    store.switcher().switchTo(target.id);
    serve(*connected.host, connected.harness.clock,
        { { "browser.applyPlan",
              Answer::ok({ { "transactionID", "T1" }, { "targetSnapshot", QJsonArray { loading } } }) },
            { "browser.verify", Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    ASSERT_EQ(store.activeMode().id, target.id);
    ASSERT_EQ(store.activeMode().tabs[0].title, added.title);

    QJsonObject shown = loading;
    shown.insert("title", QStringLiteral("Список для чтения"));
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.automations().evaluate();
        finished = true;
    }(store, finished);
    serve(*connected.host, connected.harness.clock,
        { { "browser.snapshot", Answer::ok({ { "tabs", QJsonArray { shown } } }) } }, [&] { return finished; });
    EXPECT_EQ(store.activeMode().tabs[0].title, QStringLiteral("Список для чтения"));
}
