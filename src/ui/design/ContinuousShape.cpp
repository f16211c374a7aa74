/*
 * Builds closed outlines for painting: one whose corners are each three cubic segments scaled from
 * fixed multiples of the radius, and one with circular ends.
 */
#include "ui/design/ContinuousShape.h"

#include <QtMath>

namespace Quorvel::ContinuousShape {

namespace {

// The corner curve starts this many radii before the corner and is made of three cubic segments.
constexpr qreal reach = 1.52866483;

} // namespace

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // Each corner uses up reach radii of both its sides, so two corners fit along the shorter side
    // only up to this radius. A 36 × 36 box allows about 11.8, so a radius of 8 passes unchanged.
    const qreal limit = qMin(rect.width(), rect.height()) / 2 / reach;
    const qreal r = qBound<qreal>(0, radius, limit);
    // A zero or negative radius, or a rect without width or height, ends here with square corners.
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal l = rect.left();
    const qreal t = rect.top();
    const qreal rt = rect.right();
    const qreal b = rect.bottom();
    path.moveTo(l + reach * r, t);
    // Top right.
    path.lineTo(rt - reach * r, t);
    // Both control points lie on the edge, so the curve leaves the straight line without a kink;
    // the second segment crosses the diagonal and the third mirrors the first. The other corners
    // use the same factors with axes and signs changed, so a new number has to go into all four.
    path.cubicTo(rt - 1.08849323 * r, t, rt - 0.86840689 * r, t, rt - 0.63149399 * r, t + 0.07491100 * r);
    path.cubicTo(rt - 0.37282392 * r, t + 0.16905899 * r, rt - 0.16905899 * r, t + 0.37282392 * r, rt - 0.07491100 * r,
        t + 0.63149399 * r);
    path.cubicTo(rt, t + 0.86840689 * r, rt, t + 1.08849323 * r, rt, t + reach * r);
    // Bottom right.
    path.lineTo(rt, b - reach * r);
    path.cubicTo(rt, b - 1.08849323 * r, rt, b - 0.86840689 * r, rt - 0.07491100 * r, b - 0.63149399 * r);
    path.cubicTo(rt - 0.16905899 * r, b - 0.37282392 * r, rt - 0.37282392 * r, b - 0.16905899 * r, rt - 0.63149399 * r,
        b - 0.07491100 * r);
    path.cubicTo(rt - 0.86840689 * r, b, rt - 1.08849323 * r, b, rt - reach * r, b);
    // Bottom left.
    path.lineTo(l + reach * r, b);
    path.cubicTo(l + 1.08849323 * r, b, l + 0.86840689 * r, b, l + 0.63149399 * r, b - 0.07491100 * r);
    path.cubicTo(l + 0.37282392 * r, b - 0.16905899 * r, l + 0.16905899 * r, b - 0.37282392 * r, l + 0.07491100 * r,
        b - 0.63149399 * r);
    path.cubicTo(l, b - 0.86840689 * r, l, b - 1.08849323 * r, l, b - reach * r);
    // Top left.
    path.lineTo(l, t + reach * r);
    path.cubicTo(l, t + 1.08849323 * r, l, t + 0.86840689 * r, l + 0.07491100 * r, t + 0.63149399 * r);
    path.cubicTo(l + 0.16905899 * r, t + 0.37282392 * r, l + 0.37282392 * r, t + 0.16905899 * r, l + 0.63149399 * r,
        t + 0.07491100 * r);
    path.cubicTo(l + 0.86840689 * r, t, l + 1.08849323 * r, t, l + reach * r, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    // Half the shorter side turns the short ends into half circles: 80 × 20 gets a radius of 10,
    // and a square becomes a circle.
    const qreal r = qMin(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace Quorvel::ContinuousShape
