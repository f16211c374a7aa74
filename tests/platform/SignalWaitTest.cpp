#include "platform/SignalWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <optional>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

class Sender : public QObject {
    Q_OBJECT
signals:
    void ping(int value);
};

// What a waiting coroutine saw: how often it woke, and how its wait ended.
struct Wake {
    int count = 0;
    std::optional<SignalWaitOutcome> outcome;
};

QCoro::Task<> waitFor(Sender *sender, std::shared_ptr<Wake> wake, ManualClock *clock = nullptr)
{
    const SignalWaitOutcome outcome
        = clock ? co_await SignalWait(sender, &Sender::ping, *clock, 5s) : co_await SignalWait(sender, &Sender::ping);
    ++wake->count;
    wake->outcome = outcome;
}

// An object whose own coroutine waits for a signal and then writes to its members, as the store's
// switch does: it must not touch them once it is gone.
class Owner : public QObject {
public:
    QCoro::Task<> waitAndRecord(Sender *sender, std::shared_ptr<Wake> wake)
    {
        QPointer<Owner> self(this);
        const SignalWaitOutcome outcome = co_await SignalWait(sender, &Sender::ping);
        ++wake->count;
        wake->outcome = outcome;
        if (!self)
            co_return;
        ++m_recorded;
    }
    int m_recorded = 0;
};

void runEventLoop()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Each row: what happens while the coroutine waits, before the event loop runs; the one way the
// wait ends, reported once, with nothing left to fire afterwards.
TEST(SignalWait, EndsExactlyOnceWhateverHappens)
{
    struct Row {
        const char *name;
        std::function<void(std::unique_ptr<Sender> &, ManualClock &)> meanwhile;
        SignalWaitOutcome expected;
    };
    const Row rows[] = {
        { "the signal twice",
            [](auto &sender, auto &) {
                emit sender->ping(1);
                emit sender->ping(2);
            },
            SignalWaitOutcome::emitted },
        { "the signal, then the time-out falls due",
            [](auto &sender, auto &clock) {
                emit sender->ping(1);
                clock.advance(10s);
            },
            SignalWaitOutcome::emitted },
        { "no signal", [](auto &, auto &clock) { clock.advance(5s); }, SignalWaitOutcome::timedOut },
        { "the time-out, then the signal",
            [](auto &sender, auto &clock) {
                clock.advance(5s);
                emit sender->ping(1);
            },
            SignalWaitOutcome::timedOut },
        { "the sender destroyed", [](auto &sender, auto &) { sender.reset(); }, SignalWaitOutcome::senderGone },
        { "the sender destroyed right after it signalled",
            [](auto &sender, auto &) {
                emit sender->ping(1);
                sender.reset();
            },
            SignalWaitOutcome::emitted },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        auto sender = std::make_unique<Sender>();
        auto wake = std::make_shared<Wake>();
        waitFor(sender.get(), wake, &clock);
        row.meanwhile(sender, clock);
        EXPECT_EQ(wake->count, 0) << "woken inside an emission or a destructor";
        runEventLoop();
        EXPECT_EQ(wake->count, 1);
        EXPECT_EQ(wake->outcome, row.expected);

        // Whatever is still around fires into nothing.
        if (sender)
            emit sender->ping(3);
        clock.advance(60s);
        sender.reset();
        runEventLoop();
        EXPECT_EQ(wake->count, 1);
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST(SignalWait, WithoutASenderItEndsAtOnce)
{
    auto wake = std::make_shared<Wake>();
    waitFor(nullptr, wake);
    EXPECT_EQ(wake->count, 1);
    EXPECT_EQ(wake->outcome, SignalWaitOutcome::senderGone);
}

// The owner of the waiting coroutine goes away mid-await; the signal then comes twice. The
// coroutine wakes once and leaves the freed owner alone (AddressSanitizer would see a write).
TEST(SignalWait, TheAwaitingOwnerMayGoAwayMidAwait)
{
    Sender sender;
    auto wake = std::make_shared<Wake>();
    auto owner = std::make_unique<Owner>();
    owner->waitAndRecord(&sender, wake);
    owner.reset();
    emit sender.ping(1);
    emit sender.ping(2);
    runEventLoop();
    EXPECT_EQ(wake->count, 1);
    EXPECT_EQ(wake->outcome, SignalWaitOutcome::emitted);

    // The same with the owner present, for contrast: it records.
    Owner present;
    present.waitAndRecord(&sender, wake);
    emit sender.ping(1);
    runEventLoop();
    EXPECT_EQ(present.m_recorded, 1);
}

// A wait whose sender is its own owner (the store waiting for its own signal) ends when that
// object is destroyed, so the coroutine's frame is freed instead of waiting for ever.
TEST(SignalWait, AWaitOnTheOwnersOwnSignalEndsWithTheOwner)
{
    class SelfWaiter : public Sender {
    public:
        QCoro::Task<> run(std::shared_ptr<Wake> wake)
        {
            QPointer<SelfWaiter> self(this);
            wake->outcome = co_await SignalWait(this, &Sender::ping);
            ++wake->count;
            if (self)
                ++m_touched;
        }
        int m_touched = 0;
    };
    auto wake = std::make_shared<Wake>();
    auto waiter = std::make_unique<SelfWaiter>();
    waiter->run(wake);
    waiter.reset();
    runEventLoop();
    EXPECT_EQ(wake->count, 1);
    EXPECT_EQ(wake->outcome, SignalWaitOutcome::senderGone);
}

#include "SignalWaitTest.moc"
