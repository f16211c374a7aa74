#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

using namespace Quorvel;
using namespace std::chrono_literals;

TEST(ManualClock, FiresDueTimersInOrderAndMovesBothTimes)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    std::vector<int> fired;
    auto late = clock.singleShot(30s, [&] { fired.push_back(30); });
    auto early = clock.singleShot(10s, [&] {
        fired.push_back(10);
        EXPECT_EQ(clock.monotonic(), 10s);
        EXPECT_EQ(clock.now(), start.addSecs(10));
    });
    auto cancelled = clock.singleShot(5s, [&] { fired.push_back(5); });
    cancelled.reset();

    clock.advance(9s);
    EXPECT_TRUE(fired.empty());
    clock.advance(25s);
    EXPECT_EQ(fired, (std::vector<int> { 10, 30 }));
    EXPECT_EQ(clock.monotonic(), 34s);
    EXPECT_EQ(clock.now(), start.addSecs(34));
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A fired timer does not fire again.
    clock.advance(60s);
    EXPECT_EQ(fired.size(), 2u);
}

TEST(ManualClock, CallbacksMayScheduleAndCancel)
{
    ManualClock clock;
    std::vector<int> fired;
    std::unique_ptr<ClockTimer> chained;
    std::unique_ptr<ClockTimer> victim = clock.singleShot(20s, [&] { fired.push_back(20); });
    auto first = clock.singleShot(10s, [&] {
        fired.push_back(10);
        victim.reset();
        chained = clock.singleShot(5s, [&] { fired.push_back(15); });
    });
    clock.advance(30s);
    EXPECT_EQ(fired, (std::vector<int> { 10, 15 }));
}

// Odd arguments must neither run time backwards nor overflow it, and a handle may outlive its
// clock (a fixture member destroyed after the clock it came from).
TEST(ManualClock, TimeOnlyMovesForwardAndHandlesOutliveTheClock)
{
    std::unique_ptr<ClockTimer> survivor;
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        int fired = 0;
        auto overdue = clock.singleShot(-5s, [&] { ++fired; });
        auto never = clock.singleShot(std::chrono::milliseconds::max(), [&] { fired += 100; });
        clock.advance(-10s);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(clock.monotonic(), 0s);
        EXPECT_EQ(clock.now(), start);

        clock.advance(1h);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(clock.pendingTimers(), 1);

        // A callback that moves the clock further than the step it fires in.
        auto eager = clock.singleShot(1s, [&] { clock.advance(1min); });
        clock.advance(2s);
        EXPECT_EQ(clock.monotonic(), 1h + 1s + 1min);
        EXPECT_EQ(clock.now(), start.addSecs(3600 + 1 + 60));
        survivor = clock.singleShot(1s, [] {});
    }
    survivor.reset();
}

TEST(SystemClock, SingleShotRunsOnTheEventLoopAndCanBeCancelled)
{
    Clock &clock = Clock::system();
    EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);
    bool fired = false;
    bool cancelledFired = false;
    bool overdueFired = false;
    auto timer = clock.singleShot(1ms, [&] { fired = true; });
    clock.singleShot(1ms, [&] { cancelledFired = true; }).reset();
    // Overdue (a deadline already past) fires at once; the handle may go in its own callback.
    std::unique_ptr<ClockTimer> overdue;
    overdue = clock.singleShot(-10s, [&] {
        overdueFired = true;
        overdue.reset();
    });
    // Beyond what QTimer's int milliseconds hold: must wait, not wrap round to "now" or "never".
    bool farFired = false;
    auto far = clock.singleShot(std::chrono::hours(24 * 40), [&] { farFired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    while (!(fired && overdueFired) && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(overdueFired);
    EXPECT_FALSE(cancelledFired);
    EXPECT_FALSE(farFired);
}
