#include "platform/OwnedTask.h"
#include "platform/SignalWait.h"

#include "OwnerGone.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <QCoroTask>
#include <qcoro/qcorofuture.h>

#include <functional>
#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class Pinger : public QObject {
    Q_OBJECT
signals:
    void ping();
};

// What the coroutines under test did: how often code after an await ran, and how many of their
// locals were destroyed.
struct OwnedTrace {
    int resumed = 0;
    int localsGone = 0;
};

struct TracedLocal {
    std::shared_ptr<OwnedTrace> trace;
    ~TracedLocal() { ++trace->localsGone; }
};

class TracedOwner : public QObject {
public:
    explicit TracedOwner(std::shared_ptr<OwnedTrace> trace)
        : m_trace(std::move(trace))
    {
    }

    OwnedTask<int> awaitFuture(QFuture<int> future)
    {
        const TracedLocal local { m_trace };
        const int value = co_await future;
        ++m_trace->resumed;
        co_return value + m_offset;
    }

    OwnedTask<> awaitSignal(Pinger *sender)
    {
        const TracedLocal local { m_trace };
        co_await SignalWait(sender, &Pinger::ping);
        ++m_trace->resumed;
        ++m_seen;
    }

    OwnedTask<int> awaitOwned(TracedOwner *other, QFuture<int> future)
    {
        const TracedLocal local { m_trace };
        const int value = co_await other->awaitFuture(future);
        ++m_trace->resumed;
        co_return value + m_offset;
    }

    OwnedTask<> awaitTask(QCoro::Task<int> task)
    {
        const TracedLocal local { m_trace };
        try {
            m_offset = co_await task;
        } catch (...) {
            // Must not run for an owner that is gone.
            ++m_trace->resumed;
        }
        ++m_trace->resumed;
    }

    // Its own code destroys the owner before the coroutine first waits.
    OwnedTask<> destroyOwnerThenAwait(QFuture<int> future, std::function<void()> destroyOwner)
    {
        const TracedLocal local { m_trace };
        destroyOwner();
        co_await future;
        ++m_trace->resumed;
    }

    int m_seen = 0;

private:
    std::shared_ptr<OwnedTrace> m_trace;
    int m_offset = 0;
};

QCoro::Task<int> plainTask(QFuture<int> future)
{
    co_return co_await future;
}

void runOwnedEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Each row starts a coroutine that waits on one kind of thing; its owner goes while it waits, and
// the wait then ends: nothing after the await runs, its locals go, and nothing is left behind.
TEST(OwnedTask, EndsWhenItsOwnerGoesWhileItWaits)
{
    struct Row {
        const char *name;
        std::function<void(TracedOwner &, TracedOwner &helper, QFuture<int>, Pinger &)> start;
        int helperLocals; // the locals of a coroutine of the helper it awaits, which itself finishes
    };
    const Row rows[] = {
        { "a future",
            [](TracedOwner &owner, TracedOwner &, QFuture<int> future, Pinger &) { owner.awaitFuture(future); }, 0 },
        { "a signal",
            [](TracedOwner &owner, TracedOwner &, QFuture<int>, Pinger &sender) { owner.awaitSignal(&sender); }, 0 },
        { "another owned coroutine",
            [](TracedOwner &owner, TracedOwner &helper, QFuture<int> future, Pinger &) {
                owner.awaitOwned(&helper, future);
            },
            1 },
        { "a plain task",
            [](TracedOwner &owner, TracedOwner &, QFuture<int> future, Pinger &) {
                owner.awaitTask(plainTask(future));
            },
            0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto trace = std::make_shared<OwnedTrace>();
        const auto helperTrace = std::make_shared<OwnedTrace>();
        auto owner = std::make_unique<TracedOwner>(trace);
        TracedOwner helper(helperTrace);
        Pinger sender;
        QPromise<int> promise;
        promise.start();
        row.start(*owner, helper, promise.future(), sender);
        owner.reset();
        EXPECT_EQ(trace->localsGone, 0) << "ended before it was resumed";

        promise.addResult(7);
        promise.finish();
        emit sender.ping();
        runOwnedEvents();
        EXPECT_EQ(trace->resumed, 0);
        EXPECT_EQ(trace->localsGone, 1);
        EXPECT_EQ(helperTrace->localsGone, row.helperLocals);
    }
}

// The awaited coroutine's owner goes: the one awaiting it has no result to go on with and ends
// too, though its own owner is there.
TEST(OwnedTask, EndsWhenTheOwnedCoroutineItAwaitsEnded)
{
    const auto trace = std::make_shared<OwnedTrace>();
    const auto helperTrace = std::make_shared<OwnedTrace>();
    TracedOwner owner(trace);
    auto helper = std::make_unique<TracedOwner>(helperTrace);
    QPromise<int> promise;
    promise.start();
    const OwnedTask<int> task = owner.awaitOwned(helper.get(), promise.future());
    helper.reset();
    promise.addResult(7);
    promise.finish();
    runOwnedEvents();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(task.wasAbandoned());
    EXPECT_EQ(trace->resumed + helperTrace->resumed, 0);
    EXPECT_EQ(trace->localsGone + helperTrace->localsGone, 2);
}

TEST(OwnedTask, GivesItsValueToWaitForAndOwnerGoneWhenItsOwnerWent)
{
    const auto trace = std::make_shared<OwnedTrace>();
    TracedOwner owner(trace);
    TracedOwner helper(trace);
    QPromise<int> promise;
    promise.start();
    promise.addResult(41);
    promise.finish();
    EXPECT_EQ(QCoro::waitFor(owner.awaitFuture(promise.future())), 41);
    EXPECT_EQ(QCoro::waitFor(owner.awaitOwned(&helper, promise.future())), 41);

    // A plain task cannot be given a value that does not exist; one without a value just ends.
    auto gone = std::make_unique<TracedOwner>(trace);
    QPromise<int> late;
    late.start();
    OwnedTask<int> task = gone->awaitFuture(late.future());
    Pinger sender;
    const OwnedTask<> waiting = gone->awaitSignal(&sender);
    gone.reset();
    late.addResult(1);
    late.finish();
    emit sender.ping();
    EXPECT_TRUE(QCoro::waitFor(seesOwnerGone(std::move(task))));
    QCoro::waitFor(waiting);
    EXPECT_TRUE(waiting.wasAbandoned());
    EXPECT_EQ(trace->resumed, 3) << "only the three coroutines that finished went past their awaits";
}

TEST(OwnedTask, ResumesOnceForASignalEmittedTwice)
{
    const auto trace = std::make_shared<OwnedTrace>();
    TracedOwner owner(trace);
    Pinger sender;
    const OwnedTask<> task = owner.awaitSignal(&sender);
    emit sender.ping();
    emit sender.ping();
    runOwnedEvents();
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(task.wasAbandoned());
    EXPECT_EQ(owner.m_seen, 1);
    EXPECT_EQ(trace->localsGone, 1);
}

// The owner goes before the coroutine first waits, on something that is ready already.
TEST(OwnedTask, EndsWhenItsOwnerWentBeforeItFirstWaits)
{
    const auto trace = std::make_shared<OwnedTrace>();
    auto *owner = new TracedOwner(trace);
    QPromise<int> promise;
    promise.start();
    promise.addResult(1);
    promise.finish();
    const OwnedTask<> task = owner->destroyOwnerThenAwait(promise.future(), [owner] { delete owner; });
    EXPECT_TRUE(task.wasAbandoned());
    EXPECT_EQ(trace->resumed, 0);
    EXPECT_EQ(trace->localsGone, 1);
}

#include "OwnedTaskTest.moc"
