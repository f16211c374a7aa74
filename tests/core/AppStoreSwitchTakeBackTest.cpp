// A switch that fails after the library took it in (the save refused, the commit failed) takes
// back what it changed and nothing else: the user's tab edits of the meantime stay, and the mode
// left names its tabs by the ids the browser uses after the rollback.

#include "ConnectedStore.h"
#include "EditsHarness.h"
#include "HeldSaves.h"

#include "core/edits/ModeEdits.h"
#include "core/edits/TabEdits.h"
#include "core/switching/ModeSwitcher.h"
#include "core/switching/SwitchTakeBack.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString front = QStringLiteral("browser.activateTab");

} // namespace

// Each row: what the switch left, what the user did meanwhile, what the failure must leave.
TEST(SwitchTakeBack, TakesBackTheSwitchsChangesAndKeepsTheUsersOwn)
{
    const BrowserTab a = withID(makeTab("https://a.example/"), "1");
    const BrowserTab b = withID(makeTab("https://b.example/"), "2");
    const BrowserTab c = withID(makeTab("https://c.example/"), "3");
    const BrowserTab opened = withID(makeTab("https://opened.example/"), "14");
    const BrowserTab added = makeTab("https://added.example/");
    const auto renumbered = [](BrowserTab tab, const QString &id) { return withID(std::move(tab), id); };
    BrowserTab aRenamed = renumbered(a, "11");
    aRenamed.title = QStringLiteral("Переименована");
    BrowserTab aRenamedBefore = a;
    aRenamedBefore.title = aRenamed.title;
    BrowserTab bCore = renumbered(b, "12");
    bCore.role = TabRole::core;
    BrowserTab bCoreBefore = b;
    bCoreBefore.role = TabRole::core;

    struct Row {
        const char *name;
        QList<BrowserTab> applied; // what the switch left
        QList<BrowserTab> current; // and the user's edits since
        QList<BrowserTab> expected;
    };
    const QList<BrowserTab> before { a, b, c };
    // The browser renumbered a and b, closed c and opened a page of its own.
    const QList<BrowserTab> applied { renumbered(a, "11"), renumbered(b, "12"), opened };
    const Row rows[] = {
        { "nothing meanwhile", applied, applied, before },
        { "a tab added", applied, { renumbered(a, "11"), added, renumbered(b, "12"), opened }, { a, added, b, c } },
        { "a tab added first", applied, { added, renumbered(a, "11"), renumbered(b, "12"), opened },
            { added, a, b, c } },
        { "a tab removed", applied, { renumbered(b, "12"), opened }, { b, c } },
        { "a tab renamed", applied, { aRenamed, renumbered(b, "12"), opened }, { aRenamedBefore, b, c } },
        { "another role", applied, { renumbered(a, "11"), bCore, opened }, { a, bCoreBefore, c } },
        { "the switch's own page removed", applied, { renumbered(a, "11"), renumbered(b, "12") }, before },
        { "a switch that changed nothing", before, { a, added, b, c }, { a, added, b, c } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SwitchTakeBack::tabs(before, row.applied, row.current), row.expected);
    }
}

// The save or the commit fails while the user edits tabs: of the mode left (renamed, removed,
// added) and of the target (another role). After the failure both modes hold the user's edits
// on the tabs as they were before the switch; the mode left takes the ids the rollback reports,
// so fronting one of its tabs goes at once.
TEST(AppStoreSwitchTakeBack, EditsMadeWhileTheSwitchWaitedStay)
{
    for (const bool saveRefused : { true, false }) {
        SCOPED_TRACE(saveRefused ? "the save refused" : "the commit failed");
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        QDir().mkpath(QuorvelTest::homeDirectory());
        const BrowserTab mail = withID(makeTab("https://mail.example/"), "1");
        const BrowserTab docs = withID(makeTab("https://docs.example/"), "2");
        const BrowserTab chat = withID(makeTab("https://chat.example/"), "3");
        const BrowserTab news = makeTab("https://news.example/");
        const PersistedState library
            = libraryOf({ makeMode("Работа", { mail, docs, chat }), makeMode("Чтение", { news }) });
        const auto gate = std::make_shared<SaveGate>();
        gate->refuseFromTheHeld = true;
        ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library,
            std::make_unique<HeldSaves>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));
        AppStore &store = *connected.store;
        ASSERT_TRUE(store.finishPendingSaves(std::chrono::seconds(20)));
        const WorkMode work = library.modes[0];
        const WorkMode reading = library.modes[1];

        // The browser renumbers the mode's tabs as it moves them aside, and shows a page it opened.
        const Answers answers {
            { applyPlan,
                Answer::ok({ { "transactionID", "T1" },
                    { "sourceSnapshot",
                        QJsonArray { snapshotRow(mail.url, "11"), snapshotRow(docs.url, "12"),
                            snapshotRow(chat.url, "13"), snapshotRow("https://opened.example/", "14") } },
                    { "targetSnapshot", QJsonArray { snapshotRow(news.url, "21", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) },
            { commit, saveRefused ? Answer::ok() : Answer::failure() },
            // The rollback gives the mode's pages back as the same tabs, under the ids it uses now.
            { rollback,
                Answer::ok({ { "windowSnapshot",
                    QJsonArray {
                        snapshotRow(mail.url, "31"), snapshotRow(docs.url, "32"), snapshotRow(chat.url, "33") } } }) },
        };
        const BrowserTab added = makeTab("https://added.example/");
        const auto editMeanwhile = [&] {
            ASSERT_EQ(store.state().activeModeID, reading.id); // the library holds the switch
            WorkMode edited = *modeNamed(store.state(), "Работа");
            ASSERT_EQ(edited.tabs.size(), 4);
            edited.tabs[0].title = QStringLiteral("Почта");
            edited.tabs.removeAt(1); // docs
            edited.tabs.insert(1, added);
            store.modeEdits().update(edited);
            store.tabEdits().updateRole(modeNamed(store.state(), "Чтение")->tabs[0].id, TabRole::core);
        };

        store.switcher().switchTo(reading.id);
        QList<ServedRequest> served;
        if (saveRefused) {
            ASSERT_NO_FATAL_FAILURE(answerUntilTheSaveIsHeld(*connected.host, answers, *gate));
            editMeanwhile();
            gate->opening.set_value();
        }
        served = serve(
            *connected.host, connected.harness.clock, answers, [&] { return !store.switcher().isSwitching(); },
            [&](const QString &method, Answers &) {
                if (method == commit)
                    editMeanwhile();
            });
        EXPECT_EQ(methodsOf(served).contains(commit), !saveRefused);
        ASSERT_TRUE(methodsOf(served).contains(rollback));
        // A refused folder refuses the edits' saves too, which say so in turn.
        if (!saveRefused) {
            EXPECT_TRUE(store.lastError().contains(QStringLiteral("Расширение сломалось")))
                << store.lastError().toStdString();
        }

        const PersistedState after = store.state();
        EXPECT_EQ(after.activeModeID, work.id);
        const WorkMode &left = *modeNamed(after, "Работа");
        ASSERT_EQ(left.tabs.size(), 3) << "the switch's page stays out, the removed tab too";
        EXPECT_EQ(left.tabs[0].id, mail.id);
        EXPECT_EQ(left.tabs[0].title, QStringLiteral("Почта"));
        EXPECT_EQ(left.tabs[1].id, added.id);
        EXPECT_EQ(left.tabs[2].id, chat.id);
        EXPECT_EQ(left.tabs[0].browserNativeID, "31");
        EXPECT_EQ(left.tabs[2].browserNativeID, "33");
        const WorkMode &target = *modeNamed(after, "Чтение");
        ASSERT_EQ(target.tabs.size(), 1);
        EXPECT_EQ(target.tabs[0].role, TabRole::core);
        EXPECT_EQ(target.tabs[0].browserNativeID, news.browserNativeID);
        EXPECT_EQ(after.history.size(), library.history.size());
        EXPECT_EQ(after.snapshots.size(), library.snapshots.size());
        if (!saveRefused) {
            const PersistedState onDisk = readStateFile();
            EXPECT_EQ(onDisk.modes, after.modes);
            EXPECT_EQ(onDisk.activeModeID, work.id);
        }

        // The tab left is fronted by the id the browser uses now, without a capture first.
        OwnedTask<> fronting = store.switcher().activateLiveTab(left.tabs[2]);
        const std::optional<QJsonObject> request = connected.host->nextRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->value("method").toString(), front);
        EXPECT_EQ(request->value("params").toObject().value("nativeID"), "33");
        connected.host->reply(request->value("id").toString(), {});
        ASSERT_TRUE(waitUntil([&] { return fronting.isReady(); }));

        // Undo takes back the user's edits one by one; the switch left no step of its own.
        store.undo();
        EXPECT_EQ(modeNamed(store.state(), "Чтение")->tabs[0].role, TabRole::session);
        store.undo();
        EXPECT_EQ(modeNamed(store.state(), "Работа")->tabs.size(), 3);
        EXPECT_EQ(modeNamed(store.state(), "Работа")->tabs[1].id, docs.id);
        EXPECT_EQ(store.state().activeModeID, work.id);
        store.undo();
        EXPECT_EQ(store.toast(), nothingToUndo);
    }
}
