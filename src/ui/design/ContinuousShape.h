#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Quorvel::ContinuousShape {

// A rounded rectangle whose corners ease into the straight edges (a superellipse-like curve with
// continuous curvature) instead of meeting them at a circular arc.
QPainterPath roundedRect(const QRectF &rect, qreal radius);

// Fully rounded ends.
QPainterPath capsule(const QRectF &rect);

} // namespace Quorvel::ContinuousShape
