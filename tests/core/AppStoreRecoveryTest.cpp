/*
 * Plays the browser extension's part while the store settles transactions left open by an
 * interrupted or timed-out switch. The store asks which transactions are pending, compares each
 * target with its own active mode, and answers with verify and commit or with rollback; the tests
 * check the order of those requests, their parameters, and what reaches the history, the toast and
 * the state file. The timed-out plan is driven by the harness clock, so its steps must stay in
 * sequence: let the plan expire, answer the first question, deliver the late reply, then advance
 * to the recheck.
 */
#include "ConnectedStore.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString pending = QStringLiteral("connector.pendingTransactions");

// Without a source the key is left out altogether, not sent as an empty string; entry C below
// depends on that.
QJsonObject entry(const QString &id, const QString &target, const QString &source = {})
{
    QJsonObject object { { "id", id }, { "targetModeID", target } };
    if (!source.isEmpty())
        object.insert("sourceModeID", source);
    return object;
}

} // namespace

TEST(AppStoreRecovery, CommitsWhatTheLibraryShowsActiveAndRollsBackTheRest)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const QString active = formatUuid(store.state().modes[0].id);
    const QString other = formatUuid(store.state().modes[1].id);
    // A and C target the active mode, so they are verified and committed; B targets the other mode
    // and is rolled back. D's mode id cannot be parsed and the last entry has no transaction id:
    // neither leads to a request or is counted, which leaves the 3 operations named in the history
    // detail.
    const QJsonArray entries { entry("A", active, other), entry("B", other, active), entry("C", active),
        entry("D", "не идентификатор"), QJsonObject { { "targetModeID", active } } };
    const qsizetype historyBefore = store.state().history.size();

    bool finished = false;
    // The store and the flag are passed as parameters, not captured: the lambda object dies at the
    // end of this statement, while the coroutine is still suspended and keeps its parameters in
    // its own frame. Both references point to locals that outlive the serve call below.
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().recoverInterruptedTransactions();
        finished = true;
    }(store, finished);
    // The rollback reports the window it restored: the tab the browser renumbered meanwhile.
    const QString activeURL = store.state().modes[0].tabs[0].url;
    const auto served = serve(*connected.host, connected.harness.clock,
        { { pending, Answer::ok({ { "transactions", entries } }) }, { verify, Answer::ok({ { "matches", true } }) },
            { rollback, Answer::ok({ { "windowSnapshot", QJsonArray { snapshotRow(activeURL, "77") } } }) } },
        [&] { return finished; });

    // Entries are settled one after another in the order listed: A's verify, commit and policy,
    // B's lone rollback, then C's three. Indexes 1, 4 and 5 below are therefore A's verify, B's
    // rollback and C's verify.
    EXPECT_EQ(methodsOf(served), QStringList({ pending, verify, commit, policy, rollback, verify, commit, policy }));
    EXPECT_EQ(served[1].params.value("modeID"), active);
    EXPECT_EQ(served[1].params.value("sourceModeID"), other);
    EXPECT_EQ(served[4].params, QJsonObject({ { "transactionID", "B" } }));
    // Without a source the target stands for both ends of the plan.
    EXPECT_EQ(served[5].params.value("sourceModeID"), active);
    const PersistedState onDisk = readStateFile();
    ASSERT_EQ(onDisk.history.size(), historyBefore + 1);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Соединение с браузером восстановлено"));
    EXPECT_EQ(
        onDisk.history.front().detail, QStringLiteral("Quorvel безопасно завершил 3 операции после переподключения"));
    EXPECT_EQ(store.toast(), QStringLiteral("Незавершённые операции браузера восстановлены"));
    // The rollback's window row carries the address of the first mode's tab, and by that address
    // the tab takes over the id 77, on disk as well.
    EXPECT_EQ(onDisk.modes[0].tabs[0].browserNativeID, "77");
    // The id counts as this connection's: fronting the tab sends it.
    OwnedTask<> fronting = store.switcher().activateLiveTab(store.state().modes[0].tabs[0]);
    const std::optional<QJsonObject> front = connected.host->nextRequest();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->value("params").toObject().value("nativeID"), "77");
    connected.host->reply(front->value("id").toString(), {});
    ASSERT_TRUE(waitUntil([&] { return fronting.isReady(); }));
    EXPECT_EQ(store.state().modes[1].tabs, readStateFile().modes[1].tabs); // nothing else changes
}

// A failing rollback of the second of three ends the run: the third stays open in the extension,
// and nothing is recorded or shown although the first was settled.
TEST(AppStoreRecovery, AFailingRollbackEndsTheRunWithoutAWord)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const QString other = formatUuid(store.state().modes[1].id);
    // All three target the mode that is not active, so each would be rolled back if the run got
    // that far.
    const QJsonArray entries { entry("A", other), entry("B", other), entry("C", other) };
    const qsizetype historyBefore = store.state().history.size();
    const QString toastBefore = store.toast();
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().recoverInterruptedTransactions();
        finished = true;
    }(store, finished);
    int rollbacks = 0;
    const auto served = serve(
        *connected.host, connected.harness.clock, { { pending, Answer::ok({ { "transactions", entries } }) } },
        [&] { return finished; },
        [&](const QString &method, Answers &answers) {
            // The counter moves only for rollbacks, because the method is compared first. A's
            // rollback makes it 1 and gets the default answer; B's makes it 2 and swaps in a
            // failure before the reply goes out, so C's rollback is not requested.
            if (method == rollback && ++rollbacks == 2)
                answers[rollback] = Answer::failure();
        });
    EXPECT_EQ(methodsOf(served), QStringList({ pending, rollback, rollback }));
    EXPECT_EQ(store.state().history.size(), historyBefore);
    EXPECT_EQ(store.toast(), toastBefore);

    // A second run finds nothing more to do and says nothing.
    finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().recoverInterruptedTransactions();
        finished = true;
    }(store, finished);
    const auto again = serve(*connected.host, connected.harness.clock,
        { { pending, Answer::ok({ { "transactions", QJsonArray() } }) } }, [&] { return finished; });
    // An empty list ends the run after the question itself, with no history entry added.
    EXPECT_EQ(methodsOf(again), QStringList({ pending }));
    EXPECT_EQ(store.state().history.size(), historyBefore);
}

// A plan whose answer never came may have opened a transaction while the connection lives on:
// the browser is asked for what it holds open at once and a few seconds later (it may journal
// the transaction late), and everything is rolled back, quietly, since the switch's failure was
// shown. A late answer is rolled back at once as well.
TEST(AppStoreRecovery, APlanThatTimedOutIsSettledWhileTheConnectionLives)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;
    const PersistedState before = store.state();
    const QString pending = QStringLiteral("connector.pendingTransactions");
    // T8 is kept out of the first answer and appears only in the recheck, as a transaction the
    // browser journaled late would.
    const QJsonObject lost { { "id", "T8" }, { "targetModeID", formatUuid(before.modes[1].id) },
        { "sourceModeID", formatUuid(before.modes[0].id) } };

    store.switcher().switchTo(before.modes[1].id);
    const auto apply = host.nextRequest();
    ASSERT_TRUE(apply && apply->value("method") == "browser.applyPlan");
    // The plan has been received but not answered, so moving the clock 30 seconds makes it expire.
    // Its request is kept in apply, because the late reply further down needs the same id.
    connected.harness.clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(waitUntil([&] { return !store.switcher().isSwitching(); }));
    const QString failure = NativeBridgeError::timeout().description();
    EXPECT_EQ(store.lastError(), failure);

    const auto asked = host.nextRequest();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->value("method"), pending);
    host.reply(asked->value("id").toString(), QJsonObject { { "transactions", QJsonArray() } });
    // The first round must be over before the late reply is sent; otherwise the rollback of T9
    // could not be told from a step of that round.
    ASSERT_TRUE(waitUntil([&] { return !store.switcher().isRecovering(); }));

    // This answers a request the store has already given up on. The transaction id in it is still
    // used: T9 is rolled back without the clock moving and without another pending question.
    host.reply(apply->value("id").toString(), QJsonObject { { "transactionID", "T9" } });
    const auto late = host.nextRequest();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->value("method"), rollback);
    EXPECT_EQ(late->value("params").toObject(), QJsonObject({ { "transactionID", "T9" } }));
    host.reply(late->value("id").toString(),
        QJsonObject { { "windowSnapshot", QJsonArray { snapshotRow(before.modes[0].tabs[0].url, "88") } } });
    ASSERT_TRUE(waitUntil([&] { return store.state().modes[0].tabs[0].browserNativeID == QStringLiteral("88"); }))
        << "the mode left does not name its tab by the id the browser uses after the late rollback";

    // The second question hangs on this delay, so it is not sent until the clock has moved that
    // far.
    connected.harness.clock.advance(ModeSwitcher::timedOutPlanRecheck);
    const auto served
        = serve(host, connected.harness.clock, { { pending, Answer::ok({ { "transactions", QJsonArray { lost } } }) } },
            [&] { return !store.switcher().isRecovering(); });
    ASSERT_EQ(methodsOf(served), QStringList({ pending, rollback }));
    EXPECT_EQ(served[1].params, QJsonObject({ { "transactionID", "T8" } }));
    // Quiet means that the active mode, in memory and on disk, and the length of the history are
    // as before the switch, and that the timeout stays the last error.
    EXPECT_EQ(store.state().activeModeID, before.activeModeID);
    EXPECT_EQ(readStateFile().activeModeID, before.activeModeID);
    EXPECT_EQ(store.state().history.size(), before.history.size());
    EXPECT_EQ(store.lastError(), failure);
}
