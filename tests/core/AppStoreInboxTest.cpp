/*
 * Closes, restores, postpones, resumes and files the tabs of the inbox, and checks what each edit
 * leaves behind. A case seeds a library through inboxLibrary, opens it in an EditedStore and calls
 * inboxEdits() on its store. It then compares the lists in memory, the toast and the history, and
 * in several cases the state file read back from disk. Edits within a case build on one another:
 * the inbox order left by one call is the starting point of the next, so calls cannot be reordered
 * freely. Tabs are mostly compared by id, because edits change their role or return time.
 */
#include "EditsHarness.h"

#include "core/edits/InboxEdits.h"
#include "model/RussianText.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// «Работа» at index 0 is the active mode and «Чтение» at index 1 is the other one; the filing case
// relies on both positions.
PersistedState inboxLibrary(QList<BrowserTab> inbox)
{
    PersistedState library = libraryOf({ makeMode("Работа"), makeMode("Чтение") });
    library.inbox = std::move(inbox);
    return library;
}

// The title is the bare name, which is what the history shows as its detail, so cases can compare
// events with short strings such as "A".
BrowserTab inboxTab(const QString &name)
{
    BrowserTab tab = makeTab(QStringLiteral("https://") + name + QStringLiteral(".example/"), TabRole::temporary);
    tab.title = name;
    return tab;
}

// Uses the RussianText formatter itself, so a match proves the moment chosen, not the wording of
// the date. The wording is pinned by the literal messages in PostponingWithoutATime.
QString returnText(const QDateTime &at)
{
    return QStringLiteral("Вкладка вернётся ") + RussianText::dateAndTime(at);
}

} // namespace

// The ids are given as C, A, B while the inbox holds A, B, D, C. The closed list must follow the
// inbox and read A, B, C. History puts the newest event first, so the same closing reads C, B, A
// there.
TEST(AppStoreInbox, ClosingTogetherKeepsTheOrderAndTheHistory)
{
    const BrowserTab a = inboxTab("A"), b = inboxTab("B"), c = inboxTab("C"), d = inboxTab("D");
    EditedStore edited(inboxLibrary({ a, b, d, c }));
    AppStore &store = *edited.store;

    store.inboxEdits().closeSelected({ c.id, a.id, b.id });
    EXPECT_EQ(store.toast(), QStringLiteral("3 вкладки закрыто · доступно восстановление"));
    EXPECT_EQ(idsOf(store.state().inbox), QList<QUuid> { d.id });
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(idsOf(onDisk.recentlyClosedTabs), (QList<QUuid> { a.id, b.id, c.id }));
    // Stops the case here if events are missing, as the loop below indexes the first three.
    ASSERT_GE(onDisk.history.size(), 3);
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        const HistoryEvent &event = onDisk.history[i];
        titles.append(event.detail);
        EXPECT_EQ(event.kind, HistoryEventKind::closedTabs);
        EXPECT_EQ(event.title, QStringLiteral("Временная вкладка закрыта"));
        EXPECT_FALSE(event.snapshotID);
    }
    EXPECT_EQ(titles, QStringList({ "C", "B", "A" }));
    EXPECT_EQ(onDisk.history[0].closedTabID, c.id);
}

// A double click closes a tab twice and restores it twice: one entry each time.
TEST(AppStoreInbox, OneTabIsClosedAndRestoredOnce)
{
    // The second close finds the tab already in the closed list and adds no copy, though it does
    // add a history event. The second restore finds nothing to bring back and only shows a toast.
    const BrowserTab a = inboxTab("A");
    EditedStore edited(inboxLibrary({ a, inboxTab("B") }));
    AppStore &store = *edited.store;

    store.inboxEdits().close(a);
    store.inboxEdits().close(a);
    EXPECT_EQ(idsOf(store.state().recentlyClosedTabs), QList<QUuid> { a.id });
    EXPECT_EQ(store.state().history[0].closedTabID, a.id);
    EXPECT_EQ(store.state().history[1].closedTabID, a.id); // the user did close it twice
    // Closing a single tab is silent; the toast offering recovery belongs to closing a selection.
    EXPECT_TRUE(store.toast().isEmpty());

    store.inboxEdits().restoreClosed(a.id);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка возвращена во временные"));
    store.inboxEdits().restoreClosed(a.id);
    EXPECT_EQ(store.toast(), QStringLiteral("Закрытая вкладка больше недоступна"));
    EXPECT_EQ(idsOf(store.state().inbox).count(a.id), 1);
    EXPECT_EQ(store.state().inbox.front().id, a.id);
    EXPECT_EQ(store.state().history[0].kind, HistoryEventKind::restored);
    EXPECT_EQ(store.state().history[0].title, QStringLiteral("Временная вкладка восстановлена"));
    // The restoring event names no closed tab, unlike the closing events before it.
    EXPECT_FALSE(store.state().history[0].closedTabID);
    // Two closes and one restore make three steps; the restore that found nothing adds none.
    EXPECT_EQ(undoDepth(store), 3);
}

// A library from before lists a tab twice among the closed, and the inbox holds it already.
TEST(AppStoreInbox, RestoringATabTheInboxHoldsAddsNoSecond)
{
    BrowserTab a = inboxTab("A");
    PersistedState library = inboxLibrary({ a });
    BrowserTab closed = a;
    // A different role makes the closed copies unequal to the tab in the inbox, so the duplicate
    // can be recognised only by its id.
    closed.role = TabRole::reference;
    library.recentlyClosedTabs = { closed, closed };
    EditedStore edited(library);
    AppStore &store = *edited.store;

    store.inboxEdits().restoreClosed(a.id);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка возвращена во временные"));
    EXPECT_EQ(idsOf(store.state().inbox), QList<QUuid> { a.id });
    // One restore clears both entries with this id; one left behind could be restored again.
    EXPECT_TRUE(store.state().recentlyClosedTabs.isEmpty());
}

// The list is already full and runs from old0, the newest, to old99. Closing one more puts it at
// the front and pushes old99 off the end, which leaves old98 last and the size at 100.
TEST(AppStoreInbox, TheClosedListKeepsTheNewestHundred)
{
    PersistedState library = inboxLibrary({});
    for (int i = 0; i < 100; ++i)
        library.recentlyClosedTabs.append(inboxTab(QStringLiteral("old") + QString::number(i)));
    const BrowserTab gone = inboxTab("gone"); // no longer in the inbox: still recorded
    EditedStore edited(library);
    AppStore &store = *edited.store;

    store.inboxEdits().close(gone);
    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.recentlyClosedTabs.size(), 100);
    EXPECT_EQ(onDisk.recentlyClosedTabs.front(), gone);
    EXPECT_EQ(onDisk.recentlyClosedTabs.back().title, QStringLiteral("old98"));
    EXPECT_EQ(onDisk.history.front().closedTabID, gone.id);
}

// Tomorrow's local midnight plus nine hours, also late in the evening, after midnight, and on the
// day the clocks go forward (then an hour later than 09:00 local).
TEST(AppStoreInbox, PostponingWithoutATime)
{
    // Both moments are in UTC, while the rule and the message work in the local time of the row's
    // zone.
    struct Row {
        const char *name;
        const char *zone;
        QDateTime now;
        QDateTime expected;
        // The message names the return with the month as a word, in local time.
        const char16_t *message;
    };
    // In these zone strings the sign is reversed: QRV-3 is three hours ahead of UTC. Row one:
    // 20:30 UTC is 23:30 on 1 March, and 09:00 the next day is 06:00 UTC. Row two: 21:30 UTC is
    // already 00:30 on 2 March, so tomorrow is the 3rd, not the 2nd as the UTC date would suggest.
    // Row three: midnight on 30 March is 23:00 UTC, and nine hours later is 08:00 UTC, which local
    // clocks, moved forward meanwhile, show as 10:00.
    const Row rows[] = {
        { "23:30 in UTC+3", "QRV-3", QDateTime(QDate(2025, 3, 1), QTime(20, 30), Qt::UTC),
            QDateTime(QDate(2025, 3, 2), QTime(6, 0), Qt::UTC), u"Вкладка вернётся 2 мар. 2025 г., 09:00" },
        { "00:30 in UTC+3, still yesterday in UTC", "QRV-3", QDateTime(QDate(2025, 3, 1), QTime(21, 30), Qt::UTC),
            QDateTime(QDate(2025, 3, 3), QTime(6, 0), Qt::UTC), u"Вкладка вернётся 3 мар. 2025 г., 09:00" },
        { "the night the clocks go forward", "CET-1CEST,M3.5.0,M10.5.0/3",
            QDateTime(QDate(2025, 3, 29), QTime(22, 30), Qt::UTC), QDateTime(QDate(2025, 3, 30), QTime(8, 0), Qt::UTC),
            u"Вкладка вернётся 30 мар. 2025 г., 10:00" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one home folder, so the library saved by the previous row is removed first.
        QDir(homeDirectory()).removeRecursively();
        QDir().mkpath(homeDirectory());
        // Declared before the store so that it is destroyed after it, keeping the zone in force
        // for the store's whole life.
        const PinnedZone zone(row.zone);
        const BrowserTab first = inboxTab("first");
        const BrowserTab second = inboxTab("second");
        EditedStore edited(inboxLibrary({ first, second }));
        edited.harness.clock.setNow(row.now);
        AppStore &store = *edited.store;

        store.inboxEdits().postpone(first, std::nullopt);
        // A postponed tab moves behind the ones still waiting to be sorted.
        EXPECT_EQ(idsOf(store.state().inbox), (QList<QUuid> { second.id, first.id }));
        EXPECT_EQ(store.state().inbox.back().postponedUntil, row.expected);
        EXPECT_EQ(store.toast(), QString::fromUtf16(row.message));
        EXPECT_EQ(readStateFile().inbox.back().postponedUntil, row.expected);
    }
}

// A return sooner than a minute from now, even one in the past, is raised to now + 60 s: 20 s
// becomes 60 s and yesterday becomes 60 s, while two days stay two days. The same floor holds for
// a group.
TEST(AppStoreInbox, PostponingIsAtLeastAMinute)
{
    const BrowserTab a = inboxTab("A"), b = inboxTab("B"), c = inboxTab("C"), d = inboxTab("D");
    EditedStore edited(inboxLibrary({ a, b, c, d }));
    AppStore &store = *edited.store;
    const QDateTime now = edited.harness.clock.now();

    store.inboxEdits().postpone(a, now.addSecs(20));
    EXPECT_EQ(store.state().inbox.back().postponedUntil, now.addSecs(60));
    store.inboxEdits().postpone(b, now.addDays(-1));
    // A and B now return at the same moment; the one postponed later stands behind.
    EXPECT_EQ(store.state().inbox.back().postponedUntil, now.addSecs(60));
    store.inboxEdits().postpone(c, now.addDays(2));
    EXPECT_EQ(store.state().inbox.back().postponedUntil, now.addDays(2));
    EXPECT_EQ(store.toast(), returnText(now.addDays(2)));

    // A group: the set's size is reported, unpostponed tabs come first in their order, then the
    // postponed ones by their return.
    store.inboxEdits().postponeAll({ c.id, QUuid::createUuid() }, now.addSecs(10));
    // The random id matches no tab, yet it is counted. C drops from two days to one minute, level
    // with A and B, and the tie leaves the three in their earlier order.
    EXPECT_EQ(store.toast(), QStringLiteral("Отложено вкладок: 2"));
    EXPECT_EQ(idsOf(store.state().inbox), (QList<QUuid> { d.id, a.id, b.id, c.id }));
    EXPECT_EQ(store.state().inbox.back().postponedUntil, now.addSecs(60));

    // The b passed in is the copy from before it was postponed, so the tab has to be found by id.
    // Resuming clears its return time and puts it at the very front, ahead of D.
    store.inboxEdits().resume(b);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка возвращена на разбор"));
    EXPECT_EQ(idsOf(store.state().inbox), (QList<QUuid> { b.id, d.id, a.id, c.id }));
    EXPECT_FALSE(store.state().inbox.front().postponedUntil);
    // Three single postponements, one for the group and one resume: a group is a single step.
    EXPECT_EQ(undoDepth(store), 5);
}

TEST(AppStoreInbox, FilingTabsIntoModes)
{
    BrowserTab postponed = inboxTab("later");
    postponed.postponedUntil = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC);
    const BrowserTab a = inboxTab("A"), b = inboxTab("B"), c = inboxTab("C");
    EditedStore edited(inboxLibrary({ postponed, a, b, c }));
    AppStore &store = *edited.store;
    const QUuid reading = store.state().modes[1].id;

    // Without a role given, the tab is filed as a session tab. Its return time goes with it into
    // the mode.
    store.inboxEdits().moveTab(postponed, reading);
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено в «Чтение»"));
    EXPECT_EQ(store.state().modes[1].tabs.back().id, postponed.id);
    EXPECT_EQ(store.state().modes[1].tabs.back().role, TabRole::session);
    EXPECT_EQ(store.state().modes[1].tabs.back().postponedUntil, postponed.postponedUntil);

    store.inboxEdits().moveTabToActive(a, TabRole::reference);
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено в «Работа»"));
    EXPECT_EQ(store.state().modes[0].tabs.back().role, TabRole::reference);

    // Here the unknown id is not counted: the toast says two, where postponeAll would report
    // three. B comes before C, as in the inbox and not as in the argument.
    store.inboxEdits().saveSelected({ c.id, b.id, QUuid::createUuid() });
    EXPECT_EQ(store.toast(), QStringLiteral("2 вкладки сохранено в «Работа»"));
    EXPECT_EQ(idsOf(store.state().modes[0].tabs), (QList<QUuid> { a.id, b.id, c.id }));
    EXPECT_EQ(store.state().modes[0].tabs[2].role, TabRole::session);
    EXPECT_TRUE(store.state().inbox.isEmpty());
    EXPECT_EQ(readStateFile().modes[0].tabs.size(), 3);
}

// A closed tab that had been postponed comes back to the front of the inbox, still postponed.
TEST(AppStoreInbox, RestoringAPostponedTab)
{
    // The tab was closed as a reference tab but must come back as a temporary one, with its return
    // time kept. It goes to the front even though postponed tabs otherwise stand behind A, and the
    // other closed tab stays in its list.
    BrowserTab postponed = inboxTab("later");
    postponed.role = TabRole::reference;
    postponed.postponedUntil = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC);
    PersistedState library = inboxLibrary({ inboxTab("A") });
    library.recentlyClosedTabs = { inboxTab("other"), postponed };
    EditedStore edited(library);
    AppStore &store = *edited.store;

    store.inboxEdits().restoreClosed(postponed.id);
    EXPECT_EQ(store.state().inbox.front().id, postponed.id);
    EXPECT_EQ(store.state().inbox.front().role, TabRole::temporary);
    EXPECT_EQ(store.state().inbox.front().postponedUntil, postponed.postponedUntil);
    EXPECT_EQ(store.state().recentlyClosedTabs.size(), 1);
    EXPECT_EQ(store.state().history.front().detail, QStringLiteral("later"));
}
