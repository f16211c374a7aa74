#include "DesignFixture.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/HeldClock.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Quorvel;

namespace {

QImage painted(const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(image.rect()));
    return image;
}

// The ring and the edge lie wholly inside the bounds they are given, along the outline, in whole
// pixels of their width: nothing spills past the bounds (a neighbour would be painted over) and the
// middle stays clear, for every outline.
TEST(Painting, RingsAndEdgesStayInsideTheirBounds)
{
    const QColor ink(200, 0, 0);
    const struct {
        const char *name;
        Outline outline;
        bool straightTop;
    } outlines[] = {
        { "rounded", Outline::rounded(6), true },
        { "square", Outline::rounded(0), true },
        { "capsule", Outline::capsule(), true },
        { "ellipse", Outline::ellipse(), false },
    };
    for (const auto &each : outlines) {
        SCOPED_TRACE(each.name);
        const QRectF inner(4, 3, 16, 10);
        const QImage ring
            = painted([&](QPainter &painter, const QRectF &) { paintFocusRing(painter, inner, each.outline, ink); });
        const QImage edge
            = painted([&](QPainter &painter, const QRectF &) { paintCardEdge(painter, inner, each.outline, ink); });
        for (int y = 0; y < ring.height(); ++y) {
            for (int x = 0; x < ring.width(); ++x) {
                if (!inner.contains(QPointF(x + 0.5, y + 0.5))) {
                    ASSERT_EQ(ring.pixelColor(x, y).alpha(), 0) << x << "," << y;
                    ASSERT_EQ(edge.pixelColor(x, y).alpha(), 0) << x << "," << y;
                }
            }
        }
        if (!each.straightTop)
            continue;
        // The top's middle: the ring is two pixels deep and the edge one, then clear.
        const int x = 12;
        EXPECT_TRUE(near(ring.pixelColor(x, 3), ink, 4));
        EXPECT_TRUE(near(ring.pixelColor(x, 4), ink, 4));
        EXPECT_LT(ring.pixelColor(x, 5).alpha(), 4);
        EXPECT_TRUE(near(edge.pixelColor(x, 3), ink, 4));
        EXPECT_LT(edge.pixelColor(x, 4).alpha(), 4);
    }
}

// The text button answers a press on its own ease-out of 0.11 s, scaling and dimming, whatever the
// reduce-motion setting; the design's other buttons stop scaling under it.
TEST(Painting, TextButtonsKeepTheirPressUnderReducedMotion)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        DesignFixture fixture;
        fixture.system.set(false, reduced);
        HeldClock clock;
        auto *button = new QuorvelButton(QStringLiteral("Сохранить"), QuorvelButton::Kind::primary, fixture.window.get());
        const ButtonFeedback &feedback = button->feedback();
        emit button->pressed();
        clock.advance(0ms);
        clock.advance(55ms);
        const qreal halfWay = Timing::easeOut(0.11).position(0.055);
        EXPECT_NEAR(feedback.pressLevel(), halfWay, 0.02);
        EXPECT_NEAR(feedback.scale(), 1 - 0.025 * halfWay, 0.001);
        clock.advance(100ms);
        EXPECT_DOUBLE_EQ(feedback.scale(), ButtonFeedback::text.scale);
        EXPECT_DOUBLE_EQ(feedback.opacity(), ButtonFeedback::text.opacity);
        emit button->released();
        clock.advance(0ms);
        clock.advance(200ms);
        EXPECT_EQ(feedback.scale(), 1.0);
    }
}

} // namespace
