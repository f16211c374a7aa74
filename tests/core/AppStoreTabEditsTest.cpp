/*
 * Exercises the edits a store offers through tabEdits(): changing a role, moving, excluding,
 * putting to sleep, folding duplicates and sending stale tabs to the inbox. Each test builds a
 * library, opens an EditedStore on it, runs the edits and compares the toast with the state in
 * memory; some also read the state file or count the repository's saves. The undo depth closes
 * each test, because it separates refused edits, which leave it at 0, from passes that find
 * nothing to change and still take a step.
 */
#include "EditsHarness.h"
#include "StaleTabCases.h"

#include "core/edits/TabEdits.h"
#include "core/runtime/LocalInsightsService.h"
#include "model/RussianText.h"
#include "model/URLNormalizationService.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

TEST(AppStoreTabEdits, RolesMovesAndExclusions)
{
    BrowserTab reading = makeTab("https://read.example/");
    reading.browserNativeID = QStringLiteral("7");
    reading.isPinned = false;
    WorkMode archive = makeMode("Архив");
    archive.isArchived = true;
    EditedStore edited(libraryOf({ makeMode("Работа", { reading, makeTab("https://keep.example/") }), archive }));
    AppStore &store = *edited.store;

    // A role of its own does not pin; saving the whole mode does that.
    store.tabEdits().updateRole(reading.id, TabRole::core);
    EXPECT_EQ(store.state().modes[0].tabs[0].role, TabRole::core);
    EXPECT_FALSE(store.state().modes[0].tabs[0].isPinned);
    EXPECT_TRUE(store.toast().isEmpty());

    // Into an archived mode like any other, as the record is.
    BrowserTab row = reading;
    // The caller's row is now out of date twice: its title differs and its role predates the
    // change to core. The move must use the row only to find the tab and carry over the store's
    // own record, so the title and role checked in the archive come from the library.
    row.title = QStringLiteral("устаревшая строка");
    store.tabEdits().moveActiveTab(row, archive.id);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка перемещена в «Архив»"));
    ASSERT_EQ(store.state().modes[1].tabs.size(), 1);
    EXPECT_EQ(store.state().modes[1].tabs[0].title, reading.title);
    EXPECT_EQ(store.state().modes[1].tabs[0].role, TabRole::core);
    EXPECT_EQ(store.state().modes[1].tabs[0].browserNativeID, QStringLiteral("7"));

    store.tabEdits().excludeActiveTab(store.state().modes[0].tabs[0]);
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка исключена из Quorvel и оставлена в браузере"));
    EXPECT_TRUE(store.state().modes[0].tabs.isEmpty());
    EXPECT_TRUE(readStateFile().modes[0].tabs.isEmpty());
    // One step each for the role change, the move and the exclusion. The role change counts
    // although it showed no toast.
    EXPECT_EQ(undoDepth(store), 3);
}

// Refusals of sleep and wake that the store can give without asking the browser.
TEST(AppStoreTabEdits, SleepRefusalsWithoutTheBrowser)
{
    BrowserTab global = makeTab("https://global.example/", TabRole::global);
    global.browserNativeID = QStringLiteral("1");
    BrowserTab internal = makeTab("chrome://settings");
    internal.browserNativeID = QStringLiteral("2");
    // Already asleep, so toggling would be a wake; a protected address is refused in that
    // direction too.
    internal.isSleeping = true;
    BrowserTab web = makeTab("https://web.example/");
    web.browserNativeID = QStringLiteral("3");
    BrowserTab unknownToBrowser = makeTab("https://new.example/");
    unknownToBrowser.browserNativeID = QString();
    EditedStore edited(libraryOf({ makeMode("Работа", { global, internal, web, unknownToBrowser }) }));
    AppStore &store = *edited.store;
    // Baseline for the check at the end, where pending saves are waited for first, so that a save
    // still under way cannot be missed.
    const int saves = edited.repository->saves;
    const QList<BrowserTab> before = store.state().modes[0].tabs;

    const QString protectedText = QStringLiteral("Глобальные и защищённые вкладки нельзя усыплять");
    const QString reconnectText = QStringLiteral("Обновите окно браузера и подключите расширение");
    // Protection is decided before the connection: the global and internal tabs have browser IDs
    // and still get the protected text, although no extension is connected. An ordinary tab gets
    // the reconnect text with or without a browser ID.
    const std::pair<QUuid, QString> rows[] = { { global.id, protectedText }, { internal.id, protectedText },
        { web.id, reconnectText }, { unknownToBrowser.id, reconnectText } };
    for (const auto &[id, text] : rows) {
        store.tabEdits().toggleSleeping(id);
        EXPECT_EQ(store.toast(), text);
    }
    // With the extension away, the batch is refused tab by tab.
    store.tabEdits().sleepActiveMode();
    EXPECT_EQ(store.toast(), reconnectText);
    EXPECT_EQ(store.state().modes[0].tabs, before);
    store.waitForPendingSaves();
    EXPECT_EQ(edited.repository->saves, saves);
    EXPECT_EQ(undoDepth(store), 0);
}

// Core, global and already sleeping tabs are all passed over by the batch, so it ends with its own
// message instead of the reconnect refusal and takes no undo step.
TEST(AppStoreTabEdits, NothingToSleep)
{
    BrowserTab asleep = makeTab("https://asleep.example/");
    asleep.isSleeping = true;
    EditedStore edited(libraryOf({ makeMode("Работа",
        { makeTab("https://core.example/", TabRole::core), makeTab("https://all.example/", TabRole::global),
            asleep }) }));
    edited.store->tabEdits().sleepActiveMode();
    EXPECT_EQ(edited.store->toast(), QStringLiteral("Нет вкладок для усыпления"));
    EXPECT_EQ(undoDepth(*edited.store), 0);
}

// Every kept tab takes its canonical address, also in a library without duplicates; the same page
// in two modes stays in both, and the inbox is left as it is.
TEST(AppStoreTabEdits, CleaningDuplicatesStoresCanonicalAddresses)
{
    const QString tracked = QStringLiteral("https://Docs.example/page?utm_source=mail&id=5");
    const QString canonical = URLNormalizationService::normalized(tracked);
    // Without a real difference between the two addresses, the canonical checks below would pass
    // even if nothing were rewritten.
    ASSERT_NE(canonical, tracked);
    // In the first mode four tabs fold into two: the tracked address with its plain form, and
    // other.example with and without the slash. That gives the 2 in the toast; the single tab of
    // the second mode adds nothing, and counting the inbox pair would make it 3.
    PersistedState library
        = libraryOf({ makeMode("А",
                          { makeTab(tracked, TabRole::core), makeTab("https://docs.example/page?id=5"),
                              makeTab("https://other.example/"), makeTab("https://other.example") }),
            makeMode("Б", { makeTab(tracked) }) });
    library.inbox = { makeTab(tracked, TabRole::temporary), makeTab(tracked, TabRole::temporary) };
    EditedStore edited(library);
    AppStore &store = *edited.store;
    const QList<BrowserTab> inbox = store.state().inbox;

    store.tabEdits().cleanDuplicateTabs();
    EXPECT_EQ(store.toast(), QStringLiteral("Удалено дубликатов: 2"));
    ASSERT_EQ(store.state().modes[0].tabs.size(), 2);
    // The survivor keeps its identity. It is both the first of its pair and the core one, so this
    // check does not show which of the two decided.
    EXPECT_EQ(store.state().modes[0].tabs[0].id, library.modes[0].tabs[0].id);
    EXPECT_EQ(store.state().modes[0].tabs[0].url, canonical);
    EXPECT_EQ(store.state().modes[1].tabs[0].url, canonical);
    EXPECT_EQ(store.state().inbox, inbox);

    // Nothing left to fold: still an undo point, a save and the message.
    store.waitForPendingSaves();
    // Read only after the first pass has been saved, otherwise that save could be counted in the
    // expected + 1.
    const int saves = edited.repository->saves;
    store.tabEdits().cleanDuplicateTabs();
    EXPECT_EQ(store.toast(), QStringLiteral("Дубликатов не найдено"));
    store.waitForPendingSaves();
    EXPECT_EQ(edited.repository->saves, saves + 1);
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, canonical);
    EXPECT_EQ(undoDepth(store), 2);
}

TEST(AppStoreTabEdits, StaleTabsMoveToTheInbox)
{
    const QDateTime now = ManualClock().now(); // the store's clock starts there too
    QList<BrowserTab> rows;
    QList<QUuid> staleIDs;
    for (const StaleTabCase &row : staleTabCases) {
        // Idle time is turned into a last-active moment relative to the store's clock: 60 idle
        // seconds would mean now minus 60 s. staleIDs keeps the table's order, which the inbox
        // order is compared with later.
        rows.append(makeTab(QString::fromUtf8(row.url), row.role, now.addSecs(-row.idleSeconds)));
        if (row.stale)
            staleIDs.append(rows.last().id);
    }
    // The same stale page in a second mode arrives too; one whose address the inbox holds already
    // leaves its mode and is counted, but is not added again.
    const BrowserTab twin = makeTab(rows[0].url, TabRole::session, now.addDays(-60));
    const BrowserTab alreadyThere = makeTab("https://inbox.example/", TabRole::reference, now.addDays(-60));
    const BrowserTab waiting = makeTab("https://inbox.example/", TabRole::temporary, now);
    WorkMode archived = makeMode("Архив", { twin, alreadyThere });
    archived.isArchived = true;
    PersistedState library = libraryOf({ makeMode("Работа", rows), archived });
    library.inbox = { waiting };
    EditedStore edited(library);
    AppStore &store = *edited.store;

    store.tabEdits().moveStaleTabsToInbox();
    // The two extra are twin and alreadyThere, both leaving the archived mode. With 3 stale rows
    // the toast would say 5.
    const int moved = staleIDs.size() + 2;
    EXPECT_EQ(store.toast(), RussianText::tabs(moved) + QStringLiteral(" перемещено во временные"));
    // Arrivals go ahead of what was waiting, in mode order and then tab order. twin shares its
    // address with the first row and still arrives, so arrivals are not folded against each other;
    // alreadyThere is missing because waiting holds its address.
    EXPECT_EQ(idsOf(store.state().inbox), (staleIDs + QList<QUuid> { twin.id, waiting.id }));
    for (const BrowserTab &tab : store.state().inbox)
        EXPECT_EQ(tab.role, TabRole::temporary);
    // The role is rewritten on arrival but the last-active time is kept. This relies on the first
    // row of the table being a stale one.
    EXPECT_EQ(store.state().inbox[0].lastActiveAt, rows[0].lastActiveAt);
    for (const BrowserTab &tab : store.state().modes[0].tabs)
        EXPECT_FALSE(staleIDs.contains(tab.id)) << tab.url.toStdString();
    EXPECT_EQ(store.state().modes[0].tabs.size(), rows.size() - staleIDs.size());
    EXPECT_TRUE(store.state().modes[1].tabs.isEmpty());
    // The same total as the toast's, from a different pair: twin and waiting, not twin and
    // alreadyThere.
    EXPECT_EQ(readStateFile().inbox.size(), staleIDs.size() + 2);

    store.tabEdits().moveStaleTabsToInbox();
    EXPECT_EQ(store.toast(), QStringLiteral("Забытых вкладок не найдено"));
    // The second pass moved nothing and still added an undo step.
    EXPECT_EQ(undoDepth(store), 2);
}
