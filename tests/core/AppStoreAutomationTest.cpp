#include "ConnectedStore.h"
#include "core/runtime/AutomationEngine.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>
#include <limits>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Local time is pinned so the weekday and the hour mean the same on every machine.
void pinTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

AutomationRule rule(AutomationTrigger trigger, std::optional<QUuid> target)
{
    AutomationRule r;
    r.id = QUuid::createUuid();
    r.title = QStringLiteral("Правило");
    r.trigger = trigger;
    r.enabled = true;
    r.targetModeID = target;
    return r;
}

// Runs the automation ticks up to a time, one 15-second step after another.
void tickUntil(StoreHarness &harness, const QDateTime &until)
{
    while (harness.clock.now() < until) {
        harness.clock.advance(AutomationEngine::interval);
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(AppStoreAutomation, ATimeRuleFiresOncePerWorkingDayAtItsMinute)
{
    pinTimeZone("Asia/Tokyo");
    struct Row {
        const char *name;
        QDateTime start; // the pass runs every 15 s from here
        QDateTime until;
        int proposals;
    };
    const Row rows[] = {
        // Monday 2026-03-02.
        { "from 09:29:50 to noon", local(2026, 3, 2, 9, 29, 50), local(2026, 3, 2, 12, 0), 1 },
        { "from 10:00:05", local(2026, 3, 2, 10, 0, 5), local(2026, 3, 2, 11, 0), 0 },
        // Saturday locally, still Friday in UTC.
        { "a Saturday", local(2026, 3, 7, 9, 29, 50), local(2026, 3, 7, 10, 0), 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        QDir().mkpath(QuorvelTest::homeDirectory());
        StoreHarness harness;
        harness.clock.setNow(row.start);
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        PersistedState library = twoModeLibrary(harness.clock.now());
        AutomationRule morning = rule(AutomationTrigger::time, library.modes[1].id);
        morning.hour = 9;
        morning.minute = 30;
        library.automations = { morning };
        writeSealedState(library);
        auto store = harness.bootstrapped();
        int proposals = 0;
        QObject::connect(store.get(), &AppStore::pendingAutomationChanged, [&] {
            if (store->pendingAutomation())
                ++proposals;
        });
        tickUntil(harness, row.until);
        EXPECT_EQ(proposals, row.proposals);
        if (row.proposals) {
            EXPECT_EQ(store->pendingAutomation()->id, morning.id);
        }
    }
}

TEST(AppStoreAutomation, IdleAndDomainRulesFollowTheirGuards)
{
    pinTimeZone("UTC");
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    StoreHarness &harness = connected.harness;
    const PersistedState library = store.state();
    const QUuid other = library.modes[1].id;

    AutomationRule idle = rule(AutomationTrigger::idle, std::nullopt);
    idle.idleMinutes = 10;
    AutomationRule never = rule(AutomationTrigger::idle, std::nullopt);
    never.idleMinutes = 0;
    AutomationRule negative = rule(AutomationTrigger::idle, std::nullopt);
    negative.idleMinutes = -5;
    AutomationRule docs = rule(AutomationTrigger::domain, other);
    docs.domain = QStringLiteral("docs.example");
    AutomationRule blank = rule(AutomationTrigger::domain, other);
    blank.domain = QStringLiteral("  ");
    AutomationRule own = rule(AutomationTrigger::domain, library.activeModeID);
    own.domain = QStringLiteral("own.example");
    for (const AutomationRule &r : { idle, never, negative, docs, blank, own })
        store.automations().add(r);

    // Records every rule proposed in a pass, answering the browser's report with the tabs given.
    QList<QUuid> proposed;
    QObject::connect(&store, &AppStore::pendingAutomationChanged, [&] {
        if (store.pendingAutomation())
            proposed.append(store.pendingAutomation()->id);
    });
    const auto pass = [&](const QJsonArray &tabs) {
        proposed.clear();
        bool finished = false;
        [](AppStore &store, bool &finished) -> QCoro::Task<> {
            co_await store.automations().evaluate();
            finished = true;
        }(store, finished);
        serve(*connected.host, harness.clock, { { "browser.snapshot", Answer::ok({ { "tabs", tabs } }) } },
            [&] { return finished; });
        return proposed;
    };
    // Time passes with the timer's own passes held off, so only the passes of the test count.
    const auto later = [&](int seconds) {
        harness.preferences.setValue(PreferenceKeys::managementPaused, true);
        harness.clock.advance(std::chrono::seconds(seconds));
        harness.preferences.setValue(PreferenceKeys::managementPaused, false);
    };
    const auto active = [](const QString &url, const QJsonValue &opener = QJsonValue()) {
        QJsonObject tab { { "url", url }, { "active", true }, { "nativeID", "7" } };
        if (!opener.isUndefined())
            tab.insert("openerTabId", opener);
        return tab;
    };

    harness.idleSeconds = 599;
    EXPECT_TRUE(pass({ active("https://elsewhere.example/") }).isEmpty());
    harness.idleSeconds = 600;
    EXPECT_EQ(pass({ active("https://elsewhere.example/") }), QList<QUuid>({ idle.id }));
    later(599);
    EXPECT_TRUE(pass({}).isEmpty());
    later(1);
    EXPECT_EQ(pass({}), QList<QUuid>({ idle.id }));
    harness.idleSeconds = 0;

    // Hosts: the domain, "www." before it and any subdomain; not a host that merely ends in it.
    const std::pair<const char *, bool> hosts[] = {
        { "https://xdocs.example/a", false },
        { "https://www.docs.example/a", true },
        { "https://team.docs.example/a", true },
        { "https://docs.example/a", true },
    };
    for (const auto &[url, fires] : hosts) {
        SCOPED_TRACE(url);
        later(301); // past the 300-second guard
        EXPECT_EQ(pass({ active(QString::fromLatin1(url)) }).contains(docs.id), fires);
    }
    later(100);
    EXPECT_FALSE(pass({ active("https://docs.example/") }).contains(docs.id)); // within 300 s

    // A rule for the mode the user is in is never proposed; a host-less page matches no blank rule.
    later(301);
    const QList<QUuid> fired = pass({ active("https://own.example/"), active("about:blank") });
    EXPECT_FALSE(fired.contains(own.id));
    EXPECT_FALSE(fired.contains(blank.id));

    // The opener given as a number finds its tab.
    AutomationRule fromMail = rule(AutomationTrigger::domain, other);
    fromMail.domain = QStringLiteral("docs.example");
    fromMail.sourceDomain = QStringLiteral("mail.example");
    store.automations().add(fromMail);
    later(301);
    QJsonObject mail { { "url", "https://www.mail.example/inbox" }, { "nativeID", "17" }, { "active", false } };
    EXPECT_TRUE(pass({ mail, active("https://docs.example/x", 17) }).contains(fromMail.id));
}

TEST(AppStoreAutomation, WithoutConfirmationARuleSwitchesAtOnce)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    connected.harness.preferences.setValue(PreferenceKeys::confirmAutomaticSwitches, false);
    const QUuid target = store.state().modes[1].id;
    AutomationRule docs = rule(AutomationTrigger::domain, target);
    docs.domain = QStringLiteral("docs.example");
    store.automations().add(docs);
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.automations().evaluate();
        finished = true;
    }(store, finished);
    const auto served = serve(*connected.host, connected.harness.clock,
        { { "browser.snapshot",
              Answer::ok({ { "tabs",
                  QJsonArray { QJsonObject { { "url", "https://docs.example/" }, { "active", true } } } } }) },
            { "browser.verify", Answer::ok({ { "matches", true } }) } },
        [&] { return finished && !store.switcher().isSwitching(); });
    EXPECT_TRUE(methodsOf(served).contains("browser.applyPlan"));
    EXPECT_FALSE(store.pendingAutomation());
    EXPECT_EQ(readStateFile().activeModeID, target);
}

// On battery the shorter of the battery setting and the mode's own delay wins; the requests go one
// after another, and a slow browser that spans several ticks is asked about each tab once.
TEST(AppStoreAutomation, TheMemoryPolicySleepsIdleTabsOneAfterAnother)
{
    pinTimeZone("UTC");
    StoreHarness probe;
    PersistedState library = twoModeLibrary(probe.clock.now());
    WorkMode &mode = library.modes[0];
    mode.memoryPolicy.sleepAfterMinutes = 30;
    BrowserTab model = mode.tabs[0];
    mode.tabs.clear();
    for (int i = 0; i < 3; ++i) {
        BrowserTab tab = model;
        tab.id = QUuid::createUuid();
        tab.url = QStringLiteral("https://idle%1.example/").arg(i);
        tab.browserNativeID = QString::number(i);
        tab.lastActiveAt = probe.clock.now().addSecs(-20 * 60);
        mode.tabs.append(tab);
    }
    BrowserTab global = model;
    global.role = TabRole::global;
    global.browserNativeID = "g";
    global.lastActiveAt = probe.clock.now().addDays(-1);
    mode.tabs.append(global);

    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    reportActiveWindow(connected);
    connected.harness.onBattery = true;
    const qsizetype historyBefore = store.state().history.size();

    // The first tick starts the pass; each answer takes 9 s, so the pass spans several ticks.
    connected.harness.clock.advance(AutomationEngine::interval);
    QList<ServedRequest> served;
    for (int round = 0; round < 3; ++round) {
        const std::optional<QJsonObject> request = connected.host->nextRequest(3000);
        ASSERT_TRUE(request);
        served.append({ request->value("method").toString(), request->value("params").toObject() });
        connected.harness.clock.advance(std::chrono::seconds(9));
        QCoreApplication::processEvents();
        // The browser renumbers the first tab as it discards it.
        connected.host->reply(request->value("id").toString(),
            round == 0 ? QJsonObject { { "nativeID", "renumbered" } } : QJsonObject {});
    }
    EXPECT_TRUE(waitUntil([&] { return store.state().history.size() == historyBefore + 1; }));
    QStringList asked;
    for (const ServedRequest &request : served) {
        EXPECT_EQ(request.method, "browser.setTabSleeping");
        asked.append(request.params.value("nativeID").toString());
    }
    EXPECT_EQ(asked, QStringList({ "0", "1", "2" }));
    EXPECT_FALSE(connected.host->nextRequest(300));
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Политика памяти применена"));
    EXPECT_EQ(onDisk.history.front().detail, QStringLiteral("3 вкладки усыплено в «Работа»"));
    EXPECT_TRUE(onDisk.modes[0].tabs[0].isSleeping);
    EXPECT_EQ(onDisk.modes[0].tabs[0].browserNativeID, "renumbered");
    EXPECT_EQ(onDisk.modes[0].tabs[1].browserNativeID, "1");
    EXPECT_FALSE(onDisk.modes[0].tabs[3].isSleeping);
    store.undo();
    EXPECT_FALSE(store.state().modes[0].tabs[0].isSleeping);
}

// A limit typed by hand that is no number counts as 0, so the 5-minute floor decides: a tab idle
// for 6 minutes sleeps, where the default hour (or the mode's half hour) would have kept it.
TEST(AppStoreAutomation, AMistypedIdleLimitLeavesTheFiveMinuteFloor)
{
    StoreHarness probe;
    PersistedState library = twoModeLibrary(probe.clock.now());
    WorkMode &mode = library.modes[0];
    mode.memoryPolicy.sleepAfterMinutes = 30;
    mode.tabs[0].browserNativeID = QStringLiteral("7");
    mode.tabs[0].lastActiveAt = probe.clock.now().addSecs(-6 * 60);

    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    reportActiveWindow(connected);
    connected.harness.preferences.setText(QStringLiteral("memoryACMinutes"), QStringLiteral("sixty"));
    connected.harness.clock.advance(AutomationEngine::interval);
    const std::optional<QJsonObject> request = connected.host->nextRequest(3000);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("method").toString(), "browser.setTabSleeping");
    EXPECT_EQ(request->value("params").toObject().value("nativeID").toString(), "7");
}

// A switch shows the target's pages now: the memory pass that follows finds none of them idle,
// however long ago the mode was last used. And the mode comes back at the tab it was left at: the
// next switch to it marks that tab active, and the snapshot of it names that tab.
TEST(AppStoreAutomation, TheMemoryPolicySleepsNothingASwitchJustShowedAndTheModeComesBackToItsTab)
{
    pinTimeZone("UTC");
    StoreHarness probe;
    PersistedState library = twoModeLibrary(probe.clock.now());
    WorkMode &target = library.modes[1];
    target.memoryPolicy.sleepAfterMinutes = 30;
    const BrowserTab model = target.tabs[0];
    target.tabs.clear();
    for (int i = 0; i < 3; ++i) {
        BrowserTab tab = model;
        tab.id = QUuid::createUuid();
        tab.url = QStringLiteral("https://page%1.example/").arg(i);
        tab.lastActiveAt = probe.clock.now().addDays(-2).addSecs(i);
        target.tabs.append(tab);
    }
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    const auto rowsOf = [&](int active) {
        QJsonArray rows;
        for (int i = 0; i < 3; ++i)
            rows.append(
                snapshotRow(QStringLiteral("https://page%1.example/").arg(i), QString::number(20 + i), i == active));
        return rows;
    };
    const auto switchTo = [&](const QUuid &modeID, const QJsonObject &reply) {
        store.switcher().switchTo(modeID);
        return serve(*connected.host, connected.harness.clock,
            { { applyPlan, Answer::ok(reply) }, { verify, Answer::ok({ { "matches", true } }) } },
            [&] { return !store.switcher().isSwitching(); });
    };

    switchTo(target.id, { { "transactionID", "T1" }, { "targetSnapshot", rowsOf(1) } });
    ASSERT_EQ(store.state().activeModeID, target.id);
    connected.harness.onBattery = true;
    for (int tick = 0; tick < 4; ++tick) {
        connected.harness.clock.advance(AutomationEngine::interval);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(connected.host->nextRequest(300));
    for (const BrowserTab &tab : store.state().modes[1].tabs)
        EXPECT_FALSE(tab.isSleeping) << tab.url.toStdString();

    // The user went on to the third page, then left the mode.
    switchTo(library.modes[0].id,
        { { "transactionID", "T2" }, { "sourceSnapshot", rowsOf(2) },
            { "targetSnapshot", QJsonArray { snapshotRow(library.modes[0].tabs[0].url, "10", true) } } });
    ASSERT_EQ(store.state().activeModeID, library.modes[0].id);
    EXPECT_EQ(readStateFile().snapshots.front().activeTabID, target.tabs[2].id);
    const auto served = switchTo(target.id, { { "transactionID", "T3" }, { "targetSnapshot", rowsOf(2) } });
    ASSERT_FALSE(served.isEmpty());
    QStringList active;
    for (const QJsonValue &row : served.front().params.value("tabs").toArray()) {
        if (row.toObject().value("active").toBool())
            active.append(row.toObject().value("url").toString());
    }
    EXPECT_EQ(active, QStringList({ "https://page2.example/" }));
}

// The idle tabs' native ids are the selected browser's: another browser's extension is sent none.
TEST(AppStoreAutomation, TheMemoryPolicyAsksOnlyTheSelectedBrowsersExtension)
{
    StoreHarness probe;
    PersistedState library = twoModeLibrary(probe.clock.now());
    BrowserTab &tab = library.modes[0].tabs[0];
    tab.role = TabRole::session;
    tab.url = QStringLiteral("https://idle.example/");
    tab.browserNativeID = QStringLiteral("7");
    tab.lastActiveAt = probe.clock.now().addDays(-1);

    ConnectedStore connected(extensionHello("chromium", chromeAgent), BrowserKind::chrome, library);
    ASSERT_TRUE(connected.store->bridge().isExtensionConnected());
    connected.harness.clock.advance(AutomationEngine::interval);
    EXPECT_FALSE(connected.host->nextRequest(500));
    EXPECT_FALSE(connected.store->state().modes[0].tabs[0].isSleeping);
}

TEST(AppStoreAutomation, UsageCountsAtMostAMinuteAPassAndKeepsThirtyDays)
{
    pinTimeZone("UTC");
    StoreHarness harness;
    PersistedState library = twoModeLibrary(harness.clock.now());
    const QUuid active = library.activeModeID;
    library.modeUsageByDay.insert(QStringLiteral("2000-01-01"), { { active, 5.0 } });
    library.modeUsageByDay.insert(harness.clock.now().addDays(1).toString("yyyy-MM-dd"), { { active, 5.0 } });
    writeSealedState(library);
    auto store = harness.bootstrapped();
    // Onboarding completes after start-up here, so no timer runs passes of its own in between.
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    harness.clock.advance(std::chrono::seconds(200));
    QCoro::waitFor(store->automations().evaluate());
    const QString today = harness.clock.now().toString("yyyy-MM-dd");
    EXPECT_EQ(store->state().modeUsageByDay.keys(), QStringList({ today }));
    EXPECT_DOUBLE_EQ(store->state().modeUsageByDay.value(today).value(active), 60.0);
}

TEST(AppStoreAutomation, TheContextReminderComesOncePerActivation)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    harness.preferences.setValue(PreferenceKeys::contextReminderMinutes, qint64(45));
    auto store = harness.bootstrapped();
    harness.applicationIsActive = false;
    harness.clock.advance(std::chrono::minutes(44));
    EXPECT_TRUE(harness.contextReminders.isEmpty());
    harness.clock.advance(std::chrono::minutes(2));
    QCoreApplication::processEvents();
    ASSERT_EQ(harness.contextReminders.size(), 1);
    EXPECT_EQ(harness.contextReminders.front().second, 45);
    harness.clock.advance(std::chrono::minutes(60));
    EXPECT_EQ(harness.contextReminders.size(), 1);
}

// A mode name is put into the reminder as written, place markers included.
TEST(AppStoreAutomation, TheContextReminderShowsTheModeNameAsWritten)
{
    for (const QString &name : { QStringLiteral("План %1"), QStringLiteral("%2 и %1"), QStringLiteral("100%") }) {
        SCOPED_TRACE(name.toStdString());
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        harness.preferences.setValue(PreferenceKeys::contextReminderMinutes, qint64(45));
        writeSealedState(twoModeLibrary(harness.clock.now(), name));
        auto store = harness.bootstrapped();
        harness.clock.advance(std::chrono::minutes(46));
        QCoreApplication::processEvents();
        EXPECT_EQ(store->toast(),
            QStringLiteral("Вы в режиме «") + name + QStringLiteral("» уже 45 мин — проверить контекст?"));
    }
}

// An idle rule run without the extension starts no request: the refusal stays the message, not a
// count of tabs that were never asked for. A threshold that overflows minutes × 60 never fires.
TEST(AppStoreAutomation, AnIdleRuleReportsOnlyTheSleepsItStarted)
{
    StoreHarness harness;
    PersistedState library = twoModeLibrary(harness.clock.now());
    library.modes[0].tabs[0].browserNativeID = QStringLiteral("5");
    AutomationRule idle = rule(AutomationTrigger::idle, std::nullopt);
    idle.idleMinutes = 1;
    AutomationRule huge = rule(AutomationTrigger::idle, std::nullopt);
    huge.idleMinutes = std::numeric_limits<qint64>::max();
    library.automations = { huge, idle };
    writeSealedState(library);
    auto store = harness.bootstrapped();
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    harness.preferences.setValue(PreferenceKeys::confirmAutomaticSwitches, false);
    harness.idleSeconds = std::numeric_limits<qint64>::max() - 1;
    QCoro::waitFor(store->automations().evaluate());
    EXPECT_EQ(store->toast(), QStringLiteral("Обновите окно браузера и подключите расширение"));
    EXPECT_FALSE(store->pendingAutomation());
}
