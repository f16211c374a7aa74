#include "DesignFixture.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/HeldClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// The value and the number of ends it reported.
struct Watched : DesignFixture {
    AnimatedValue *value = new AnimatedValue(window.get(), Timing::easeOut(0.2));
    int ends = 0;

    explicit Watched(bool reduced = false)
    {
        system.set(false, reduced);
        QObject::connect(value, &AnimatedValue::finished, [this] { ++ends; });
    }
};

// Full motion follows the timing from where the value stands and ends once at the target; under
// reduced motion the same call jumps there, or plays the reduced timing when one is given.
TEST(AnimatedValue, MovesOnItsTimingAndDecidesReducedMotion)
{
    const struct {
        const char *name;
        bool reduced;
        std::optional<Timing> reducedTiming;
        qreal halfWay; // after 100 ms of the 200
    } cases[] = {
        { "full motion", false, std::nullopt, Timing::easeOut(0.2).position(0.1) },
        { "reduced, no timing", true, std::nullopt, 1.0 },
        { "reduced, a kept fade", true, Timing::easeOut(0.2), Timing::easeOut(0.2).position(0.1) },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        Watched watched(each.reduced);
        if (each.reducedTiming)
            watched.value->setReducedTiming(*each.reducedTiming);
        HeldClock clock;
        watched.value->animateTo(1);
        clock.advance(0ms);
        clock.advance(100ms);
        EXPECT_NEAR(watched.value->value(), each.halfWay, 0.01);
        clock.advance(150ms);
        EXPECT_EQ(watched.value->value(), 1.0);
        EXPECT_FALSE(watched.value->isRunning());
        EXPECT_EQ(watched.ends, 1);
    }
}

// A new target mid-way starts from where the value stands, and the movement given up never
// reports an end; a value set at once reports none either.
TEST(AnimatedValue, TurnsBackFromWhereItStands)
{
    Watched watched;
    HeldClock clock;
    watched.value->animateTo(1);
    clock.advance(0ms);
    clock.advance(100ms);
    const qreal turned = watched.value->value();
    ASSERT_GT(turned, 0.1);
    watched.value->animateTo(0);
    clock.advance(0ms);
    EXPECT_NEAR(watched.value->value(), turned, 0.01);
    clock.advance(250ms);
    EXPECT_EQ(watched.value->value(), 0.0);
    EXPECT_EQ(watched.ends, 1);
    watched.value->setValue(0.5);
    clock.advance(250ms);
    EXPECT_EQ(watched.value->value(), 0.5);
    EXPECT_EQ(watched.ends, 1);
}

// A spring passes its target and comes back to rest exactly on it.
TEST(AnimatedValue, SpringsOvershootAndLandAtRest)
{
    Watched watched;
    const Timing spring { 0.3, 0.5 };
    watched.value->setTiming(spring);
    HeldClock clock;
    watched.value->animate(0, 10);
    clock.advance(0ms);
    qreal highest = 0;
    for (int frame = 0; frame < spring.milliseconds() / 16 + 2; ++frame) {
        clock.advance(16ms);
        highest = std::max(highest, watched.value->value());
    }
    EXPECT_GT(highest, 10.5);
    EXPECT_EQ(watched.value->value(), 10.0);
    EXPECT_EQ(watched.ends, 1);
}

// A repetition that turns back goes out in one round and back in the next, for ever, and never
// ends by itself; under reduced motion it stands still where the caller says.
TEST(AnimatedValue, RepeatsBackAndForthOrStandsStill)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        Watched watched(reduced);
        watched.value->setTiming(Timing::easeInOut(1));
        HeldClock clock;
        watched.value->repeat(1, 0.5, AnimatedValue::Repeat::alternate, 0.5);
        clock.advance(0ms);
        const qreal expected[] = { 0.75, 0.5, 0.75, 1.0, 0.75 };
        for (const qreal each : expected) {
            clock.advance(500ms);
            EXPECT_NEAR(watched.value->value(), reduced ? 0.5 : each, 0.01);
        }
        EXPECT_EQ(watched.value->isRunning(), !reduced);
        watched.value->stop();
        clock.advance(500ms);
        EXPECT_FALSE(watched.value->isRunning());
        EXPECT_EQ(watched.ends, 0);
    }
}

// The widget it serves can go while it moves.
TEST(AnimatedValue, GoesWithItsWidgetMidMovement)
{
    Watched watched;
    HeldClock clock;
    watched.value->animateTo(1);
    clock.advance(0ms);
    clock.advance(50ms);
    watched.window.reset();
    clock.advance(300ms);
    EXPECT_EQ(watched.ends, 0);
}

} // namespace
