/*
 * Builds the path of an outline and strokes rings and edges along it. Both public painters go
 * through one helper that saves the painter, draws a hollow line and restores the painter, so the
 * caller's pen, brush and hints survive.
 */
#include "ui/design/Painting.h"

#include "ui/design/ContinuousShape.h"

#include <QPainter>

#include <algorithm>

namespace Quorvel {

QPainterPath Outline::path(const QRectF &bounds, qreal inset) const
{
    const QRectF box = bounds.adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    switch (kind) {
    case Kind::rounded:
        // An inset that uses up the radius leaves square corners: a radius of 1 moved in by 1
        // gives a plain rectangle.
        if (radius - inset <= 0) {
            shape.addRect(box);
            return shape;
        }
        return ContinuousShape::roundedRect(box, radius - inset);
    case Kind::capsule:
        return ContinuousShape::capsule(box);
    case Kind::ellipse:
        shape.addEllipse(box);
        return shape;
    }
    return shape;
}

namespace {

// A line of this width along the outline, its outer side on bounds.
void strokeInside(QPainter &painter, const QRectF &bounds, Outline outline, const QColor &colour, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    // The pen is centred on its path, hence half its width as inset: a 2 pixel line on a radius of
    // 9 runs along a path 1 pixel in with a radius of 8.
    painter.drawPath(outline.path(bounds, width / 2));
    painter.restore();
}

} // namespace

void paintFocusRing(QPainter &painter, const QRectF &bounds, Outline outline, const QColor &colour)
{
    strokeInside(painter, bounds, outline, colour, focusRingWidth);
}

void paintCardEdge(QPainter &painter, const QRectF &bounds, Outline outline, const QColor &colour, qreal width)
{
    strokeInside(painter, bounds, outline, colour, width);
}

} // namespace Quorvel
