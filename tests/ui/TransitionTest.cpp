/*
 * Checks the transitions that lay a picture over widgets while the real ones already stand in
 * their final state. The first tests run in real time on a notice in a window and look at the
 * covering widget: its place, its stacking and when it goes away. The later ones hold the clock,
 * advance it by set amounts and compare grabbed pixels with positions and opacities worked out
 * separately. For a relayout the order matters: a Snapshot is taken first, then the widgets are
 * changed, then relayout() animates from the one to the other. The switch that enables transitions
 * is static and outlives a test, so both stages turn it on themselves.
 */
#include "DesignFixture.h"

#include "ui/design/Transition.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// A window with a notice laid out in it and a sibling that must stay above the notice.
struct Stage : DesignFixture {
    // Created before its sibling, so it lies lower in the window's stack; the window owns both.
    QWidget *notice = new QWidget(window.get());
    QWidget *above = new QWidget(window.get());

    Stage()
    {
        Transition::setEnabled(true);
        window->resize(400, 300);
        notice->setGeometry(100, 200, 200, 60);
        notice->hide();
        above->setGeometry(0, 0, 50, 50);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The covering picture of the notice's transition: the widget directly above it.
    QWidget *cover() const
    {
        // Qt keeps a widget's children in stacking order, so the entry after the notice is the
        // widget directly over it. It counts as the picture only if it lets the mouse through and
        // is not the sibling; otherwise the answer is null, which the tests read as no transition
        // running.
        const QObjectList children = window->children();
        const qsizetype index = children.indexOf(notice);
        QWidget *next = index + 1 < children.size() ? qobject_cast<QWidget *>(children[index + 1]) : nullptr;
        return next && next != above && next->testAttribute(Qt::WA_TransparentForMouseEvents) ? next : nullptr;
    }
};

// Starts 100 below the final place at full scale, on a slightly under-damped spring.
const Movement fromBelow { QPointF(0, 100), 1, { 0.32, 0.82 } };

} // namespace

TEST(Transition, TheWidgetIsInPlaceAtOnceWhileItsPictureComesIn)
{
    Stage stage;
    Transition::show(stage.notice, fromBelow);
    EXPECT_TRUE(stage.notice->isVisible());
    EXPECT_EQ(stage.notice->geometry(), QRect(100, 200, 200, 60));
    QWidget *cover = stage.cover();
    // The notice occupies y 200 to 260 and its picture starts 100 lower, at 300 to 360. The way
    // therefore spans 200 to 360, of which the 300 high window leaves 100.
    ASSERT_NE(cover, nullptr);
    // The picture's way from below the window's edge is clipped to the window; what lay above stays above.
    EXPECT_EQ(cover->geometry(), QRect(100, 200, 200, 100));
    EXPECT_GT(stage.window->children().indexOf(stage.above), stage.window->children().indexOf(cover));
    QPointer<QWidget> watched(cover);
    // The pointer turns null when the picture is deleted, so this waits for its removal and not
    // merely for it to be hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 3000));
    EXPECT_TRUE(stage.notice->isVisible());
}

TEST(Transition, LeavingHidesAtOnceAndANewEntranceReplacesTheExit)
{
    Stage stage;
    stage.notice->show();
    Transition::hide(stage.notice, fromBelow);
    EXPECT_FALSE(stage.notice->isVisible());
    QPointer<QWidget> exit(stage.cover());
    ASSERT_FALSE(exit.isNull());
    Transition::show(stage.notice, fromBelow);
    // No events run between the two calls, so the old picture must be deleted inside show()
    // itself. A deferred deletion would leave two pictures over one notice.
    EXPECT_TRUE(exit.isNull());
    EXPECT_TRUE(stage.notice->isVisible());
}

TEST(Transition, AResizeOrADisabledSwitchLeavesNoPicture)
{
    Stage stage;
    Transition::show(stage.notice, fromBelow);
    QPointer<QWidget> cover(stage.cover());
    ASSERT_FALSE(cover.isNull());
    stage.window->resize(500, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover.isNull(); }));

    stage.notice->hide();
    // Switched off only after the first half, which needs a running picture for the resize to
    // remove.
    Transition::setEnabled(false);
    Transition::show(stage.notice, fromBelow);
    EXPECT_TRUE(stage.notice->isVisible());
    EXPECT_EQ(stage.cover(), nullptr);
}

TEST(Transition, ReducedMotionOnlyFadesInPlace)
{
    Stage stage;
    stage.system.set(false, true);
    Transition::show(stage.notice, fromBelow);
    QWidget *cover = stage.cover();
    ASSERT_NE(cover, nullptr);
    // The offset of 100 is dropped: the picture covers just the notice's own place, without the
    // longer way down.
    EXPECT_EQ(cover->geometry(), stage.notice->geometry());
}

#include "ui/design/HeldClock.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

using namespace std::chrono_literals;

// y of the cubic Bézier curve through (x1, y1) and (x2, y2) at x, found by bisection: an answer
// of its own, independent of Qt's easing curves.
qreal bezierAt(qreal x, qreal x1, qreal y1, qreal x2, qreal y2)
{
    // One coordinate of the curve with its ends fixed at 0 and 1; a and b are that coordinate of
    // the two control points.
    const auto along
        = [](qreal t, qreal a, qreal b) { return 3 * (1 - t) * (1 - t) * t * a + 3 * (1 - t) * t * t * b + t * t * t; };
    qreal low = 0, high = 1;
    // Bisection finds the parameter whose x is the one asked for, and relies on x rising along the
    // curve, as it does while x1 and x2 lie within 0 to 1. Sixty halvings bring the interval down
    // to the precision of a qreal. For the ease-out (0, 0, 0.58, 1) at x = 0.5 the parameter is
    // about 0.626, which gives y of about 0.68.
    for (int step = 0; step < 60; ++step) {
        const qreal middle = (low + high) / 2;
        (along(middle, x1, x2) < x ? low : high) = middle;
    }
    return along((low + high) / 2, y1, y2);
}

// A solid colour.
class Block : public QWidget {
public:
    Block(QColor colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// A white canvas with blocks on it, transitions on and their clock in the test's hands.
struct Canvas : DesignFixture {
    HeldClock clock;
    Block *canvas = new Block(Qt::white, window.get());
    Block *red = new Block(Qt::red, canvas);
    Block *blue = new Block(Qt::blue, canvas);

    Canvas()
    {
        Transition::setEnabled(true);
        window->resize(400, 300);
        // The canvas starts at the window's origin, so positions inside it are also the positions
        // that at() reads.
        canvas->setGeometry(window->rect());
        red->setGeometry(0, 0, 100, 50);
        blue->setGeometry(0, 100, 100, 50);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Puts the static switch back to off, so that a test running later does not inherit
    // animations.
    ~Canvas() { Transition::setEnabled(false); }

    // Grabs the whole window, so the pixel includes the covering picture and not only the real
    // widgets beneath.
    QColor at(int x, int y) const { return window->grab().toImage().pixelColor(x, y); }
    bool covered() const
    {
        // Only direct children are searched, since the picture is a child of the canvas. The
        // blocks do not let the mouse through and so are not mistaken for it.
        for (QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents))
                return true;
        }
        return false;
    }
};

// A colour at opacity over white.
QColor overWhite(const QColor &colour, qreal opacity)
{
    return over(QColor::fromRgbF(colour.redF(), colour.greenF(), colour.blueF(), float(opacity)), Qt::white);
}

TEST(Timing, CurvesAndSpringsRunAsTheirNumbersSay)
{
    struct Case {
        Timing timing;
        qreal x1, y1, x2, y2, seconds;
    };
    // The shell's ease-outs, the toolbar's ease-in-out and the reveal's overshooting curve.
    const Case curves[] = {
        { Timing::easeOut(0.16), 0, 0, 0.58, 1, 0.16 },
        { Timing::easeOut(0.32), 0, 0, 0.58, 1, 0.32 },
        { Timing::easeInOut(0.18), 0.42, 0, 0.58, 1, 0.18 },
        { Timing::curve(0.3, 0.18, 1.015, 0.24, 1), 0.18, 1.015, 0.24, 1, 0.3 },
    };
    for (const Case &each : curves) {
        SCOPED_TRACE(each.seconds);
        EXPECT_DOUBLE_EQ(each.timing.seconds(), each.seconds);
        EXPECT_EQ(each.timing.position(0), 0);
        // The ends must be exact, not merely near, or a finished movement would stop a fraction
        // short of its place.
        EXPECT_EQ(each.timing.position(each.seconds), 1);
        std::unique_ptr<QVariantAnimation> animation(each.timing.animation());
        for (const qreal fraction : { 0.25, 0.5, 0.75 }) {
            const qreal expected = bezierAt(fraction, each.x1, each.y1, each.x2, each.y2);
            EXPECT_NEAR(each.timing.position(fraction * each.seconds), expected, 1e-3) << fraction;
            // The same curve is checked a second time through the animation it makes. Setting its
            // time by hand steps it without starting it, so no clock is involved.
            animation->setCurrentTime(qRound(fraction * animation->duration()));
            EXPECT_NEAR(animation->currentValue().toReal(), expected, 1e-2) << fraction;
        }
    }
    // A spring lasts until it settles and moves as the spring does.
    const Timing spring(0.24, 1.0);
    EXPECT_NEAR(spring.seconds(), Spring({ 0.24, 1.0 }).settlingSeconds(), 1e-12);
    std::unique_ptr<QVariantAnimation> animation(spring.animation());
    animation->setCurrentTime(60);
    EXPECT_NEAR(animation->currentValue().toReal(), Spring({ 0.24, 1.0 }).position(0.06), 1e-9);
}

TEST(Transition, AMovedWidgetTravelsOnTheSpringWhileItStandsInItsNewPlace)
{
    Canvas stage;
    const Timing spring(0.3, 1.0);
    // Records the old place and must come before the move, or there would be no distance to
    // travel.
    const Transition::Snapshot before(stage.canvas, { stage.red });
    stage.red->move(200, 0);
    ASSERT_NE(Transition::relayout(before, { stage.red }, { {}, 1, spring }), nullptr);
    EXPECT_EQ(stage.red->geometry(), QRect(200, 0, 100, 50)) << "the widget is in its place at once";

    stage.clock.advance(0ms);
    EXPECT_EQ(stage.at(2, 25), QColor(Qt::red)) << "starts where it was";
    stage.clock.advance(100ms);
    // Critical damping with a response of 0.3 has covered about 0.62 of the way after 0.1 s, so
    // the left edge is near 124. The samples sit just inside that edge, just outside it and just
    // past the right edge near 224, with a few pixels to spare for rounding.
    const int left = qRound(200 * spring.position(0.1));
    EXPECT_EQ(stage.at(left + 2, 25), QColor(Qt::red));
    EXPECT_EQ(stage.at(left - 3, 25), QColor(Qt::white));
    EXPECT_EQ(stage.at(left + 103, 25), QColor(Qt::white));
    // The full length on top of the 100 ms already spent, so the spring is certainly past its end.
    stage.clock.advance(std::chrono::milliseconds(spring.milliseconds()));
    EXPECT_FALSE(stage.covered());
    EXPECT_EQ(stage.at(202, 25), QColor(Qt::red));
    EXPECT_EQ(stage.at(2, 25), QColor(Qt::white));
}

TEST(Transition, WhatLeavesFadesOutAndWhatComesFadesInAlongTheCurve)
{
    Canvas stage;
    auto *green = new Block(Qt::green, stage.canvas);
    green->setGeometry(200, 100, 100, 50);
    green->hide();
    const Timing curve = Timing::easeOut(0.2);
    // Green is listed while still hidden and blue while still shown. The difference between this
    // record and the state at relayout() decides which one fades in and which fades out.
    const Transition::Snapshot before(stage.canvas, { stage.red, stage.blue, green });
    stage.blue->hide();
    green->show();
    Transition::relayout(before, { stage.red, stage.blue, green }, { {}, 1, curve });
    stage.clock.advance(0ms);
    stage.clock.advance(100ms);
    // Half the time is not half the strength: the ease-out stands at about 0.68, so green is that
    // opaque and blue is down to about 0.32.
    const qreal shown = bezierAt(0.5, 0, 0, 0.58, 1);
    EXPECT_TRUE(near(stage.at(50, 125), overWhite(Qt::blue, 1 - shown), 4)) << stage.at(50, 125).name().toStdString();
    EXPECT_TRUE(near(stage.at(250, 125), overWhite(Qt::green, shown), 4)) << stage.at(250, 125).name().toStdString();
    EXPECT_EQ(stage.at(50, 25), QColor(Qt::red)) << "what did not change stays as it is";
    stage.clock.advance(100ms);
    EXPECT_FALSE(stage.covered());
    EXPECT_EQ(stage.at(50, 125), QColor(Qt::white));
    EXPECT_EQ(stage.at(250, 125), QColor(Qt::green));
}

TEST(Transition, UnderReducedMotionAMovedWidgetOnlyFadesAcross)
{
    Canvas stage;
    stage.system.set(false, true);
    const Transition::Snapshot before(stage.canvas, { stage.red });
    stage.red->move(200, 0);
    // The spring passed in does not drive the fade. It would stand at about 0.62 after 100 ms,
    // whereas the checks expect an even half then and the end at 200 ms.
    Transition::relayout(before, { stage.red }, { {}, 1, { 0.3, 1.0 } });
    stage.clock.advance(0ms);
    stage.clock.advance(100ms);
    // Half-way through the fade both places show half the block, and nothing lies between.
    EXPECT_TRUE(near(stage.at(50, 25), overWhite(Qt::red, 0.5), 4)) << stage.at(50, 25).name().toStdString();
    EXPECT_TRUE(near(stage.at(250, 25), overWhite(Qt::red, 0.5), 4)) << stage.at(250, 25).name().toStdString();
    EXPECT_EQ(stage.at(150, 25), QColor(Qt::white));
    stage.clock.advance(100ms);
    EXPECT_FALSE(stage.covered());
}

TEST(Transition, ASwapShrinksOneAwayWhileTheOtherGrowsInItsPlace)
{
    Canvas stage;
    // Both blocks share one rectangle, so each sampled point tells how the two pictures overlap
    // there.
    stage.blue->setGeometry(stage.red->geometry());
    stage.blue->hide();
    const Movement scaleIn { {}, 0.00001, Timing::easeInOut(0.18) };
    Transition::swap(stage.red, stage.blue, scaleIn);
    EXPECT_FALSE(stage.red->isVisible());
    EXPECT_TRUE(stage.blue->isVisible());
    stage.clock.advance(0ms);
    EXPECT_EQ(stage.at(50, 25), QColor(Qt::red));
    stage.clock.advance(90ms);
    // Half-way both are drawn at half their size about the centre, each at half strength.
    const QColor centre = stage.at(50, 25);
    // The incoming block is painted over the outgoing one. Red at half strength on white is about
    // (255, 128, 128), and blue at half over that about (128, 64, 191); the reverse order would
    // give another colour.
    EXPECT_TRUE(near(centre, over(QColor::fromRgbF(0, 0, 1, 0.5f), overWhite(Qt::red, 0.5)), 4))
        << centre.name().toStdString();
    // At half size about (50, 25) a 100 × 50 block reaches from x 25 to 75 and from y 12.5 to
    // 37.5, so (5, 5) is bare canvas.
    EXPECT_EQ(stage.at(5, 5), QColor(Qt::white)) << "the corners are outside both halves";
    stage.clock.advance(90ms);
    EXPECT_FALSE(stage.covered());
    EXPECT_EQ(stage.at(5, 5), QColor(Qt::blue));
}

TEST(Transition, AKeyPressShowsTheRealWidgetsAtOnce)
{
    Canvas stage;
    const Transition::Snapshot before(stage.canvas, { stage.red });
    stage.red->move(200, 0);
    Transition::relayout(before, { stage.red }, { {}, 1, { 0.3, 1.0 } });
    stage.clock.advance(0ms);
    ASSERT_TRUE(stage.covered());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The key goes to blue, which takes no part in the relayout, and the picture has to be gone
    // when sendEvent() returns, with the clock not moved.
    QCoreApplication::sendEvent(stage.blue, &press);
    EXPECT_FALSE(stage.covered());
}

} // namespace

// A notice coming in while what lies beneath it moves (a row of a table on its way): over a live
// backdrop the place shows as it is now, over a still one as it was when the notice started.
TEST(Transition, ALiveBackdropShowsWhatMovesBeneathANotice)
{
    for (const Transition::Backdrop beneath : { Transition::Backdrop::live, Transition::Backdrop::still }) {
        SCOPED_TRACE(beneath == Transition::Backdrop::live ? "live" : "still");
        Canvas stage;
        auto *notice = new Block(Qt::green, stage.canvas);
        // The notice lands exactly where blue stands, so what shows in that place before it
        // arrives can only come from the backdrop.
        notice->setGeometry(0, 100, 100, 50);
        notice->hide();
        Transition::show(notice, { QPointF(0, 60), 1, Timing::easeOut(0.2) }, beneath);
        stage.clock.advance(0ms);
        // Moved after the transition has begun, which is what sets the two backdrops apart.
        stage.blue->move(200, 100);
        stage.clock.advance(20ms);
        // After 20 of 200 ms the ease-out has covered about 0.16 of the 60, so the picture's top
        // is still near y 150, well below the sampled 110.
        ASSERT_TRUE(stage.covered());
        // Above the notice's picture, which is still on its way up from below.
        EXPECT_EQ(stage.at(50, 110), beneath == Transition::Backdrop::live ? QColor(Qt::white) : QColor(Qt::blue));
    }
}
