// Undo right after a switch takes the user back: the browser is switched to the mode left, through
// the same path a switch takes, and the library follows it.

#include "ConnectedStore.h"

#include "connectors/BrowserAdapterError.h"
#include "core/edits/ModeEdits.h"
#include "core/switching/ModeSwitcher.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString undone = QStringLiteral("Последнее действие отменено");
const QString notUndone = QStringLiteral("Переключение не отменено. ");
const QString undoneInQuorvel = QStringLiteral("Переключение отменено в Quorvel, браузер оставлен как есть. ");

// The browser's answers to a plan from `from` to `to`: the window it built for `to` and what
// `from` showed (its first tab and whatever else is listed).
Answers switchAnswers(
    const WorkMode &from, const WorkMode &to, const QString &transactionID, const QStringList &alsoOpenInSource = {})
{
    QJsonArray source { snapshotRow(from.tabs[0].url, transactionID + "1") };
    for (const QString &url : alsoOpenInSource)
        source.append(snapshotRow(url, transactionID + QString::number(source.size() + 1)));
    return {
        { applyPlan,
            Answer::ok({ { "transactionID", transactionID }, { "sourceSnapshot", source },
                { "targetSnapshot", QJsonArray { snapshotRow(to.tabs[0].url, transactionID + "0", true) } } }) },
        { verify, Answer::ok({ { "matches", true } }) },
    };
}

QList<ServedRequest> serveSwitch(ConnectedStore &connected, const Answers &answers)
{
    return serve(
        *connected.host, connected.harness.clock, answers, [&] { return !connected.store->switcher().isSwitching(); });
}

// PATH is folder alone until the guard goes.
[[nodiscard]] auto pathOf(const QString &folder)
{
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder));
    return qScopeGuard([saved] { qputenv("PATH", saved); });
}

void freshHome()
{
    QDir(QuorvelTest::homeDirectory()).removeRecursively();
    QDir().mkpath(QuorvelTest::homeDirectory());
}

} // namespace

// Steps are undone newest first: an edit after the switch, the switch (through the browser), an
// edit before it; the way back takes no step of its own, so nothing goes back and forth.
TEST(AppStoreSwitchUndo, UndoTakesTheBrowserBackToTheModeLeftInItsTurn)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const WorkMode a = store.state().modes[0];
    const WorkMode b = store.state().modes[1];

    store.modeEdits().add();
    store.switcher().switchTo(b.id);
    serveSwitch(connected, switchAnswers(a, b, "T1"));
    ASSERT_EQ(store.state().activeModeID, b.id);
    store.modeEdits().add();

    store.undo();
    EXPECT_EQ(store.state().modes.size(), 3);
    EXPECT_EQ(store.state().activeModeID, b.id);
    EXPECT_EQ(store.toast(), undone);
    EXPECT_FALSE(store.switcher().isSwitching()); // the browser is not asked

    const PersistedState beforeBack = store.state();
    ASSERT_EQ(beforeBack.modes[0].tabs.size(), 1);
    store.undo();
    EXPECT_TRUE(store.switcher().isSwitching());
    store.undo(); // pressed again while the browser works
    EXPECT_EQ(store.toast(), notUndone + QStringLiteral("Дождитесь конца текущего переключения."));
    const auto served = serveSwitch(connected, switchAnswers(b, a, "T2", { "https://opened-in-b.example/" }));
    ASSERT_EQ(methodsOf(served), QStringList({ applyPlan, verify, commit, policy }));
    EXPECT_EQ(served[0].params.value("modeID"), formatUuid(a.id));
    EXPECT_EQ(served[0].params.value("sourceModeID"), formatUuid(b.id));
    EXPECT_EQ(served[2].params, QJsonObject({ { "transactionID", "T2" } }));
    EXPECT_EQ(store.toast(), undone);
    EXPECT_TRUE(store.lastError().isEmpty());
    for (const PersistedState &library : { store.state(), readStateFile() }) {
        EXPECT_EQ(library.activeModeID, a.id);
        EXPECT_EQ(library.modes.size(), 3);
        // The mode gone back to has the tabs it had, as the browser now shows them.
        ASSERT_EQ(library.modes[0].tabs.size(), 1);
        EXPECT_EQ(library.modes[0].tabs[0].id, beforeBack.modes[0].tabs[0].id);
        EXPECT_EQ(library.modes[0].tabs[0].browserNativeID, "T20");
        // The page opened in the mode left stays with it, and in its snapshot.
        ASSERT_EQ(library.modes[1].tabs.size(), 2);
        EXPECT_EQ(library.modes[1].tabs[0].id, b.tabs[0].id);
        EXPECT_EQ(library.modes[1].tabs[1].url, QStringLiteral("https://opened-in-b.example/"));
        // History keeps the switch and its snapshot, and records the way back after it.
        ASSERT_GE(library.history.size(), 2);
        ASSERT_EQ(library.snapshots.size(), 2);
        EXPECT_EQ(library.history[0].kind, HistoryEventKind::switchMode);
        EXPECT_EQ(library.history[0].title, QStringLiteral("Переключение на «Работа»"));
        EXPECT_EQ(library.history[0].snapshotID, library.snapshots[0].id);
        EXPECT_EQ(library.snapshots[0].tabs, library.modes[1].tabs);
        EXPECT_EQ(library.history[1].title, QStringLiteral("Переключение на «Чтение»"));
        EXPECT_EQ(library.history[1].snapshotID, library.snapshots[1].id);
        EXPECT_EQ(library.snapshots[1].modeID, a.id);
    }

    store.undo();
    EXPECT_EQ(store.state().modes.size(), 2);
    EXPECT_EQ(store.state().activeModeID, a.id);
    EXPECT_EQ(store.toast(), undone);
    EXPECT_FALSE(store.switcher().isSwitching());
    store.undo();
    EXPECT_EQ(store.toast(), QStringLiteral("Нечего отменять"));
}

// A way back the browser does not take still takes the library back, as a switch recorded after
// the one it undoes, and says why the browser stays as it is; the step is used up, so the next
// undo goes further back instead of repeating the refusal.
TEST(AppStoreSwitchUndo, AWayBackTheBrowserDoesNotTakeStillTakesTheLibraryBack)
{
    struct Row {
        const char *name;
        std::function<void(ConnectedStore &, Answers &)> prepare;
        QString reason;
        bool rolledBack;
        bool shownAsError = true;
    };
    const Row rows[] = {
        { "the browser does not match",
            [](ConnectedStore &, Answers &answers) {
                answers[verify] = Answer::ok({ { "matches", false } });
            },
            BrowserAdapterError::verificationFailed().description(), true },
        { "the extension fails the plan",
            [](ConnectedStore &, Answers &answers) { answers[applyPlan] = Answer::failure(); },
            QStringLiteral("Расширение сломалось"), false },
        { "the extension fails the commit",
            [](ConnectedStore &, Answers &answers) { answers[commit] = Answer::failure(); },
            QStringLiteral("Расширение сломалось"), true },
        { "management paused",
            [](ConnectedStore &connected, Answers &) {
                connected.harness.preferences.setValue(PreferenceKeys::managementPaused, true);
            },
            QStringLiteral("Управление Quorvel приостановлено"), false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshHome();
        ConnectedStore connected(extensionHello("chrome", chromeAgent));
        AppStore &store = *connected.store;
        const WorkMode a = store.state().modes[0];
        const WorkMode b = store.state().modes[1];
        store.modeEdits().add(); // the edit before the switch
        store.switcher().switchTo(b.id);
        serveSwitch(connected, switchAnswers(a, b, "T1"));
        const PersistedState before = store.state();
        ASSERT_EQ(before.activeModeID, b.id);
        Answers answers = switchAnswers(b, a, "T2");
        row.prepare(connected, answers);

        store.undo();
        const auto served = serveSwitch(connected, answers);
        EXPECT_EQ(methodsOf(served).contains(rollback), row.rolledBack);
        const QString message = undoneInQuorvel + row.reason;
        EXPECT_EQ(store.toast(), message);
        EXPECT_EQ(store.lastError(), row.shownAsError ? message : QString());
        for (const PersistedState &library : { store.state(), readStateFile() }) {
            EXPECT_EQ(library.activeModeID, a.id);
            EXPECT_EQ(library.modes, before.modes);
            ASSERT_EQ(library.history.size(), before.history.size() + 1);
            EXPECT_EQ(library.history[0].title, QStringLiteral("Переключение на «Работа»"));
            EXPECT_EQ(library.history[1], before.history[0]);
            ASSERT_EQ(library.snapshots.size(), before.snapshots.size() + 1);
            EXPECT_EQ(library.snapshots[0].modeID, b.id);
            EXPECT_EQ(library.snapshots[1], before.snapshots[0]);
        }

        connected.harness.preferences.setValue(PreferenceKeys::managementPaused, false);
        store.undo();
        EXPECT_FALSE(store.switcher().isSwitching()); // the browser is not asked again
        EXPECT_EQ(store.toast(), undone);
        EXPECT_EQ(store.state().modes.size(), 2);
        EXPECT_EQ(store.state().activeModeID, a.id);
    }
}

// Without the extension the way back goes through the window switcher as well.
TEST(AppStoreSwitchUndo, WithoutTheExtensionTheWindowSwitcherTakesTheBrowserBack)
{
    const QString bin = QuorvelTest::homeDirectory() + "/undo-bin";
    QDir().mkpath(bin);
    QFile program(bin + "/google-chrome-stable"); // found on PATH, never started
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString empty = QuorvelTest::homeDirectory() + "/no-bin";
    QDir().mkpath(empty);
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState seed = twoModeLibrary(harness.clock.now());
    writeSealedState(seed);
    auto store = harness.bootstrapped();
    const WorkMode &a = seed.modes[0];
    const WorkMode &b = seed.modes[1];
    {
        const auto path = pathOf(bin);
        store->switcher().switchTo(b.id);
    }
    ASSERT_EQ(store->state().activeModeID, b.id);
    const PersistedState switched = store->state();

    {
        const auto path = pathOf(bin);
        store->undo();
    }
    ASSERT_EQ(harness.launcher.launches.size(), 2);
    EXPECT_EQ(harness.launcher.launches[1].mid(1), QStringList({ "--new-window", a.tabs[0].url }));
    EXPECT_EQ(store->toast(), undone);
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.activeModeID, a.id);
    ASSERT_EQ(onDisk.history.size(), switched.history.size() + 1);
    EXPECT_EQ(onDisk.history[0].title, QStringLiteral("Переключение на «Работа»"));
    EXPECT_EQ(onDisk.history[1], switched.history[0]);
    ASSERT_EQ(onDisk.snapshots.size(), 2);
    EXPECT_EQ(onDisk.snapshots[0].modeID, b.id);
    EXPECT_EQ(onDisk.snapshots[1], switched.snapshots[0]);

    store->undo();
    EXPECT_EQ(store->toast(), QStringLiteral("Нечего отменять"));
    EXPECT_EQ(harness.launcher.launches.size(), 2);

    // A browser that cannot be started leaves the way back to the library alone.
    {
        const auto path = pathOf(bin);
        store->switcher().switchTo(b.id);
    }
    ASSERT_EQ(store->state().activeModeID, b.id);
    const PersistedState again = store->state();
    {
        const auto path = pathOf(empty); // the browser's program has gone
        store->undo();
    }
    EXPECT_EQ(harness.launcher.launches.size(), 3);
    EXPECT_TRUE(store->lastError().startsWith(undoneInQuorvel + QStringLiteral("Не удалось переключить окно браузера")))
        << store->lastError().toStdString();
    EXPECT_EQ(store->toast(), store->lastError());
    const PersistedState backInLibrary = readStateFile();
    EXPECT_EQ(backInLibrary.activeModeID, a.id);
    ASSERT_EQ(backInLibrary.history.size(), again.history.size() + 1);
    EXPECT_EQ(backInLibrary.history[1], again.history[0]);
    EXPECT_EQ(backInLibrary.snapshots.size(), again.snapshots.size() + 1);
    store->undo();
    EXPECT_EQ(store->toast(), QStringLiteral("Нечего отменять"));
}

// The application may quit while the browser takes it back: the request fails as the store goes,
// and nothing of the store is touched after that.
TEST(AppStoreSwitchUndo, TheStoreMayGoWhileTheBrowserTakesItBack)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    const WorkMode a = connected.store->state().modes[0];
    const WorkMode b = connected.store->state().modes[1];
    connected.store->switcher().switchTo(b.id);
    serveSwitch(connected, switchAnswers(a, b, "T1"));
    connected.store->undo();
    const std::optional<QJsonObject> plan = connected.host->nextRequest();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->value("method").toString(), applyPlan);
    connected.store.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
