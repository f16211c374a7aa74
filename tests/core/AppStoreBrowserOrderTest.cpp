// The background work never runs beside a switch: the memory pass, the automation's look at the
// window, sleep and fronting a tab wait until the switch is settled, and then act on the library
// as the switch left it.

#include "ConnectedStore.h"
#include "EditsHarness.h"
#include "core/edits/TabEdits.h"
#include "core/runtime/AutomationEngine.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString sleeping = QStringLiteral("browser.setTabSleeping");
const QString snapshot = QStringLiteral("browser.snapshot");
const QString front = QStringLiteral("browser.activateTab");

} // namespace

TEST(AppStoreBrowserOrder, BackgroundRequestsWaitForTheSwitchAndLookAgain)
{
    const BrowserTab mail = withID(makeTab("https://mail.example/"), "1");
    const BrowserTab docs = withID(makeTab("https://docs.example/"), "2");
    const BrowserTab news = makeTab("https://news.example/");
    PersistedState library = libraryOf({ makeMode("Работа", { mail, docs }), makeMode("Чтение", { news }) });
    library.modes[0].memoryPolicy.sleepAfterMinutes = 30; // both tabs are idle for months
    AutomationRule domainRule;
    domainRule.id = QUuid::createUuid();
    domainRule.title = QStringLiteral("Правило");
    domainRule.enabled = true;
    domainRule.targetModeID = library.modes[1].id;
    domainRule.domain = QStringLiteral("elsewhere.example");
    library.automations = { domainRule };
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;
    reportActiveWindow(connected);

    store.switcher().switchTo(library.modes[1].id);
    const std::optional<QJsonObject> plan = host.nextRequest();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->value("method").toString(), applyPlan);

    // While the browser works on the plan: a pass of the automation, a tab put to sleep, a tab
    // brought to the front by the id the screen showed.
    bool passed = false;
    [](AppStore &store, bool &passed) -> QCoro::Task<> {
        co_await store.automations().evaluate();
        passed = true;
    }(store, passed);
    OwnedTask<> sleep = store.tabEdits().toggleSleeping(docs.id);
    OwnedTask<> fronting = store.switcher().activateLiveTab(mail);
    EXPECT_FALSE(host.nextRequest(300)) << "a request went out beside the switch";

    // The browser renumbers the tabs of the mode left as it moves them aside.
    host.reply(plan->value("id").toString(),
        QJsonObject { { "transactionID", "T1" },
            { "sourceSnapshot", QJsonArray { snapshotRow(mail.url, "11"), snapshotRow(docs.url, "12") } },
            { "targetSnapshot", QJsonArray { snapshotRow(news.url, "21", true) } } });
    const QList<ServedRequest> served = serve(host, connected.harness.clock,
        { { verify, Answer::ok({ { "matches", true } }) }, { snapshot, Answer::ok({ { "tabs", QJsonArray() } }) } },
        [&] { return !store.switcher().isSwitching() && passed && sleep.isReady() && fronting.isReady(); });
    const QStringList methods = methodsOf(served);
    ASSERT_GE(methods.size(), 3);
    EXPECT_EQ(methods.mid(0, 3), QStringList({ verify, commit, policy }));
    EXPECT_EQ(store.state().activeModeID, library.modes[1].id);
    // The pass found the mode it would have put to sleep no longer active; the sleep asked for
    // a tab that left the active mode with it; fronting took the id the browser uses now.
    EXPECT_FALSE(methods.contains(sleeping)) << methods.join(", ").toStdString();
    EXPECT_EQ(methods.count(snapshot), 1);
    ASSERT_EQ(methods.count(front), 1);
    EXPECT_EQ(served[methods.indexOf(front)].params.value("nativeID"), "11");
    for (const BrowserTab &tab : store.state().modes[0].tabs)
        EXPECT_FALSE(tab.isSleeping);
}

// A tab the browser renumbers as it sleeps or wakes keeps the new id, which the next request uses.
TEST(AppStoreBrowserOrder, ATabRenumberedBySleepKeepsTheBrowsersNewID)
{
    const BrowserTab tab = withID(makeTab("https://read.example/"), "41");
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome,
        libraryOf({ makeMode("Работа", { tab }), makeMode("Чтение") }));
    AppStore &store = *connected.store;
    reportActiveWindow(connected);

    for (const auto &[asked, renumbered] : { std::pair { "41", "52" }, std::pair { "52", "63" } }) {
        OwnedTask<> toggle = store.tabEdits().toggleSleeping(tab.id);
        const std::optional<QJsonObject> request = connected.host->nextRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->value("params").toObject().value("nativeID"), asked);
        connected.host->reply(request->value("id").toString(), { { "nativeID", renumbered } });
        ASSERT_TRUE(waitUntil([&] { return toggle.isReady(); }));
        EXPECT_EQ(store.state().modes[0].tabs[0].browserNativeID, renumbered);
        EXPECT_EQ(readStateFile().modes[0].tabs[0].browserNativeID, renumbered);
    }
    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping); // asleep, then awake
}
