/*
 * Checks the figures that analyze draws from a library at a given moment: duplicate, stale,
 * forgotten and sleeping tabs, today's usage and the week's switches. The moment is passed in, and
 * ages are counted back from a fixed time, so limits can be hit to the second. One case walks a
 * shared table of stale-tab rules, another a table of small libraries that each move a few
 * counters or none. The last keeps a memo through a run of changes and holds it against analyses
 * made without one.
 */
#include "EditsHarness.h"
#include "StaleTabCases.h"

#include "core/runtime/LocalInsightsService.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace LocalInsightsServiceTest {

namespace {

// Starts from default counters and lets a row set just those it expects to move, so the remaining
// counters are checked against their defaults as well.
QuorvelLocalInsights counters(const std::function<void(QuorvelLocalInsights &)> &set)
{
    QuorvelLocalInsights insights;
    set(insights);
    return insights;
}

const QDateTime now(QDate(2025, 6, 15), QTime(12, 0), Qt::UTC);

QDateTime ago(qint64 seconds)
{
    return now.addSecs(-seconds);
}

HistoryEvent eventOf(HistoryEventKind kind, const QDateTime &at)
{
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.createdAt = at;
    return event;
}

// The tab was active at now, so it counts as neither stale nor forgotten. Its estimate goes into
// the address to keep two sleeping tabs from being duplicates: 120 and no estimate give the paths
// 120 and 0.
BrowserTab sleepingTab(std::optional<qint64> megabytes)
{
    BrowserTab tab = makeTab(
        QStringLiteral("https://sleep.example/") + QString::number(megabytes.value_or(0)), TabRole::session, now);
    tab.isSleeping = true;
    tab.estimatedMemoryMB = megabytes;
    return tab;
}

} // namespace

TEST(LocalInsightsService, StaleTabsFollowOneRule)
{
    for (const StaleTabCase &row : staleTabCases) {
        SCOPED_TRACE(row.name);
        const BrowserTab tab = makeTab(QString::fromUtf8(row.url), row.role, ago(row.idleSeconds));
        // Each case is checked twice: first the rule by itself, then through analyze with the tab
        // alone in a mode, so the two cannot drift apart.
        EXPECT_EQ(LocalInsightsService::isStale(tab, LocalInsightsService::staleCutoff(now)), row.stale);
        const QuorvelLocalInsights insights = LocalInsightsService::analyze(libraryOf({ makeMode("М", { tab }) }), now);
        EXPECT_EQ(insights.staleTabs, row.stale ? 1 : 0);
    }
}

TEST(LocalInsightsService, CountersFromTheLibrary)
{
    const WorkMode deleted = makeMode("Удалённый");
    struct Row {
        const char *name;
        std::function<PersistedState()> library;
        QuorvelLocalInsights expected;
    };
    // Besides today's figures it writes 99,999 seconds for yesterday to the first mode. Were other
    // days counted, that would add 1,666 minutes and show at once. The library needs at least one
    // mode.
    const auto usage = [](PersistedState library, QMap<QUuid, double> today) {
        library.modeUsageByDay[LocalInsightsService::dayKey(now)] = today;
        library.modeUsageByDay[LocalInsightsService::dayKey(now.addDays(-1))][library.modes[0].id] = 99'999;
        return library;
    };
    const Row rows[] = {
        { "empty library", [] { return libraryOf({ makeMode("М") }); }, {} },
        { "one page three times in a mode, once in another",
            [] {
                // Letter case in the host and the parameters utm_source and fbclid do not make
                // another page, so the first three tabs are one page and two of them are surplus.
                // The tab in the second mode adds nothing, as duplicates are counted within a
                // mode.
                return libraryOf({ makeMode("А",
                                       { makeTab("https://page.example/x?utm_source=mail", TabRole::session, now),
                                           makeTab("https://PAGE.example/x", TabRole::session, now),
                                           makeTab("https://page.example/x?fbclid=1", TabRole::session, now) }),
                    makeMode("Б", { makeTab("https://page.example/x", TabRole::session, now) }) });
            },
            counters([](QuorvelLocalInsights &i) { i.duplicateTabs = 2; }) },
        { "an old temporary web tab is stale and forgotten",
            [] {
                return libraryOf(
                    { makeMode("М", { makeTab("https://a.example/", TabRole::temporary, ago(40 * 86'400)) }) });
            },
            counters([](QuorvelLocalInsights &i) {
                i.staleTabs = 1;
                i.forgottenTemporaryTabs = 1;
            }) },
        { "forgotten after more than a week only",
            [] {
                // 604,800 seconds are exactly seven days, which is not yet forgotten; one second
                // more is. The session tab of that age does not count, because forgotten applies
                // to temporary tabs.
                return libraryOf({ makeMode("М",
                    { makeTab("https://a.example/", TabRole::temporary, ago(604'800)),
                        makeTab("https://b.example/", TabRole::temporary, ago(604'801)),
                        makeTab("https://c.example/", TabRole::session, ago(604'801)) }) });
            },
            counters([](QuorvelLocalInsights &i) { i.forgottenTemporaryTabs = 1; }) },
        { "an inbox tab is only ever forgotten",
            [] {
                PersistedState library = libraryOf({ makeMode("М") });
                BrowserTab tab = makeTab("https://a.example/", TabRole::temporary, ago(400 * 86'400));
                // Sleep and memory are set to show that the inbox is left out of those counters;
                // 400 idle days do not make the tab stale either.
                tab.isSleeping = true;
                tab.estimatedMemoryMB = 300;
                library.inbox = { tab, makeTab("https://b.example/", TabRole::session, ago(400 * 86'400)) };
                return library;
            },
            counters([](QuorvelLocalInsights &i) { i.forgottenTemporaryTabs = 1; }) },
        { "sleeping tabs with and without an estimate",
            [] {
                return libraryOf({ makeMode("М", { sleepingTab(120), sleepingTab(std::nullopt) }) });
            },
            counters([](QuorvelLocalInsights &i) {
                i.sleepingTabs = 2;
                i.estimatedSleepingMemoryMB = 120;
            }) },
        { "an archived mode counts like any other",
            [] {
                WorkMode archived = makeMode("Архив", { sleepingTab(10) });
                archived.isArchived = true;
                return libraryOf({ makeMode("М"), archived });
            },
            counters([](QuorvelLocalInsights &i) {
                i.sleepingTabs = 1;
                i.estimatedSleepingMemoryMB = 10;
            }) },
        { "today's usage names the mode with the most time",
            [&] {
                PersistedState library = libraryOf({ makeMode("А"), makeMode("Б") });
                // The seconds are added up before the division: 1,799 + 61 = 1,860, which is 31
                // minutes. Rounding each mode down first would give 29 + 1 = 30.
                return usage(library, { { library.modes[0].id, 1'799 }, { library.modes[1].id, 61 } });
            },
            counters([](QuorvelLocalInsights &i) {
                i.focusedMinutesToday = 31;
                i.topModeNameToday = QStringLiteral("А");
            }) },
        { "the leader of the day was deleted",
            [&] {
                PersistedState library = libraryOf({ makeMode("А") });
                // 600 + 6,000 seconds make 110 minutes, so the deleted mode's time still counts.
                // The name stays at its default and does not pass to the runner-up.
                return usage(library, { { library.modes[0].id, 600 }, { deleted.id, 6'000 } });
            },
            counters([](QuorvelLocalInsights &i) { i.focusedMinutesToday = 110; }) },
        { "usage only on other days",
            [&] {
                PersistedState library = libraryOf({ makeMode("А") });
                library.modeUsageByDay[LocalInsightsService::dayKey(now.addDays(-1))][library.modes[0].id] = 600;
                return library;
            },
            {} },
        { "switches of the last seven days",
            [] {
                PersistedState library = libraryOf({ makeMode("М") });
                // The window includes its far edge: a switch exactly seven days old counts, one a
                // second older does not. The event of another kind is left out, which makes two.
                library.history = { eventOf(HistoryEventKind::switchMode, now),
                    eventOf(HistoryEventKind::switchMode, ago(604'800)),
                    eventOf(HistoryEventKind::switchMode, ago(604'801)), eventOf(HistoryEventKind::modeChanged, now) };
                return library;
            },
            counters([](QuorvelLocalInsights &i) { i.switchesLastWeek = 2; }) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QuorvelLocalInsights insights = LocalInsightsService::analyze(row.library(), now);
        EXPECT_EQ(insights.switchesLastWeek, row.expected.switchesLastWeek);
        EXPECT_EQ(insights.duplicateTabs, row.expected.duplicateTabs);
        EXPECT_EQ(insights.staleTabs, row.expected.staleTabs);
        EXPECT_EQ(insights.forgottenTemporaryTabs, row.expected.forgottenTemporaryTabs);
        EXPECT_EQ(insights.sleepingTabs, row.expected.sleepingTabs);
        EXPECT_EQ(insights.estimatedSleepingMemoryMB, row.expected.estimatedSleepingMemoryMB);
        EXPECT_EQ(insights.focusedMinutesToday, row.expected.focusedMinutesToday);
        EXPECT_EQ(insights.topModeNameToday, row.expected.topModeNameToday);
    }
}

// Half past midnight east of UTC: the UTC date is still yesterday, the user's day is the new one.
TEST(LocalInsightsService, TodayIsTheLocalDay)
{
    // In POSIX zone strings the sign is reversed, so "QRV-3" lies three hours ahead of UTC. It is
    // pinned before the first dayKey call, whose answer depends on the zone.
    const PinnedZone zone("QRV-3");
    const QDateTime halfPastMidnight(QDate(2025, 6, 14), QTime(21, 30), Qt::UTC); // 00:30 on the 15th
    EXPECT_EQ(LocalInsightsService::dayKey(halfPastMidnight), QStringLiteral("2025-06-15"));
    EXPECT_EQ(LocalInsightsService::dayKey(halfPastMidnight.addSecs(-3'600)), QStringLiteral("2025-06-14"));

    PersistedState library = libraryOf({ makeMode("Утро"), makeMode("Вечер") });
    library.modeUsageByDay[QStringLiteral("2025-06-15")][library.modes[0].id] = 1'200;
    // Under the UTC date this entry would be read instead, giving 120 minutes and the other mode's
    // name.
    library.modeUsageByDay[QStringLiteral("2025-06-14")][library.modes[1].id] = 7'200;
    const QuorvelLocalInsights insights = LocalInsightsService::analyze(library, halfPastMidnight);
    EXPECT_EQ(insights.focusedMinutesToday, 20);
    EXPECT_EQ(insights.topModeNameToday, QStringLiteral("Утро"));
}

// The home screen analyses the library at every change, remembering what each mode's tabs fold
// to: through a run of changes it reads the same figures as a fresh analysis of each library.
TEST(LocalInsightsService, TheRememberedFoldsFollowEveryChange)
{
    PersistedState library
        = libraryOf({ makeMode("А",
                          { makeTab("https://page.example/x", TabRole::session, now),
                              makeTab("https://page.example/x?utm_source=mail", TabRole::session, now),
                              makeTab("chrome://settings/", TabRole::session, now),
                              makeTab("https://core.example/", TabRole::core, now) }),
            makeMode("Б", { makeTab("https://other.example/", TabRole::session, now) }) });
    // The changes are applied in turn to the same library, so each builds on the ones before it.
    // Duplicates should run 1, 2, 1, 2, 1, 1, 0, 1 through the eight steps.
    const std::function<void(PersistedState &)> changes[] = {
        [](PersistedState &) {},
        // A third copy of the page, then the first one's address changes.
        [](PersistedState &state) {
            state.modes[0].tabs.append(makeTab("https://PAGE.example/x", TabRole::session, now));
        },
        [](PersistedState &state) { state.modes[0].tabs[0].url = QStringLiteral("https://new.example/"); },
        // The other mode gets a duplicate; a mode comes whose id another mode had before.
        [](PersistedState &state) { state.modes[1].tabs.append(state.modes[1].tabs[0]); },
        [](PersistedState &state) {
            WorkMode same = state.modes[1];
            // With the id unchanged but the tabs gone, a memo that went by the mode id alone would
            // still count the duplicate added a step earlier.
            same.tabs.clear();
            state.modes.removeAt(1);
            state.modes.append(same);
        },
        // An equal list that is not the same list, and a mode that leaves and comes back.
        [](PersistedState &state) {
            // The rebuilt list has storage of its own, so the figures must hold whether or not the
            // memo takes it for a new list.
            state.modes[0].tabs = QList<BrowserTab>(state.modes[0].tabs.cbegin(), state.modes[0].tabs.cend());
        },
        [](PersistedState &state) { state.modes.removeFirst(); },
        [library](PersistedState &state) { state.modes.prepend(library.modes[0]); },
    };
    LocalInsightsService::TabFiguresMemo memo;
    int step = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(step++);
        change(library);
        const QuorvelLocalInsights remembered = LocalInsightsService::analyze(library, now, &memo);
        const QuorvelLocalInsights fresh = LocalInsightsService::analyze(library, now);
        EXPECT_EQ(remembered.duplicateTabs, fresh.duplicateTabs);
        EXPECT_EQ(remembered.staleTabs, fresh.staleTabs);
        // Time passes with no change: tabs turn stale as they would in a fresh analysis.
        const QDateTime later = now.addDays(45);
        // The same memo now serves a date 45 days on, and the next step goes back to now, so it
        // must not hand out stale counts tied to one moment.
        EXPECT_EQ(LocalInsightsService::analyze(library, later, &memo).staleTabs,
            LocalInsightsService::analyze(library, later).staleTabs);
    }
}

} // namespace LocalInsightsServiceTest
