// The automation's pass (the memory policy, then a look at the browser's window for the domain
// rules) comes round while a switch waits on a slow page: it waits for the switch, and then neither
// wakes nor files the tabs parked by earlier switches, nor puts to sleep what the switch opened.

#include "BrowserScenario.h"

#include "core/runtime/AutomationEngine.h"
#include "platform/XdgPaths.h"
#include "storage/JSONStateRepository.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A tab anywhere in the browser, with the group it is in.
struct SeenTab {
    QString url;
    QString title;
    QString status;
    bool discarded = false;
    int groupId = -1;
    QString groupTitle;
    bool groupCollapsed = false;
};

std::optional<QList<SeenTab>> seenTabs(BrowserProcess &browser)
{
    const std::optional<QJsonValue> value = browser.evaluate(QStringLiteral(
        "Promise.all([chrome.tabs.query({}), chrome.tabGroups.query({})]).then(([tabs, groups]) => tabs"
        ".sort((a, b) => a.windowId - b.windowId || a.index - b.index).map(t => {"
        " const g = groups.find(g => g.id === t.groupId);"
        " return {url: t.pendingUrl || t.url, title: t.title, status: t.status, discarded: t.discarded,"
        " groupId: t.groupId, groupTitle: g ? g.title : '', groupCollapsed: g ? g.collapsed : false}; }))"));
    if (!value || !value->isArray())
        return std::nullopt;
    QList<SeenTab> tabs;
    for (const QJsonValue &each : value->toArray()) {
        const QJsonObject tab = each.toObject();
        tabs.append({ tab.value(u"url").toString(), tab.value(u"title").toString(), tab.value(u"status").toString(),
            tab.value(u"discarded").toBool(), tab.value(u"groupId").toInt(-1), tab.value(u"groupTitle").toString(),
            tab.value(u"groupCollapsed").toBool() });
    }
    return tabs;
}

QString described(const QList<SeenTab> &tabs)
{
    QStringList list;
    for (const SeenTab &tab : tabs) {
        list.append(QStringLiteral("%1 \"%2\" %3%4%5")
                        .arg(tab.url, tab.title, tab.status, tab.discarded ? QStringLiteral(" discarded") : QString(),
                            tab.groupId >= 0 ? QStringLiteral(" in group %1 \"%2\"%3")
                                                   .arg(tab.groupId)
                                                   .arg(tab.groupTitle,
                                                       tab.groupCollapsed ? QStringLiteral(" collapsed") : QString())
                                             : QString()));
    }
    return list.join(QStringLiteral(",\n "));
}

// The addresses of the tabs the user sees: those in no group.
QStringList shownUrls(const QList<SeenTab> &tabs)
{
    QStringList urls;
    for (const SeenTab &tab : tabs) {
        if (tab.groupId < 0)
            urls.append(tab.url);
    }
    return urls;
}

// The tabs of one collapsed "Отложено" group show exactly these addresses, all asleep.
bool parkedAsleep(const QList<SeenTab> &tabs, const QStringList &urls)
{
    QList<SeenTab> parked;
    for (const SeenTab &tab : tabs) {
        if (urls.contains(tab.url))
            parked.append(tab);
    }
    if (parked.size() != urls.size())
        return false;
    return std::all_of(parked.cbegin(), parked.cend(), [&](const SeenTab &tab) {
        return tab.groupId == parked.front().groupId && tab.groupId >= 0 && tab.groupTitle == u"Отложено"
            && tab.groupCollapsed && tab.discarded;
    });
}

// Each time the extension answers "browser.snapshot" it looks for the focused window first; the
// probe counts those looks and notes how many switches were open at each.
const QString snapshotProbe = QStringLiteral(
    "(() => { if (!self.snapshotLooks) { self.snapshotLooks = [];"
    " const original = chrome.windows.getLastFocused.bind(chrome.windows);"
    " chrome.windows.getLastFocused = (...args) => {"
    "  if ((new Error().stack || '').includes('focusedSnapshot')) {"
    "   const look = {}; self.snapshotLooks.push(look);"
    "   chrome.storage.local.get('journal').then(s => { look.openSwitches = Object.keys(s.journal || {}).length; }); }"
    "  return original(...args); }; }"
    " return chrome.windows.getLastFocused !== undefined; })()");

struct SnapshotLooks {
    int count = 0;
    // Looks taken while a switch was open.
    int duringSwitch = 0;
};

std::optional<SnapshotLooks> snapshotLooks(BrowserProcess &browser)
{
    const std::optional<QJsonValue> value = browser.evaluate(
        QStringLiteral("(self.snapshotLooks || []).map(l => l.openSwitches === undefined ? -1 : l.openSwitches)"));
    if (!value || !value->isArray())
        return std::nullopt;
    SnapshotLooks looks;
    for (const QJsonValue &open : value->toArray()) {
        if (open.toInt() < 0)
            return std::nullopt;
        ++looks.count;
        looks.duringSwitch += open.toInt() > 0 ? 1 : 0;
    }
    return looks;
}

} // namespace

class BrowserBackgroundPass : public BrowserScenario {
protected:
    // When the automation's passes come round: every interval from the moment the running
    // Quorvel opened its bridge to the browser, which is when it started them.
    qint64 nextPassAfter(qint64 msecs) const
    {
        const qint64 interval = std::chrono::milliseconds(AutomationEngine::interval).count();
        const qint64 started = QFileInfo(XdgPaths::applicationDataDirectory() + QStringLiteral("/native-bridge.json"))
                                   .lastModified()
                                   .toMSecsSinceEpoch();
        return started + ((msecs - started) / interval + 1) * interval;
    }

    // Waits until the browser shows these addresses outside of any group, each page loaded and
    // awake, and the rest satisfies the predicate.
    bool waitForTabs(const QStringList &shown, const std::function<bool(const QList<SeenTab> &)> &rest)
    {
        QList<SeenTab> last;
        const bool met = QTest::qWaitFor(
            [&] {
                last = seenTabs(browser).value_or(QList<SeenTab>());
                if (shownUrls(last) != shown || !rest(last))
                    return false;
                return std::all_of(last.cbegin(), last.cend(), [&](const SeenTab &tab) {
                    return tab.groupId >= 0
                        || (tab.status == u"complete" && tab.title == pages.titleAt(tab.url) && !tab.discarded);
                });
            },
            30000);
        if (!met) {
            ADD_FAILURE() << "the browser shows\n " << qPrintable(described(last)) << "\ninstead of ["
                          << qPrintable(shown.join(QStringLiteral(", "))) << "] awake and loaded";
        }
        return met;
    }
};

// Учёба was left for Работа earlier and sleeps parked; Работа is left for Чтение, whose pages were
// last used an hour ago under a five-minute memory limit, and one of them answers late. The pass
// comes round while the switch waits: it looks only once the switch has committed, and then finds
// Чтение's pages just used.
TEST_F(BrowserBackgroundPass, APassDuringASwitchLeavesParkedTabsParkedAndNewPagesAwake)
{
    WorkMode study = mode(QStringLiteral("Учёба"), { tab(QStringLiteral("course")), tab(QStringLiteral("lab")) });
    study.strategy = SwitchingStrategy::sleep;
    WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    work.strategy = SwitchingStrategy::sleep;
    WorkMode reading = mode(QStringLiteral("Чтение"),
        { tab(QStringLiteral("news")), tab(QStringLiteral("board")), tab(QStringLiteral("code")) });
    reading.memoryPolicy.sleepAfterMinutes = 5;
    for (qsizetype at = 0; at < reading.tabs.size(); ++at)
        reading.tabs[at].lastActiveAt = QDateTime::currentDateTimeUtc().addSecs(-3600 - at);
    writeLibrary({ study, work, reading }, study.id);
    // A rule that makes every pass look at the browser's window.
    PersistedState written = library();
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = QStringLiteral("Видео — к учёбе");
    rule.trigger = AutomationTrigger::domain;
    rule.enabled = true;
    rule.domain = QStringLiteral("video.test");
    rule.targetModeID = study.id;
    written.automations = { rule };
    JSONStateRepository::create().save(written);

    ASSERT_TRUE(startBrowserAndQuorvel(urls(study.tabs)));
    askToSwitch(work.id);
    ASSERT_TRUE(waitForLibrary([&](const PersistedState &state) { return switchedTo(state, work.id); }));
    ASSERT_TRUE(
        waitForTabs(urls(work.tabs), [&](const QList<SeenTab> &tabs) { return parkedAsleep(tabs, urls(study.tabs)); }));
    ASSERT_TRUE(waitForSettledBrowser());
    const std::optional<QJsonValue> probe = browser.evaluate(snapshotProbe);
    ASSERT_TRUE(probe && probe->toBool()) << qPrintable(browser.lastError());

    // The switch is asked for a few seconds before a pass is due, so that the pass comes while
    // the browser still waits for the late page.
    const qint64 lead = 5000;
    const qint64 due = nextPassAfter(QDateTime::currentMSecsSinceEpoch() + lead);
    QTest::qWait(int(std::max<qint64>(0, due - lead - QDateTime::currentMSecsSinceEpoch())));
    pages.hold(QStringLiteral("board"));
    askToSwitch(reading.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000));
    // A pass due once the page was asked for surely comes while the switch waits for it.
    const qint64 pass = nextPassAfter(QDateTime::currentMSecsSinceEpoch() + 500);
    QTest::qWait(int(pass + 1500 - QDateTime::currentMSecsSinceEpoch()));
    const std::optional<SnapshotLooks> before = snapshotLooks(browser);
    ASSERT_TRUE(before);
    pages.release();

    const std::optional<PersistedState> switched
        = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, reading.id); });
    ASSERT_TRUE(switched) << "the switch did not commit";
    EXPECT_TRUE(waitForSettledBrowser());
    // The pass that waited runs now, the memory policy first, then its look at the window: once
    // that has come, whatever the pass was going to put to sleep is asleep. The next pass is far.
    std::optional<SnapshotLooks> after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = snapshotLooks(browser);
            return after && after->count > before->count;
        },
        int(pass + 15000 - 2000 - QDateTime::currentMSecsSinceEpoch())))
        << "the pass that came during the switch never looked at the window after it";
    ASSERT_TRUE(after);
    EXPECT_EQ(after->duringSwitch, 0) << "the window was looked at while a switch was open";

    // The browser: Чтение's pages shown and awake, Учёба's and Работа's tabs each asleep in their
    // own parked group, and the extension keeps them parked for their own modes.
    EXPECT_TRUE(waitForTabs(urls(reading.tabs), [&](const QList<SeenTab> &tabs) {
        return parkedAsleep(tabs, urls(study.tabs)) && parkedAsleep(tabs, urls(work.tabs));
    }));
    const std::optional<QJsonValue> parked = browser.evaluate(
        QStringLiteral("chrome.storage.local.get('parked').then(s => Object.fromEntries(Object.entries(s.parked || {})"
                       ".map(([mode, entries]) => [mode.toUpperCase(), entries.map(e => e.url)])))"));
    ASSERT_TRUE(parked && parked->isObject()) << qPrintable(browser.lastError());
    const auto parkedFor = [&](const WorkMode &mode) {
        QStringList list;
        for (const QJsonValue &url : parked->toObject().value(idText(mode.id)).toArray())
            list.append(url.toString());
        list.sort();
        QStringList expected = urls(mode.tabs);
        expected.sort();
        return list == expected;
    };
    EXPECT_TRUE(parkedFor(study)) << qPrintable(QJsonDocument(parked->toObject()).toJson());
    EXPECT_TRUE(parkedFor(work)) << qPrintable(QJsonDocument(parked->toObject()).toJson());
    EXPECT_EQ(parked->toObject().size(), 2) << qPrintable(QJsonDocument(parked->toObject()).toJson());

    // The library: every mode keeps its own pages, and nothing Чтение shows was put to sleep.
    const PersistedState now = library();
    EXPECT_EQ(now.activeModeID, reading.id);
    EXPECT_EQ(urls(modeIn(now, study.id)->tabs), urls(study.tabs));
    EXPECT_EQ(urls(modeIn(now, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(now, reading.id)->tabs), urls(reading.tabs));
    for (const BrowserTab &shown : modeIn(now, reading.id)->tabs)
        EXPECT_FALSE(shown.isSleeping) << qPrintable(shown.url);
    EXPECT_TRUE(std::none_of(now.history.cbegin(), now.history.cend(), [](const HistoryEvent &event) {
        return event.title == u"Политика памяти применена";
    })) << "the memory policy put tabs to sleep";
}
