#include "ui/design/HeldClock.h"
#include "ui/design/Motion.h"

#include <QElapsedTimer>
#include <QtMath>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace Quorvel;

namespace {

// Under-damped, just either side of the critical damping, critical, over-damped and heavily so.
const qreal dampings[] = { 0.2, 0.82, 0.999999, 1.0, 1.000001, 1.5, 4.0, 40.0 };

TEST(Spring, MovesAlongItsEquationForEveryDamping)
{
    // x'' = ω²(1 − x) − 2ζωx', checked by central differences over the first moments and well into
    // the slow tail of the over-damped springs.
    const qreal response = 0.3;
    const qreal omega = 2 * M_PI / response;
    const qreal h = 1e-4;
    for (const qreal zeta : dampings) {
        SCOPED_TRACE(zeta);
        const Spring spring { response, zeta };
        EXPECT_EQ(spring.position(0), 0);
        EXPECT_NEAR((spring.position(h) - spring.position(0)) / h, 0, 0.05) << "released at rest";
        for (const qreal t : { 0.01, 0.05, 0.12, 0.24, 0.5, 1.0, 3.0 }) {
            const qreal x = spring.position(t);
            ASSERT_TRUE(std::isfinite(x)) << t;
            const qreal speed = (spring.position(t + h) - spring.position(t - h)) / (2 * h);
            const qreal acceleration = (spring.position(t + h) - 2 * x + spring.position(t - h)) / (h * h);
            EXPECT_NEAR(acceleration, omega * omega * (1 - x) - 2 * zeta * omega * speed, 0.02 * omega * omega) << t;
        }
    }
}

TEST(Spring, CriticalDampingArrivesWithoutOvershootAndMeetsItsNeighbours)
{
    const Spring critical { 0.24, 1.0 };
    const qreal omega = 2 * M_PI / 0.24;
    for (const qreal t : { 0.02, 0.06, 0.12, 0.24 }) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(critical.position(t), 1 - std::exp(-omega * t) * (1 + omega * t), 1e-12);
        // The solution is continuous across the critical damping.
        EXPECT_NEAR(Spring({ 0.24, 0.999999 }).position(t), critical.position(t), 1e-5);
        EXPECT_NEAR(Spring({ 0.24, 1.000001 }).position(t), critical.position(t), 1e-5);
    }
    // Half-way through its animation the page is most of the way in.
    EXPECT_GT(critical.position(critical.settlingSeconds() / 2), 0.9);
    for (const qreal zeta : { 1.0, 1.5, 40.0 }) {
        qreal previous = 0;
        for (qreal t = 0.005; t < 4; t += 0.005) {
            const qreal x = Spring { 0.3, zeta }.position(t);
            ASSERT_GE(x, previous) << zeta << " at " << t;
            ASSERT_LE(x, 1.0) << zeta << " at " << t;
            previous = x;
        }
    }
    // Below the critical damping it overshoots.
    EXPECT_GT(Spring({ 0.3, 0.5 }).position(0.3 * 0.58), 1.0);
}

TEST(Spring, SettlesWhenItStaysWithinTheTolerance)
{
    for (const qreal zeta : dampings) {
        SCOPED_TRACE(zeta);
        const Spring spring { 0.3, zeta };
        const qreal settled = spring.settlingSeconds();
        ASSERT_TRUE(std::isfinite(settled));
        ASSERT_GT(settled, 0);
        for (qreal t = settled; t < settled * 3; t += settled / 200)
            ASSERT_LE(std::abs(1 - spring.position(t)), 0.001) << t;
        // Not needlessly long: without overshoot it is the moment the thousandth is reached.
        if (zeta >= 1) {
            EXPECT_GT(std::abs(1 - spring.position(settled * 0.99)), 0.001);
        }
    }
    // Heavier damping creeps: the over-damped spring takes longer than the critical one.
    EXPECT_GT(Spring({ 0.3, 4.0 }).settlingSeconds(), 3 * Spring({ 0.3, 1.0 }).settlingSeconds());
    EXPECT_TRUE(std::isinf(Spring({ 0.3, 0.0 }).settlingSeconds()));
    EXPECT_EQ(Spring({ 0.0, 1.0 }).settlingSeconds(), 0);
    EXPECT_EQ(Spring({ 0.0, 1.0 }).position(0.01), 1);
}

TEST(Spring, AnimationLastsUntilRestAndEndsThere)
{
    SpringAnimation critical(0.24, 1.0);
    EXPECT_EQ(critical.duration(), qCeil(Spring({ 0.24, 1.0 }).settlingSeconds() * 1000));
    critical.setStartValue(10.0);
    critical.setEndValue(20.0);
    critical.setCurrentTime(critical.duration() / 2);
    const qreal halfway = critical.currentValue().toReal();
    EXPECT_GT(halfway, 19.0);
    EXPECT_LT(halfway, 20.0);
    critical.setCurrentTime(critical.duration());
    EXPECT_EQ(critical.currentValue().toReal(), 20.0);

    SpringAnimation undamped(0.3, 0.0);
    EXPECT_EQ(undamped.duration(), 5000) << "a spring that never settles still ends";
}

// The clock galleries render movements half-way with (and tests check them with): a running spring
// stands still however long the event loop runs, and is where its equation says once time moves.
TEST(Spring, HeldClockMovesARunningSpringOnlyWhenAdvanced)
{
    using namespace std::chrono_literals;
    HeldClock clock;
    SpringAnimation spring(0.4, 0.7);
    spring.setStartValue(0.0);
    spring.setEndValue(100.0);
    spring.start();
    clock.advance(0ms);
    ASSERT_EQ(spring.state(), QAbstractAnimation::Running);
    EXPECT_EQ(spring.currentValue().toReal(), 0.0);

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 50)
        QCoreApplication::processEvents();
    EXPECT_EQ(spring.currentValue().toReal(), 0.0) << "time stands still";

    clock.advance(200ms);
    EXPECT_NEAR(spring.currentValue().toReal(), 100 * Spring({ 0.4, 0.7 }).position(0.2), 1e-6);
    clock.advance(6000ms);
    EXPECT_EQ(spring.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(spring.currentValue().toReal(), 100.0);
}

} // namespace
